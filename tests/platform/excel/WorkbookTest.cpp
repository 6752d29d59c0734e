/*
 * Checks address parsing, the workbook model and the application object on top of it. Workbook
 * tests set values, formats and sizes through a Worksheet; where storage matters they save, open
 * the file afresh and compare what comes back, so a value has to survive the file and not just
 * memory. Cells, rows and columns count from 1. The application tests replace the opener and the
 * temporary folder, which are shared by the whole process, and must put both back before they end.
 * No test starts a real desktop program.
 */
#include "ExcelTestUtil.h"

#include "platform/excel/Application.h"
#include "platform/excel/Error.h"
#include "platform/excel/Workbook.h"

#include "support/Seams.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace excel;
using namespace exceltest;

TEST(ExcelAddress, ParsesCellsRowsAndColumns)
{
    // An empty optional stands for a text that must be refused. Accepted ranges come back with
    // their corners in order whatever the case or order given, so "c3:a1" is rows 1 to 3 and
    // columns 1 to 3. Whole columns and rows are filled out to the sheet's limits.
    struct Case {
        const char* text;
        std::optional<CellRange> want;
    } cases[] = {
        {"A1", CellRange{1, 1, 1, 1}},
        {"$B$3", CellRange{3, 2, 3, 2}},
        {"c3:a1", CellRange{1, 1, 3, 3}},
        {"A1:I65", CellRange{1, 1, 65, 9}},
        {"A:IV", CellRange{1, 1, MaxRows, 256}},
        {"3:5", CellRange{3, 1, 5, MaxColumns}},
        {"XFD1048576", CellRange{MaxRows, MaxColumns, MaxRows, MaxColumns}},
        {"XFE1", std::nullopt},
        {"A0", std::nullopt},
        {"A1:B", std::nullopt},
        {"", std::nullopt},
        {"A1:B2:C3", std::nullopt},
        {"1A", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseRange(QString::fromUtf8(c.text)), c.want) << c.text;
    // Column names count in base 26 without a zero: IV is 9 * 26 + 22 = 256, and XFD is 24 * 676 +
    // 6 * 26 + 4 = 16384.
    EXPECT_EQ(columnName(256), "IV");
    EXPECT_EQ(columnName(16384), "XFD");
    EXPECT_EQ(columnNumber("iv"), 256);
}

TEST(ExcelWorkbook, ValuesFormatsMergesAndSizesSurviveSaveAndReopen)
{
    QTemporaryDir dir;
    auto wb = Workbook::create(2);
    Worksheet* s = wb->sheet(1);
    s->setName(QStringLiteral("DBGrid1"));
    // The text format is set on the columns before any value is written. Numbers, booleans and
    // dates below must still come back as such, so the format must not turn them into strings.
    s->setNumberFormat(*parseRange("A:IV"), "@");

    const QDate day(2004, 9, 1);
    const QDateTime stamp(QDate(1999, 12, 31), QTime(23, 59, 30));
    // The two sides differ where the file keeps less than the variant: an integer returns as a
    // double, and an empty string as no value at all.
    struct Case {
        QVariant in, out;
    } cases[] = {
        {QStringLiteral("0012"), QStringLiteral("0012")},
        {QStringLiteral("  两端有空格 "), QStringLiteral("  两端有空格 ")},
        {QStringLiteral("a&b<c>\"d\""), QStringLiteral("a&b<c>\"d\"")},
        {QStringLiteral("tab\there\nline"), QStringLiteral("tab\there\nline")},
        {QStringLiteral("ctl\x01"), QStringLiteral("ctl\x01")},
        {3.25, 3.25},
        {12, 12.0},
        {-1e-7, -1e-7},
        {true, true},
        {false, false},
        {day, day},
        {QDate(1900, 1, 1), QDate(1900, 1, 1)},
        {QDate(1900, 3, 1), QDate(1900, 3, 1)},
        {stamp, stamp},
        {QTime(8, 30), QTime(8, 30)},
        {QVariant(), QVariant()},
        {QString(), QVariant()},
    };
    // The 17 cases fill rows 2 to 18 of column C. The loop leaves the row at 19, and the used
    // range at the end is checked against row - 1.
    int row = 2;
    for (const Case& c : cases)
        s->setValue(row++, 3, c.in);
    s->setValue(1, 1, QStringLiteral("学号"));
    s->range("B2:D3").merge();
    s->setRowHeight(2, 20);          // whole pixels: 27 px = 20.25 pt
    s->setRowHeight(3, 14.25);
    s->setColumnWidth(2, 10);
    s->setColumnWidth(4, 0);
    Worksheet* second = wb->sheet(2);
    second->setValue(1, 1, 42);
    // Sheet names are compared without regard to case, so this one clashes with the first sheet. A
    // slash is not allowed in a name at all.
    EXPECT_THROW(second->setName(QStringLiteral("dbgrid1")), Error);
    EXPECT_THROW(second->setName(QStringLiteral("a/b")), Error);

    // The extension is changed to match the format written. Callers have to go on with the
    // returned path, as no file exists under the one they gave.
    const QString written = wb->saveAs(dir.filePath(QStringLiteral("一班.xls")));
    EXPECT_EQ(written, dir.filePath(QStringLiteral("一班.xlsx")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("一班.xls"))));

    auto back = Workbook::open(written);
    ASSERT_EQ(back->sheetCount(), 2);
    Worksheet* r = back->sheet(QStringLiteral("DBGrid1"));
    ASSERT_TRUE(r);
    EXPECT_EQ(back->sheet(2)->value(1, 1), QVariant(42.0));
    row = 2;
    for (const Case& c : cases) {
        EXPECT_EQ(r->value(row, 3), c.out) << "row " << row;
        ++row;
    }
    EXPECT_EQ(r->value(1, 1), QStringLiteral("学号"));
    EXPECT_EQ(r->numberFormat(1, 1), "@");
    EXPECT_EQ(r->numberFormat(500, 256), "@");    // a cell never written takes its column's format
    // Column 257 is the first one past IV and was never formatted.
    EXPECT_EQ(r->numberFormat(1, 257), "General");
    EXPECT_EQ(r->mergedCells(), QList<CellRange>{*parseRange("B2:D3")});
    EXPECT_DOUBLE_EQ(r->rowHeight(2), 20.25);
    EXPECT_DOUBLE_EQ(r->rowHeight(3), 14.25);
    EXPECT_DOUBLE_EQ(r->columnWidth(1), 8.43); // formatted as text, still of default width
    EXPECT_DOUBLE_EQ(r->columnWidth(2), 10);
    // 10 characters of 7 pixels plus 5 of padding are 75 px, and a pixel is 0.75 pt.
    EXPECT_DOUBLE_EQ(r->columnWidthPoints(2), 56.25); // 75 px
    EXPECT_DOUBLE_EQ(r->columnWidth(4), 0);
    EXPECT_DOUBLE_EQ(r->cellLeft(3), r->columnWidthPoints(1) + 56.25);
    EXPECT_DOUBLE_EQ(r->cellTop(4), r->rowHeight(1) + 20.25 + 14.25);
    EXPECT_EQ(r->usedRange(), (CellRange{1, 1, row - 1, 4}));
}

TEST(ExcelWorkbook, WidthsAndHeightsSnapToPixelsLikeSpreadsheetPrograms)
{
    auto wb = Workbook::create();
    Worksheet* s = wb->sheet(1);
    // The default font of a new workbook (宋体 11) has 7-pixel digits: the default column is 64 px.
    EXPECT_DOUBLE_EQ(s->columnWidth(1), 8.43);
    EXPECT_DOUBLE_EQ(s->columnWidthPoints(1), 48);
    struct Case {
        double chars, wantChars, wantPoints;
    } widths[] = {{8.43, 8.43, 48}, {10, 10, 56.25}, {20.5, 20.43, 111}, {1, 1, 9}, {300, 255, 1342.5}};
    for (const Case& c : widths) {
        s->setColumnWidth(2, c.chars);
        EXPECT_DOUBLE_EQ(s->columnWidth(2), c.wantChars) << c.chars;
        EXPECT_DOUBLE_EQ(s->columnWidthPoints(2), c.wantPoints) << c.chars;
    }
    struct Height {
        double set, want;
    } heights[] = {{20, 20.25}, {14.25, 14.25}, {0.3, 0}, {500, 409.5}, {-3, 0}};
    for (const Height& h : heights) {
        s->setRowHeight(5, h.set);
        EXPECT_DOUBLE_EQ(s->rowHeight(5), h.want) << h.set;
    }
}

TEST(ExcelApplication, ExportShapeAndShowingAWorkbook)
{
    QTemporaryDir dir;
    Application::setTempFolder(dir.filePath(QStringLiteral("Temp")));
    QStringList opened;
    // The opener holds a reference to a local list, so it has to be removed before this test
    // returns.
    Application::setOpener([&](const QString& p) {
        opened << p;
        return true;
    });
    Application app;
    app.setSheetsInNewWorkbook(2);
    Workbook* wb = app.addWorkbook();
    ASSERT_EQ(wb->sheetCount(), 2);
    app.activeSheet()->range("A:IV").setNumberFormat("@");
    wb->sheet(1)->setName(QStringLiteral("DBGrid1"));
    wb->sheet(QStringLiteral("DBGrid1"))->setValue(1, 1, QStringLiteral("学号"));
    app.cells(2, 1).setValue(QStringLiteral("0012"));
    // Showing saves the workbook into the temporary folder under a generated name, hands that path
    // to the opener and returns it.
    const QString shown = app.show();
    EXPECT_EQ(opened, QStringList{shown});
    EXPECT_TRUE(shown.startsWith(dir.filePath(QStringLiteral("Temp/Book1-"))));
    EXPECT_TRUE(shown.endsWith(".xlsx"));
    EXPECT_TRUE(app.visible());
    auto back = Workbook::open(shown);
    EXPECT_EQ(back->sheet(1)->name(), QStringLiteral("DBGrid1"));
    EXPECT_EQ(back->sheet(1)->value(2, 1), QStringLiteral("0012"));
    app.setDisplayAlerts(false);
    app.quit();
    EXPECT_EQ(app.workbookCount(), 0);
    // After quitting there is no workbook left to take a cell from, so the call throws.
    EXPECT_THROW(app.cells(1, 1), Error);
    Application::setOpener({});
    Application::setTempFolder(QString());
}

TEST(ExcelApplication, ShowingWithoutASpreadsheetProgramTellsThePath)
{
    QTemporaryDir dir;
    testsupport::Seams seams;
    Application::setTempFolder(dir.path());
    // An opener that returns false means that nothing could show the file. The user must then get
    // one message with the path, and the file must stay on disk.
    Application::setOpener([](const QString&) { return false; });
    Application app;
    app.addWorkbook()->sheet(1)->setValue(1, 1, 1);
    const QString path = app.show();
    ASSERT_EQ(seams.prompter.messages().size(), 1);
    EXPECT_TRUE(seams.prompter.last().contains(QDir::toNativeSeparators(path)));
    EXPECT_TRUE(QFile::exists(path));
    Application::setOpener({});
    Application::setTempFolder(QString());
}

TEST(ExcelWorkbook, ClearingCellsShrinksTheUsedRangeUnlessTheyKeepAFormat)
{
    auto wb = Workbook::create();
    Worksheet* s = wb->sheet(1);
    EXPECT_TRUE(s->isEmpty());
    s->setValue(3, 2, 1);
    s->setValue(7, 5, QStringLiteral("x"));
    // G9 has a format and no value, yet it counts as used and stretches the range to row 9, column
    // 7.
    s->range("G9").setNumberFormat("0.00");
    EXPECT_EQ(s->usedRange(), (CellRange{3, 2, 9, 7}));
    s->setValue(9, 7, QVariant());  // a formatted cell stays
    // E7 has no format and disappears when cleared. The range stays the same because B3 and G9
    // still span it.
    s->setValue(7, 5, QString());
    EXPECT_EQ(s->usedRange(), (CellRange{3, 2, 9, 7}));
    s->setValue(9, 7, 2.5);
    EXPECT_EQ(s->text(9, 7), "2.50");
    // One character more than the 32767 a cell can hold. The text must be refused, not cut.
    EXPECT_THROW(s->setValue(1, 1, QString(32768, 'x')), Error);
    EXPECT_THROW(s->setValue(0, 1, 1), Error);
    EXPECT_THROW(s->range("A1:"), Error);
}

TEST(ExcelApplication, TheDesktopOpensAWorkbookOnlyWhenAProgramIsThereForIt)
{
    struct Case {
        const char* what;
        int queryExit;
        const char* program; // what the type query names
        bool starts;
        bool opened;
    } cases[] = {
        {"a spreadsheet program", 0, "libreoffice-calc.desktop\n", true, true},
        {"no program for the type", 0, "", true, false},
        {"no desktop tools", -1, "", true, false},
        {"a failing query", 4, "", true, false},
        {"the launcher cannot start", 0, "libreoffice-calc.desktop\n", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList asked, started;
        Application::Commands cmds;
        // Both commands are replaced by recorders, so the test sees the exact command lines
        // without running them.
        cmds.run = [&](const QString& program, const QStringList& args, QString* out) {
            asked << program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
            if (out)
                *out = QString::fromLatin1(c.program);
            return c.queryExit;
        };
        cmds.start = [&](const QString& program, const QStringList& args) {
            started << program + QLatin1Char(' ') + args.join(QLatin1Char(' '));
            return c.starts;
        };
        EXPECT_EQ(Application::openWithDesktop(QStringLiteral("/tmp/Temp/Book1-1.xlsx"), cmds), c.opened);
        EXPECT_EQ(asked, QStringList{"xdg-mime query default application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"});
        // The launcher may run only after a query that succeeded and named a program. In the last
        // case it is tried and fails, so a command is recorded although the result is false.
        const bool launched = c.queryExit == 0 && QByteArray(c.program).size() > 0;
        EXPECT_EQ(started, launched ? QStringList{"xdg-open /tmp/Temp/Book1-1.xlsx"} : QStringList{});
    }
}
