/*
 * Lets the user pick subjects for the comprehensive score analysis through two check lists.
 * Ticking a subject in ListView2 copies it to ListView3, and clearing the tick takes it out again.
 * A tick in ListView3 is a separate choice, handed on as a flag beside the subject. Once the
 * dialog is confirmed, Settings() turns both lists into the input of the analysis.
 */
#include "grade/statistics/DSelProjectAllPass.h"

#include "framework/startup/LDml.h"
#include "grade/statistics/DTotals.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"

#include <QComboBox>
#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace markvane {

TDSelProjectAllPassF::TDSelProjectAllPassF(QWidget* owner) : TDSelTargetBase(owner)
{
    setObjectName(QStringLiteral("DSelProjectAllPassF"));
    setWindowTitle(QStringLiteral("学生成绩综合分析"));
    auto* area = new QWidget;
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    auto* box2 = new QGroupBox(QStringLiteral("选择要显示和要统计均及格、均不及格的科目"), area);
    auto* layout2 = new QVBoxLayout(box2);
    ListView2 = NewPointsList(box2, QStringLiteral("ListView2"), true);
    layout2->addWidget(ListView2);
    auto* box3 = new QGroupBox(QStringLiteral("选择要统计均及格、均不及格的科目"), area);
    auto* layout3 = new QVBoxLayout(box3);
    ListView3 = NewPointsList(box3, QStringLiteral("ListView3"), true);
    layout3->addWidget(ListView3);
    areaLayout->addWidget(box2, 1);
    areaLayout->addWidget(box3, 1);
    build(area);
    // ListView2Change leaves a ticked row alone when it is already copied, so running it over all
    // rows after a bulk change brings ListView3 in line without duplicates.
    PopupMenu2 = AddCheckActions(this, ListView2, [this] {
        for (int i = 0; i < ListView2->count(); ++i)
            ListView2Change(i);
    });
    PopupMenu3 = AddCheckActions(this, ListView3, [this] { UpdateOk(); });
    connect(ListView2, &ui::ListView::itemCheckChanged, this, [this](int row, bool) { ListView2Change(row); });
    // start() leads to examChanged and UpdateOk when there is an exam, so both lists and the
    // buttons must exist by now.
    start();
}

void TDSelProjectAllPassF::examChanged()
{
    // ListView3 keeps its subjects: one the new exam lacks makes the statistic fail with the database's message.
    LoadExamSubjects(ListView2, ExamID.toInt(), 0, 1, true);
    for (int i = 0; i < ListView2->count(); ++i)
        ListView2->item(i).checked = false;
    if (ListView2->count() > 0) {
        ListView2->clearSelection();
        ListView2->setSelected(0, true);
    }
}

void TDSelProjectAllPassF::ListView2Change(int row)
{
    if (row < 0 || row >= ListView2->count())
        return;
    const ui::ListItem& item = ListView2->item(row);
    // Subjects are matched by caption, not by ID, so one kept from another exam counts as the same
    // subject.
    int found = -1;
    for (int i = 0; i < ListView3->count() && found < 0; ++i)
        if (ListView3->item(i).caption == item.caption)
            found = i;
    if (item.checked) {
        if (found >= 0)
            return;
        ui::ListItem copy;
        copy.caption = item.caption;
        copy.subItems = item.subItems;
        copy.imageIndex = item.imageIndex;
        copy.data = item.data;
        // The copy starts unticked: the user must tick at least one row in ListView3 before
        // acceptChoices agrees.
        copy.checked = false;
        ListView3->addItem(copy);
    } else if (found >= 0) {
        ListView3->removeItem(found);
    }
    UpdateOk();
}

void TDSelProjectAllPassF::UpdateOk() { Button1->setEnabled(ListView1->count() > 0 && ListView3->count() > 0); }

bool TDSelProjectAllPassF::acceptChoices()
{
    for (int i = 0; i < ListView3->count(); ++i)
        if (ListView3->item(i).checked)
            return true;
    ui::info(QStringLiteral("你没有选择参加统计的科目，请选择！"), QStringLiteral("提示"));
    return false;
}

AnalysisSettings TDSelProjectAllPassF::Settings() const
{
    AnalysisSettings s;
    s.GradeTableName = GradeTableName;
    s.ExamID = ExamID;
    for (int i = 0; i < ListView2->count(); ++i)
        s.Listed << PointsOfItem(ListView2->item(i));
    // Chosen and ChosenChecked grow together, so index i means the same row in both. Listed above
    // takes the rows of ListView2 whether ticked or not.
    for (int i = 0; i < ListView3->count(); ++i) {
        s.Chosen << PointsOfItem(ListView3->item(i));
        s.ChosenChecked << ListView3->item(i).checked;
    }
    return s;
}

} // namespace markvane
