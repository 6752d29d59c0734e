/*
 * Drives the windows that bring admitted students into the XToSchool table and change them in
 * bulk, against a temporary installation with a real database. The imports share one path: pair
 * system fields with source columns, run a trial that fills a staging table, then import, which
 * moves the staged rows into XToSchool. The batch tests work on the admission list's shared query
 * and check that its SQL is back in place afterwards. Message boxes and modal dialogs go through
 * the seams, so answers and dialog handlers are set up before the call that needs them. Results
 * are mostly read back from the database as text rows.
 */
#include "framework/startup/LDml.h"
#include "platform/db/Query.h"
#include "platform/excel/Workbook.h"
#include "platform/excel/Worksheet.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/FolderTree.h"
#include "platform/ui/ListView.h"
#include "student/admission/AdmitImport.h"
#include "student/admission/DBatchDel.h"
#include "student/admission/DCommentSet.h"
#include "student/admission/DDBFromExcel.h"
#include "student/admission/DDBFromOtherDB.h"
#include "student/admission/DToSchl.h"
#include "support/Installation.h"
#include "support/Seams.h"

#include <QDate>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QComboBox>
#include <gtest/gtest.h>

using namespace rolvane;

namespace {

// Common ground for the tests. The member order matters: the data module takes the installation's
// path and the connection pointer points into the data module, so they are built in that order and
// torn down in reverse.
struct Fixture {
    testsupport::Seams seams;
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Student, inst.path()};
    db::Connection* c = &dml.ADOConnShared;
    QTemporaryDir dir;

    // The clock is fixed so that nothing depends on the day the tests run. EXPECT is used because
    // gtest's ASSERT macros return from the function and cannot be used in a constructor.
    Fixture()
    {
        ui::Clock::set(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        EXPECT_TRUE(dml.open());
    }
    // The clock setting is global and would otherwise carry over into the next test.
    ~Fixture() { ui::Clock::reset(); }

    // Writes only name and sex. The other columns are left to the database, and rows() then shows
    // them as "-" for birth date and score, -1 for the class and 未分配 for the student number.
    void add(const QString& name, const QString& sex = QStringLiteral("男"))
    {
        c->execute(QStringLiteral("Insert Into XToSchool (Name, Sex) Values (:N, :S)"), {{"N", name}, {"S", sex}});
    }
    // "Name|Sex|BornDate|Score|ClassID|StudentNo" per row in ID order, "-" for null.
    QStringList rows()
    {
        db::Query q(c);
        q.setSql(QStringLiteral("Select Name, Sex, BornDate, Score, ClassID, StudentNo From XToSchool Order by ID"));
        q.open();
        QStringList out;
        // Ordering by ID means insertion order, so the tests can compare the whole list and also
        // see in which order an import wrote its rows.
        for (q.first(); !q.eof(); q.next()) {
            QStringList cells;
            for (int i = 0; i < q.fieldCount(); ++i)
                cells << (q.field(i).isNull() ? QStringLiteral("-") : q.field(i).asString());
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Saves a workbook with titles in row 1 and three students in rows 2 to 4, and returns its
    // path. The birth date comes as a real date, as text that is no date and as text that is one,
    // to cover the ways a sheet may hold it.
    QString workbook()
    {
        auto wb = excel::Workbook::create();
        excel::Worksheet* s = wb->sheet(1);
        const QVariantList head{QStringLiteral("姓名"), QStringLiteral("性别"), QStringLiteral("出生日期"),
                                QStringLiteral("总分")};
        const QList<QVariantList> body{
            {QStringLiteral("张三"), QStringLiteral("男"), QDate(2010, 9, 1), 512},
            {QStringLiteral("李四"), QStringLiteral("女"), QStringLiteral("不详"), 498.5},
            {QStringLiteral("王五"), QStringLiteral("男"), QStringLiteral("2011-1-5"), 470}};
        for (int col = 0; col < head.size(); ++col)
            s->setValue(1, col + 1, head[col]);
        for (int r = 0; r < body.size(); ++r)
            for (int col = 0; col < body[r].size(); ++col)
                s->setValue(r + 2, col + 1, body[r][col]);
        return wb->saveAs(dir.filePath(QStringLiteral("admitted.xlsx")));
    }
};

// Makes the field with this name current. If no item matches, the current item stays as it was.
void selectField(QTreeWidget* list, const QString& name)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        if (list->topLevelItem(i)->text(0) == name)
            list->setCurrentItem(list->topLevelItem(i));
}

// Name, Sex and BornDate paired with columns 1 to 3 by repeated clicks, Score with column 4.
void mapFour(TDDBFromExcelF& w)
{
    w.UpDown1->setValue(1);
    selectField(w.ListView1, QStringLiteral("Name"));
    w.AddMapping();
    w.AddMapping();
    w.AddMapping();
    selectField(w.ListView1, QStringLiteral("Score"));
    w.UpDown1->setValue(4);
    w.AddMapping();
}

} // namespace

TEST(ExcelImport, TrialRunStagesRowsAndImportWritesThem)
{
    Fixture f;
    const QString path = f.workbook();
    TDDBFromExcelF w;
    EXPECT_FALSE(w.BtnNext->isEnabled());
    w.ChooseWorkbook(path);
    EXPECT_TRUE(w.BtnNext->isEnabled());
    mapFour(w);
    ASSERT_EQ(w.ListView2->topLevelItemCount(), 4);
    // The third pair standing at column 3 shows that the column number moved on by itself with
    // each click.
    EXPECT_EQ(w.ListView2->topLevelItem(2)->text(0), QStringLiteral("第3列"));
    EXPECT_TRUE(w.Button2->isEnabled());

    // on the staging page only the paired columns take typing: the others are not imported
    w.NextOrBack();
    ASSERT_GE(w.DBGrid1->columnOfField(QStringLiteral("HomeAddress")), 0);
    EXPECT_TRUE(w.DBGrid1->columnReadOnly(w.DBGrid1->columnOfField(QStringLiteral("HomeAddress"))));
    for (const char* paired : {"Name", "Sex", "BornDate", "Score"})
        EXPECT_FALSE(w.DBGrid1->columnReadOnly(w.DBGrid1->columnOfField(QString::fromLatin1(paired)))) << paired;
    // Rows 2 to 4 of the sheet; row 1 holds the titles and must not become a student.
    w.UpDown2->setValue(2);
    w.UpDown3->setValue(4);
    w.TrialImport();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("尝试导入成功!"));
    EXPECT_EQ(f.seams.prompter.shown().back().title, QStringLiteral("Halvern学籍信息管理系统"));
    ASSERT_EQ(w.Staging.recordCount(), 3);
    EXPECT_EQ(w.Label5->text(), QStringLiteral("临时数据库导入查看：记录数【:3】"));
    // After a successful trial the two buttons change places: the trial is switched off and the
    // import is switched on.
    EXPECT_FALSE(w.Button2->isEnabled());
    EXPECT_TRUE(w.Button3->isEnabled());

    w.Import();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("导入数据成功!"));
    // A successful import empties the staging table, and the caption loses its record count with
    // it.
    EXPECT_EQ(w.Staging.recordCount(), 0);
    EXPECT_EQ(w.Label5->text(), QStringLiteral("临时数据库导入查看："));
    // A text that is no date leaves the date empty; class and number take their defaults.
    EXPECT_EQ(f.rows(), (QStringList{QStringLiteral("张三|男|2010-9-1|512|-1|未分配"),
                                     QStringLiteral("李四|女|-|498.5|-1|未分配"),
                                     QStringLiteral("王五|男|2011-1-5|470|-1|未分配")}));
}

TEST(ExcelImport, BadRowsAreNamedAndLeftOutWhileTheGoodOnesAreStaged)
{
    Fixture f;
    f.add(QStringLiteral("赵六"), QStringLiteral("女"));
    auto wb = excel::Workbook::create();
    excel::Worksheet* s = wb->sheet(1);
    // No title row this time, so list position and sheet row agree: rows 1, 3 and 7 are good,
    // while 2, 4, 5 and 6 each break a different rule.
    const QList<QVariantList> body{
        {QStringLiteral("张三"), QStringLiteral("男")},
        {QString(21, QChar(0x6c88)), QStringLiteral("男")}, // one character more than 姓名 holds
        {QStringLiteral("李四"), QStringLiteral("女")},
        {QStringLiteral("张三"), QStringLiteral("男")},     // the first row again
        {QString(), QStringLiteral("女")},                  // no name
        {QStringLiteral("赵六"), QStringLiteral("女")},     // already admitted
        {QStringLiteral("王五"), QStringLiteral("男")}};
    for (int r = 0; r < body.size(); ++r)
        for (int col = 0; col < body[r].size(); ++col)
            s->setValue(r + 1, col + 1, body[r][col]);
    const QString path = wb->saveAs(f.dir.filePath(QStringLiteral("bad.xlsx")));

    TDDBFromExcelF w;
    w.ChooseWorkbook(path);
    w.UpDown1->setValue(1);
    selectField(w.ListView1, QStringLiteral("Name"));
    // Two clicks pair Name with column 1 and Sex with column 2; nothing else is imported.
    w.AddMapping();
    w.AddMapping();
    w.UpDown2->setValue(1);
    w.UpDown3->setValue(7);
    w.TrialImport();
    const QString message = f.seams.prompter.last();
    EXPECT_TRUE(message.startsWith(QStringLiteral("尝试导入完成：3 行已导入临时数据库，下面 4 行没有导入"))) << message.toStdString();
    // Each refused row is named by its number in the sheet together with the reason, so the user
    // can find it there.
    for (const QString& line : {QStringLiteral("第2行：字段 [姓名] 的内容太长：最多 20 个字符"), QStringLiteral("第4行：与第1行相同。"),
                                QStringLiteral("第5行：没有姓名。"), QStringLiteral("第6行：【赵六】已在入学名单中。")})
        EXPECT_TRUE(message.contains(line)) << line.toStdString();
    // The good rows keep the order of the sheet, with the refused ones simply left out.
    QStringList staged;
    for (w.Staging.first(); !w.Staging.eof(); w.Staging.next())
        staged << w.Staging.fieldByName(QStringLiteral("Name")).asString();
    EXPECT_EQ(staged, (QStringList{"张三", "李四", "王五"}));
    EXPECT_EQ(w.Label5->text(), QStringLiteral("临时数据库导入查看：记录数【:3】"));

    // A date typed into the staging grid that is no date is refused by the field's caption.
    ui::DatasetModel* m = w.DBGrid1->datasetModel();
    const int born = w.DBGrid1->columnOfField(QStringLiteral("BornDate"));
    ASSERT_GE(born, 0);
    // Month 13 does not exist. The model refuses the text, and the message names the field by its
    // Chinese caption, not by its column name.
    EXPECT_FALSE(m->setCellText(0, born, QStringLiteral("2010-13-45")));
    EXPECT_TRUE(f.seams.prompter.last().contains(QStringLiteral("[出生日期]"))) << f.seams.prompter.last().toStdString();
    EXPECT_FALSE(f.seams.prompter.last().contains(QStringLiteral("BornDate")));
    w.resize(1200, 700);
    w.grab().save(QStringLiteral(HV_BINARY_DIR "/admit_import_trial.png"));

    w.Import();
    // 赵六 stands first because that row was in the table before the import; the refused sheet row
    // with the same name added no second one.
    EXPECT_EQ(f.rows(), (QStringList{QStringLiteral("赵六|女|-|-|-1|未分配"), QStringLiteral("张三|男|-|-|-1|未分配"),
                                     QStringLiteral("李四|女|-|-|-1|未分配"), QStringLiteral("王五|男|-|-|-1|未分配")}));
}

TEST(ExcelImport, FolderListFollowsTheKeyboardAndOpensWhereTheLastOneWas)
{
    Fixture f;
    const QString path = f.workbook();
    QDir(f.dir.path()).mkdir(QStringLiteral("sub"));
    {
        // The block ends the first window before the second one is created, so the second can know
        // the folder only from what was remembered between them.
        TDDBFromExcelF w;
        EXPECT_EQ(w.DriveComboBox1->itemData(0).toString(), QDir::rootPath());
        w.DirectoryListBox1->setFolder(f.dir.filePath(QStringLiteral("sub")));
        EXPECT_EQ(w.FileListBox1->count(), 0);
        // Up from the sub-folder, by keyboard, lists the workbook's folder at once.
        QTest::keyClick(w.DirectoryListBox1, Qt::Key_Up);
        // Both sides are absolute paths, so the comparison does not depend on how the temporary
        // folder was spelled.
        EXPECT_EQ(w.DirectoryListBox1->folder(), QFileInfo(f.dir.path()).absoluteFilePath());
        ASSERT_EQ(w.FileListBox1->count(), 1);
        EXPECT_EQ(w.FileListBox1->item(0)->text(), QFileInfo(path).fileName());
    }
    TDDBFromExcelF again;
    EXPECT_EQ(again.DirectoryListBox1->folder(), QFileInfo(f.dir.path()).absoluteFilePath());
    EXPECT_EQ(again.FileListBox1->count(), 1);
}

TEST(ExcelImport, RowRangesAndMappingRefusals)
{
    Fixture f;
    const QString path = f.workbook();
    TDDBFromExcelF w;
    w.ChooseWorkbook(path);
    mapFour(w);

    // Row ranges with the message expected for each. Leaving both at 0 and giving only a start of
    // 0 are answered differently, and a range of a single row, 4 to 4, is valid.
    struct Case {
        int from, to;
        QString message;
        int staged;
    } cases[] = {
        {0, 0, QStringLiteral("请选择要转入EXCEL表中的起止行,以便正确导入数据！"), 0},
        {3, 2, QStringLiteral("选择错误，起始行必须比截止行小！"), 0},
        {0, 3, QStringLiteral("尝试导入失败!请检查数据系统字段与Excel列是否对应。"), 0},
        {4, 4, QStringLiteral("尝试导入成功!"), 1},
    };
    for (const Case& k : cases) {
        // Shows the failing range as one number: 3 to 2 appears as 302.
        SCOPED_TRACE(k.from * 100 + k.to);
        // Clears what the previous case staged, so the count below belongs to this case alone.
        w.EmptyStaging();
        w.UpDown2->setValue(k.from);
        w.UpDown3->setValue(k.to);
        w.TrialImport();
        EXPECT_EQ(f.seams.prompter.last(), k.message);
        EXPECT_EQ(w.Staging.recordCount(), k.staged);
    }

    // The same field twice, then the same column twice.
    selectField(w.ListView1, QStringLiteral("Name"));
    // Column 9 is still free, so only the repeated field can be the reason for the refusal. Below
    // it is the other way round: Tel is free and column 2 is taken.
    w.UpDown1->setValue(9);
    w.AddMapping();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("你已经选择了字段【姓名】的对应Excel列!"));
    selectField(w.ListView1, QStringLiteral("Tel"));
    w.UpDown1->setValue(2);
    w.AddMapping();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("你已经选择了Excel的第【2】列!"));
    // Neither refusal added a pair to the four made at the start.
    EXPECT_EQ(w.ListView2->topLevelItemCount(), 4);
}

TEST(ExcelImport, WorkbookThatCannotBeOpened)
{
    Fixture f;
    const QString path = f.dir.filePath(QStringLiteral("broken.xlsx"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a workbook");
    file.close();
    TDDBFromExcelF w;
    w.ChooseWorkbook(path);
    // Pairs and row range are filled in properly so that the trial gets as far as opening the
    // file, which is where it has to fail.
    mapFour(w);
    w.UpDown2->setValue(1);
    w.UpDown3->setValue(2);
    w.TrialImport();
    EXPECT_EQ(f.seams.prompter.last(),
              QStringLiteral("不能连接MicroSoft Excel或MicroSoft Excel没有被正确安装,请检查后重试！"));
    EXPECT_EQ(f.seams.prompter.shown().back().title, QStringLiteral("提示"));
    EXPECT_EQ(w.Staging.recordCount(), 0);
}

TEST(ExcelImport, RowTheDatabaseRefusesStaysStagedAndTheOthersAreWritten)
{
    Fixture f;
    // Makes the database refuse one student. In SQLite, RAISE(ABORT) undoes the failing insert but
    // leaves a surrounding transaction and its earlier changes alone, so the rows around it can
    // still be written.
    f.c->execute(QStringLiteral("CREATE TRIGGER NoLi BEFORE INSERT ON XToSchool WHEN NEW.Name = '李四' "
                                "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QString path = f.workbook();
    TDDBFromExcelF w;
    w.ChooseWorkbook(path);
    mapFour(w);
    w.UpDown2->setValue(2);
    w.UpDown3->setValue(4);
    w.TrialImport();
    w.Import();
    EXPECT_TRUE(f.seams.prompter.last().startsWith(QStringLiteral("导入数据失败!请重试")));
    // The number counts staged rows: 李四 is the second one there, although the row is the third of
    // the sheet.
    EXPECT_TRUE(f.seams.prompter.last().contains(QStringLiteral("第2行【李四】")));
    ASSERT_EQ(w.LastImport.rows.size(), 3);
    EXPECT_EQ(w.LastImport.imported(), 2);
    EXPECT_FALSE(w.LastImport.rows[1].ok);
    EXPECT_EQ(f.rows().size(), 2);
    // Rows that were written leave the staging table; the refused one stays, so it can be
    // corrected and imported again.
    ASSERT_EQ(w.Staging.recordCount(), 1);
    w.Staging.first();
    EXPECT_EQ(w.Staging.fieldByName(QStringLiteral("Name")).asString(), QStringLiteral("李四"));
    // A failed row must not leave a transaction open on the shared connection.
    EXPECT_EQ(f.c->inTransaction(), false);
}

namespace {

// Appends the lowest n bytes of v, least significant byte first, as dBase stores its header
// numbers: 161 in two bytes becomes A1 00. Anything above n bytes is cut off.
void le(QByteArray& b, quint64 v, int n)
{
    for (int i = 0; i < n; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// A dBase III table of text, date and number fields; values as the file stores them.
QByteArray dbf(const QList<std::pair<QByteArray, std::pair<char, int>>>& fields, const QList<QList<QByteArray>>& rows)
{
    // Starts at 1 for the deletion mark in front of every record. The table written below gives 1
    // + 10 + 2 + 8 + 6 = 27.
    int recLen = 1;
    for (const auto& f : fields)
        recLen += f.second.second;
    QByteArray b;
    // Version byte, then the date of the last change as years since 1900, month and day.
    b.append(char(0x03)).append(char(125)).append(char(12)).append(char(21));
    le(b, quint64(rows.size()), 4);
    // Header size: 32 bytes of fixed part, 32 for each field and 1 for the closing carriage
    // return, so 161 for four fields.
    le(b, quint64(32 + 32 * fields.size() + 1), 2);
    le(b, quint64(recLen), 2);
    // Twelve bytes are written so far; 17 more bring the code page mark to offset 29, and two
    // after it complete the 32 bytes.
    b.append(QByteArray(17, '\0'));
    b.append(char(0x7A)).append(QByteArray(2, '\0')); // GBK
    for (const auto& f : fields) {
        // A field description is 32 bytes long: 11 for the zero-padded name, 1 for the type, 4
        // unused, 1 for the width, 1 for the decimals and 14 unused.
        QByteArray d = f.first.leftJustified(11, '\0', true);
        d.append(f.second.first);
        d.append(QByteArray(4, '\0'));
        d.append(char(f.second.second)).append(char(f.second.first == 'N' ? 1 : 0)).append(QByteArray(14, '\0'));
        b.append(d);
    }
    b.append('\r');
    for (const auto& r : rows) {
        // A blank in front marks a record that is not deleted.
        b.append(' ');
        for (int i = 0; i < fields.size(); ++i) {
            const int n = fields[i].second.second;
            // Numbers are padded on the left and other values on the right, and values that are
            // too long are cut. Widths count bytes, so a GBK name of two characters fills 4 of its
            // 10.
            b.append(fields[i].second.first == 'N' ? r[i].rightJustified(n, ' ', true) : r[i].leftJustified(n, ' ', true));
        }
    }
    b.append('\x1A');
    return b;
}

// Writes two students with four fields. The second has an empty birth date, which is stored as
// eight blanks and has to arrive as null. Returns the path so that the call can be nested.
QString writeDbf(const QString& path)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(dbf({{"XM", {'C', 10}}, {"XB", {'C', 2}}, {"CSRQ", {'D', 8}}, {"ZF", {'N', 6}}},
                {{text::toGbk(QStringLiteral("赵六")), text::toGbk(QStringLiteral("男")), "20100302", "501.5"},
                 {text::toGbk(QStringLiteral("钱七")), text::toGbk(QStringLiteral("女")), "", "488.0"}}));
    return path;
}

} // namespace

TEST(OtherDbImport, FoxProTableTrialRunAndImport)
{
    Fixture f;
    const QString path = writeDbf(f.dir.filePath(QStringLiteral("luqu.dbf")));
    TDDBFromOtherDBF w;
    w.SetSourceKind(3);
    // A file of this kind is a single table, so the list of tables is hidden and the table takes
    // the file's base name.
    EXPECT_FALSE(w.ListBox1->isVisibleTo(&w));
    w.OpenSourceFile(path);
    EXPECT_EQ(w.SourceTable, QStringLiteral("luqu"));
    ASSERT_EQ(w.ListView3->topLevelItemCount(), 4);
    EXPECT_EQ(w.Label6->text(), QStringLiteral("外部数据：记录数【:2】"));
    EXPECT_FALSE(w.BtnNext->isEnabled());

    // Lists in the same order pair by repeated clicks.
    selectField(w.ListView1, QStringLiteral("Name"));
    // Both lists move on after each pair, so three clicks join Name, Sex and BornDate with XM, XB
    // and CSRQ.
    w.ListView3->setCurrentItem(w.ListView3->topLevelItem(0));
    w.AddPair();
    w.AddPair();
    w.AddPair();
    selectField(w.ListView1, QStringLiteral("Score"));
    w.ListView3->setCurrentItem(w.ListView3->topLevelItem(3));
    w.AddPair();
    ASSERT_EQ(w.ListView2->topLevelItemCount(), 4);
    EXPECT_TRUE(w.BtnNext->isEnabled());

    // Refusals: a system field twice, an external field twice.
    selectField(w.ListView1, QStringLiteral("Name"));
    // ZF is already paired too, so this attempt breaks both rules, and the message shows that the
    // system field is reported first.
    w.ListView3->setCurrentItem(w.ListView3->topLevelItem(3));
    w.AddPair();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("本系统字段【姓名】已选择了对应外部字段!"));
    selectField(w.ListView1, QStringLiteral("Tel"));
    w.ListView3->setCurrentItem(w.ListView3->topLevelItem(0));
    w.AddPair();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("你已经选择了外部数据字段【XM】!"));

    w.TrialImport();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("尝试导入数据成功!"));
    EXPECT_EQ(f.seams.prompter.shown().back().title, ImportTitle());
    EXPECT_EQ(w.Staging.recordCount(), 2);
    EXPECT_EQ(w.Label5->text(), QStringLiteral("临时数据库：记录数【:2】"));
    w.Import();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("导入数据成功!"));
    EXPECT_EQ(f.rows(), (QStringList{QStringLiteral("赵六|男|2010-3-2|501.5|-1|未分配"),
                                     QStringLiteral("钱七|女|-|488|-1|未分配")}));
    // The import closed the source; a further trial run reads it again.
    EXPECT_EQ(w.Label6->text(), QStringLiteral("外部数据："));
    // The pairs survive the import, so the trial can be repeated without choosing them again. The
    // two students are in XToSchool by now and are staged all the same.
    w.TrialImport();
    EXPECT_EQ(w.Staging.recordCount(), 2);
}

// Another installation's school database (a copy of this program's own file) is read like an
// Access file: its tables are offered and a table's rows import.
TEST(OtherDbImport, AnotherInstallationsDatabaseIsRead)
{
    Fixture f;
    testsupport::Installation other;
    {
        db::Connection o(other.sharedDb());
        o.open();
        o.execute(QStringLiteral("Insert Into XStudents (Name, Sex, BornDate) Values ('孙八', '女', #2011-5-6#)"));
    }
    const QString path = f.dir.filePath(QStringLiteral("其他学校.mdb"));
    ASSERT_TRUE(QFile::copy(other.sharedDb(), path));
    TDDBFromOtherDBF w;
    w.SetSourceKind(1);
    w.OpenSourceFile(path);
    EXPECT_TRUE(f.seams.prompter.messages().isEmpty()) << f.seams.prompter.last().toStdString();
    ASSERT_FALSE(w.ListBox1->findItems(QStringLiteral("XStudents"), Qt::MatchExactly).isEmpty());
    EXPECT_TRUE(w.ListBox1->findItems(QStringLiteral("VStateTotal"), Qt::MatchExactly).isEmpty()); // tables only
    // Unlike the dbf file, a database offers several tables, so the external fields are known only
    // once one of them is opened.
    w.OpenSourceTable(QStringLiteral("XStudents"));
    EXPECT_EQ(w.Label6->text(), QStringLiteral("外部数据：记录数【:1】"));
    // Pairs are set by name here, since the order of the external columns need not match that of
    // the system fields.
    for (const char* name : {"Name", "Sex", "BornDate"}) {
        selectField(w.ListView1, QString::fromLatin1(name));
        const auto found = w.ListView3->findItems(QString::fromLatin1(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name;
        w.ListView3->setCurrentItem(found.first());
        w.AddPair();
    }
    w.TrialImport();
    w.Import();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("导入数据成功!"));
    EXPECT_EQ(f.rows(), QStringList{QStringLiteral("孙八|女|2011-5-6|-|-1|未分配")});
}

TEST(OtherDbImport, FileTheReaderCannotOpen)
{
    Fixture f;
    const QString path = f.dir.filePath(QStringLiteral("bad.mdb"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // 600 bytes that form no database. Opening has to end in a message, with no tables listed and
    // the button left off.
    file.write(QByteArray(600, 'x'));
    file.close();
    TDDBFromOtherDBF w;
    w.OpenSourceFile(path);
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("你所选择的数据库文件属性不正确，系统不能正确连接！"));
    EXPECT_EQ(w.ListBox1->count(), 0);
    EXPECT_FALSE(w.Button1->isEnabled());
}

TEST(BatchDelete, DeletesTheChosenStudentsAndKeepsTheFilter)
{
    Fixture f;
    // Five students, of whom only 丁 is female, so the filter below leaves four in the list.
    for (const char* n : {"甲", "乙", "丙", "丁", "戊"})
        f.add(QString::fromUtf8(n), QString::fromUtf8(n) == QStringLiteral("丁") ? QStringLiteral("女")
                                                                                 : QStringLiteral("男"));
    TDToSchlF list;
    // The global window pointer refers to a local object here, so it is set back to null before
    // that object goes away.
    DToSchlF = &list;
    LDmlF->ADOQyToSchl.close();
    // A filter as the user might have set it. The deletion has to leave this SQL in the query, and
    // 丁, whom it hides, must stay in the table.
    LDmlF->ADOQyToSchl.setSql(QStringLiteral("Select * From XToSchool Where Sex = '男'"));
    LDmlF->ADOQyToSchl.open();
    // Runs inside batchDelete() below, in place of the dialog's own event loop; the returned value
    // becomes the dialog's result.
    f.seams.modal.once(QStringLiteral("TDBatchDelF"), [&](QDialog& d) {
        auto& b = static_cast<TDBatchDelF&>(d);
        EXPECT_EQ(b.ListView1->count(), 4);
        EXPECT_EQ(b.Label2->text(), QStringLiteral("当前学生数：4"));
        EXPECT_FALSE(b.Button5->isEnabled());
        // Positions 1 and 2 are 乙 and 丙. Once they have moved, 甲 and 戊 remain, and position 1, now
        // 戊, is selected.
        b.ListView1->setSelected(1, true);
        b.ListView1->setSelected(2, true);
        b.MoveRight();
        EXPECT_EQ(b.Label4->text(), QStringLiteral("确定要删除的学生列表[2]"));
        EXPECT_EQ(b.Label3->text(), QStringLiteral("现有学生列表[2]"));
        EXPECT_EQ(b.ListView1->selectedRows(), QList<int>{1}); // the first moved position again
        b.DeleteChosen();
        EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("批量删除成功！"));
        EXPECT_EQ(b.ListView1->count(), 2);
        EXPECT_EQ(b.ListView2->count(), 0);
        EXPECT_EQ(b.Label4->text(), QStringLiteral("确定要删除的学生列表"));
        // The rows are already deleted by now, so closing with Rejected does not bring them back.
        return int(QDialog::Rejected);
    });
    list.batchDelete();
    EXPECT_EQ(f.rows(), (QStringList{QStringLiteral("甲|男|-|-|-1|未分配"), QStringLiteral("丁|女|-|-|-1|未分配"),
                                     QStringLiteral("戊|男|-|-|-1|未分配")}));
    EXPECT_EQ(LDmlF->ADOQyToSchl.sql().text(), QStringLiteral("Select * From XToSchool Where Sex = '男'"));
    EXPECT_EQ(LDmlF->ADOQyToSchl.recordCount(), 2);
    DToSchlF = nullptr;
}

TEST(BatchDelete, LongListsAskFirstAndListAtMost3000)
{
    Fixture f;
    // One transaction around the 3001 inserts saves a commit for each row.
    f.c->beginTransaction();
    for (int i = 0; i < 3001; ++i)
        f.add(QStringLiteral("学生%1").arg(i));
    f.c->commit();
    TDToSchlF list;
    // Answers are given beforehand. Yes means the user wants to filter first, so batchDelete()
    // ends without opening the dialog; after no, further down, it opens.
    f.seams.prompter.yes(); // filter first: nothing opens
    list.batchDelete();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("当前记录数据过多，你是否先过滤后再进行批量删除！"));
    EXPECT_TRUE(f.seams.modal.opened().isEmpty());

    f.seams.prompter.no();
    f.seams.modal.once(QStringLiteral("TDBatchDelF"), [&](QDialog& d) {
        auto& b = static_cast<TDBatchDelF&>(d);
        // The list stops at 3000 entries, while the caption still counts every student in the
        // query.
        EXPECT_EQ(b.ListView1->count(), 3000);
        EXPECT_EQ(b.Label2->text(), QStringLiteral("当前学生数：3001"));
        b.MoveAllRight();
        EXPECT_EQ(b.ListView2->count(), 3000);
        b.DeleteChosen();
        EXPECT_EQ(b.ListView1->count(), 1); // the rows beyond the first 3000 appear
        return int(QDialog::Rejected);
    });
    list.batchDelete();
    EXPECT_EQ(f.rows().size(), 1);
}

TEST(BatchInput, ChecksValuesThenWritesTheChosenStudents)
{
    Fixture f;
    for (const char* n : {"甲", "乙", "丙"})
        f.add(QString::fromUtf8(n));
    TDToSchlF list;
    DToSchlF = &list;
    // Types a value into the grid's table: F3 holds the field name to look for and F2 the value.
    // An ASSERT failing in here leaves only this lambda, not the test.
    auto setValue = [](TDCommentSetF& w, const QString& field, const QString& value) {
        ds::MemTable& t = w.ClientDataSet1;
        ASSERT_TRUE(t.locate(QStringLiteral("F3"), field));
        t.edit();
        t.fieldByName(QStringLiteral("F2")).setAsString(value);
        t.post();
    };
    f.seams.modal.once(QStringLiteral("TDCommentSetF"), [&](QDialog& d) {
        auto& w = static_cast<TDCommentSetF&>(d);
        EXPECT_EQ(w.ListView1->count(), 3);
        EXPECT_EQ(w.ListView1->item(0).caption, QStringLiteral("甲"));
        // 甲 and 丙 are chosen; 乙 stays behind and has to come out unchanged.
        w.ListView1->setSelected(0, true);
        w.ListView1->setSelected(2, true);
        w.MoveRight();
        w.NextPage();
        QStringList titles;
        for (int r = 0; r < w.ClientDataSet1.recordCount(); ++r)
            titles << w.ClientDataSet1.valueAt(r, 1).toString();
        EXPECT_EQ(titles.first(), QStringLiteral("性别"));
        EXPECT_EQ(titles.last(), QStringLiteral("入学总分"));
        // The name is not offered, as it belongs to one student and makes no sense as a common
        // value.
        EXPECT_FALSE(titles.contains(QStringLiteral("姓名")));
        const QStringList sexCodes = w.CodeChoices(0);
        // The choices for a coded field end with the entry that means leaving the field as it is.
        EXPECT_EQ(sexCodes.last(), TDCommentSetF::SkipValue());

        // The order matters because values stay in the table from case to case: nothing is set at
        // first, and the refused score is still there when the bad date is added, yet the date is
        // what gets reported.
        struct Case {
            QString field, value, message;
        } refused[] = {
            {{}, {}, QStringLiteral("不能执行！您至少要设置一列的值。")},
            {QStringLiteral("Score"), QStringLiteral("512.5"), QStringLiteral("你录入的数值数据有误，请重新录入！")},
            {QStringLiteral("BornDate"), QStringLiteral("去年"), QStringLiteral("你录入的日期型数据有误，请重新录入！")},
        };
        for (const Case& k : refused) {
            if (!k.field.isEmpty())
                setValue(w, k.field, k.value);
            w.Execute();
            EXPECT_EQ(f.seams.prompter.last(), k.message);
            EXPECT_EQ(w.ClientDataSet1.recordCount(), int(titles.size())); // filter removed again
        }
        // Replaces the two refused values with good ones, so nothing bad is left when Execute runs
        // again.
        setValue(w, QStringLiteral("BornDate"), QStringLiteral("2010-5-6"));
        setValue(w, QStringLiteral("Score"), QStringLiteral("512"));
        setValue(w, QStringLiteral("Sex"), QStringLiteral("女"));
        // Execute asks for confirmation once the values have passed, and this is the answer.
        f.seams.prompter.yes();
        w.Execute();
        EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("批量录入工作执行完成！"));
        return w.result();
    });
    list.batchInput();
    EXPECT_EQ(f.rows(), (QStringList{QStringLiteral("甲|女|2010-5-6|512|-1|未分配"),
                                     QStringLiteral("乙|男|-|-|-1|未分配"),
                                     QStringLiteral("丙|女|2010-5-6|512|-1|未分配")}));
    // Execute works through the same shared query, so its SQL has to be the list's own again and
    // the query open.
    EXPECT_EQ(LDmlF->ADOQyToSchl.sql().text(), list.BaseSQL);
    EXPECT_TRUE(LDmlF->ADOQyToSchl.active());
    DToSchlF = nullptr;
}

TEST(BatchInput, EmptyListRefuses)
{
    Fixture f;
    // No students were added and no dialog handler is set: the refusal has to come before any
    // window opens.
    TDToSchlF list;
    list.batchInput();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("没有学生，不能进行批量录入！"));
}

// Renders the windows to PNG files in the folder SHOTS names (run with --gtest_also_run_disabled_tests).
TEST(AdmissionImport, DISABLED_Screenshots)
{
    Fixture f;
    const QString out = qEnvironmentVariable("SHOTS", QStringLiteral("/tmp"));
    for (const char* n : {"甲", "乙", "丙"})
        f.add(QString::fromUtf8(n));
    {
        TDDBFromExcelF w;
        w.resize(1100, 700);
        w.ChooseWorkbook(f.workbook());
        w.grab().save(out + QStringLiteral("/excel1.png"));
        w.NextOrBack();
        mapFour(w);
        w.UpDown2->setValue(2);
        w.UpDown3->setValue(4);
        w.TrialImport();
        w.grab().save(out + QStringLiteral("/excel2.png"));
    }
    {
        TDDBFromOtherDBF w;
        w.resize(1100, 700);
        w.SetSourceKind(3);
        w.OpenSourceFile(writeDbf(f.dir.filePath(QStringLiteral("luqu.dbf"))));
        w.AddPair();
        w.AddPair();
        w.grab().save(out + QStringLiteral("/other1.png"));
        w.TrialImport();
        w.NextOrBack();
        w.grab().save(out + QStringLiteral("/other2.png"));
    }
    // The list window stays alive to the end, because the batch input window below is given its
    // grid and the window itself.
    TDToSchlF list;
    TDBatchDelF del;
    // Filled directly instead of through batchDelete(), so the window can be pictured without
    // running as a modal dialog.
    del.InitDeleteList(&LDmlF->ADOQyToSchl, QStringLiteral("XToSchool"), QStringLiteral("StudentNo"),
                       QStringLiteral("Name"), QStringLiteral("ID"));
    del.ListView1->setSelected(0, true);
    del.MoveRight();
    del.grab().save(out + QStringLiteral("/batchdel.png"));
    TDCommentSetF in(list.DBGrid1, &LDmlF->ADOQyToSchl, &list);
    in.MoveAllRight();
    in.grab().save(out + QStringLiteral("/batchin1.png"));
    in.NextPage();
    in.grab().save(out + QStringLiteral("/batchin2.png"));
}
