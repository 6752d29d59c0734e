#pragma once
#include "grade/statistics/DSelUnits.h"
#include "grade/statistics/ScoreBands.h"

class QLineEdit;

namespace markvane {

// What both score-band settings dialogs share: exam, units and the band list.
class TDSelBandsBase : public TDSelUnitsBase {
    Q_OBJECT
public:
    QList<ScoreBand> Bands() const;
    void Button3Click(); // add a band
    void UpdateOk() override;

    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPushButton* Button3;
    ui::ListView* ListView3;
    QMenu* PopupMenu3;
    QAction* MenuItem4;
    QAction* MenuItem5;
    QPushButton* Button4;

protected:
    explicit TDSelBandsBase(QWidget* owner);
    // Builds the widgets; `subjects` holds the dialog's own subject choice.
    void build(QWidget* subjects);
    void deleteBands();
    bool eventFilter(QObject* o, QEvent* e) override;
};

// "科目分数段统计": the checked numeric subjects over all chosen units.
class TDSelSubjectF : public TDSelBandsBase {
    Q_OBJECT
public:
    explicit TDSelSubjectF(QWidget* owner = nullptr);
    int CheckedCount = 0;
    QStringList CheckedSubjects() const;
    ui::ListView* ListView2;
    QMenu* PopupMenu2;

protected:
    void examChanged() override;
    bool acceptChoices() override;
};

// "班级单科分数段统计": one subject, one row per chosen unit.
class TDSelProjectMarkF : public TDSelBandsBase {
    Q_OBJECT
public:
    explicit TDSelProjectMarkF(QWidget* owner = nullptr);
    QString ChosenSubject, ChosenSubjectID;
    QComboBox* ComboBox2;

protected:
    void examChanged() override;
    bool acceptChoices() override;
};

} // namespace markvane
