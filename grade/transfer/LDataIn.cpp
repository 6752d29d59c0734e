/*
 * Lets the user merge a grade file into one exam after checking which source subject goes to which
 * target subject. Choosing an exam is the pivot: ComboBox1Change opens the file, fills ListView1
 * with a proposed map and rebuilds PopupMenu1 from the exam's subjects. NO1Click edits that map,
 * and Button1Click hands subjectMap() with SourceTable and ADOConnIn to ImportGradeData. The
 * visible list is the map itself; no second copy is kept.
 */
#include "grade/transfer/LDataIn.h"

#include "framework/startup/LDml.h"
#include "grade/transfer/LDataInMsg.h"
#include "platform/db/Error.h"
#include "platform/ui/Prompter.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace markvane {

namespace {
// Both display text and marker: subjectMap() turns a target equal to it into an empty string, so
// code that fills column 2 must use this constant.
const QString NotImported = QStringLiteral("不转入");
QIcon mapIcon(int image)
{
    QStyle* s = QApplication::style();
    switch (image) {
    case 0: return s->standardIcon(QStyle::SP_FileIcon);
    case 1: return s->standardIcon(QStyle::SP_DialogApplyButton);
    default: return s->standardIcon(QStyle::SP_DialogCancelButton);
    }
}
} // namespace

TLDataInF::TLDataInF(QWidget* parent)
    : TransferInWindow(QStringLiteral("LDataInF"), QStringLiteral("数据转入"),
                       QStringLiteral("转入学生考试成绩数据，以实现数据上报或数据汇集。"), parent)
{
    addSourceRows();
    QVBoxLayout* v = body();
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({QStringLiteral("源科目"), QStringLiteral("->"), QStringLiteral("目标科目")});
    ListView1->setColumnWidth(0, 200);
    ListView1->setColumnWidth(1, 30);
    ListView1->setColumnWidth(2, 200);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    v->addWidget(ListView1, 1);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // This entry and the separator are indexes 0 and 1 of the menu; ComboBox1Change deletes from
    // index 2 on, so a new fixed entry means changing that loop.
    QAction* no1 = PopupMenu1->addAction(mapIcon(2), NotImported);
    no1->setObjectName(QStringLiteral("NO1"));
    connect(no1, &QAction::triggered, this, [this] { NO1Click(QString()); });
    PopupMenu1->addSeparator()->setObjectName(QStringLiteral("N1"));
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(ListView1->viewport()->mapToGlobal(p)); });

    addButtons(QStringLiteral("转入(&I)"));
    resize(520, 420);

    fillList(LDmlF->LQyExams, QStringLiteral("ExamName"));
}

SubjectMap TLDataInF::subjectMap() const
{
    SubjectMap map;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ListView1->topLevelItem(i);
        const QString target = item->text(2);
        map.append({item->text(0), target == NotImported ? QString() : target});
    }
    return map;
}

void TLDataInF::NO1Click(const QString& target)
{
    for (QTreeWidgetItem* item : ListView1->selectedItems()) {
        item->setText(2, target.isEmpty() ? NotImported : target);
        item->setIcon(2, mapIcon(target.isEmpty() ? 2 : 1));
    }
}

void TLDataInF::openSource()
{
    // a refused file leaves no table of an earlier one behind
    SourceTable.clear();
    // When opening throws, the assignment does not happen and SourceTable stays empty;
    // OpenSourceFile() catches the db::Error.
    SourceTable = OpenGradeTransferFile(ADOConnIn, Edit1->text());
}

void TLDataInF::ComboBox1Change()
{
    if (!sourceChosen())
        return;
    if (!OpenSourceFile()) {
        // With the map gone and Button1 off, no import can start from the map of an earlier file.
        ListView1->clear();
        Button1->setEnabled(false);
        return;
    }
    const int examId = ExamIDs.value(ComboBox1->currentIndex()).toInt();
    const QString dstTable =
        LDmlF->ADOConnShared.scalar(QStringLiteral("Select GradeTableName From CExam where ID=:I"), {{"I", examId}})
            .toString();
    const QStringList targets = GradeSubjectColumnsOf(LDmlF->ADOConnShared, dstTable);
    ListView1->clear();
    for (const auto& [src, tgt] : DefaultSubjectMap(GradeSubjectColumnsOf(ADOConnIn, SourceTable), targets)) {
        auto* item = new QTreeWidgetItem(ListView1, {src, QStringLiteral("->"), tgt.isEmpty() ? NotImported : tgt});
        item->setIcon(0, mapIcon(0));
        item->setIcon(2, mapIcon(tgt.isEmpty() ? 2 : 1));
    }
    // actions is a copy of the menu's list, so deleting a QAction, which takes itself out of the
    // menu, does not shift the loop. With five old subjects, indexes 2 to 6 go.
    const QList<QAction*> actions = PopupMenu1->actions();
    for (int i = 2; i < actions.size(); ++i)
        delete actions[i];
    for (const QString& t : targets) {
        QAction* a = PopupMenu1->addAction(mapIcon(1), t);
        // t is captured by value because the action fires long after the loop has ended.
        connect(a, &QAction::triggered, this, [this, t] { NO1Click(t); });
    }
    Button1->setEnabled(true);
}

void TLDataInF::Button1Click()
{
    if (!ui::ask(QStringLiteral("真的要转入数据吗？"), QStringLiteral("提示")))
        return;
    // startLog() turns Button1 off, and a successful ComboBox1Change turns it on again, so a
    // second import needs a new choice in the list.
    TLDataInMsgF* log = startLog();
    const int examId = ExamIDs.value(ComboBox1->currentIndex()).toInt();
    try {
        ImportGradeData(LDmlF->ADOConnShared, ADOConnIn, SourceTable, examId, ComboBox1->currentText(), subjectMap(),
                        log->logger(), log->progress());
    } catch (const db::Error& e) {
        ui::error(e.userMessage());
    }
}

} // namespace markvane
