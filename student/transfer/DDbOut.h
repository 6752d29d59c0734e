#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "framework/helpers/ClassTree.h"

#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

namespace db { class Connection; }

namespace rolvane {

// The default transfer file name: "学籍OUT" + today's short date + ".mdb".
QString DefaultTransferFileName();
// The transfer file of a folder and a name: one separator between them, extension ".mdb".
QString TransferTarget(const QString& folder, const QString& fileName);

// Fills the list with the current classes (kind 1) or the graduated ones (any other kind); a result
// without rows leaves the list as it was.
void ListClasses(db::Connection* connection, ui::ListView* list, int kind);

// Writes the new plain database `file` from the school database: the chosen classes, the units above
// them, their number rules, journal, students (photos only when `photos`), card and health rows, and
// no other table or view. Only those rows are read. Raises db::Error.
void ExportTransferFile(db::Connection& shared, const QString& file, const QList<TClassTreeNodeInfo>& classes,
                        bool photos);

// The whole transfer out: the transfer file made by ExportTransferFile in the program's private
// folder, compacted and sealed with `password` there, then renamed onto `target`. Answers whether the
// compaction succeeded (the file is sealed either way). db::RefusedTarget before anything is written
// for a target among the program's own databases, db::Error when the file could not be made; nothing
// of the school database changes, and a failed run leaves `target` as it was. `compacting` is told
// when the compaction starts (true) and ends (false).
bool TransferOut(db::Connection& shared, const QString& target, const QList<TClassTreeNodeInfo>& classes,
                 bool photos, const QString& password, const std::function<void(bool)>& compacting = {});

// "数据转出": chosen classes into a transfer file.
class TDDbOutF : public QDialog {
    Q_OBJECT
public:
    explicit TDDbOutF(QWidget* owner = nullptr);

    void MoveSelectedItems(ui::ListView* source, ui::ListView* target);
    void exportData(); // 转出(&O)
    QString targetFile() const;

    QLabel* Label1;
    ui::ListView* ListView1; // 学校当前在读班级
    ui::ListView* ListView2; // 要转出数据的班级
    QPushButton *BtnRight, *BtnAllRight, *BtnLeft, *BtnAllLeft;
    QComboBox* DriveComboBox1;
    QLineEdit* DirectoryListBox1; // the chosen folder
    QToolButton* BtnFolder;
    QLineEdit* Edit1;
    QCheckBox* CheckBox1; // 转出学生照片
    QPushButton* BtnOut;    // 转出(&O)
    QPushButton* BtnCancel; // 取消(&C)
    QPushButton* BtnHelp;   // 帮助(&H)

private:
    void updateOutButton();
};

} // namespace rolvane
