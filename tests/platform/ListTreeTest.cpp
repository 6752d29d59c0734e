/*
 * Drives the list and tree widgets by direct calls and through Qt's models, with no mouse or
 * keyboard. Rows made by student() carry their id as a caption, a sub-item or shared data, so a
 * check can tell whether a row travelled whole. Drag and drop is tested by calling the drop
 * methods themselves, after the receiver has been told which list it accepts. The list tests cover
 * placeholder, moves, selection, editing and check marks; the tree test covers silent building,
 * the order of its drop checks and the release of node data.
 */
#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"

#include <QItemSelectionModel>
#include <QSignalSpy>
#include <QTreeView>
#include <gtest/gtest.h>

using ui::ListItem;
using ui::ListView;

namespace {

// The id is stored twice, as the sub-item text and as the data: id 3 gives "S3" and a shared int
// of 3.
ListItem student(const QString& name, int id)
{
    ListItem it;
    it.caption = name;
    it.subItems = {QStringLiteral("S%1").arg(id)};
    it.imageIndex = 0;
    it.data = std::make_shared<int>(id);
    return it;
}

// Reads the rows from top to bottom, so one comparison checks content and order together.
QStringList captions(const ListView& l)
{
    QStringList out;
    for (int i = 0; i < l.count(); ++i)
        out << l.item(i).caption;
    return out;
}

} // namespace

TEST(ListView, PlaceholderGoesWhenARealItemComes)
{
    ListView l;
    l.setPlaceholder(QStringLiteral("没有学生"));
    ASSERT_TRUE(l.hasPlaceholder());
    // The placeholder counts as a row, with null data; code that walks the rows must expect it
    // before it dereferences data.
    EXPECT_EQ(l.count(), 1);
    EXPECT_EQ(l.item(0).data, nullptr);
    l.addItem(student(QStringLiteral("张三"), 7));
    EXPECT_FALSE(l.hasPlaceholder());
    EXPECT_EQ(captions(l), QStringList{QStringLiteral("张三")});
    EXPECT_EQ(*l.item(0).dataAs<int>(), 7);
}

TEST(ListView, MovesWithinAndBetweenLists)
{
    ListView left, right;
    left.setMultiSelect(true);
    for (int i = 1; i <= 5; ++i)
        left.addItem(student(QStringLiteral("s%1").arg(i), i));
    left.acceptDropsFrom(&left);
    right.acceptDropsFrom(&left);

    // Within a list: the selected items go before the drop target.
    left.setSelected(0, true);
    left.setSelected(1, true);
    // The target is a row number from before the move. Rows 0 and 1 go before row 4, which is s5;
    // once they are taken out s5 stands at row 2, so that is where they land.
    left.dropFrom(&left, 4);
    EXPECT_EQ(captions(left), (QStringList{"s3", "s4", "s1", "s2", "s5"}));
    // With multi-select on, setSelected adds to the selection, so it is emptied before the next
    // row is chosen.
    left.clearSelection();
    left.setSelected(4, true);
    left.dropFrom(&left, 0);
    EXPECT_EQ(captions(left), (QStringList{"s5", "s3", "s4", "s1", "s2"}));
    left.clearSelection();
    left.setSelected(1, true);
    left.dropFrom(&left, -1); // no target: the end
    EXPECT_EQ(captions(left), (QStringList{"s5", "s4", "s1", "s2", "s3"}));

    // Between lists: appended with caption, picture and data; a list refuses strangers.
    left.clearSelection();
    left.setSelected(0, true);
    left.setSelected(3, true);
    // The list right is still empty, so row 0 names no item there and the two rows are appended in
    // their old order.
    right.dropFrom(&left, 0);
    EXPECT_EQ(captions(right), (QStringList{"s5", "s2"}));
    EXPECT_EQ(*right.item(1).dataAs<int>(), 2);
    EXPECT_EQ(right.item(1).imageIndex, 0);
    EXPECT_EQ(captions(left), (QStringList{"s4", "s1", "s3"}));
    right.selectAll();
    left.dropFrom(&right, 0); // left does not accept drops from right
    EXPECT_EQ(right.count(), 2);
}

// The selection read from its ranges, against the selection model's own row test.
TEST(ListView, SelectedRowsFromScatteredAndPartialRanges)
{
    ListView l;
    l.setViewStyle(ListView::ViewStyle::Report);
    l.setColumns({QStringLiteral("姓名"), QStringLiteral("学号"), QStringLiteral("性别")});
    l.setMultiSelect(true);
    for (int i = 0; i < 40; ++i)
        l.addItem(student(QStringLiteral("s%1").arg(i), i));
    // The selection is changed through Qt's own model from here on, so selectedRows() has to read
    // the live selection and cannot rely on what setSelectedRows() was given.
    auto* sel = l.reportView()->selectionModel();
    auto* m = l.model();
    // Qt's selectedRows() reports a row when its cells in all columns are selected, in no promised
    // order, hence the sort.
    auto oracle = [&] {
        QList<int> rows;
        for (const QModelIndex& i : sel->selectedRows())
            rows << i.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    };
    const QList<int> scattered = {0, 2, 3, 4, 9, 17, 18, 30, 39};
    l.setSelectedRows(scattered);
    EXPECT_EQ(l.selectedRows(), scattered);
    EXPECT_EQ(l.selectedCount(), 9);
    // a row taken out of a range, another added, as ctrl-clicks do
    sel->select(m->index(3, 0), QItemSelectionModel::Toggle | QItemSelectionModel::Rows);
    sel->select(m->index(25, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // one cell of a row is not the row; with the other columns added it is
    sel->select(m->index(12, 1), QItemSelectionModel::Select);
    sel->select(QItemSelection(m->index(35, 0), m->index(36, 1)), QItemSelectionModel::Select);
    // Row 12 has one of three cells selected, rows 35 and 36 have two, so none of them counts yet.
    EXPECT_EQ(l.selectedRows(), oracle());
    // The last cell of row 35 arrives as a separate range: a row's cells must be added up across
    // ranges. Row 36 still lacks column 2 and stays out.
    sel->select(QItemSelection(m->index(35, 2), m->index(35, 2)), QItemSelectionModel::Select);
    EXPECT_EQ(l.selectedRows(), oracle());
    EXPECT_EQ(l.selectedRows(), (QList<int>{0, 2, 4, 9, 17, 18, 25, 30, 35, 39}));
    // overlapping ranges count a row once
    sel->select(QItemSelection(m->index(0, 0), m->index(5, 2)), QItemSelectionModel::Select);
    // Rows 0, 2 and 4 were selected before the block of rows 0 to 5 was added.
    EXPECT_EQ(l.selectedRows(), oracle());
    l.clearSelection();
    EXPECT_TRUE(l.selectedRows().isEmpty());
}

TEST(ListView, CaptionEditingCanBeRefused)
{
    ListView l;
    l.setCaptionEditing(true);
    l.addItem(student(QStringLiteral("初一"), 1));
    // The handler's return value decides: a blank text gives false, setData fails and the old
    // caption stays.
    l.onEdited = [](int, QString& t) { return !t.trimmed().isEmpty(); };
    EXPECT_FALSE(l.model()->setData(l.model()->index(0, 0), QStringLiteral(" "), Qt::EditRole));
    EXPECT_EQ(l.item(0).caption, QStringLiteral("初一"));
    EXPECT_TRUE(l.model()->setData(l.model()->index(0, 0), QStringLiteral("初二"), Qt::EditRole));
    EXPECT_EQ(l.item(0).caption, QStringLiteral("初二"));
}

TEST(ListView, CheckBoxesAndReportColumns)
{
    ListView l;
    l.setViewStyle(ListView::ViewStyle::Report);
    l.setColumns({QStringLiteral("姓名"), QStringLiteral("学号")}, {80, 120});
    l.setCheckBoxes(true);
    l.addItem(student(QStringLiteral("李四"), 3));
    QSignalSpy spy(&l, &ListView::itemCheckChanged);
    const QModelIndex i = l.model()->index(0, 0);
    EXPECT_TRUE(l.model()->setData(i, Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(l.item(0).checked);
    EXPECT_EQ(spy.count(), 1);
    // Column 0 is the caption, so column 1 shows the first sub-item.
    EXPECT_EQ(l.model()->data(l.model()->index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("S3"));
    EXPECT_EQ(l.model()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("学号"));
}

TEST(TreeView, BuildGuardSilencesChangesAndDropsReachHandler)
{
    ui::TreeView t;
    QSignalSpy spy(&t, &ui::TreeView::nodeChanged);
    ui::TreeNode* school;
    {
        // The guard works by scope. Selecting school inside it emits nothing, neither at once nor
        // when the guard ends.
        ui::TreeView::BuildGuard g(t);
        school = t.addNode(nullptr, QStringLiteral("示范学校"), 4, std::make_shared<int>(1));
        t.addNode(school, QStringLiteral("初一"), 1, std::make_shared<int>(2));
        t.setCurrentItem(school);
    }
    EXPECT_EQ(spy.count(), 0);
    // school is already current, so its child is chosen to make a real change.
    t.setCurrentItem(school->child(0));
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(t.imageIndex(school), 4);
    // The predicate dereferences the data unchecked, which holds because both nodes were added
    // with some.
    auto* found = t.findNode([](ui::TreeNode* n) { return *n->dataAs<int>() == 2; });
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->text(0), QStringLiteral("初一"));

    ListView l;
    l.addItem(student(QStringLiteral("王五"), 9));
    ui::TreeNode* target = nullptr;
    t.onListDrop = [&](ListView*, ui::TreeNode* n) { target = n; };
    t.canDropOn = [](ListView*, ui::TreeNode* n) { return n->childCount() == 0; };
    // canDropOn would agree to this childless node, so the refusal comes from the missing
    // acceptDropsFrom() alone.
    t.dropFromList(&l, found); // not yet accepted from this list
    EXPECT_EQ(target, nullptr);
    t.acceptDropsFrom(&l);
    t.dropFromList(&l, school); // refused by canDropOn
    EXPECT_EQ(target, nullptr);
    t.dropFromList(&l, found);
    EXPECT_EQ(target, found);

    // Frees the data but keeps the nodes, so found may still be dereferenced afterwards.
    t.freeNodeData();
    EXPECT_EQ(found->data, nullptr);
}
