/*
 * Runs the changes that take students out of their class or school, driven by a LeavingRules
 * record from each window. prepareRun() looks up the new state once for the batch,
 * processStudent() checks, changes and reports one student, and afterResult() clears the hub's
 * list where the rules ask for it. LeavingChangeOf() joins the fixed rules with the entered values
 * into the change that is applied.
 */
#include "student/changes/DLeaving.h"

#include "framework/helpers/ClassTree.h"
#include "framework/startup/LDml.h"
#include "platform/ui/ListView.h"
#include "student/changes/DProcessInfo.h"
#include "student/changes/Unconvty.h"

namespace rolvane {

LeavingChange LeavingChangeOf(const LeavingRules& rules, const CollectedValues& values, int stateId)
{
    LeavingChange ch;
    ch.detailTable = rules.detailTable;
    ch.unconvKind = rules.unconvKind;
    ch.names = values.names;
    ch.values = values.values;
    ch.noteIndex = values.noteIndex;
    // -1 means that nothing goes to DstClass; otherwise this is the position of the named column
    // among the collected values.
    ch.dstClassIndex = rules.dstClassColumn.isEmpty() ? -1 : values.indexOf(rules.dstClassColumn);
    ch.copied = rules.copied;
    ch.fixed = rules.fixed;
    ch.deleteStudent = rules.deleteStudent;
    ch.stateId = stateId;
    ch.newKind = rules.newKind;
    return ch;
}

TDLeavingChangeF::TDLeavingChangeF(ChangeTexts texts, LeavingRules rules, ui::ListView* students, QWidget* owner)
    : TDChangeFrameF(std::move(texts), students, owner), rules_(std::move(rules))
{
}

bool TDLeavingChangeF::offersToday(const QString& column) const
{
    for (const QString& c : rules_.todayColumns)
        if (c.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool TDLeavingChangeF::prepareRun()
{
    // Without an action code the state id stays -1 and the state name empty. Rules that set
    // passOverSameState therefore need a code, or items with a blank state would be skipped.
    if (!rules_.actionCode.isEmpty()) {
        stateId_ = GetStateID(&LDmlF->ADOConnShared, rules_.actionCode);
        stateName_ = GetCodeValue(&LDmlF->ADOConnShared, stateId_);
    }
    return true;
}

void TDLeavingChangeF::processStudent(int row, ui::ListItem& item, const CollectedValues& values)
{
    // A student already in the target state is skipped without a result line.
    if (rules_.passOverSameState && item.subItem(4) == stateName_)
        return;
    StudentRef s;
    s.id = *item.dataAs<int>();
    s.name = item.caption;
    s.studentNo = item.subItem(0);
    const std::optional<QVariantMap> student = ReadStudentRow(&LDmlF->ADOConnShared, s.id);
    const QString kind = student ? student->value(QStringLiteral("StudentKind")).toString() : QString();
    // A missing row is refused too, and testing it here is what allows *student to be dereferenced
    // below.
    if (!student || rules_.refusedKinds.contains(kind)) {
        AddInfoLine(texts().refusalLine.arg(s.name), 2);
        return;
    }
    ApplyLeavingChange(&LDmlF->ADOConnShared, LeavingChangeOf(rules_, values, stateId_), s, *student);
    if (!rules_.deleteStudent) {
        // Sub item 4 is the state column; a shorter item is padded first, so one with three sub
        // items gets two empty ones.
        while (item.subItems.size() < 5)
            item.subItems << QString();
        item.subItems[4] = stateName_;
        students()->itemChanged(row);
    }
    AddInfoLine(texts().successLine.arg(s.name), 1);
}

void TDLeavingChangeF::afterResult()
{
    if (!rules_.removeItems || !students())
        return;
    const QList<int> rows = students()->selectedRows();
    // Removing from the end keeps the remaining row numbers valid: with rows 2 and 5, taking 2
    // first would shift 5 to 4. This relies on ascending rows.
    for (int k = int(rows.size()) - 1; k >= 0; --k)
        students()->removeItem(rows.at(k));
}

} // namespace rolvane
