# cmake -DSRC=a -DDST=b -P copy_if_missing.cmake: copies a file only where none is yet, so a rebuild never
# replaces the databases and settings a user has been working with in build/dist.
if(NOT EXISTS "${DST}")
  get_filename_component(dir "${DST}" DIRECTORY)
  file(MAKE_DIRECTORY "${dir}")
  file(COPY_FILE "${SRC}" "${DST}")
endif()
