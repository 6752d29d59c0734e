/*
 * Fills a combo box from the shared exam query and, on OK, has LinkSignToExam link the owner's
 * current book to the chosen exam. Combo items and grade table names sit in two lists with the
 * same indexes, so a position leads straight to its table. The caller sets the current exam name
 * before showing the dialog and reads Changed afterwards to decide on a reload. The candidate
 * query's controls stay disabled from constructor to destructor.
 */
#include "grade/books/DSetExamNum.h"
#include "grade/books/DSignMang.h"
#include "grade/books/SignWork.h"

#include "framework/helpers/DialogRows.h"
#include "framework/startup/LDml.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/WaitCursor.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace markvane {

TDSetExamNumF::TDSetExamNumF(TDSignMangF* owner) : QDialog(owner), owner_(owner)
{
    setObjectName(QStringLiteral("DSetExamNumF"));
    setWindowTitle(QStringLiteral("招考信息设置"));
    auto* v = new QVBoxLayout(this);
    Banner = new QLabel(QStringLiteral("招生报名登记册学生考号设置，请选择招考学生参与的招生考试名称，以提取学生相应考号。"), this);
    Banner->setWordWrap(true);
    v->addWidget(Banner);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("招生考试名称："), this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    row->addWidget(ComboBox1, 1);
    v->addLayout(row);
    v->addStretch();
    const fw::DialogButtons buttons = fw::MakeDialogButtons(this);
    Button1 = buttons.ok;
    Button1->setDefault(true);
    Button2 = buttons.cancel;
    v->addLayout(buttons.row);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    resize(420, 150);

    ComboBox1->addItem(QStringLiteral(" "));
    // Matches combo item 0; each item added below needs its own entry here, or later positions
    // would point to another exam's table.
    GradeTableNames << QStringLiteral(" ");
    db::Query& exams = LDmlF->LQyExams;
    if (!exams.active())
        exams.open();
    for (exams.first(); !exams.eof(); exams.next()) {
        ComboBox1->addItem(exams.fieldByName(QStringLiteral("ExamName")).asString().trimmed());
        GradeTableNames << exams.fieldByName(QStringLiteral("GradeTableName")).asString().trimmed();
    }
    ComboBox1->setCurrentIndex(-1);
    // The destructor re-enables the controls, so a caller should destroy the dialog before it
    // reloads the candidate list.
    LDmlF->DQySignTable.disableControls();
}

TDSetExamNumF::~TDSetExamNumF()
{
    if (!LDmlF)
        return;
    for (db::Query* q : {&LDmlF->LQyExams, &LDmlF->ADOQyTemp})
        if (q->active())
            q->close();
    LDmlF->DQySignTable.enableControls();
}

void TDSetExamNumF::SetCurrentExamName(const QString& name)
{
    ComboBox1->setCurrentIndex(ComboBox1->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive));
    // A name that is not in the list gives -1, and then picking any item counts as a change.
    InitialExamIndex = ComboBox1->currentIndex();
}

void TDSetExamNumF::Button1Click()
{
    const int pos = ComboBox1->currentIndex();
    // No choice, or the same one again, closes with Changed still false: a book linked to item 2
    // and confirmed at 2 writes nothing.
    if (pos < 0 || pos == InitialExamIndex || !owner_) {
        accept();
        return;
    }
    const QString table = GradeTableNames.value(pos);
    Button1->setEnabled(false);
    QProgressBar* bar = owner_->ProgressBar1;
    try {
        ui::WaitCursor wait;
        // Item 0 gives the table name " ", which trims to empty, so removing a link skips the
        // message that numbers were generated.
        const bool copy = !table.trimmed().isEmpty();
        LinkSignToExam(
            LDmlF->ADOConnShared, owner_->CurrentSignID, ComboBox1->currentText(), table,
            [&](int rows) {
                owner_->setStatusText(QStringLiteral("正在生成学生考号……"));
                bar->setValue(0);
                bar->setMaximum(rows);
                bar->show();
            },
            [&] { owner_->StepProgress(1); });
        if (copy) {
            bar->hide();
            owner_->setStatusText(QStringLiteral("学生考号生成完毕。"));
        }
    } catch (const std::exception& e) {
        // Nothing was written; the choice stays for another try.
        bar->hide();
        owner_->setStatusText(QString());
        Button1->setEnabled(true);
        ui::Application::showException(e);
        return;
    }
    Changed = true;
    accept();
}

} // namespace markvane
