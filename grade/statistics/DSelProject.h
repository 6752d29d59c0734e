#pragma once
#include "grade/statistics/DSelUnits.h"

class QRadioButton;

namespace markvane {

// "学生单科成绩排名": exam, units, ranking subject, display subjects and how equal scores rank.
class TDSelProjectF : public TDSelUnitsBase {
    Q_OBJECT
public:
    explicit TDSelProjectF(QWidget* owner = nullptr);

    QString RankSubject, RankSubjectID;
    bool SkipTies = true;

    // The checked display subjects' names, in list order.
    QStringList DisplaySubjects() const;

    void ComboBox2Change();

    QComboBox* ComboBox2;
    ui::ListView* ListView2;
    QMenu* PopupMenu2;
    QAction* MenuItem1;
    QAction* MenuItem2;
    QAction* MenuItem3;
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;

protected:
    void examChanged() override;
    bool acceptChoices() override;
};

} // namespace markvane
