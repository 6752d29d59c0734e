/*
 * Exports the grades of one exam for chosen units to an .MDB file. What is exported comes from a
 * TransferOutKind, so the window's code does not depend on it: the public constructor supplies
 * gradeKind(), the protected one accepts another. Units move from TreeView1 to ListView1, whose
 * items carry the codes that unitCodes() collects. A change to the unit list or the exam ends in
 * ComboBox1Change(), which turns Button1 on or off, and Button1Click() runs the kind's exportFile.
 */
#include "grade/transfer/LDataOut.h"

#include "framework/helpers/ClassTree.h"
#include "framework/backup/LCompactDB.h"
#include "framework/startup/LDml.h"
#include "grade/transfer/GradeTransfer.h"
#include "platform/db/Error.h"
#include "platform/db/Files.h"
#include "platform/text/Dates.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace markvane {

namespace {
TransferOutKind gradeKind()
{
    TransferOutKind k;
    k.objectName = QStringLiteral("LDataOutF");
    k.caption = QStringLiteral("数据转出");
    k.banner = QStringLiteral("转出学生考试成绩数据，以实现数据上报或数据汇集。");
    k.listLabel = QStringLiteral("转出考试：");
    // Points at a query inside LDmlF, which must therefore exist before this window is made.
    k.list = &LDmlF->LQyExams;
    k.nameField = QStringLiteral("ExamName");
    k.filePrefix = QStringLiteral("成绩");
    k.question = QStringLiteral("您真的要转出成绩数据吗？");
    k.exportFile = &ExportGradeData;
    return k;
}
} // namespace

TLDataOutF::TLDataOutF(QWidget* parent) : TLDataOutF(gradeKind(), parent) {}

// kind may be a temporary, as it is with gradeKind(), so kind_ keeps a copy for Button1Click() to
// use later.
TLDataOutF::TLDataOutF(const TransferOutKind& kind, QWidget* parent)
    : TransferWindow(kind.objectName, kind.caption, kind.banner, parent), kind_(kind)
{
    QVBoxLayout* v = body();

    auto* h = new QHBoxLayout;
    TreeView1 = new ui::TreeView(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    h->addWidget(TreeView1, 1);
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral(">"));
    h->addWidget(SpeedButton2);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({QStringLiteral("确定要转出数据的班级单位")});
    ListView1->setColumnWidth(0, 200);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // With this policy the list's own actions are its context menu, so adding d1 and a1 below is
    // all the menu needs.
    ListView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* d1 = new QAction(QStringLiteral("删除选中班级(&D)"), ListView1);
    d1->setObjectName(QStringLiteral("D1"));
    auto* a1 = new QAction(QStringLiteral("删除所有班级(&A)"), ListView1);
    a1->setObjectName(QStringLiteral("A1"));
    ListView1->addAction(d1);
    ListView1->addAction(a1);
    h->addWidget(ListView1, 1);
    v->addLayout(h, 1);

    auto* g = new QGridLayout;
    addListRow(g, 0, kind_.listLabel);
    addFileRow(g, 1, QStringLiteral("转出为  ："));
    v->addLayout(g);
    addButtons(QStringLiteral("转出(&O)"));

    connect(SpeedButton2, &QToolButton::clicked, this, &TLDataOutF::AddSelectedUnit);
    connect(d1, &QAction::triggered, this, &TLDataOutF::D1Click);
    connect(a1, &QAction::triggered, this, &TLDataOutF::A1Click);
    resize(560, 420);

    BuildClassTree(&LDmlF->ADOConnShared, TreeView1, 1);
    if (TreeView1->topLevelItemCount() > 0)
        TreeView1->topLevelItem(0)->setExpanded(true);
    fillList(*kind_.list, kind_.nameField);
    // A preset name means Edit1 is not empty even if the file dialog is never opened;
    // SpeedButton1Click() only replaces it.
    Edit1->setText(LDmlF->DBOutPath + kind_.filePrefix + text::shortDate(ui::Clock::today()) + QStringLiteral(".MDB"));
}

QStringList TLDataOutF::unitCodes() const
{
    QStringList out;
    for (int i = 0; i < ListView1->topLevelItemCount(); ++i)
        out << ListView1->topLevelItem(i)->data(0, Qt::UserRole).toString();
    return out;
}

void TLDataOutF::AddSelectedUnit()
{
    QTreeWidgetItem* node = TreeView1->currentItem();
    // No current node, or one without a TClassTreeNodeInfo, yields null and nothing is added.
    auto* info = node ? ui::TreeView::nodeData<TClassTreeNodeInfo>(node) : nullptr;
    if (!info)
        return;
    // Compares codes, not shown names, so two units with the same name can both be listed.
    if (unitCodes().contains(info->UnitCode)) {
        ui::info(QStringLiteral("不能加入已在列表中的班级单位！"), QStringLiteral("提示"));
        return;
    }
    auto* item = new QTreeWidgetItem(ListView1, {node->text(0)});
    item->setIcon(0, node->icon(0));
    item->setData(0, Qt::UserRole, info->UnitCode);
    ComboBox1Change();
}

void TLDataOutF::D1Click()
{
    // selectedItems() returns its own list, and a deleted item leaves the tree by itself, so
    // nothing has to be detached first.
    qDeleteAll(ListView1->selectedItems());
    ComboBox1Change();
}

void TLDataOutF::A1Click()
{
    ListView1->clear();
    ComboBox1Change();
}

void TLDataOutF::SpeedButton1Click()
{
    const QString path = ui::Prompter::current().saveFile(QString(), QStringLiteral("Microsoft Access File(*.MDB)|*.MDB"),
                                                          LDmlF->DBOutPath, QStringLiteral(".MDB"), Edit1->text());
    if (!path.isEmpty())
        Edit1->setText(path);
}

void TLDataOutF::ComboBox1Change()
{
    // Example: with two units listed and a file name set, but no exam chosen, currentIndex() is -1
    // and the button stays off.
    Button1->setEnabled(ListView1->topLevelItemCount() > 0 && ComboBox1->currentIndex() >= 0 &&
                        !Edit1->text().isEmpty());
}

void TLDataOutF::Button1Click()
{
    if (!ui::ask(kind_.question, QStringLiteral("提示")))
        return;
    const QString target = Edit1->text();
    const int examId = ExamIDs.value(ComboBox1->currentIndex()).toInt();
    // Stays off after success and failure alike, until ComboBox1Change() runs again.
    Button1->setEnabled(false);
    ExportResult result;
    try {
        // hourglass and wait belong to the try block, so both are gone before a handler or the
        // code below shows a message.
        ui::WaitCursor hourglass;
        TLCompactDBF wait(this);
        wait.showAndPaint();
        result = kind_.exportFile(LDmlF->ADOConnShared, target, examId, unitCodes(),
                                  LDmlF->DatasPath + QStringLiteral("HVCompact.MDB"));
    } catch (const db::RefusedTarget& e) {
        // The school database, the accounts and their folders are never a target.
        ui::info(e.message(), QStringLiteral("提示"));
        return;
    } catch (const ExportCopyError&) {
        ui::info(QStringLiteral("在备份文件时出错，未能成功转出数据！"), QStringLiteral("提示"));
        return;
    } catch (const db::Error& e) {
        ui::error(e.userMessage());
        return;
    }
    // NotCompacted is a remark, not a failure: the export itself went through, so the success
    // message still follows.
    if (result == ExportResult::NotCompacted)
        ui::info(QStringLiteral("未能成功压缩数据！"), QStringLiteral("提示"));
    ui::info(QStringLiteral("已成功转出数据！"), QStringLiteral("提示"));
}

} // namespace markvane
