/*
 * Exports a small in-memory table through its grid and opens the resulting workbook to check the
 * cells. ExportFixture sends the output to a temporary folder and replaces the program that would
 * open the file, so the tests can see which path was handed over. Its run method drives the export
 * dialog and returns the name of the file, which the tests then read with excel::Workbook.
 */
#include "framework/export/DDataToExcel.h"
#include "platform/dataset/MemTable.h"
#include "platform/excel/Application.h"
#include "platform/excel/Workbook.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Modal.h"
#include "support/Seams.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct ExportFixture {
    QTemporaryDir dir;
    QStringList opened;
    ds::MemTable t;
    ui::DBGrid grid;
    ExportFixture()
    {
        excel::Application::setTempFolder(dir.path());
        // Records the path and reports success, so no spreadsheet program is started.
        excel::Application::setOpener([this](const QString& p) { opened << p; return true; });
        t.addFieldDef(QStringLiteral("StudentNo"), db::FieldType::String, 20);
        t.addFieldDef(QStringLiteral("Name"), db::FieldType::String, 20);
        t.addFieldDef(QStringLiteral("Score"), db::FieldType::Float);
        t.createDataset();
        // The sheet takes its name from this object name.
        grid.setObjectName(QStringLiteral("DBGrid1"));
        grid.setDataset(&t);
        ui::GridColumn no, name, score;
        no.fieldName = QStringLiteral("StudentNo");
        no.title = QStringLiteral("学号");
        name.fieldName = QStringLiteral("Name");
        name.title = QStringLiteral("姓名");
        name.visible = false; // hidden columns are exported too
        score.fieldName = QStringLiteral("Score");
        score.title = QStringLiteral("成绩");
        grid.setColumns({no, name, score});
    }
    // The opener is held statically and captures this fixture, so it must be cleared before the
    // fixture goes away.
    ~ExportFixture() { excel::Application::setOpener({}); }
    void add(const char* no, const char* name, double score)
    {
        t.append();
        t.fieldByName(QStringLiteral("StudentNo")).setAsString(QString::fromUtf8(no));
        t.fieldByName(QStringLiteral("Name")).setAsString(QString::fromUtf8(name));
        t.fieldByName(QStringLiteral("Score")).setAsFloat(score);
        t.post();
    }
    QString run(testsupport::Seams& seams)
    {
        // The handler takes the place of the modal loop. It calls FormActivate, which does the
        // whole export and accepts the dialog, so the result is ready when it is read on the next
        // line.
        seams.modal.on(QStringLiteral("TDDataToExcelF"), [](QDialog& d) {
            static_cast<TDDataToExcelF&>(d).FormActivate();
            return d.result();
        });
        TDDataToExcelF w;
        w.SourceGrid = &grid;
        EXPECT_EQ(ui::showModal(w), QDialog::Accepted);
        EXPECT_TRUE(w.finished());
        return w.exportedFile();
    }
};

} // namespace

TEST(DataToExcel, TitlesAndEveryRecordAsTextInASheetNamedAfterTheGrid)
{
    testsupport::Seams seams;
    ExportFixture f;
    f.add("0012", "张三", 85.5);
    f.add("0013", "李四", 90);
    // Neither 85.5 nor 90 is above 100, so if the filter text took effect the sheet would hold
    // titles and no records.
    f.t.setFilter(QStringLiteral("Score > 100")); // not filtered: the filter is off
    const QString file = f.run(seams);
    ASSERT_FALSE(file.isEmpty());
    EXPECT_EQ(f.opened, QStringList{file});
    auto book = excel::Workbook::open(file);
    excel::Worksheet* s = book->sheet(1);
    EXPECT_EQ(s->name(), QStringLiteral("DBGrid1"));
    EXPECT_EQ(s->value(1, 1).toString(), QStringLiteral("学号"));
    EXPECT_EQ(s->value(1, 2).toString(), QStringLiteral("姓名"));
    // Titles fill row 1, so the first record is in row 2. Comparing whole QVariants also checks
    // the type: a number 12 would not be equal.
    EXPECT_EQ(s->value(2, 1), QVariant(QStringLiteral("0012"))); // text, leading zeros kept
    EXPECT_EQ(s->value(2, 2).toString(), QStringLiteral("张三"));
    EXPECT_EQ(s->value(3, 3).toString(), QStringLiteral("90"));
    // The records end in row 3; row 5 shows that the text format reaches beyond the rows written.
    EXPECT_EQ(s->numberFormat(5, 1), QStringLiteral("@"));
    EXPECT_TRUE(seams.prompter.shown().empty());
}

TEST(DataToExcel, EmptyDatasetGivesTitlesOnly)
{
    testsupport::Seams seams;
    ExportFixture f;
    const QString file = f.run(seams);
    auto book = excel::Workbook::open(file);
    // The third title is Score, so the hidden Name column still takes its place when there are no
    // records.
    EXPECT_EQ(book->sheet(1)->value(1, 3).toString(), QStringLiteral("成绩"));
    EXPECT_FALSE(book->sheet(1)->value(2, 1).isValid());
}
