#pragma once
#include "platform/dataset/MemTable.h"
#include "student/admission/AdmitImport.h"

#include <QDialog>
#include <QList>
#include <memory>

class QLabel;
class QListWidget;
class QMenu;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QTreeWidget;
class QComboBox;
namespace excel { class SheetView; }
namespace ui { class DBGrid; class FolderTree; }

namespace rolvane {

// "从Excel导入数据": pairs worksheet columns with the admission list's fields, reads a range of rows
// into an in-memory staging table (the trial run), lets the user correct them and moves them into
// XToSchool (the import).
class TDDBFromExcelF : public QDialog {
    Q_OBJECT
public:
    explicit TDDBFromExcelF(QWidget* parent = nullptr);
    ~TDDBFromExcelF() override;

    // The commands, as their controls run them.
    void ChooseWorkbook(const QString& path); // double click on a file
    void ShowFolder(const QString& folder);   // the file list shows the folder's workbooks
    void NextOrBack();                        // 下一步>&> / &<<上一步
    void AddMapping();                        // >>
    void ClearMappings();                     // 全清(&A)
    void DeleteMappings();                    // 删除(&D) of the mapping list
    void TrialImport();                       // 尝试导入(&J)
    void Import();                            // 导入(&O)
    void DeleteStagedRow();                   // 删除(&D)
    void EmptyStaging();                      // 清空数据(&A)

    QString Workbook; // full path, empty until chosen
    QList<TSystemField> SystemFields;
    QList<TImportPair> Mappings() const;
    TImportResult LastImport;

    QStackedWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QLabel* Label1;            // 选择导入的Excel文件：
    QComboBox* DriveComboBox1;
    ui::FolderTree* DirectoryListBox1;
    QListWidget* FileListBox1;
    QLabel* Label2;            // the chosen workbook
    excel::SheetView* OleContainer1;
    QLabel* HeadLabel;         // page head
    QTreeWidget* ListView1;    // system fields
    QSpinBox* UpDown1;         // 对应Excel列：
    QSpinBox* UpDown2;         // 起始行：
    QSpinBox* UpDown3;         // 截止行：
    QPushButton* Button1;      // >>
    QTreeWidget* ListView2;    // mappings
    QMenu* PopupMenu1;
    QLabel* Label5;            // 临时数据库导入查看：
    ui::DBGrid* DBGrid1;       // staging
    QPushButton* Button2;      // 尝试导入(&J)
    QPushButton* Button3;      // 导入(&O)
    QPushButton* Button4;      // 删除(&D)
    QPushButton* Button5;      // 清空数据(&A)
    QProgressBar* ProgressBar1;
    QPushButton* BtnNext;      // 下一步>&>
    QPushButton* BtnClose;     // 关闭(&C)
    ds::MemTable Staging;

    void stagingChanged();
    void mappingsChanged();

private:
    class Watch;
    void guarded(void (TDDBFromExcelF::*command)());
    std::unique_ptr<Watch> watch_;
    int lastCount_ = -1;
};

} // namespace rolvane
