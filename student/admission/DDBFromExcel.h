#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "student/admission/ImportWindow.h"

#include <QList>

class QListWidget;
namespace excel { class SheetView; }
namespace ui { class FolderTree; }

namespace rolvane {

// "从Excel导入数据": pairs worksheet columns with the admission list's fields, reads a range of rows
// into an in-memory staging table (the trial run), lets the user correct them and moves them into
// XToSchool (the import).
class TDDBFromExcelF : public TImportWindow {
    Q_OBJECT
public:
    explicit TDDBFromExcelF(QWidget* parent = nullptr);
    ~TDDBFromExcelF() override;

    // The commands, as their controls run them.
    void ChooseWorkbook(const QString& path); // double click on a file
    void ShowFolder(const QString& folder);   // the file list shows the folder's workbooks
    void AddMapping();                        // >>
    void ClearMappings();                     // 全清(&A)
    void DeleteMappings();                    // 删除(&D) of the mapping list
    void TrialImport() override;              // 尝试导入(&J)
    void Import() override;                   // 导入(&O)

    QString Workbook; // full path, empty until chosen
    QList<TImportPair> Mappings() const;

    QLabel* Label1;            // 选择导入的Excel文件：
    QComboBox* DriveComboBox1;
    ui::FolderTree* DirectoryListBox1;
    QListWidget* FileListBox1;
    QLabel* Label2;            // the chosen workbook
    excel::SheetView* OleContainer1;
    QSpinBox* UpDown1;         // 对应Excel列：
    QSpinBox* UpDown2;         // 起始行：
    QSpinBox* UpDown3;         // 截止行：
    QPushButton* Button1;      // >>

    void mappingsChanged();

protected:
    void pairListChanged() override { mappingsChanged(); }
};

} // namespace rolvane
