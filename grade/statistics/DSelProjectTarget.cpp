/*
 * Chooses a single subject, with its level points, for an indicator statistic by unit. Selecting a
 * row in ListView2 stores a copy in ChosenSubjectItem and spells it out in the read-only Edit1;
 * confirming turns its caption into ChosenSubjectID. The exam, the units and the closing of the
 * dialog are handled by the base classes.
 */
#include "grade/statistics/DSelProjectTarget.h"

#include "framework/startup/LDml.h"
#include "grade/statistics/DTotals.h"
#include "grade/statistics/GradeStats.h"
#include "platform/ui/Prompter.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace markvane {

TDSelProjectTargetF::TDSelProjectTargetF(QWidget* owner) : TDSelTargetBase(owner)
{
    setObjectName(QStringLiteral("DSelProjectTargetF"));
    setWindowTitle(QStringLiteral("班级单科成绩指标统计"));
    auto* box = new QGroupBox(QStringLiteral("选择要统计各项指标的科目"));
    auto* boxLayout = new QVBoxLayout(box);
    ListView2 = NewPointsList(box, QStringLiteral("ListView2"), false);
    boxLayout->addWidget(ListView2, 1);
    Edit1 = new QLineEdit(box);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    Edit1->setStyleSheet(QStringLiteral("QLineEdit { background: #FFFBF0; }"));
    boxLayout->addWidget(Edit1);
    build(box);
    connect(ListView2, &ui::ListView::selectionChanged, this, &TDSelProjectTargetF::ListView2SelectItem);
    start();
}

void TDSelProjectTargetF::ListView2SelectItem()
{
    const QList<int> rows = ListView2->selectedRows();
    if (!rows.isEmpty()) {
        // Deselecting without a new choice keeps the subject chosen before.
        ChosenSubjectItem = ListView2->item(rows.first());
        // Same order as the sub items the subject list is loaded with; the shorter of the two
        // lists ends the loop. A subject 数学 whose first points are 100 and 85 gives a text
        // starting 数学/满分100/优85.
        const QStringList captions{QStringLiteral("满分"), QStringLiteral("优"), QStringLiteral("良"),
                                   QStringLiteral("中"), QStringLiteral("及格"), QStringLiteral("差")};
        QString text = ChosenSubjectItem.caption;
        for (int i = 0; i < ChosenSubjectItem.subItems.size() && i < captions.size(); ++i)
            text += QLatin1Char('/') + captions.at(i) + ChosenSubjectItem.subItems.at(i);
        Edit1->setText(text);
    }
    UpdateOk();
}

void TDSelProjectTargetF::examChanged()
{
    LoadExamSubjects(ListView2, ExamID.toInt(), 0, 1, true);
    if (ListView2->count() > 0) {
        ListView2->clearSelection();
        ListView2->setSelected(0, true);
        // Called directly so that the first subject is stored and shown whether or not setSelected
        // raises the signal; a second run gives the same result.
        ListView2SelectItem();
    }
}

void TDSelProjectTargetF::UpdateOk()
{
    Button1->setEnabled(ListView1->count() > 0 && !ListView2->selectedRows().isEmpty());
}

bool TDSelProjectTargetF::acceptChoices()
{
    if (Edit1->text().isEmpty()) {
        ui::info(QStringLiteral("你没有选择要统计的科目，请选择！"), QStringLiteral("提示"));
        return false;
    }
    // The ID is looked up by exam and caption at confirmation, and is empty when LDmlF is null.
    ChosenSubjectID = LDmlF ? GetSubjectID(LDmlF->ADOConnShared, ExamID, ChosenSubjectItem.caption) : QString();
    return true;
}

} // namespace markvane
