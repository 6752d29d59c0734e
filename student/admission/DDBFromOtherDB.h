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
class QRadioButton;
class QStackedWidget;
class QTreeView;
class QTreeWidget;
class QFileSystemModel;
namespace legacy { class Table; }
namespace ui { class DBGrid; }

namespace rolvane {

// Copies all rows of one table of an Access database (kind 1), a Paradox table file (2) or a
// FoxPro table file (3) into the staging table by pairs of external and system fields.
void StageSourceRows(legacy::Table& source, ds::MemTable& staging, const QList<TImportPair>& pairs);

// "从外部数据库导入数据": pairs the fields of another database's table with the admission list's
// fields, copies its rows into an in-memory staging table (the trial run), lets the user correct
// them and moves them into XToSchool (the import).
class TDDBFromOtherDBF : public QDialog {
    Q_OBJECT
public:
    explicit TDDBFromOtherDBF(QWidget* parent = nullptr);
    ~TDDBFromOtherDBF() override;

    int SourceKind = 1;   // 1 Access, 2 Paradox, 3 FoxPro
    QString SourceFile;   // full path
    QString SourceTable;
    QList<TSystemField> SystemFields;
    TImportResult LastImport;

    // The commands, as their controls run them.
    void SetSourceKind(int kind);
    void ShowFolder(const QString& folder);
    void OpenSourceFile(const QString& path);
    void OpenSourceTable(const QString& name);
    void AddPair();          // >>
    void ClearPairs();       // 全清(&A)
    void DeletePairs();      // 删除(&D) of the mapping list
    void NextOrBack();       // 下一步>&> / &<<上一步
    void TrialImport();      // 尝试导入(&J)
    void Import();           // 导入(&I)
    void DeleteStagedRow();  // 删除(&D)
    void EmptyStaging();     // 清空数据(&A)
    QList<TImportPair> Pairs() const;

    QRadioButton* RadioButton1; // Access
    QRadioButton* RadioButton2; // Paradox
    QRadioButton* RadioButton3; // FoxPro
    QTreeView* DirectoryListBox1;
    QFileSystemModel* DirModel;
    QListWidget* FileListBox1;
    QLabel* Label3;             // 选择 Access表：
    QListWidget* ListBox1;      // Access tables
    QStackedWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QLabel* HeadLabel;
    QTreeWidget* ListView1;     // system fields
    QTreeWidget* ListView3;     // external fields
    QPushButton* Button1;       // >>
    QTreeWidget* ListView2;     // pairs
    QMenu* PopupMenu1;
    QLabel* Label6;             // 外部数据：
    ui::DBGrid* DBGrid2;        // preview
    QLabel* Label5;             // 临时数据库：
    ui::DBGrid* DBGrid1;        // staging
    QPushButton* Button2;       // 尝试导入(&J)
    QPushButton* Button3;       // 导入(&I)
    QPushButton* Button4;       // 删除(&D)
    QPushButton* Button5;       // 清空数据(&A)
    QProgressBar* ProgressBar1;
    QPushButton* BtnNext;
    QPushButton* BtnClose;
    ds::MemTable Staging;
    ds::MemTable Preview;

    void stagingChanged();
    void pairsChanged();

private:
    class Watch;
    void guarded(void (TDDBFromOtherDBF::*command)());
    void forgetSource();
    void fillPreview();
    void closeSource();
    std::unique_ptr<legacy::Table> source_;
    std::unique_ptr<Watch> watch_;
    int lastCount_ = -1;
};

} // namespace rolvane
