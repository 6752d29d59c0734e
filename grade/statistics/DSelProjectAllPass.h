#pragma once
#include "grade/statistics/DSelSubjectTarget.h"

namespace markvane {

// "学生成绩综合分析": the subjects shown (ListView2) and, among the chosen ones (ListView3), those
// every one of which a student must reach for the all-level counts.
class TDSelProjectAllPassF : public TDSelTargetBase {
    Q_OBJECT
public:
    explicit TDSelProjectAllPassF(QWidget* owner = nullptr);
    void ListView2Change(int row);
    void UpdateOk() override;
    // The settings of the analysis as the lists stand.
    AnalysisSettings Settings() const;
    ui::ListView* ListView2;
    ui::ListView* ListView3;
    QMenu* PopupMenu2;
    QMenu* PopupMenu3;

protected:
    void examChanged() override;
    bool acceptChoices() override;
};

} // namespace markvane
