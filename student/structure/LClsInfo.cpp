#include "student/structure/LClsInfo.h"

#include "framework/helpers/ClassTree.h"
#include "framework/startup/LDml.h"
#include "platform/ui/Application.h"

#include <QLineEdit>
#include "student/structure/LUnitSet.h"

namespace rolvane {

TLClsInfoF* LClsInfoF = nullptr;

TLClsInfoF::TLClsInfoF(QWidget* parent) : TNoRuleDialog(parent)
{
    setObjectName(QStringLiteral("LClsInfoF"));
    QString name;
    if (LUnitSetF) {
        if (const TClassTreeNodeInfo* info = LUnitSetF->selectedItemInfo())
            unitId_ = info->ID;
        name = LUnitSetF->selectedItemCaption();
    }
    showNode(QStringLiteral("班级属性 -- "), name, unitId_);
    setRules(ReadNoRules(&LDmlF->ADOConnShared, unitId_));
}

void TLClsInfoF::accept()
{
    const std::optional<QDate> date = checkInput();
    if (!date)
        return;
    try {
        SaveUnitAttributes(&LDmlF->ADOConnShared, {unitId_}, *date, Edit2->text().toInt(), rules());
        if (LUnitSetF)
            LDmlF->ADOQyClassSet.requery();
    } catch (const std::exception& e) {
        ui::Application::showException(e);
        return;
    }
    QDialog::accept();
}

} // namespace rolvane
