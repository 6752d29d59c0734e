/*
 * Builds grid columns, sort menus and pick lists from the XDataDict rows of XStudents and compares
 * them with what those rows say. The fixture opens the dictionary query and the student query on
 * one connection. A test then changes dictionary rows through that connection, calls
 * BuildGridColumns with the rules of a window, and reads the grid back. The last test goes the
 * other way: SaveGridLayout writes a changed layout into the rows, and a second grid built from
 * them must match the first.
 */
#include "framework/helpers/DataDict.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "support/Installation.h"
#include "support/Seams.h"

#include <QMenu>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// A fresh installation's school database with its dictionary rows of XStudents open, and a grid over
// the students as the registry has it.
struct Dict : ::testing::Test {
    // The order of these members matters: the connection takes its path from the installation and
    // both queries point to the connection. They are built in this order and destroyed in reverse.
    testsupport::Installation inst;
    db::Connection c{inst.sharedDb()};
    db::Query dict{&c};
    db::Query students{&c};
    Dict()
    {
        c.open();
        // The statement is put together with :ATableName still open; the table name is handed to
        // OpenDataDict.
        dict.sql().add("Select * from XDataDict");
        dict.sql().add("Where TableName=:ATableName");
        dict.sql().add("Order by FieldIndex");
        OpenDataDict(dict, "XStudents");
        students.setSql("Select * From XStudents");
        students.open();
    }
    void setRow(const char* field, const char* column, int value)
    {
        // A column name cannot be a bound parameter, so it is put into the text, while the value
        // and the field name are bound. Pass column names from literals, as the tests here do. The
        // dictionary query is already open by now, so the expected columns depend on the build
        // noticing rows changed after opening.
        c.execute(QStringLiteral("Update XDataDict set %1=:V where TableName='XStudents' and FieldName=:F").arg(QLatin1String(column)),
                  {{"V", value}, {"F", QString::fromLatin1(field)}});
    }
    int rowValue(const char* field, const char* column)
    {
        return c.scalar(QStringLiteral("Select %1 from XDataDict where TableName='XStudents' and FieldName=:F").arg(QLatin1String(column)),
                        {{"F", QString::fromLatin1(field)}}).toInt();
    }
    static TDictGridRules registry() { return DictGridRulesFor(TDictGridWindow::Registry); }
};

QStringList titles(const ui::DBGrid& g)
{
    QStringList out;
    for (int i = 0; i < g.columnCount(); ++i)
        out << g.columnTitle(i);
    return out;
}

} // namespace

TEST_F(Dict, ColumnsFollowFieldIndexWithCaptionsWidthsAndKeyColumns)
{
    // Name is switched off to tell apart the windows that show it regardless. Sex gets index 5 and
    // BornDate 4, so BornDate must come first, the reverse of the order the sort items have in the
    // next test.
    setRow("Name", "FieldVisibled", 0);
    setRow("Sex", "FieldIndex", 5);
    setRow("BornDate", "FieldIndex", 4);
    setRow("Tel", "FieldColWidth", -1);
    // The expected order without Name. The two windows that force Name put it right after
    // StudentNo, hence first() + Name + mid(1) in their cases.
    const QStringList shown = {"StudentNo", "BornDate", "Sex", "Folk", "NativePlace", "CityOrCountry", "PoliticsInfo",
                               "InSchoolDate", "InteamDate", "IsMemberDate", "HouseholderName", "HomeAddress",
                               "Postalcode", "Tel", "Photo", "NoteText"};
    const struct {
        const char* what;
        TDictGridRules rules;
        QStringList fields;
        bool nameHighlighted;
    } cases[] = {
        {"the registry: StudentNo and Name always", registry(), QStringList{shown.first(), "Name"} + shown.mid(1), false},
        {"the student query: StudentNo and Name always", DictGridRulesFor(TDictGridWindow::StudentQuery),
         QStringList{shown.first(), "Name"} + shown.mid(1), true},
        {"the hub: shown rows only", DictGridRulesFor(TDictGridWindow::DailyHub), shown, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ui::DBGrid grid;
        grid.setDataset(&students);
        grid.setDefaultColumnWidth(64);
        BuildGridColumns(&grid, dict, k.rules);
        EXPECT_EQ(grid.visualFieldOrder(), k.fields);
        const int sn = grid.columnOfField("StudentNo");
        EXPECT_EQ(grid.columnTitle(sn), QStringLiteral("学号"));
        EXPECT_EQ(grid.columnWidth(sn), 90);
        EXPECT_EQ(grid.columnWidth(grid.columnOfField("Tel")), 64); // -1: the grid's default
        EXPECT_EQ(grid.columnWidth(grid.columnOfField("HomeAddress")), 200);
        EXPECT_TRUE(grid.columnReadOnly(sn));
        EXPECT_EQ(grid.column(sn).color, QColor(228, 230, 204));
        EXPECT_EQ(grid.column(sn).font, grid.titleFont());
        EXPECT_FALSE(grid.columnReadOnly(grid.columnOfField("Sex")));
        EXPECT_FALSE(grid.column(grid.columnOfField("Sex")).color.isValid());
        // The hub builds no Name column, so the index is negative and this block is skipped;
        // nameHighlighted has no effect in that case.
        if (const int name = grid.columnOfField("Name"); name >= 0) {
            EXPECT_EQ(grid.columnTitle(name), QStringLiteral("姓名"));
            EXPECT_TRUE(grid.columnReadOnly(name));
            EXPECT_EQ(grid.column(name).color.isValid(), k.nameHighlighted);
        }
    }
}

TEST_F(Dict, SortItemsDateCheckAndCodePickLists)
{
    QToolButton button;
    QMenu menu;
    TDictGridRules rules = DictGridRulesFor(TDictGridWindow::Registry, &button, &menu);
    rules.codePickLists = true;
    ui::DBGrid grid;
    grid.setDataset(&students);
    BuildGridColumns(&grid, dict, rules);
    BuildGridColumns(&grid, dict, rules); // built anew, not added to
    ASSERT_NE(button.menu(), nullptr);
    // The button's menu and the popup menu have to carry the same items. The columns were built
    // twice, so menus that were not emptied in between would show eighteen items instead of nine.
    for (QMenu* m : {button.menu(), &menu}) {
        QStringList captions, tags;
        for (QAction* a : m->actions()) {
            captions << a->text();
            tags << a->data().toString();
        }
        EXPECT_EQ(captions, (QStringList{"学号", "姓名", "性别", "出生日期", "民族", "籍贯", "城乡类别", "政治面貌", "入学日期"}));
        EXPECT_EQ(tags, (QStringList{"0", "1", "2", "3", "4", "5", "6", "7", "8"}));
        EXPECT_TRUE(m->actions().first()->isChecked());
        EXPECT_EQ(m->actions().at(3)->statusTip(), QStringLiteral("对数据按 [出生日期] 排序。"));
    }
    // Triggered in one menu, the choice must sort the dataset and also move the check mark in the
    // other.
    menu.actions().at(3)->trigger();
    EXPECT_EQ(students.sort(), QStringLiteral("BornDate"));
    EXPECT_TRUE(button.menu()->actions().at(3)->isChecked());
    EXPECT_TRUE(menu.actions().at(3)->isChecked());

    EXPECT_EQ(grid.column(grid.columnOfField("Sex")).pickList, (QStringList{"男", "女"}));
    EXPECT_TRUE(grid.column(grid.columnOfField("Name")).pickList.isEmpty());
    // The values are looked up by the caption of a column. A column without codes and a caption
    // that no column has both give an empty list.
    EXPECT_EQ(CodeValuesForCaption(&c, dict, "民族").first(), QStringLiteral("汉族"));
    EXPECT_TRUE(CodeValuesForCaption(&c, dict, "家庭地址").isEmpty());
    EXPECT_TRUE(CodeValuesForCaption(&c, dict, "没有这一列").isEmpty());

    // The date check needs a record to type into. The insert goes past the dataset, so requery has
    // to fetch it before row 0 exists.
    c.execute("Insert into XStudents (ClassID, StudentNo, Name) values (1, '001', 'A')");
    students.requery();
    testsupport::Seams seams;
    const int born = grid.columnOfField("BornDate");
    struct {
        const char* typed;
        QVariant stored;
        bool refused;
    } const dates[] = {{"2010-9-1", QDate(2010, 9, 1), false}, {"2010-13-1", QVariant(), true}, {"2010/2/3", QDate(2010, 2, 3), false}};
    // All three texts are typed into the same record. After 2010-9-1 is stored, the refused
    // 2010-13-1 leaves the field empty; the earlier date does not come back.
    for (const auto& d : dates) {
        seams.prompter.clear();
        grid.datasetModel()->setCellText(0, born, QString::fromLatin1(d.typed));
        EXPECT_EQ(students.fieldByName("BornDate").value(), d.stored) << d.typed;
        EXPECT_EQ(seams.prompter.messages(), d.refused ? QStringList{"日期格式不对，请重新录入！"} : QStringList{}) << d.typed;
    }
    // Drops the edit still pending from the typed dates.
    students.cancel();
}

TEST_F(Dict, MovedAndResizedColumnsAreSavedAndRebuiltTheSame)
{
    setRow("Tel", "FieldColWidth", -1);
    ui::DBGrid grid;
    grid.setDataset(&students);
    grid.setDefaultColumnWidth(64);
    BuildGridColumns(&grid, dict, registry());
    // HomeAddress takes position 0 and pushes StudentNo from 0 to 1, which are the FieldIndex
    // values expected after saving.
    grid.moveColumn(grid.columnOfField("HomeAddress"), 0);
    grid.setColumnWidth(grid.columnOfField("Sex"), 123);
    const QStringList order = grid.visualFieldOrder();
    ASSERT_EQ(order.first(), QStringLiteral("HomeAddress"));
    SaveGridLayout(&grid, dict);

    EXPECT_EQ(rowValue("HomeAddress", "FieldIndex"), 0);
    EXPECT_EQ(rowValue("StudentNo", "FieldIndex"), 1);
    EXPECT_EQ(rowValue("Sex", "FieldColWidth"), 123);
    EXPECT_EQ(rowValue("Tel", "FieldColWidth"), 64); // the actual width replaces -1
    EXPECT_EQ(rowValue("State", "FieldIndex"), 18);  // no column: kept

    // No default width is set on this grid. Tel comes out 64 wide because its row now holds 64 in
    // place of -1.
    ui::DBGrid again;
    again.setDataset(&students);
    BuildGridColumns(&again, dict, registry());
    EXPECT_EQ(again.visualFieldOrder(), order);
    EXPECT_EQ(again.columnWidths(), grid.columnWidths());
    EXPECT_EQ(titles(again), titles(grid));
}
