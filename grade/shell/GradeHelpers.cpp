/*
 * Supplies what several grade windows share: captions and check marks for lists, exam and field
 * choices read from the database, unit lists fed from a class tree, and the status bar and tool
 * bar of a workbench. List items carry their real value (a column name or a unit code) as an
 * attached QString, apart from the caption the user sees. The unit routines depend on that: adding
 * stores the code, and ListedUnitCodes reads it back both for callers and for the duplicate check.
 */
#include "grade/shell/GradeHelpers.h"

#include "framework/helpers/Helpers.h"
#include "framework/reports/LRepGrid.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListView.h"

#include "framework/helpers/ClassTree.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TreeView.h"

#include <QAbstractItemView>
#include <QAction>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QToolBar>
#include <QComboBox>
#include <QDropEvent>
#include <memory>

namespace markvane {

QString PadText(const QString& text, QChar pad, int length, int flag)
{
    // The flag shrinks to a yes or no here: 0 becomes true, while 1, 2 or -1 all become false.
    return ::PadText(text, pad, length, flag == 0);
}

QString UniqueCaption(const QString& base, const ui::ListView* list)
{
    // Gaps are filled first: with base "A" and captions A1 and A3 the loop stops at A2. Without a
    // list the result is the base followed by 1.
    for (int n = 1;; ++n) {
        const QString caption = base + QString::number(n);
        if (!list || !ListViewHasCaption(caption, list))
            return caption;
    }
}

void SetListChecks(ui::ListView* list, int mode)
{
    if (!list || mode < 0 || mode > 2)
        return;
    for (int i = 0; i < list->count(); ++i) {
        ui::ListItem& it = list->item(i);
        it.checked = mode == 0 ? true : mode == 1 ? false : !it.checked;
        // The check was written straight into the item, so the list is told row by row that its
        // data changed.
        list->itemChanged(i);
    }
}

void SetReportLayout(TLRepGridF& generator, int value) { generator.ReportLayout = value; }

void FillExamFieldList(db::Connection* connection, ui::DBGrid* grid, ui::ListView* list, int inputKind,
                       int subjectKind, int examId)
{
    if (!connection || !list || !connection->connected())
        return;
    db::Query q(connection);
    QString sql = subjectKind == -1
        ? QStringLiteral("Select * From CSubjects Where ExamID=") + QString::number(examId)
        : QStringLiteral("Select * From CSubjects Where ExamId=") + QString::number(examId)
            + QStringLiteral(" and SubjectKind=") + QString::number(subjectKind);
    // The value of inputKind never reaches the query; anything but -1 adds the same condition.
    // Exam 5 with subjectKind 1 and inputKind 0 gives "ExamId=5 and SubjectKind=1 And (InputKind
    // <> 1) Order By SubjectIndex".
    if (inputKind != -1)
        sql += QStringLiteral(" And (InputKind <> 1)");
    q.setSql(sql + QStringLiteral(" Order By SubjectIndex"));
    q.open();
    if (q.isEmpty())
        return;

    list->clear();
    // Keeps list and grid in step: each call appends one item and, where there is a grid, one
    // column with the same field name and title.
    auto add = [&](const QString& caption, const QString& type, const QString& fieldName) {
        ui::ListItem it;
        it.caption = caption;
        it.subItems = {type};
        it.data = std::make_shared<QString>(fieldName);
        list->addItem(std::move(it));
        if (grid) {
            ui::GridColumn c;
            c.fieldName = fieldName;
            c.title = caption;
            grid->addColumn(c);
        }
    };
    add(QStringLiteral("学号"), QStringLiteral("文本"), QStringLiteral("StudentNo"));
    add(QStringLiteral("姓名"), QStringLiteral("文本"), QStringLiteral("Name"));
    add(QStringLiteral("考号"), QStringLiteral("文本"), QStringLiteral("ExamNumber"));
    for (q.first(); !q.eof(); q.next()) {
        // A subject's name serves as both caption and column name, unlike the three fixed fields
        // above, whose captions differ from their columns.
        const QString name = q.fieldByName(QStringLiteral("SubjectName_c")).asString();
        add(name, q.fieldByName(QStringLiteral("SubjectDataType")).asString(), name);
    }
    // Row 0 exists by now, because the three fixed fields are added before any subject.
    list->setCurrentRow(0);
    list->setSelected(0, true);
}

void FillExamList(db::Connection* connection, QComboBox* combo, QStringList& ids, QStringList& tableNames)
{
    if (!connection || !combo || !connection->connected())
        return;
    db::Query q(connection);
    // Sorting by ID makes the exam selected at the end the one with the lowest ID.
    q.setSql(QStringLiteral("Select * From CExam Order By ID"));
    q.open();
    if (q.isEmpty())
        return;
    combo->clear();
    tableNames.clear();
    for (q.first(); !q.eof(); q.next()) {
        combo->addItem(q.fieldByName(QStringLiteral("ExamName")).asString());
        ids << QString::number(q.fieldByName(QStringLiteral("ID")).asInteger());
        tableNames << q.fieldByName(QStringLiteral("GradeTableName")).asString();
    }
    if (combo->count() > 0)
        combo->setCurrentIndex(0);
}

bool AddSelectedUnitToList(ui::TreeView* tree, ui::ListView* list)
{
    ui::TreeNode* node = tree ? tree->currentNode() : nullptr;
    auto* info = node ? node->dataAs<TClassTreeNodeInfo>() : nullptr;
    if (!info || !list)
        return false;
    // Units are compared by code, not by caption, so two classes of the same name but different
    // codes can both be listed.
    if (ListedUnitCodes(list).contains(info->UnitCode)) {
        ui::info(QStringLiteral("不能加入已在列表中的班级单位！"), QStringLiteral("提示"));
        return false;
    }
    ui::ListItem it;
    it.caption = node->text(0);
    it.imageIndex = tree->imageIndex(node);
    // The item gets its own copy of the code and does not depend on the tree node afterwards.
    it.data = std::make_shared<QString>(info->UnitCode);
    list->addItem(std::move(it));
    return true;
}

QStringList ListedUnitCodes(const ui::ListView* list)
{
    QStringList out;
    // A null list yields an empty result. Items without an attached QString are skipped, so the
    // result can be shorter than the list and its indexes need not match the rows.
    for (int r = 0; list && r < list->count(); ++r)
        if (const auto* code = list->item(r).dataAs<QString>())
            out << *code;
    return out;
}

void RemoveSelectedItems(ui::ListView* list)
{
    const QList<int> rows = list->selectedRows();
    // Rows go from last to first, which relies on selectedRows being in ascending order. With rows
    // 1 and 3 selected, removing 1 first would turn row 3 into row 2 and the wrong item would go.
    for (int i = int(rows.size()) - 1; i >= 0; --i)
        list->removeItem(rows.at(i));
}

namespace {
// Sits on the list's viewport and decides about drags by their source widget. Returning true keeps
// the viewport from handling the event itself; events other than enter, move and drop pass
// through.
class TreeDropFilter : public QObject {
public:
    TreeDropFilter(QObject* parent, ui::TreeView* tree, std::function<void()> onDrop)
        : QObject(parent), tree_(tree), onDrop_(std::move(onDrop))
    {
    }
    bool eventFilter(QObject*, QEvent* e) override
    {
        const auto t = e->type();
        if (t != QEvent::DragEnter && t != QEvent::DragMove && t != QEvent::Drop)
            return false;
        // Qt derives the drag-enter and drag-move events from QDropEvent, so the cast holds for
        // all three types.
        auto* d = static_cast<QDropEvent*>(e);
        // The source is null for a drag that comes from another application, so that is refused as
        // well.
        if (d->source() != tree_) {
            d->ignore();
            return true;
        }
        d->acceptProposedAction();
        // The tree's selected node is added, not the one under the mouse.
        if (t == QEvent::Drop && onDrop_)
            onDrop_();
        return true;
    }

private:
    ui::TreeView* tree_;
    std::function<void()> onDrop_;
};
} // namespace

void AcceptTreeDrops(ui::ListView* list, ui::TreeView* tree, std::function<void()> onDrop)
{
    tree->setDragEnabled(true);
    QWidget* viewport = list->view()->viewport();
    viewport->setAcceptDrops(true);
    // The list owns the filter, which therefore lives as long as the list. Events arrive at the
    // viewport of the item view, so the filter is installed there and not on the list.
    viewport->installEventFilter(new TreeDropFilter(list, tree, std::move(onDrop)));
}

void ConnectGuarded(QAction* command, QObject* context, std::function<void()> handler)
{
    QObject::connect(command, &QAction::triggered, context, ui::guarded(std::move(handler)));
}

WorkbenchStatus NewWorkbenchStatus(QWidget* owner)
{
    WorkbenchStatus s;
    s.bar = new QStatusBar(owner);
    s.bar->setObjectName(QStringLiteral("StatusBar1"));
    s.bar->setSizeGripEnabled(false);
    s.panel = new QLabel(QStringLiteral("就绪。"), s.bar);
    s.panel->setObjectName(QStringLiteral("StatusPanel0"));
    s.panel->setFixedWidth(300);
    s.progress = new QProgressBar(s.bar);
    s.progress->setObjectName(QStringLiteral("ProgressBar1"));
    s.progress->hide();
    s.bar->addWidget(s.panel);
    // The stretch of 1 gives the progress bar the width left beside the fixed 300 pixel panel once
    // it is shown.
    s.bar->addWidget(s.progress, 1);
    return s;
}

QAction* AddWorkbenchTool(QToolBar* bar, const char* name, const char* hint, QStyle::StandardPixmap icon)
{
    if (!name) {
        bar->addSeparator();
        return nullptr;
    }
    QAction* a = bar->addAction(bar->style()->standardIcon(icon), QString::fromUtf8(hint));
    a->setObjectName(QLatin1String(name));
    a->setToolTip(QString::fromUtf8(hint));
    a->setStatusTip(QString::fromUtf8(hint));
    // The tool bar creates the button while adding the action, so it can be named at once.
    if (QWidget* w = bar->widgetForAction(a))
        w->setObjectName(QLatin1String(name));
    return a;
}

} // namespace markvane
