#pragma once
#include "student/changes/ChangeFrame.h"
#include "student/changes/ClassPlacement.h"

class QMenu;

namespace rolvane {

// What distinguishes the three class moves besides the frame's texts.
struct ClassMoveTexts {
    QString dateCaption;     // "降级日期"
    QString classCaption;    // "降至班级"
    QString dateRefusal;     // with %1 for the name
    QString sameNameRefusal; // class change only; with %1 for the name
};

// A window that moves the selected students of the hub into another current class picked from
// its popup (demotion, grade skipping, class change): each student's rows in one transaction.
class TDClassMoveF : public TDChangeFrameF {
    Q_OBJECT
public:
    TDClassMoveF(ChangeTexts texts, ClassMoveRules rules, ClassMoveTexts moveTexts, ui::ListView* students,
                 QWidget* owner = nullptr);

    const ClassMoveRules& rules() const { return rules_; }
    const TargetClass& Target() const { return target_; }
    // Makes the class the target, as picking its popup entry does (date text in the short format).
    void PickClass(int id, const QString& name, const QString& overDate);

protected:
    QString detailTable() const override { return rules_.detailTable; }
    bool offersToday(const QString& column) const override;
    bool checkInput() override;
    void processStudent(int row, ui::ListItem& item, const CollectedValues& values) override;

    // The current classes on the class row.
    void addPopupEntries() override;

private:

    ClassMoveRules rules_;
    ClassMoveTexts moveTexts_;
    TargetClass target_;
};

} // namespace rolvane
