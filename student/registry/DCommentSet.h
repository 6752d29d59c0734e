#pragma once
#include "platform/dataset/MemTable.h"

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;
class QStackedWidget;
namespace db { class Connection; class Query; }
namespace ui { class DBGrid; class ListView; }

namespace rolvane {

// The checks of a batch value against the admission list's field types: the message that refuses
// it, or an empty text.
QString CheckBatchValue(db::FieldType type, const QString& value);

// The codes offered for a column: XCodeData rows of the type named like the column's title.
QStringList AdmissionCodeChoices(db::Query& codes, const QString& caption);

// "批量录入向导" of the admission list: sets chosen columns of the gathered students to one value
// each, written to XToSchool through the list's query reselected by the students' IDs; the list's
// statement is put back afterwards.
class TDCommentSetF : public QDialog {
    Q_OBJECT
public:
    // grid: the admission grid (its columns are offered); list: its query. The grid stops
    // following the query while the wizard exists.
    TDCommentSetF(ui::DBGrid* grid, db::Query* list, QWidget* owner = nullptr);
    ~TDCommentSetF() override;

    static QString SkipValue(); // "[此列不录入]"

    void MoveSelectedItems(ui::ListView* from, ui::ListView* to);
    void MoveRight();    // >
    void MoveAllRight(); // >>
    void MoveLeft();     // <
    void MoveAllLeft();  // <<
    void NextPage();     // 下一步&>>
    void Execute();      // 执行(&E)

    QStringList CodeChoices(int row); // the pop-up menu of a value row, separator as an empty text
    void PickValue(int row, const QString& text);
    void AddValueRow(const QString& caption, const QString& value, const QString& fieldName);
    QList<qlonglong> chosenIds() const;

    QStackedWidget* PageControl1;
    QWidget* Step1;
    QWidget* Step2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3; // 可供录入的学生名单
    QLabel* Label4; // 确定录入的学生名单
    QLabel* Label5;
    ui::ListView* ListView1;
    ui::ListView* ListView2;
    QPushButton* Button1; // >
    QPushButton* Button2; // >>
    QPushButton* Button3; // <
    QPushButton* Button4; // <<
    QPushButton* Button5; // 下一步&>>
    QPushButton* Button6; // 取消(&C), page one
    QPushButton* Button7; // 执行(&E)
    QPushButton* Button8; // 取消(&C), page two
    ui::DBGrid* DBGrid1;  // the value table
    ds::MemTable ClientDataSet1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void createValueTable();
    void showCodeMenu(int row);
    ui::DBGrid* grid_;
    db::Query* list_;
    bool building_ = false;
    QPoint lastMouseUp_;
    bool mouseUpSeen_ = false;
    QPoint lastMenuAt_;
};

} // namespace rolvane
