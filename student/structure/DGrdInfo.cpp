#include "student/structure/DGrdInfo.h"

#include "framework/helpers/ClassTree.h"
#include "framework/startup/LDml.h"
#include "platform/ui/Application.h"

#include <QLineEdit>
#include "platform/db/Query.h"
#include "student/structure/LUnitSet.h"

namespace rolvane {

TDGrdInfoF* DGrdInfoF = nullptr;

TDGrdInfoF::TDGrdInfoF(QWidget* parent) : TNoRuleDialog(parent)
{
    setObjectName(QStringLiteral("DGrdInfoF"));
    QString name;
    if (LUnitSetF) {
        if (const TClassTreeNodeInfo* info = LUnitSetF->selectedItemInfo()) {
            unitId_ = info->ID;
            unitCode_ = info->UnitCode;
        }
        name = LUnitSetF->selectedItemCaption();
    }
    showNode(QStringLiteral("年级属性 -- "), name, unitId_);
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

void TDGrdInfoF::accept()
{
    const std::optional<QDate> date = checkInput();
    if (!date)
        return;
    try {
        db::Connection* c = &LDmlF->ADOConnShared;
        // The category and everything below it, graduated classes included, in one unit of work.
        SaveUnitAttributes(c, BranchUnitIds(c, unitCode_), *date, Edit2->text().toInt(), rules());
        if (LUnitSetF) {
            LDmlF->ADOQyClassSet.close();
            LDmlF->ADOQyClassSet.open();
        }
    } catch (const std::exception& e) {
        ui::Application::showException(e);
        return;
    }
    QDialog::accept();
}

} // namespace rolvane
