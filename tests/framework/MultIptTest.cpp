#include "framework/batch/LMultIpt.h"

#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "support/Seams.h"

#include <QPushButton>
#include <gtest/gtest.h>

using db::FieldType;

// Only columns a typed text can fill are offered, in grid order, each starting at the placeholder;
// the value table takes no further rows from the grid.
TEST(MultIpt, OffersOnlyVisibleWritableTextualColumns)
{
    testsupport::Seams seams;
    ds::MemTable t;
    t.addFieldDef("ID", FieldType::AutoInc);
    t.addFieldDef("StudentNo", FieldType::String, 20);
    t.addFieldDef("Name", FieldType::String, 20);
    t.addFieldDef("Flag", FieldType::Boolean);
    t.addFieldDef("Pic", FieldType::Graphic);
    t.addFieldDef("Hidden", FieldType::String, 10);
    t.addFieldDef("Locked", FieldType::String, 10);
    t.addFieldDef("Count", FieldType::Integer);
    t.addFieldDef("Note", FieldType::String, 10);
    t.createDataset();
    t.appendRecord({QVariant(), "S1", "甲"});
    t.appendRecord({QVariant(), "S2", "乙"});
    ui::DBGrid grid;
    grid.setDataset(&t);
    std::vector<ui::GridColumn> cols;
    for (const char* f : {"ID", "StudentNo", "Flag", "Pic", "Hidden", "Locked", "Note", "Count"}) {
        ui::GridColumn c;
        c.fieldName = QString::fromLatin1(f);
        c.title = QStringLiteral("列") + c.fieldName;
        c.visible = c.fieldName != "Hidden";
        c.readOnly = c.fieldName == "Locked" || c.fieldName == "StudentNo";
        cols.push_back(c);
    }
    grid.setColumns(cols);

    TLMultIptF m(&grid, nullptr, nullptr);
    EXPECT_TRUE(t.controlsDisabled());
    ASSERT_EQ(m.ListView1->count(), 2);
    m.ListView1->setSelected(1, true);
    m.MoveRight();
    EXPECT_EQ(m.chosenIds(), QList<qlonglong>{2});
    m.NextPage();
    QStringList rows;
    for (m.ClientDataSet1.first(); !m.ClientDataSet1.eof(); m.ClientDataSet1.next())
        rows << m.ClientDataSet1.fieldByName("F1").asString() + "=" + m.ClientDataSet1.fieldByName("F2").asString() + "/"
                    + m.ClientDataSet1.fieldByName("F3").asString();
    EXPECT_EQ(rows, (QStringList{"列Note=[此列不录入]/Note", "列Count=[此列不录入]/Count"}));
    m.ClientDataSet1.append(); // a row typed into the grid is undone at once
    EXPECT_EQ(m.ClientDataSet1.recordCount(), 2);
    EXPECT_TRUE(m.CodeChoices(0).isEmpty()); // no dictionary: free input

    // Only the chosen row changes; a number goes in as a number.
    m.PickValue(1, "7");
    seams.prompter.yes();
    m.Execute();
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("批量录入工作执行完成！"));
    EXPECT_TRUE(t.locate("ID", 2));
    EXPECT_EQ(t.fieldByName("Count").asInteger(), 7);
    EXPECT_TRUE(t.locate("ID", 1));
    EXPECT_TRUE(t.fieldByName("Count").isNull());
    EXPECT_FALSE(t.filtered());
}
