#pragma once
#include "student/records/CardFrame.h"

namespace rolvane {

// The four record-card pages: résumé, family members, year remarks, attendance.
std::vector<CardGridDef> KpglGrids();

// "学籍卡片管理": the record-card rows of a unit, page by page.
class TDKpglF : public TCardFrameF {
    Q_OBJECT
public:
    explicit TDKpglF(QWidget* owner = nullptr);

protected:
    void fillSent(ds::MemTable& rows, db::Dataset& student) override;
};
extern TDKpglF* DKpglF;

// "学生健康卡管理": the health rows of a unit.
class TDStu_HealthF : public TCardFrameF {
    Q_OBJECT
public:
    explicit TDStu_HealthF(QWidget* owner = nullptr);
};
extern TDStu_HealthF* DStu_HealthF;

// "学生报名登记册管理": one sign-up row per student, made on the first visit of a class.
class TDStu_SignF : public TCardFrameF {
    Q_OBJECT
public:
    explicit TDStu_SignF(QWidget* owner = nullptr);
    void Print();

protected:
    void afterNodeLoaded(ui::TreeNode* node) override;
};
extern TDStu_SignF* DStu_SignF;

} // namespace rolvane
