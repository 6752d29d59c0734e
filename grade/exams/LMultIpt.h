#pragma once
#include "platform/dataset/MemTable.h"

#include <QDialog>
#include <QList>
#include <QPoint>
#include <QString>
#include <QVariant>

class QLabel;
class QMenu;
class QPushButton;
class QStackedWidget;
namespace db { class Connection; class Query; }
namespace ui { class DBGrid; class ListView; }

namespace markvane {

class TLExamMangF;

// A typed grade of a numeric subject: an optional sign and decimal digits, nothing else.
bool IsWholeGrade(const QString& text);

// One value per column for the students of the list. Every update goes through `temp` on the
// connection of the working copy; the value is bound as a parameter. All columns or none: a failing
// update rolls the earlier ones back and raises db::Error.
struct BatchGradeValue {
    QString column; // SubjectName_c
    QVariant value; // text, or the whole number of a numeric subject
};
void WriteBatchGrades(db::Query& temp, const QString& workingCopy, const QList<BatchGradeValue>& values,
                      const QList<qlonglong>& studentIds);

// "批量录入向导" of the exam workbench: picks students of the unit shown, then a value per typed
// subject, and writes them into the exam's working copy, marking the exam as changed.
class TLMultIptF : public QDialog {
    Q_OBJECT
public:
    explicit TLMultIptF(TLExamMangF* owner);
    ~TLMultIptF() override;

    static QString SkipValue(); // "[此列不录入]"

    void AddValueRow(const QString& f1, const QString& f2, const QString& f3);
    void MoveSelectedItems(ui::ListView* from, ui::ListView* to);
    void SpeedButton1Click(); // >
    void SpeedButton2Click(); // >>
    void SpeedButton3Click(); // <
    void SpeedButton4Click(); // <<
    void Button2Click();      // 下一步&>>
    void Button6Click();      // 执行(&E)
    // Rebuilds PopupMenu1 for a value-table row (codes of "考查成绩标准" for a text subject, then the marker).
    void BuildValueMenu(int row);
    // What choosing a menu item does: the row's F2 := the caption, posted.
    void PickValue(int row, const QString& caption);
    QList<qlonglong> chosenIds() const;

    QStackedWidget* Notebook1;
    QWidget* Step1;
    QWidget* Step2;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    ui::ListView* ListView1;
    ui::ListView* ListView2;
    QPushButton* SpeedButton1;
    QPushButton* SpeedButton2;
    QPushButton* SpeedButton3;
    QPushButton* SpeedButton4;
    QPushButton* Button2;
    QPushButton* Button3;
    ui::DBGrid* DBGrid1;
    QPushButton* Button6;
    QPushButton* Button7;
    QMenu* PopupMenu1;
    ds::MemTable ClientDataSet1;

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    void createValueTable();
    TLExamMangF* owner_;
    db::Query* data_;
    bool building_ = false;
    QPoint lastMouseUp_;
};

} // namespace markvane
