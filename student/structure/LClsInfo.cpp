/*
 * Shows the number rules of the selected class and saves dates and rules to that one unit,
 * rereading ADOQyClassSet only while LUnitSetF is set.
 */
#include "student/structure/LClsInfo.h"

#include "framework/startup/LDml.h"
#include "student/structure/LUnitSet.h"

namespace rolvane {

TLClsInfoF* LClsInfoF = nullptr;

TLClsInfoF::TLClsInfoF(QWidget* parent) : TNoRuleDialog(parent)
{
    setObjectName(QStringLiteral("LClsInfoF"));
    showSelectedNode(QStringLiteral("班级属性 -- "));
    setRules(ReadNoRules(&LDmlF->ADOConnShared, unitId_));
}

void TLClsInfoF::save(const QDate& start, int years)
{
    SaveUnitAttributes(&LDmlF->ADOConnShared, {unitId_}, start, years, rules());
    if (LUnitSetF)
        LDmlF->ADOQyClassSet.requery();
}

} // namespace rolvane
