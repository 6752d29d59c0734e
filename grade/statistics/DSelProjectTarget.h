#pragma once
#include "grade/statistics/DSelSubjectTarget.h"
#include "platform/ui/ListView.h"

namespace markvane {

// "班级单科成绩指标统计": one subject with its level points, one row per chosen unit.
class TDSelProjectTargetF : public TDSelTargetBase {
    Q_OBJECT
public:
    explicit TDSelProjectTargetF(QWidget* owner = nullptr);
    ui::ListItem ChosenSubjectItem;
    QString ChosenSubjectID;
    void ListView2SelectItem();
    void UpdateOk() override;
    ui::ListView* ListView2;
    QLineEdit* Edit1;

protected:
    void examChanged() override;
    bool acceptChoices() override;
};

} // namespace markvane
