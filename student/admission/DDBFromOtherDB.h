#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "student/admission/ImportWindow.h"

#include <QList>
#include <memory>

class QListWidget;
class QRadioButton;
class QTreeView;
class QTreeWidget;
class QFileSystemModel;
namespace legacy { class Table; }

namespace rolvane {

// Copies all rows of one table of an Access database (kind 1), a Paradox table file (2) or a
// FoxPro table file (3) into the staging table by pairs of external and system fields.
void StageSourceRows(legacy::Table& source, ds::MemTable& staging, const QList<TImportPair>& pairs);

// "从外部数据库导入数据": pairs the fields of another database's table with the admission list's
// fields, copies its rows into an in-memory staging table (the trial run), lets the user correct
// them and moves them into XToSchool (the import).
class TDDBFromOtherDBF : public TImportWindow {
    Q_OBJECT
public:
    explicit TDDBFromOtherDBF(QWidget* parent = nullptr);
    ~TDDBFromOtherDBF() override;

    int SourceKind = 1;   // 1 Access, 2 Paradox, 3 FoxPro
    QString SourceFile;   // full path
    QString SourceTable;

    // The commands, as their controls run them.
    void SetSourceKind(int kind);
    void ShowFolder(const QString& folder);
    void OpenSourceFile(const QString& path);
    void OpenSourceTable(const QString& name);
    void AddPair();          // >>
    void ClearPairs();       // 全清(&A)
    void DeletePairs();      // 删除(&D) of the mapping list
    void TrialImport() override; // 尝试导入(&J)
    void Import() override;      // 导入(&I)
    QList<TImportPair> Pairs() const;

    QRadioButton* RadioButton1; // Access
    QRadioButton* RadioButton2; // Paradox
    QRadioButton* RadioButton3; // FoxPro
    QTreeView* DirectoryListBox1;
    QFileSystemModel* DirModel;
    QListWidget* FileListBox1;
    QLabel* Label3;             // 选择 Access表：
    QListWidget* ListBox1;      // Access tables
    QTreeWidget* ListView3;     // external fields
    QPushButton* Button1;       // >>
    QLabel* Label6;             // 外部数据：
    ui::DBGrid* DBGrid2;        // preview
    ds::MemTable Preview;

    void pairsChanged();

protected:
    void pairListChanged() override { pairsChanged(); }

private:
    void forgetSource();
    void fillPreview();
    void closeSource();
    std::unique_ptr<legacy::Table> source_;
};

} // namespace rolvane
