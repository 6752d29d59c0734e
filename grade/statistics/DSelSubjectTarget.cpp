/*
 * Provides the subject list with level points that several statistics dialogs share, and the
 * dialog for the indicator statistic by subject. A list row holds the subject in its caption and
 * six points in its sub items, and PointsOfItem turns such a row back into a SubjectPoints value.
 * The dialog reloads its list for each exam and returns the ticked rows.
 */
#include "grade/statistics/DSelSubjectTarget.h"

#include "framework/startup/LDml.h"
#include "grade/shell/GradeHelpers.h"
#include "grade/statistics/DTotals.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace markvane {

// Works by position: sub items 0 to 5 must be 满分, 优, 良, 中, 及格, 差, the order of the columns in
// NewPointsList and of the fields loaded from the database.
SubjectPoints PointsOfItem(const ui::ListItem& item)
{
    return {item.caption,     item.subItem(0), item.subItem(1), item.subItem(2),
            item.subItem(3),  item.subItem(4), item.subItem(5)};
}

ui::ListView* NewPointsList(QWidget* owner, const QString& name, bool checks)
{
    auto* list = new ui::ListView(owner);
    list->setObjectName(name);
    list->setViewStyle(ui::ListView::ViewStyle::Report);
    list->setCheckBoxes(checks);
    list->setColumns({QStringLiteral("科目"), QStringLiteral("满分"), QStringLiteral("优"), QStringLiteral("良"),
                      QStringLiteral("中"), QStringLiteral("及格"), QStringLiteral("差")},
                     {80, 40, 40, 40, 40, 40, 40});
    return list;
}

TDSelTargetBase::TDSelTargetBase(QWidget* owner) : TDSelUnitsBase(owner) {}

void TDSelTargetBase::build(QWidget* subjects)
{
    QHBoxLayout* lists = buildUnits(
        QStringLiteral("请在下面的列表中添加要参加统计的单位并设置优秀、及格、差分等统计指标。"), 260);
    // The subject box is created without a parent; from here on the dialog owns it.
    subjects->setParent(this);
    lists->addWidget(subjects, 2);
    buildButtons();
}

// ---------------------------------------------------------------- TDSelSubjectTargetF

TDSelSubjectTargetF::TDSelSubjectTargetF(QWidget* owner) : TDSelTargetBase(owner)
{
    setObjectName(QStringLiteral("DSelSubjectTargetF"));
    setWindowTitle(QStringLiteral("科目成绩指标统计"));
    auto* box = new QGroupBox(QStringLiteral("选择要统计的科目及各项指标"));
    auto* boxLayout = new QVBoxLayout(box);
    ListView2 = NewPointsList(box, QStringLiteral("ListView2"), true);
    boxLayout->addWidget(ListView2);
    build(box);
    PopupMenu2 = AddCheckActions(this, ListView2);
    start();
}

void TDSelSubjectTargetF::examChanged()
{
    LoadExamSubjects(ListView2, ExamID.toInt(), 0, 1, true);
    // Starts with the subjects ticked, so the user removes what is not wanted.
    SetListChecks(ListView2, 0);
}

QList<SubjectPoints> TDSelSubjectTargetF::CheckedSubjects() const
{
    QList<SubjectPoints> out;
    for (int i = 0; i < ListView2->count(); ++i)
        if (ListView2->item(i).checked)
            out << PointsOfItem(ListView2->item(i));
    return out;
}

bool TDSelSubjectTargetF::acceptChoices()
{
    // Stored for the caller as well as tested here: a statistic without subjects would have no
    // rows, so the dialog stays open.
    CheckedCount = int(CheckedSubjects().size());
    if (CheckedCount == 0) {
        ui::info(QStringLiteral("你没有选择参加统计的科目，请选择！"), QStringLiteral("提示"));
        return false;
    }
    return true;
}

} // namespace markvane
