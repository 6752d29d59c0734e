#pragma once
#include "framework/batch/LMultIpt.h"

#include <QList>
#include <QString>
#include <QVariant>

class QMenu;
namespace db { class Query; }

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

// "批量录入向导" of the exam workbench: the framework's wizard over the students of the unit shown,
// one value row per typed subject (F3 its kind: "0" numeric, "1" text), written into the exam's
// working copy, marking the exam as changed.
class TLMultIptF : public ::TLMultIptF {
    Q_OBJECT
public:
    explicit TLMultIptF(TLExamMangF* owner);

    // This form's names for the skeleton's widgets (it numbers its buttons its own way).
    QStackedWidget* Notebook1;   // PageControl1
    QLabel* Label3;              // page two's text (Label5)
    QPushButton* SpeedButton1;   // >  (Button1)
    QPushButton* SpeedButton2;   // >> (Button2)
    QPushButton* SpeedButton3;   // <  (Button3)
    QPushButton* SpeedButton4;   // << (Button4)
    QPushButton* Button2;        // 下一步&>> (Button5)
    QPushButton* Button3;        // 取消(&C), page one (Button6)
    QPushButton* Button6;        // 执行(&E) (Button7)
    QPushButton* Button7;        // 取消(&C), page two (Button8)
    QMenu* PopupMenu1;           // the value menu

    void SpeedButton1Click() { MoveRight(); }
    void SpeedButton2Click() { MoveAllRight(); }
    void SpeedButton3Click() { MoveLeft(); }
    void SpeedButton4Click() { MoveAllLeft(); }
    void Button2Click() { NextPage(); }
    void Button6Click() { Execute(); }

    // A text subject picks from the codes of "考查成绩标准"; every row ends on a separator and the marker.
    QStringList CodeChoices(int row) override;
    // Rebuilds PopupMenu1 for a value-table row.
    void BuildValueMenu(int row);

protected:
    void addValueRows() override;
    QString refusal(const ValuePair& pair) override;
    bool writeValues(const std::vector<ValuePair>& pairs, const QList<qlonglong>& ids) override;
    QString execChoiceMenu(const QStringList& items, const QPoint& at) override;

private:
    void fillMenu(const QStringList& items);
    TLExamMangF* owner_;
};

} // namespace markvane
