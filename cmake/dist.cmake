# Lays out build/dist, the program folder: its sub-folders and the files shipped under install/files.
set(HV_DIST ${CMAKE_BINARY_DIR}/dist)
set(HV_DIST_FOLDERS System Datas Temp Image Skins Totals GradeTotals DataBakup DBOut Reports SysExcel UserExcel)
set(hv_dist_cmds)
foreach(f ${HV_DIST_FOLDERS})
  list(APPEND hv_dist_cmds COMMAND ${CMAKE_COMMAND} -E make_directory ${HV_DIST}/${f})
endforeach()
file(GLOB_RECURSE hv_dist_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/install/files/*)
set(hv_dist_stamp ${CMAKE_BINARY_DIR}/dist-files.stamp)
if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/install/files)
  list(APPEND hv_dist_cmds COMMAND ${CMAKE_COMMAND} -E copy_directory ${CMAKE_CURRENT_SOURCE_DIR}/install/files ${HV_DIST})
endif()
add_custom_command(OUTPUT ${hv_dist_stamp}
  ${hv_dist_cmds}
  COMMAND ${CMAKE_COMMAND} -E touch ${hv_dist_stamp}
  DEPENDS ${hv_dist_files}
  COMMENT "Laying out the installation folder")
add_custom_target(dist ALL DEPENDS ${hv_dist_stamp})

# Our own pictures, drawn at build time.
if(TARGET mkpictures)
  set(hv_pictures ${HV_DIST}/System/XJStart.bmp ${HV_DIST}/System/CJStart.bmp ${HV_DIST}/System/Background.bmp
      ${HV_DIST}/Image/ZoomIn.ico ${HV_DIST}/Image/ZoomOut.Ico)
  add_custom_command(OUTPUT ${hv_pictures}
    COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen $<TARGET_FILE:mkpictures> ${HV_DIST}
    DEPENDS mkpictures ${hv_dist_stamp}
    COMMENT "Drawing the installation's pictures")
  add_custom_target(dist_pictures ALL DEPENDS ${hv_pictures})
endif()

# The shipped databases: built into build/pristine (tests copy them from there), then into dist.
if(TARGET mkdb)
  set(HV_PRISTINE ${CMAKE_BINARY_DIR}/pristine)
  file(GLOB hv_install_sql CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/install/schema/*.sql
       ${CMAKE_CURRENT_SOURCE_DIR}/install/seed/*.sql)
  set(hv_dbs ${HV_PRISTINE}/System/HVSystem.mdb ${HV_PRISTINE}/Datas/HVShared.mdb ${HV_PRISTINE}/System/System.Ini)
  add_custom_command(OUTPUT ${hv_dbs}
    COMMAND $<TARGET_FILE:mkdb> ${CMAKE_CURRENT_SOURCE_DIR}/install ${HV_PRISTINE}
    DEPENDS mkdb ${hv_install_sql} ${CMAKE_CURRENT_SOURCE_DIR}/install/setup.ini
    COMMENT "Building the shipped databases")
  # The installation folder gets them once; what a user changed there is never replaced by a rebuild
  # (delete build/dist to start afresh).
  set(hv_copy_cmds)
  foreach(f System/HVSystem.mdb System/System.Ini Datas/HVShared.mdb)
    list(APPEND hv_copy_cmds COMMAND ${CMAKE_COMMAND} -DSRC=${HV_PRISTINE}/${f} -DDST=${HV_DIST}/${f}
         -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/copy_if_missing.cmake)
  endforeach()
  add_custom_target(dist_databases ALL ${hv_copy_cmds} DEPENDS ${hv_dbs} VERBATIM)
endif()

# The card templates of SysExcel, written at build time from their descriptions in install/templates.
if(TARGET mktemplates)
  file(GLOB hv_template_txt CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/install/templates/*.txt)
  set(hv_templates_stamp ${CMAKE_BINARY_DIR}/dist-templates.stamp)
  add_custom_command(OUTPUT ${hv_templates_stamp}
    COMMAND $<TARGET_FILE:mktemplates> ${CMAKE_CURRENT_SOURCE_DIR}/install/templates ${HV_DIST}/SysExcel
    COMMAND ${CMAKE_COMMAND} -E touch ${hv_templates_stamp}
    DEPENDS mktemplates ${hv_template_txt} ${hv_dist_stamp}
    COMMENT "Writing the card templates")
  add_custom_target(dist_templates ALL DEPENDS ${hv_templates_stamp})
endif()
