/*
 * Exercises the column-settings dialog against a real XDataDict table in the shared database of a
 * per-test installation. The fixture opens that database and loads the XStudents rows into one
 * query, which the dialog and BuildGridColumns then share. The first test changes check marks in
 * memory through the menu actions. The second runs the dialog cancelled and then accepted,
 * compares the stored rows before and after, and rebuilds a grid from the saved result.
 */
#include "student/registry/LSetTitle.h"

#include "framework/helpers/DataDict.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Modal.h"
#include "support/Installation.h"
#include "support/Seams.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using rolvane::TLSetTitleF;

namespace {

// Member order matters: the connection needs the installation's path and the query needs the
// connection, so they are built in that order and destroyed in reverse.
struct SetTitle : ::testing::Test {
    testsupport::Installation inst;
    db::Connection c{inst.sharedDb()};
    db::Query dict{&c};
    SetTitle()
    {
        c.open();
        dict.setSql("Select * from XDataDict\nWhere TableName=:ATableName\nOrder by FieldIndex");
        OpenDataDict(dict, "XStudents");
    }
    // "FieldName index visible width" of every XStudents row, by ID.
    QStringList rows()
    {
        db::Query q(&c);
        // Sorted by ID, not FieldIndex, so a field keeps its place in the result after the dialog
        // renumbers the columns.
        q.setSql("Select * from XDataDict where TableName='XStudents' order by ID");
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << QStringLiteral("%1 %2 %3 %4").arg(q.fieldByName("FieldName").asString()).arg(q.fieldByName("FieldIndex").asInteger())
                       .arg(q.fieldByName("FieldVisibled").asInteger()).arg(q.fieldByName("FieldColWidth").asInteger());
        return out;
    }
};

QStringList items(const TLSetTitleF& d, bool withChecks = false)
{
    QStringList out;
    for (int i = 0; i < d.ListView1->count(); ++i)
        out << (withChecks ? QStringLiteral("%1%2").arg(d.ListView1->item(i).checked ? "+" : "-", d.ListView1->item(i).caption)
                           : d.ListView1->item(i).caption);
    return out;
}

} // namespace

TEST_F(SetTitle, ListsNonSystemRowsAndTogglesChecks)
{
    // The constructor has already loaded the dictionary, so it is opened again after this update
    // for the dialog to see Tel as hidden.
    c.execute("Update XDataDict set FieldVisibled=0 where TableName='XStudents' and FieldName='Tel'");
    OpenDataDict(dict, "XStudents");
    TLSetTitleF d(nullptr, &dict);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("设置数据网络属性"));
    EXPECT_TRUE(d.Label1->text().startsWith(QStringLiteral("设置数据网络属性，决定数据网格中要显示的列和显示顺序。")));
    EXPECT_EQ(d.ListView1->columns(), QStringList{"数据列"});
    const QStringList all = {"+学号", "+姓名", "+性别", "+出生日期", "+民族", "+籍贯", "+城乡类别", "+政治面貌", "+入学日期",
                             "+入队日期", "+入团日期", "+家长姓名", "+家庭地址", "+邮政编码", "-联系电话", "+照片", "+备注"};
    EXPECT_EQ(items(d, true), all);
    // N2 inverts each mark: entry 0 goes from + to -, while entry 14, the hidden Tel, goes from -
    // to +.
    d.N2->trigger();
    EXPECT_EQ(items(d, true).first(), QStringLiteral("-学号"));
    EXPECT_EQ(items(d, true).at(14), QStringLiteral("+联系电话"));
    d.N2->trigger();
    EXPECT_EQ(items(d, true), all); // inverted twice: as before
    d.N3->trigger();
    EXPECT_FALSE(items(d, true).join("").contains('+'));
    d.N1->trigger();
    EXPECT_FALSE(items(d, true).join("").contains('-'));
}

TEST_F(SetTitle, OkWritesOrderVisibilityAndWidthsCancelWritesNothing)
{
    ui::DBGrid grid;
    db::Query students(&c);
    students.setSql("Select * From XStudents");
    students.open();
    grid.setDataset(&students);
    TDictGridRules rules;
    rules.keyColumnsAlways = true;
    BuildGridColumns(&grid, dict, rules);
    // A width set on the grid itself; it should reach the Name row only through TargetGrid when
    // the dialog is accepted.
    grid.setColumnWidth(grid.columnOfField("Name"), 111);

    const QStringList before = rows();
    testsupport::Seams seams;
    // The handler stands in for the user while the dialog is modal, and its return value becomes
    // the result of showModal.
    seams.modal.once("TLSetTitleF", [](QDialog& dlg) {
        auto& d = static_cast<TLSetTitleF&>(dlg);
        d.ListView1->moveRows({d.ListView1->count() - 1}, 0); // 备注 first
        d.Button2->click();
        return d.result();
    });
    {
        TLSetTitleF d(nullptr, &dict);
        d.TargetGrid = &grid;
        EXPECT_EQ(ui::showModal(d), QDialog::Rejected);
        EXPECT_EQ(d.Accepted, 0);
    }
    EXPECT_EQ(rows(), before);

    seams.modal.once("TLSetTitleF", [](QDialog& dlg) {
        auto& d = static_cast<TLSetTitleF&>(dlg);
        d.ListView1->moveRows({d.ListView1->count() - 1}, 0);
        // The move put 备注 at 0 and pushed 学号 from 0 to 1, hence index 1 here.
        d.ListView1->item(1).checked = false; // 学号
        d.Button1->click();
        return d.result();
    });
    TLSetTitleF d(nullptr, &dict);
    d.TargetGrid = &grid;
    EXPECT_EQ(ui::showModal(d), QDialog::Accepted);
    EXPECT_EQ(d.Accepted, 1);
    const QStringList after = rows();
    EXPECT_EQ(after.at(0), QStringLiteral("ID 0 0 -1")); // system rows are not offered
    // FieldIndex becomes the list position counted from 1: 备注 1, 学号 2, 姓名 3. A hidden column still
    // keeps its width, here 90.
    EXPECT_EQ(after.at(2), QStringLiteral("StudentNo 2 0 90"));
    EXPECT_EQ(after.at(3), QStringLiteral("Name 3 1 111"));
    EXPECT_EQ(after.at(20), QStringLiteral("NoteText 1 1 150"));

    // The registry keeps StudentNo and Name whatever the dialog says; the new order shows.
    BuildGridColumns(&grid, dict, rules);
    EXPECT_EQ(grid.visualFieldOrder().mid(0, 3), (QStringList{"NoteText", "StudentNo", "Name"}));
    rules.keyColumnsAlways = false;
    BuildGridColumns(&grid, dict, rules);
    // With the key-column rule off, the stored FieldVisibled=0 takes effect and StudentNo has no
    // column, which shows as -1.
    EXPECT_EQ(grid.columnOfField("StudentNo"), -1);
}
