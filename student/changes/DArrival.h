#pragma once
#include "student/changes/ChangeFrame.h"
#include "student/changes/ClassPlacement.h"

class QMenu;

namespace rolvane {

// The texts of an arrival window beyond the frame's.
struct ArrivalTexts {
    QString button;       // "借入(&O)"
    QString dateCaption;  // "开始借读日期"
    QString classCaption; // "借读班级"
    QString classHint;    // "借读到班级[", before the class name
    QString header;       // with %1 for the name
    QString closing;      // with %1 for the name
};

// A window that enters one student arriving from outside the database per run (borrowing in,
// transfer in): the detail row, the new student and the journal row in one transaction. The
// window stays open for the next student.
class TDArrivalF : public TDChangeFrameF {
    Q_OBJECT
public:
    TDArrivalF(ChangeTexts texts, ArrivalTexts arrivalTexts, ArrivalRules rules, QWidget* owner = nullptr);

    const ArrivalRules& rules() const { return rules_; }
    int PickedClassID() const { return pickedId_; }
    QString PickedClassName() const { return pickedName_; }
    void PickClass(int id, const QString& name);

    // Button1: checks the values, enters the student, shows the result list and resets the values.
    // Answers whether the student was entered.
    bool Execute();

protected:
    QString detailTable() const override { return rules_.detailTable; }
    bool offersToday(const QString& column) const override;
    void processStudent(int, ui::ListItem&, const CollectedValues&) override {}

    // The current classes on the class row.
    void addPopupEntries() override;

private:
    bool collect(CollectedValues& out);

    ArrivalTexts arrivalTexts_;
    ArrivalRules rules_;
    int pickedId_ = 0;
    QString pickedName_;
};

} // namespace rolvane
