#pragma once
#include "student/changes/ChangeFrame.h"

#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariant>

namespace rolvane {

// What a leaving window does to each student, besides its texts and property rows.
struct LeavingRules {
    QString detailTable;
    QString unconvKind;
    QString actionCode;          // the state the change sets; empty when the student is deleted
    bool passOverSameState = false;
    QStringList refusedKinds;    // StudentKind values refused
    QString dstClassColumn;      // the property whose value goes to the journal's DstClass; empty for none
    QList<QPair<QString, QString>> copied; // detail column, student column
    QList<QPair<QString, QVariant>> fixed;
    bool deleteStudent = false;
    int newKind = 0;
    bool removeItems = false;    // remove the hub's selected items after the result list
    QStringList todayColumns;    // rows whose popup offers today's date
};

struct LeavingChange;
// The change a leaving window applies to one student with the collected values.
LeavingChange LeavingChangeOf(const LeavingRules& rules, const CollectedValues& values, int stateId);

// A window that makes students leave their class or school: each student's detail row, journal
// row and student row in one transaction (ApplyLeavingChange).
class TDLeavingChangeF : public TDChangeFrameF {
    Q_OBJECT
public:
    TDLeavingChangeF(ChangeTexts texts, LeavingRules rules, ui::ListView* students, QWidget* owner = nullptr);
    const LeavingRules& rules() const { return rules_; }

protected:
    QString detailTable() const override { return rules_.detailTable; }
    bool offersToday(const QString& column) const override;
    bool prepareRun() override;
    void processStudent(int row, ui::ListItem& item, const CollectedValues& values) override;
    void afterResult() override;

private:
    LeavingRules rules_;
    int stateId_ = -1;
    QString stateName_;
};

} // namespace rolvane
