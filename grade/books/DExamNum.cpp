/*
 * Fits the shared numbering wizard to registration candidates: it fills the choice of exams, names
 * the table and columns to number, and forwards progress to the owning workbench if there is one.
 */
#include "grade/books/DExamNum.h"
#include "grade/books/DSignMang.h"

#include "framework/startup/LDml.h"
#include "platform/db/Query.h"

#include <QComboBox>

namespace markvane {

TDExamNumF::TDExamNumF(TDSignMangF* owner)
    : ExamNumWizard(owner, QStringLiteral("招生报名考试学生考号设置向导"),
                    owner ? NumberHost{[owner](const QString& t) { owner->setStatusText(t); }, owner->ProgressBar1,
                                       [owner](int step) { owner->StepProgress(step); }}
                          : NumberHost{}),
      owner_(owner)
{
    setObjectName(QStringLiteral("DExamNumF"));
}

TDExamNumF::~TDExamNumF()
{
    if (!LDmlF)
        return;
    // These queries are shared through LDmlF, so the wizard closes them when it goes, skipping one
    // that is not open.
    for (db::Query* q : {&LDmlF->LQyExams, &LDmlF->ADOQyTemp})
        if (q->active())
            q->close();
}

void TDExamNumF::fillExams()
{
    db::Query& exams = LDmlF->LQyExams;
    if (!exams.active())
        exams.open();
    // Each row adds one caption and one ID, which keeps the two lists in the same order.
    for (exams.first(); !exams.eof(); exams.next()) {
        ComboBox1->addItem(exams.fieldByName(QStringLiteral("ExamName")).asString());
        ExamIDs << exams.fieldByName(QStringLiteral("ID")).asString();
    }
}

NumberTarget TDExamNumF::target() const
{
    // Without an owner the book ID is -2.
    return {QStringLiteral("ZSignTable"), QStringLiteral("SignID"), owner_ ? owner_->CurrentSignID : -2,
            QStringLiteral("StudentNo")};
}

} // namespace markvane
