#include "student/structure/DGrdInfo.h"

#include "framework/startup/LDml.h"
#include "platform/db/Query.h"
#include "student/structure/LUnitSet.h"

namespace rolvane {

TDGrdInfoF* DGrdInfoF = nullptr;

TDGrdInfoF::TDGrdInfoF(QWidget* parent) : TNoRuleDialog(parent)
{
    setObjectName(QStringLiteral("DGrdInfoF"));
    showSelectedNode(QStringLiteral("年级属性 -- "));
    std::vector<IndexedRule> rules = ReadNoRules(&LDmlF->ADOConnShared, unitId_);
    if (rules.empty()) {
        // A grade without rules of its own shows those of its first child.
        db::Query q(&LDmlF->ADOConnShared);
        q.setSql(QStringLiteral("Select ID from XClassStru where CodeKind <> 2 and ParentCode=:AParentCode order by UnitCode"));
        q.paramByName(QStringLiteral("AParentCode")).setValue(unitCode_);
        q.open();
        if (!q.isEmpty())
            rules = ReadNoRules(&LDmlF->ADOConnShared, q.field(0).asInteger());
    }
    setRules(rules);
}

void TDGrdInfoF::save(const QDate& start, int years)
{
    db::Connection* c = &LDmlF->ADOConnShared;
    // The category and everything below it, graduated classes included, in one unit of work.
    SaveUnitAttributes(c, BranchUnitIds(c, unitCode_), start, years, rules());
    if (LUnitSetF) {
        LDmlF->ADOQyClassSet.close();
        LDmlF->ADOQyClassSet.open();
    }
}

} // namespace rolvane
