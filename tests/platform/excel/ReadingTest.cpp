// Reading workbooks from elsewhere: .xls through freexl, damaged and foreign files, long sheets,
// the preview widget.
#include "ExcelTestUtil.h"

#include "platform/excel/Error.h"
#include "platform/excel/SheetView.h"
#include "platform/excel/Workbook.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <xlsxwriter.h>

using namespace excel;
using namespace exceltest;

namespace {

// Made once by a spreadsheet program (LibreOffice, "Excel 97-2003") from a workbook of two sheets:
// "学生" with 学号/姓名/出生日期/成绩 and two students (学号 as text "0012"), "说明" with B2 = 备注.
QString xlsFixture() { return QStringLiteral(HV_SOURCE_DIR "/tests/fixtures/excel/students.xls"); }

// Leaves small.xlsx in the folder as well as returning its bytes, and some tests open it there by
// that name. The first sheet holds texts, a number, a date and a boolean, with A6:B7 merged, so
// later checks depend on these exact cells.
QByteArray smallXlsx(const QString& dir)
{
    auto wb = Workbook::create(2);
    Worksheet* s = wb->sheet(1);
    s->setValue(1, 1, QStringLiteral("学号"));
    s->setValue(2, 1, QStringLiteral("0012"));
    s->setValue(2, 2, 85.5);
    s->setValue(3, 3, QDate(2004, 9, 1));
    s->setValue(4, 4, true);
    s->range("A6:B7").merge();
    s->setColumnWidth(2, 15);
    wb->sheet(2)->setValue(1, 1, QStringLiteral("说明"));
    const QString path = wb->saveAs(dir + "/small.xlsx");
    return fileBytes(path);
}

// Reads everything a caller may read; a damaged part may only show as excel::Error.
void readAll(const QString& path)
{
    // The results are dropped, since it only matters whether a call returns or throws.
    auto wb = Workbook::open(path);
    for (int i = 1; i <= wb->sheetCount(); ++i) {
        Worksheet* s = wb->sheet(i);
        const CellRange used = s->usedRange();
        // Damage can make the used range huge. At most 51 rows and 21 columns from its first cell
        // are read, so that one file cannot hold up the fuzz loop.
        for (int r = used.firstRow; r <= std::min(used.lastRow, used.firstRow + 50); ++r)
            for (int c = used.firstColumn; c <= std::min(used.lastColumn, used.firstColumn + 20); ++c) {
                s->value(r, c);
                s->text(r, c);
                s->numberFormat(r, c);
            }
        s->rowHeight(3);
        s->columnWidth(2);
        s->mergedCells();
    }
}

} // namespace

TEST(ExcelXls, ReadsValuesAndSheetNamesOfASpreadsheetProgramsFile)
{
    // Kept to compare with the .xls after the save below. The check after it stops the test at
    // once if the fixture cannot be read.
    const QByteArray before = fileBytes(xlsFixture());
    ASSERT_FALSE(before.isEmpty());
    auto wb = Workbook::open(xlsFixture());
    EXPECT_TRUE(wb->fromXls());
    ASSERT_EQ(wb->sheetCount(), 2);
    EXPECT_EQ(wb->sheet(2)->name(), QStringLiteral("说明"));
    Worksheet* s = wb->activeSheet();
    EXPECT_EQ(s->name(), QStringLiteral("学生"));
    // Row 5 lies below the two students, so its cell must give an invalid QVariant and not an
    // empty text.
    struct Case {
        int row, column;
        QVariant want;
    } cases[] = {
        {1, 1, QStringLiteral("学号")},     {1, 3, QStringLiteral("出生日期")},
        {2, 1, QStringLiteral("0012")},     {2, 2, QStringLiteral("张三")},
        {2, 3, QDate(1990, 5, 17)},         {2, 4, 85.5},
        {3, 2, QStringLiteral("李四")},     {3, 3, QDate(1991, 12, 1)},
        {3, 4, 90.0},                       {5, 1, QVariant()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s->value(c.row, c.column), c.want) << c.row << "," << c.column;
    EXPECT_EQ(wb->sheet(2)->value(2, 2), QStringLiteral("备注"));
    EXPECT_EQ(s->text(2, 3), "1990-5-17");

    // Saving an .xls workbook writes the .xlsx beside it and leaves the .xls alone.
    QTemporaryDir dir;
    // save() writes next to the file that was opened, so a copy is used to keep the fixture folder
    // unchanged.
    const QString copy = dir.filePath("students.xls");
    QFile::copy(xlsFixture(), copy);
    auto again = Workbook::open(copy);
    // save() returns the path it wrote, which here has another extension than the path that was
    // opened.
    const QString saved = again->save();
    EXPECT_EQ(saved, dir.filePath("students.xlsx"));
    EXPECT_EQ(fileBytes(copy), before);
    EXPECT_EQ(Workbook::open(saved)->sheet(1)->value(2, 2), QStringLiteral("张三"));
}

TEST(ExcelOpen, DamagedForeignAndProtectedFilesAreRefusedAndLeftAsTheyWere)
{
    QTemporaryDir dir;
    const QByteArray good = smallXlsx(dir.path());
    // Starts from the good workbook on each call, changes one part and returns the bytes of the
    // new package. A null array removes the part, while other bytes replace it.
    auto package = [&](const QString& part, const QByteArray& bytes) {
        writeBytes(dir.filePath("tmp.xlsx"), good);
        Package p = Package::read(dir.filePath("tmp.xlsx"), "tmp");
        if (bytes.isNull())
            p.removePart(part);
        else
            p.setPart(part, bytes);
        p.write(dir.filePath("tmp.xlsx"), "tmp");
        return fileBytes(dir.filePath("tmp.xlsx"));
    };
    // Signature and padding make 512 bytes, the size of a compound file's header, with no content
    // behind it.
    QByteArray ole = QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(504, '\0');
    // These appended bytes are all that sets this case apart from the bare header, yet the message
    // must change from damaged to password-protected.
    const QByteArray encrypted = ole + QByteArray::fromHex("45006E0063007200790070007400650064005000610063006B00610067006500");
    // says is a piece of the expected message. Two of the sheets are well-formed XML with
    // impossible places: row 2000000 is past the last row, 1048576, and cell A2 stands in row 1.
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"empty file", QByteArray(), "不是Excel工作簿"},
        {"text file", "学号,姓名\r\n0012,张三\r\n", "不是Excel工作簿"},
        {"png picture", QByteArray::fromHex("89504E470D0A1A0A0000000D49484452"), "不是Excel工作簿"},
        {"truncated xlsx", good.left(good.size() / 2), "已损坏"},
        {"zip of something else", package("xl/workbook.xml", QByteArray()), "已损坏"},
        {"broken sheet xml", package("xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\""), "已损坏"},
        {"row out of range", package("xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"2000000\"/></sheetData></worksheet>"), "已损坏"},
        {"cell in another row", package("xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A2\"/></row></sheetData></worksheet>"), "已损坏"},
        {"broken styles", package("xl/styles.xml", "<styleSheet"), "已损坏"},
        {"missing content types", package("[Content_Types].xml", QByteArray()), "已损坏"},
        {"password-protected xlsx", encrypted, "密码"},
        {"compound file that is no workbook", ole, "已损坏"},
        {"truncated xls", fileBytes(xlsFixture()).left(1500), "已损坏"},
    };
    for (const Case& c : cases) {
        // Each case gets the same .xlsx name, the cut .xls too, so the opener has to go by the
        // content and not by the extension.
        const QString path = dir.filePath(QStringLiteral("case.xlsx"));
        writeBytes(path, c.bytes);
        try {
            // Opening alone must throw. No cell is read here, so damage inside a sheet part has to
            // show by this point.
            Workbook::open(path);
            ADD_FAILURE() << c.what << ": opened";
        } catch (const Error& e) {
            EXPECT_TRUE(e.text().contains(QString::fromUtf8(c.says))) << c.what << ": " << e.what();
            EXPECT_TRUE(e.text().contains("case.xlsx")) << c.what << ": " << e.what();
        }
        // A refused file must keep its bytes, so opening may not repair or rewrite it.
        EXPECT_EQ(fileBytes(path), c.bytes) << c.what;
    }
    EXPECT_THROW(Workbook::open(dir.filePath("missing.xlsx")), Error);
}

TEST(ExcelOpen, AFailedSaveLeavesTheOldFile)
{
    QTemporaryDir dir;
    const QByteArray good = smallXlsx(dir.path());
    auto wb = Workbook::open(dir.filePath("small.xlsx"));
    // This change lives in memory only; the file on disk still holds the bytes in good.
    wb->sheet(1)->setValue(1, 1, 5);
    EXPECT_THROW(wb->saveAs(dir.filePath("no such folder/x.xlsx")), Error);
    // The folder loses its write permission, not the file, so no new file can be created beside
    // the old one.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
    // Some users, such as root, can write in spite of the permissions, and then the save would not
    // fail. The probe finds this out by trying to create a file, and the checks are skipped if it
    // succeeds.
    if (QFileInfo(dir.path()).isWritable() == false && !QFile(dir.filePath("probe")).open(QIODevice::WriteOnly)) {
        EXPECT_THROW(wb->save(), Error);
        EXPECT_EQ(fileBytes(dir.filePath("small.xlsx")), good);
    }
    // The folder must be writable again before the probe can be removed and before QTemporaryDir
    // can delete its content.
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QDir(dir.path()).remove("probe");
}

// Random damage to the parts and to the zip itself: the opener reads or refuses, never crashes or
// hangs. Set HV_FUZZ_ITERATIONS for a longer run.
TEST(ExcelOpen, FuzzedWorkbooksAreReadOrRefused)
{
    QTemporaryDir dir;
    const QByteArray good = smallXlsx(dir.path());
    writeBytes(dir.filePath("base.xlsx"), good);
    // Read once and copied in each round that damages a part, so damage does not add up from round
    // to round.
    const Package base = Package::read(dir.filePath("base.xlsx"), "base");
    const QByteArray xls = fileBytes(xlsFixture());
    const QStringList parts = {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml", "xl/workbook.xml",
                               "xl/_rels/workbook.xml.rels", "[Content_Types].xml"};
    // A value that is not a number counts as 0. The loop then does not run, and the check for at
    // least one refusal fails.
    const int iterations = qEnvironmentVariableIsSet("HV_FUZZ_ITERATIONS") ? qEnvironmentVariableIntValue("HV_FUZZ_ITERATIONS") : 300;
    // The fixed seed makes each run produce the same files, so a failing round can be repeated.
    QRandomGenerator rng(20261221);
    QElapsedTimer timer;
    timer.start();
    int refused = 0;
    const QString path = dir.filePath("fuzz.xlsx");
    for (int i = 0; i < iterations; ++i) {
        // Of five rounds, three damage a part, one the zip (remainder 3) and one the .xls
        // (remainder 4).
        if (i % 5 == 4) { // an .xls file's bytes (freexl)
            QByteArray b = xls;
            // n is drawn once at the start of the loop, so one to eight bytes are replaced, though
            // the same place can be hit twice.
            for (int k = 0, n = 1 + int(rng.bounded(8)); k < n; ++k)
                b[int(rng.bounded(b.size()))] = char(rng.bounded(256));
            // About one file in four is also cut short, possibly to nothing.
            if (rng.bounded(4) == 0)
                b.truncate(int(rng.bounded(b.size())));
            writeBytes(path, b);
        } else if (i % 5 == 3) { // the zip's bytes
            // This damage can land in the archive's headers or compressed data, which a part
            // changed through setPart does not reach.
            QByteArray b = good;
            for (int k = 0, n = 1 + int(rng.bounded(8)); k < n; ++k)
                b[int(rng.bounded(b.size()))] = char(rng.bounded(256));
            writeBytes(path, b);
        } else { // a part's XML: flipped bytes, a cut, or a duplicated stretch
            Package p = base;
            const QString part = parts[int(rng.bounded(parts.size()))];
            QByteArray x = p.part(part);
            switch (rng.bounded(3)) {
            case 0:
                for (int k = 0, n = 1 + int(rng.bounded(6)); k < n; ++k)
                    x[int(rng.bounded(x.size()))] = "<>/=\"'&0123456789-:abcrst \x00\xff"[rng.bounded(27)];
                break;
            case 1: x.truncate(int(rng.bounded(x.size()))); break;
            default: {
                // Repeats up to 199 bytes in front of themselves. The length stays within what is
                // left of the part: with at on the last byte, bounded(1) gives 0 and nothing is
                // inserted.
                const int at = int(rng.bounded(x.size())), len = int(rng.bounded(std::min<qsizetype>(200, x.size() - at)));
                x.insert(at, x.mid(at, len));
            }
            }
            // The package is written anew around the damaged part, so the zip itself is sound and
            // the damage gets as far as the XML.
            p.setPart(part, x);
            p.write(path, "fuzz");
        }
        // Only Error counts as a refusal. Any other exception leaves the test and fails it.
        try {
            readAll(path);
        } catch (const Error&) {
            ++refused;
        }
    }
    // Without a single refusal the damage would not be reaching the reader, and the test would
    // prove nothing.
    EXPECT_GT(refused, 0);
    RecordProperty("refused", refused);
    EXPECT_LT(timer.elapsed(), 60000);
}

TEST(ExcelOpen, ALongSheetIsReadWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("long.xlsx");
    lxw_workbook_options options = {};
    // In this mode libxlsxwriter drops each row from memory once the next one starts, so rows must
    // be written in order. Texts go into the sheet as inline strings and not into a shared table.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* wb = workbook_new_opt(path.toUtf8().constData(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    const int rows = 100000;
    for (int r = 0; r < rows; ++r) {
        // The writer counts rows from 0 and the reader from 1, so the first column holds the row
        // number as the reader sees it.
        worksheet_write_number(ws, lxw_row_t(r), 0, r + 1, nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 1, r % 2 ? "男" : "女", nullptr);
        worksheet_write_string(ws, lxw_row_t(r), 2, QByteArray::number(r).prepend("S").constData(), nullptr);
    }
    // The .xlsx is put together only on closing, so this must come before the file is opened.
    ASSERT_EQ(workbook_close(wb), LXW_NO_ERROR);
    auto book = Workbook::open(path);
    Worksheet* s = book->sheet(1);
    EXPECT_EQ(s->usedRange(), (CellRange{1, 1, rows, 3}));
    EXPECT_EQ(s->value(rows, 1), QVariant(double(rows)));
    // The last row is r = 99999, which is odd. In the same way row 54321 below is r = 54320.
    EXPECT_EQ(s->value(rows, 2), QStringLiteral("男"));
    EXPECT_EQ(s->value(54321, 3), QStringLiteral("S54320"));
    // There are 99999 rows above the last one, each at the default height of 15 points.
    EXPECT_DOUBLE_EQ(s->cellTop(rows), (rows - 1) * 15.0);
}

TEST(ExcelSheetView, ShowsTheActiveSheetReadOnlyAndRefusesDamagedFiles)
{
    QTemporaryDir dir;
    smallXlsx(dir.path());
    SheetView view;
    // An empty string means the file was loaded; otherwise the result is the message to show.
    EXPECT_EQ(view.loadFile(dir.filePath("small.xlsx")), QString());
    // The pointer is used again after the later loads, so the view must keep the same model when
    // its file changes.
    QAbstractItemModel* m = view.model();
    // The sheet has nothing below row 7, but the view still offers at least 50 rows.
    EXPECT_GE(m->rowCount(), 50);
    EXPECT_EQ(m->headerData(1, Qt::Horizontal).toString(), "B");
    // The model counts from 0, so this is cell A2.
    EXPECT_EQ(m->index(1, 0).data().toString(), "0012");
    EXPECT_EQ(m->index(1, 1).data().toString(), "85.5");
    EXPECT_EQ(m->index(2, 2).data().toString(), "2004-9-1");
    EXPECT_EQ(m->index(3, 3).data().toString(), "TRUE");
    EXPECT_FALSE(m->flags(m->index(0, 0)) & Qt::ItemIsEditable);
    // The merged range A6:B7 starts at index 5, 0 and covers two rows and two columns.
    EXPECT_EQ(view.rowSpan(5, 0), 2);
    EXPECT_EQ(view.columnSpan(5, 0), 2);
    EXPECT_EQ(view.columnWidth(1), 110); // 15 characters of 7-pixel digits plus padding

    EXPECT_EQ(view.loadFile(xlsFixture()), QString());
    EXPECT_EQ(m->index(1, 1).data().toString(), QStringLiteral("张三"));

    writeBytes(dir.filePath("bad.xls"), "not a workbook");
    EXPECT_TRUE(view.loadFile(dir.filePath("bad.xls")).contains("bad.xls"));
    // After a refused load the previous workbook is gone too, so its cells cannot be mistaken for
    // those of the bad file.
    EXPECT_EQ(view.workbook(), nullptr);
    EXPECT_FALSE(m->index(0, 0).data().isValid());
}
