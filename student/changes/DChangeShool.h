#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "student/changes/SchoolMoves.h"

#include <QDialog>
#include <QString>

class QPlainTextEdit;
namespace ui {
class ListView;
class TreeView;
} // namespace ui

namespace rolvane {

// A move of the hub's selected students into a class of another school of the database: three
// date edits, the class tree and a note. Each student's rows are written in one transaction; the
// batch goes on and reports each student.
class TDSchoolMoveF : public QDialog {
    Q_OBJECT
public:
    // students, hubTree: the hub's list (selected items) and class tree (its node's school is the
    // source); not owned.
    TDSchoolMoveF(SchoolMove kind, ui::ListView* students, ui::TreeView* hubTree, QWidget* owner = nullptr);
    ~TDSchoolMoveF() override;

    SchoolMove kind() const { return kind_; }
    QString DateText() const { return dateText_; }
    // What leaving a date edit does: wraps its number and rebuilds the date text.
    void LeaveDateEdit(QLineEdit* edit);
    // "确定(&O)": the run. Closes the window when it completed.
    void Execute();

    QLabel* Label1;  // head
    QLabel* Label2;  // "转学学生："
    QLabel* Label3;  // names
    QLineEdit* BornDate1;
    QLineEdit* BornDate2;
    QLineEdit* BornDate3;
    QLabel* Label7;
    ui::TreeView* TreeView1;
    QPlainTextEdit* Memo1;
    QPushButton* Button1; // 确定(&O)
    QPushButton* Button2; // 取消(&C)

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QString word() const; // 转学 / 借读
    void chooseNode();
    void updateOk();

    SchoolMove kind_;
    ui::ListView* students_;
    ui::TreeView* hubTree_;
    QString dateText_;
    bool classChosen_ = false;
    QString targetSchool_;
    QString targetSchoolCode_;
    bool treeReady_ = false;
};

// "学生区(县)内转学管理"
class TDChangeShoolF : public TDSchoolMoveF {
    Q_OBJECT
public:
    TDChangeShoolF(ui::ListView* students, ui::TreeView* hubTree, QWidget* owner = nullptr);
};

// "学生区(县)内借读管理"
class TDBorrowOutClassF : public TDSchoolMoveF {
    Q_OBJECT
public:
    TDBorrowOutClassF(ui::ListView* students, ui::TreeView* hubTree, QWidget* owner = nullptr);
};

extern TDChangeShoolF* DChangeShoolF;
extern TDBorrowOutClassF* DBorrowOutClassF;

} // namespace rolvane
