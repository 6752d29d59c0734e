/*
 * Moves the hub's selected students into a class picked from the popup, for windows that supply
 * their own texts and rules. A popup entry on the class row calls PickClass(), which fills
 * target_, and checkInput() refuses to go on while that has not happened. processStudent() hands
 * the student, the rules and the target to MoveStudentToClass() and turns the outcome into one
 * line of the result list.
 */
#include "student/changes/DClassMove.h"

#include "framework/startup/LDml.h"
#include "platform/text/Dates.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"
#include "student/changes/DProcessInfo.h"

#include <QAction>
#include <QMenu>

namespace rolvane {

TDClassMoveF::TDClassMoveF(ChangeTexts texts, ClassMoveRules rules, ClassMoveTexts moveTexts,
                           ui::ListView* students, QWidget* owner)
    : TDChangeFrameF(std::move(texts), students, owner), rules_(std::move(rules)), moveTexts_(std::move(moveTexts))
{
    // The rows read moveTexts_ because the parameter was moved from in the initializer list.
    // offersToday() and addPopupEntries() recognise rows by the column names given here.
    AddPropertyRow(moveTexts_.dateCaption, QStringLiteral("ChgDate"));
    AddPropertyRow(moveTexts_.classCaption, QStringLiteral("DstClass"));
    AddPropertyRow(QStringLiteral("备注"), QStringLiteral("Note"));
}

void TDClassMoveF::PickClass(int id, const QString& name, const QString& overDate)
{
    target_.id = id;
    target_.name = name;
    // Text that does not parse as a date leaves a null QDate in the target.
    target_.overDate = text::parseDate(overDate).value_or(QDate());
}

void TDClassMoveF::addPopupEntries()
{
    // F3 of the current record holds the row's column name, so the date and note rows get no class
    // entries.
    if (ClientDataSet1.isEmpty() || !LDmlF
        || ClientDataSet1.fieldByName(QStringLiteral("F3")).asString() != QLatin1String("DstClass"))
        return;
    table().insertClassEntries(PopupMenu1, QString(),
                               [](const ClassEntry& e) { return QVariant(QVariantList{e.id, e.overDate}); },
                               [this](const ClassEntry& e) { PickClass(e.id, e.name, e.overDate); });
}

bool TDClassMoveF::offersToday(const QString& column) const
{
    return column.compare(QLatin1String("ChgDate"), Qt::CaseInsensitive) == 0;
}

bool TDClassMoveF::checkInput()
{
    // A typed class name alone does not say which class it is (names repeat across schools).
    if (target_.id == 0) {
        ui::info(QStringLiteral("请从弹出列表中选择") + moveTexts_.classCaption + QStringLiteral("！"));
        DBGrid1->setFocus();
        return false;
    }
    return true;
}

void TDClassMoveF::processStudent(int, ui::ListItem& item, const CollectedValues& values)
{
    StudentRef s;
    s.id = *item.dataAs<int>();
    s.name = item.caption;
    s.studentNo = item.subItem(0);
    // Images 1 and 2 are the check mark and the warning sign of the result window.
    switch (MoveStudentToClass(&LDmlF->ADOConnShared, rules_, s, target_, values)) {
    case MoveOutcome::Moved:
        AddInfoLine(texts().successLine.arg(s.name), 1);
        break;
    case MoveOutcome::RefusedKind:
        AddInfoLine(texts().refusalLine.arg(s.name), 2);
        break;
    case MoveOutcome::RefusedDate:
        AddInfoLine(moveTexts_.dateRefusal.arg(s.name), 2);
        break;
    case MoveOutcome::RefusedSameName:
        AddInfoLine(moveTexts_.sameNameRefusal.arg(s.name), 2);
        break;
    }
}

} // namespace rolvane
