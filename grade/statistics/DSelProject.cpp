/*
 * Lets the user choose the exam, units, ranking subject, displayed subjects and tie rule for a
 * single-subject ranking. The base class supplies the exam and unit part; examChanged refills the
 * subject choices for the current exam, and acceptChoices turns the controls into the public
 * fields that callers read.
 */
#include "grade/statistics/DSelProject.h"

#include "framework/startup/LDml.h"
#include "grade/shell/GradeHelpers.h"
#include "grade/statistics/DTotals.h"
#include "grade/statistics/GradeStats.h"
#include "platform/ui/ListView.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace markvane {

TDSelProjectF::TDSelProjectF(QWidget* owner) : TDSelUnitsBase(owner)
{
    setObjectName(QStringLiteral("DSelProjectF"));
    setWindowTitle(QStringLiteral("学生单科成绩排名"));
    QHBoxLayout* lists = buildUnits(
        QStringLiteral("请在下面的列表中添加要参加分数排名的科目、参加统计的单位及显示科目。"), 280);

    auto* subjectBox = new QGroupBox(QStringLiteral("选择显示和排名科目"), this);
    auto* subjectLayout = new QVBoxLayout(subjectBox);
    subjectLayout->addWidget(new QLabel(QStringLiteral("选择排名科目"), subjectBox));
    ComboBox2 = new QComboBox(subjectBox);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    subjectLayout->addWidget(ComboBox2);
    ListView2 = NewCheckList(subjectBox, QStringLiteral("ListView2"), QStringLiteral("选择显示科目"));
    subjectLayout->addWidget(ListView2, 1);
    lists->addWidget(subjectBox, 1);
    auto* tieBox = new QGroupBox(QStringLiteral("排名方式"), this);
    auto* tieLayout = new QHBoxLayout(tieBox);
    // By their labels the two choices rank scores 90, 90, 80 as 1, 1, 3 (jumping) or 1, 1, 2
    // (continuous); jumping is preset.
    RadioButton1 = new QRadioButton(QStringLiteral("同名次跳跃"), tieBox);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("同名次连续"), tieBox);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    tieLayout->addWidget(RadioButton1);
    tieLayout->addWidget(RadioButton2);
    buildButtons(tieBox);
    PopupMenu2 = AddCheckActions(this, ListView2);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    const QList<QAction*> checks = PopupMenu2->actions();
    MenuItem1 = checks.value(0);
    MenuItem2 = checks.value(1);
    MenuItem3 = checks.value(2);
    // Qt emits activated only for a choice made by the user, so examChanged sets RankSubject
    // itself after filling the box.
    connect(ComboBox2, &QComboBox::activated, this, &TDSelProjectF::ComboBox2Change);
    start();
}

void TDSelProjectF::examChanged()
{
    // An exam without subjects shows none rather than the previous exam's.
    LoadExamSubjects(ListView2, ExamID.toInt(), -1, -1);
    SetListChecks(ListView2, 0);
    RankSubject = LoadNumericSubjectChoice(ComboBox2, ExamID.toInt());
}

void TDSelProjectF::ComboBox2Change() { RankSubject = ComboBox2->currentText(); }

QStringList TDSelProjectF::DisplaySubjects() const { return CheckedCaptions(ListView2); }

bool TDSelProjectF::acceptChoices()
{
    // Without a subject to rank by, the choices are refused.
    if (ComboBox2->count() == 0)
        return false;
    // Emptied first so that no ID from an earlier attempt remains. It stays empty if no item bears
    // the ranking subject's caption or the item found has no subject data; only the first match is
    // looked at.
    RankSubjectID.clear();
    for (int i = 0; i < ListView2->count(); ++i)
        if (ListView2->item(i).caption == RankSubject) {
            if (auto* info = ListView2->item(i).dataAs<TSubjectListInfo>())
                RankSubjectID = info->ID;
            break;
        }
    SkipTies = RadioButton1->isChecked();
    return true;
}

} // namespace markvane
