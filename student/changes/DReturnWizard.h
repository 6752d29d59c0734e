#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "platform/dataset/MemTable.h"
#include "student/changes/PropertyTable.h"
#include "student/changes/SchoolMoves.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

namespace rolvane {

class TDProcessInfoF;

// A wizard that closes open records (suspensions, drop-outs, lendings) picked from a list and
// brings their students back. Each record's change is written in one transaction; the batch goes
// on and reports each student.
class TDReturnWizardF : public QDialog {
    Q_OBJECT
public:
    TDReturnWizardF(ReturnKind kind, QWidget* owner = nullptr);
    ~TDReturnWizardF() override;

    ReturnKind kind() const { return kind_; }
    bool hasPropertyPage() const { return kind_ != ReturnKind::ReturnLent; }

    // ">", ">>", "<", "<<".
    void MoveRight(bool all = false);
    void MoveLeft(bool all = false);
    // "下一步&>>": builds the property rows and shows page 2.
    void NextPage();
    QString Placeholder() const;
    QString PropertyValue(const QString& column);
    void SetPropertyValue(const QString& column, const QString& value);
    // Picking a class from the class row's popup.
    void PickClass(int id, const QString& name);
    // The value popup of the current row; empty on the caption column.
    QMenu* BuildValuePopup();
    // "确定(&O)" of the last page. Closes the wizard when it completed.
    void Execute();

    QStackedWidget* Pages;
    QLabel* Label1;        // welcome
    QLabel* Label2;        // list prompt
    ui::ListView* SourceView;
    ui::ListView* DesView;
    QPushButton* BtnRight; // >
    QPushButton* BtnAllRight; // >>
    QPushButton* BtnLeft;  // <
    QPushButton* BtnAllLeft; // <<
    QPushButton* BtnNext;  // 下一步&>> (the return: 确定(&O))
    QPushButton* BtnCancel1;
    QLabel* Label3;        // page 2 head
    ds::MemTable ClientDataSet1;
    ui::DBGrid* DBGrid1;
    QMenu* PopupMenu1;
    QPushButton* Button1;  // 确定(&O)
    QPushButton* Button2;  // 取消(&C)

private:
    void move(ui::ListView& from, ui::ListView& to, bool all);
    void addRow(const QString& caption, const QString& column);
    void runResume();
    void runReturn();
    // The batch over the records to return; apply is one record's unit. Shows the result list.
    void runBatch(const QString& who, const std::function<void(int)>& apply, TDProcessInfoF& info,
                  std::optional<ui::WaitCursor>& wait);

    ReturnKind kind_;
    int pickedId_ = 0;
    QString pickedName_;
    bool rowsBuilt_ = false;
    PropertyTable* table_ = nullptr;
};

// "学生复学管理"
class TDReClassF : public TDReturnWizardF {
    Q_OBJECT
public:
    explicit TDReClassF(QWidget* owner = nullptr);
};
// "学生流失回收管理"
class TDcallbackF : public TDReturnWizardF {
    Q_OBJECT
public:
    explicit TDcallbackF(QWidget* owner = nullptr);
};
// "借出学生返校管理"
class TDReSchoolF : public TDReturnWizardF {
    Q_OBJECT
public:
    explicit TDReSchoolF(QWidget* owner = nullptr);
};

extern TDReClassF* DReClassF;
extern TDcallbackF* DcallbackF;
extern TDReSchoolF* DReSchoolF;

} // namespace rolvane
