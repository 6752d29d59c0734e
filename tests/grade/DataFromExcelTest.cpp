/*
 * Checks the import of grades from an Excel workbook, first through its functions and then through
 * the window. BuildTrialTable gives an in-memory table the fields of the exam's grade table,
 * ReadTrialRows fills it from chosen sheet rows by column pairs, and ImportTrialRows carries its
 * subject grades into the grade table and reports line by line. Fixture supplies the exam and a
 * workbook with deliberate faults: an empty cell, a stranger and a text in a numeric column. The
 * window tests cover the order of steps, the refusals, the log and the folder tree.
 */
#include "framework/startup/LDml.h"
#include "grade/transfer/DDataFromExcel.h"
#include "grade/exams/ExamWork.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/excel/Workbook.h"
#include "platform/text/Gbk.h"
#include "platform/excel/Worksheet.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/FolderTree.h"
#include "platform/ui/ListView.h"
#include "support/Installation.h"
#include "support/Seams.h"
#include "support/TableRows.h"
#include "support/Units.h"

#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QListWidget>
#include <QStackedWidget>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace markvane;

namespace {

// One class with students 001 张三, 002 李四 and 003 王五; an exam over the subjects 语文 (numeric),
// 数学 (numeric) and 评语 (text); a workbook whose rows 2 to 5 hold 学号, 姓名, 考号, 语文, 数学, 评语.
struct Fixture {
    // The order of these members matters: dml takes its path from inst, and c points into dml, so
    // both are built before they are used and destroyed after their users.
    testsupport::Seams seams;
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Grade, inst.path()};
    db::Connection* c = &dml.ADOConnShared;
    TExamInfo exam;
    QString book;

    Fixture()
    {
        EXPECT_TRUE(dml.open());
        // Leaves only the units and subjects added below, so the window has exactly six fields to
        // offer: three of the student and three subjects.
        c->execute(QStringLiteral("Delete From XClassStru"));
        c->execute(QStringLiteral("Delete From CSubjects"));
        unit(QStringLiteral("10"), QStringLiteral("0"), 1, -1, QStringLiteral("一中"));
        const int cls = unit(QStringLiteral("1001"), QStringLiteral("10"), 2, 1, QStringLiteral("一班"));
        student(cls, QStringLiteral("001"), QStringLiteral("张三"));
        student(cls, QStringLiteral("002"), QStringLiteral("李四"));
        student(cls, QStringLiteral("003"), QStringLiteral("王五"));
        // The subjects go in before CreateExam, because the grade table is later read by columns
        // of these names. The last argument is the kind, 0 for numeric and 1 for text.
        subject(0, QStringLiteral("语文"), 0);
        subject(1, QStringLiteral("数学"), 0);
        subject(2, QStringLiteral("评语"), 1);
        NewExamRequest r;
        r.ExamName = QStringLiteral("期末考试");
        r.States = {101};
        r.UnitCodes = {QStringLiteral("10")};
        exam = LoadExamInfo(dml.LQyExams, CreateExam(*c, r));

        auto wb = excel::Workbook::create();
        excel::Worksheet* s = wb->activeSheet();
        // The traps are placed by sheet row: 李四 in row 3 has no 数学, 009 in row 4 is not among the
        // students, and 王五 in row 5 has a text for 语文. Reading rows 2 to 4 therefore avoids the
        // text.
        const QList<QVariantList> rows = {
            {"学号", "姓名", "考号", "语文", "数学", "评语"},
            {"001", "张三", "K01", 88.5, 90, "好"},
            {"002", "李四", "K02", 70, QVariant(), "中"},
            {"009", "外人", "K09", 60, 60, "差"},
            {"003", "王五", "K03", "缺考", 50, "差"},
        };
        // Sheet rows and columns count from 1, so the list's row 0 becomes the heading in sheet
        // row 1 and the first student stands in row 2.
        for (int r = 0; r < rows.size(); ++r)
            for (int col = 0; col < rows[r].size(); ++col)
                s->setValue(r + 1, col + 1, rows[r][col]);
        // The path returned by saveAs is kept and used to open the workbook again.
        book = wb->saveAs(inst.file(QStringLiteral("Temp/成绩.xlsx")));
    }
    int unit(const QString& code, const QString& parent, int level, int kind, const QString& name)
    {
        return testsupport::addUnit(*c, code, name, parent, level, kind);
    }
    void student(int classId, const QString& no, const QString& name)
    {
        c->execute(QStringLiteral("Insert Into XStudents (ClassID, StudentNo, Name, State) Values (:C, :S, :N, 101)"),
                   {{"C", classId}, {"S", no}, {"N", name}});
    }
    // Sets one decimal and a maximum of 100 for each subject, the limits behind the rounding and
    // the refusals in the import tests.
    void subject(int index, const QString& name, int kind)
    {
        c->execute(QStringLiteral("Insert Into CSubjects (ExamID, SubjectIndex, SubjectName, SubjectName_c, SubjectKind, "
                                  "SubjectDataType, DecimalDigits, MaxValue, PassPoint, InputKind) "
                                  "Values (-1, :I, :N, :N, :K, :T, 1, 100, 60, 0)"),
                   {{"I", index}, {"N", name}, {"K", kind}, {"T", SubjectDataTypeOf(kind)}});
    }
    // StudentNo, Name, ExamNumber and the three subjects of the grade table, by student number.
    QStringList gradeRows()
    {
        // Reads the grade table itself, since that is where the import writes. Each row becomes
        // one text with | between the fields, and an empty field leaves nothing between its bars:
        // 001|张三|||90|好 has neither 考号 nor 语文.
        db::Query q(c);
        q.setSql(QStringLiteral("Select StudentNo, Name, ExamNumber, 语文, 数学, 评语 From ") +
                 db::quoteName(exam.GradeTableName) + QStringLiteral(" Order By StudentNo"));
        q.open();
        return rowsOf(q);
    }
};

// Each pair holds the sheet column, the caption and the field of the trial table. The tests take
// out 语文 with removeAt(3), so the order matters.
QList<TExcelColumnPair> allPairs()
{
    return {{1, "学号", "StudentNo"}, {2, "姓名", "Name"}, {3, "考号", "ExamNumber"},
            {4, "语文", "语文"},      {5, "数学", "数学"},  {6, "评语", "评语"}};
}

} // namespace

TEST(ExcelGradeImport, TrialReadChecksEveryCellAndEmptiesTheTableOnFailure)
{
    Fixture f;
    auto wb = excel::Workbook::open(f.book);
    const excel::Worksheet& sheet = *wb->activeSheet();
    struct Case {
        const char* what;
        // Both ends belong to the range: 3 to 3 is one row and 2 to 4 are three.
        int first, last;
        QList<TExcelColumnPair> pairs;
        int rows; // -1: the read fails
    };
    // Without the pair for 语文 the text in row 5 is not read, and the same four rows that fail with
    // it go through.
    QList<TExcelColumnPair> noLetters = allPairs();
    noLetters.removeAt(3);
    QList<TExcelColumnPair> column0 = {{0, "学号", "StudentNo"}};
    QList<TExcelColumnPair> missing = {{1, "英语", "英语"}};
    const Case cases[] = {
        {"one row", 3, 3, allPairs(), 1},
        {"rows 2 to 4", 2, 4, allPairs(), 3},
        {"row 0 fails at the first cell", 0, 3, allPairs(), -1},
        {"column 0", 2, 3, column0, -1},
        {"a letter in a numeric subject", 2, 5, allPairs(), -1},
        {"the same rows without that subject", 2, 5, noLetters, 4},
        {"a column the exam lacks", 2, 3, missing, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        ds::MemTable trial;
        // The trial table takes its fields from the grade table, so a pair naming a field that is
        // not there, such as 英语, makes the read fail.
        BuildTrialTable(*f.c, f.exam.GradeTableName, trial);
        // A row already there is appended to, or dropped with the rest when the read fails.
        trial.append();
        trial.fieldByName(QStringLiteral("StudentNo")).setValue(QStringLiteral("000"));
        trial.post();
        const bool ok = ReadTrialRows(sheet, k.first, k.last, k.pairs, trial);
        // Rows 2 to 4 succeed although 009 is no student of the exam: the trial read checks cells,
        // and who takes part is settled only at the import.
        EXPECT_EQ(ok, k.rows >= 0);
        // One is added for the row put in beforehand: four rows read make five. After a failure
        // the count is 0, so no half-read table is left to import.
        EXPECT_EQ(trial.recordCount(), k.rows >= 0 ? k.rows + 1 : 0);
    }
    // An empty cell empties a numeric column.
    ds::MemTable trial;
    BuildTrialTable(*f.c, f.exam.GradeTableName, trial);
    // Sheet row 3 is 李四, whose 数学 cell is empty. The field has to be null and not 0, because 0
    // would be a grade.
    ASSERT_TRUE(ReadTrialRows(sheet, 3, 3, allPairs(), trial));
    trial.first();
    EXPECT_TRUE(trial.fieldByName(QStringLiteral("数学")).isNull());
    EXPECT_EQ(trial.fieldByName(QStringLiteral("语文")).asFloat(), 70.0);
}

TEST(ExcelGradeImport, ImportWritesSubjectsOnlyAndLogsEveryRow)
{
    Fixture f;
    auto wb = excel::Workbook::open(f.book);
    QList<TExcelColumnPair> pairs = allPairs();
    pairs.removeAt(3); // 语文 carries a letter in row 5
    ds::MemTable trial;
    BuildTrialTable(*f.c, f.exam.GradeTableName, trial);
    ASSERT_TRUE(ReadTrialRows(*wb->activeSheet(), 2, 5, pairs, trial));
    // A name changed in the trial table never reaches the grade table.
    trial.first();
    trial.edit();
    // 001 still finds its student under the changed name, so rows are matched by student number.
    // The log shows the trial table's 张三丰, while the grade table keeps 张三.
    trial.fieldByName(QStringLiteral("Name")).setValue(QStringLiteral("张三丰"));
    trial.post();
    QStringList log;
    const int written = ImportTrialRows(*f.c, f.exam.GradeTableName, f.exam.ExamName, pairs, trial,
                                        [&](const TImportLogLine& l) { log << l.Text; });
    // Four rows were read, but 009 does not take part in the exam. It gets its own line in the log
    // and is not counted.
    EXPECT_EQ(written, 3);
    // The import empties the trial table, the refused row included, so a second run cannot write
    // the same rows again.
    EXPECT_EQ(trial.recordCount(), 0);
    EXPECT_EQ(log, (QStringList{"开始转入学生成绩数据……", "  ", "学生 [张三丰] 的成绩转入成功！",
                                "学生 [李四] 的成绩转入成功！", "学生 [外人] 没有参加[期末考试]，转入失败！",
                                "学生 [王五] 的成绩转入成功！", "  ", "学生成绩数据转入完成！"}));
    // 考号 was paired and read as K01 to K03, yet its column stays empty, because only subjects are
    // carried over.
    EXPECT_EQ(f.gradeRows(), (QStringList{"001|张三|||90|好", "002|李四||||中", "003|王五|||50|差"}));
}

// A grade no grid would take (beyond the subject's maximum or minimum) stays out with a line naming
// the student and the subject; the rest of the row goes in, 四舍五入 at the subject's decimals.
TEST(ExcelGradeImport, GradesNoGridWouldTakeStayOutAndTheRestOfTheRowGoesIn)
{
    Fixture f;
    ds::MemTable trial;
    BuildTrialTable(*f.c, f.exam.GradeTableName, trial);
    const QList<TExcelColumnPair> pairs = {{1, "学号", "StudentNo"}, {2, "姓名", "Name"}, {4, "语文", "语文"},
                                           {5, "数学", "数学"}, {6, "评语", "评语"}};
    // Each row has one grade inside the limits and one outside: 150 and 1e300 are too high, -3 is
    // too low. 100.04 lies above 100 only until it is rounded to one decimal.
    const struct {
        const char* no;
        const char* name;
        QVariant chinese, math;
    } rows[] = {{"001", "张三", 88.5, 150}, {"002", "李四", -3, 95.25}, {"003", "王五", 100.04, 1e300}};
    for (const auto& r : rows) {
        trial.append();
        trial.fieldByName(QStringLiteral("StudentNo")).setValue(QString::fromUtf8(r.no));
        trial.fieldByName(QStringLiteral("Name")).setValue(QString::fromUtf8(r.name));
        trial.fieldByName(QStringLiteral("语文")).setValue(r.chinese);
        trial.fieldByName(QStringLiteral("数学")).setValue(r.math);
        trial.fieldByName(QStringLiteral("评语")).setValue(QStringLiteral("好"));
        trial.post();
    }
    QStringList log;
    // The image number is put in front of the text, so one comparison covers both: 2 marks a
    // refused grade and 1 a student taken over.
    const int written = ImportTrialRows(*f.c, f.exam.GradeTableName, f.exam.ExamName, pairs, trial,
                                        [&](const TImportLogLine& l) { log << QString::number(l.Image) + l.Text; });
    // A refused grade does not cost the row its place in the count; 李四 loses 语文 and still gets his
    // success line.
    EXPECT_EQ(written, 3);
    EXPECT_EQ(trial.recordCount(), 0);
    // 95.25 is stored as 95.3, a half rounded up at one decimal. 100.04 becomes 100 and is
    // accepted, so the limits are applied to the rounded grade.
    EXPECT_EQ(f.gradeRows(), (QStringList{"001|张三||88.5||好", "002|李四|||95.3|好", "003|王五||100||好"}));
    for (const char* line : {"2学生 [张三]（001）的 [数学] 成绩“150”不在科目最低分 0 与满分 100 之间，未转入该科目！",
                             "2学生 [李四]（002）的 [语文] 成绩“-3”不在科目最低分 0 与满分 100 之间，未转入该科目！",
                             "2学生 [王五]（003）的 [数学] 成绩“1e+300”不在科目最低分 0 与满分 100 之间，未转入该科目！",
                             "1学生 [李四] 的成绩转入成功！"})
        EXPECT_TRUE(log.contains(QString::fromUtf8(line))) << line << "\n" << log.join('\n').toStdString();
}

TEST(ExcelGradeImport, SubjectNamesAreQuotedAndRowsStandAlone)
{
    Fixture f;
    // A subject whose name is no plain identifier; the value typed for it fails one row only.
    f.c->execute(QStringLiteral("Alter Table ") + db::quoteName(f.exam.GradeTableName) +
                 QStringLiteral(" Add Column [体育 (A)] Double"));
    // Built after the column was added, so the trial table has a field for it too.
    ds::MemTable trial;
    BuildTrialTable(*f.c, f.exam.GradeTableName, trial);
    const QList<TExcelColumnPair> pairs = {{1, "学号", "StudentNo"}, {2, "姓名", "Name"}, {3, "体育 (A)", "体育 (A)"},
                                           {4, "评语", "评语"}};
    for (const auto& [no, name, value] : {std::tuple{"001", "张三", 95.0}, std::tuple{"002", "李四", 80.0}}) {
        trial.append();
        trial.fieldByName(QStringLiteral("StudentNo")).setValue(QString::fromUtf8(no));
        trial.fieldByName(QStringLiteral("Name")).setValue(QString::fromUtf8(name));
        trial.fieldByName(QStringLiteral("体育 (A)")).setValue(value);
        // The quote and the second statement must stay part of the remark. The count on CExam
        // below would fail if the text were run as SQL.
        trial.fieldByName(QStringLiteral("评语")).setValue(QStringLiteral("x'); Drop Table CExam; --"));
        trial.post();
    }
    // The empty braces pass no receiver for the log lines; the rows are written all the same.
    const int written = ImportTrialRows(*f.c, f.exam.GradeTableName, f.exam.ExamName, pairs, trial, {});
    EXPECT_EQ(written, 2);
    EXPECT_EQ(f.c->scalar(QStringLiteral("Select Count(*) From CExam")).toInt(), 1);
    EXPECT_EQ(f.c->scalar(QStringLiteral("Select [体育 (A)] From ") + db::quoteName(f.exam.GradeTableName) +
                          QStringLiteral(" Where StudentNo='002'")).toDouble(), 80.0);
}

TEST(ExcelGradeImport, WindowPairsColumnsReadsAndImports)
{
    Fixture f;
    TDDataFromExcelF w;
    EXPECT_EQ(w.ComboBox1->count(), 1);
    // Button3 leads on to the pairing and stays disabled until a workbook has been chosen.
    EXPECT_FALSE(w.Button3->isEnabled());
    EXPECT_EQ(w.ListView1->count(), 6);
    w.DirectoryListBox1->setFolder(f.inst.file(QStringLiteral("Temp")));
    ASSERT_EQ(w.FileListBox1->count(), 1);
    w.FileListBox1DblClick(0);
    EXPECT_TRUE(w.Button3->isEnabled());
    EXPECT_TRUE(w.Label13->text().contains(QStringLiteral("成绩.xlsx")));
    EXPECT_EQ(w.DirectoryListBox1->folder(), QFileInfo(f.inst.file(QStringLiteral("Temp"))).absoluteFilePath());
    EXPECT_GE(w.DriveComboBox1->count(), 2); // the root and the home folder at least
    w.resize(1100, 700);
    // The picture is for looking at; its saving is not checked.
    w.grab().save(QStringLiteral(HV_BINARY_DIR "/excel-import-files.png"));
    w.Button3Click();
    EXPECT_EQ(w.Button3->text(), QStringLiteral("&<<上一步"));

    // Consecutive fields pair with consecutive columns; a field or a column twice is refused.
    w.Button1Click();
    w.Button1Click();
    EXPECT_EQ(w.ListView2->count(), 2);
    EXPECT_EQ(w.SpinEdit1->value(), 3);
    // Column 3 is still free here, so the refusal can only come from the field 学号. The next
    // attempt is the reverse, a free field with the used column 2.
    w.ListView1->setCurrentRow(0);
    w.Button1Click();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("你已经选择了字段【学号】的对应Excel列!"));
    w.ListView1->setCurrentRow(5);
    w.SpinEdit1->setValue(2);
    w.Button1Click();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("你已经选择了Excel的第【2】列!"));
    w.SpinEdit1->setValue(6);
    w.Button1Click();
    ASSERT_EQ(w.ListView2->count(), 3);
    EXPECT_EQ(w.ListView2->item(2).caption, QStringLiteral("第6列"));
    EXPECT_TRUE(w.Button2->isEnabled());

    // Row checks, then a read of rows 2 to 4.
    w.Button2Click();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("请选择要转入EXCEL表中的起止行,以便正确导入数据！"));
    w.SpinEdit2->setValue(5);
    w.SpinEdit3->setValue(3);
    w.Button2Click();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("选择错误，起始行必须比截止行小！"));
    w.SpinEdit2->setValue(2);
    w.SpinEdit3->setValue(4);
    w.Button2Click();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("尝试导入成功!"));
    // The stranger in row 4 counts here, since the trial read does not ask who takes part.
    EXPECT_EQ(w.trialTable().recordCount(), 3);
    EXPECT_EQ(w.Label11->text(), QStringLiteral("临时数据库导入查看：记录数【:3】"));
    // A successful read passes control on: importing becomes possible, and reading again is
    // blocked.
    EXPECT_TRUE(w.Button7->isEnabled());
    EXPECT_FALSE(w.Button2->isEnabled());

    w.Button7Click();
    // The import reports in the program's one log window, which saves its lines the way the
    // result lists of both programs do: GBK with CR LF ends.
    ASSERT_NE(w.lastLog(), nullptr);
    EXPECT_EQ(LDataInMsgF, w.lastLog());
    EXPECT_EQ(w.lastLog()->objectName(), QStringLiteral("LDataInMsgF"));
    // The file chooser does not add a dialog of its own to the window, so the log is the one
    // QDialog found among its children.
    EXPECT_EQ(w.findChildren<QDialog*>().size(), 1);
    const QStringList lines = w.lastLog()->lines();
    // Two opening lines, three students and two closing lines. 王五 has none, because row 5 was not
    // read.
    EXPECT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines.contains(QStringLiteral("学生 [张三] 的成绩转入成功！")));
    const QString txt = f.inst.file(QStringLiteral("Temp/log.Txt"));
    // The file name has to be set before the click, as it answers the question that the save
    // button asks.
    f.seams.prompter.file(txt);
    w.lastLog()->Button1->click();
    QFile saved(txt);
    // Opened without the text flag, so the CR LF pairs are compared as they stand on disk.
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), text::toGbk(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")));
    EXPECT_EQ(w.trialTable().recordCount(), 0);
    EXPECT_FALSE(w.Button7->isEnabled());
    // Only 评语 was paired as a subject, so the numeric columns stay empty, and 考号 as well. 王五 has
    // no remark because his row was not read.
    EXPECT_EQ(f.gradeRows(), (QStringList{"001|张三||||好", "002|李四||||中", "003|王五||||"}));
    w.resize(1100, 700);
    w.grab().save(QStringLiteral(HV_BINARY_DIR "/excel-import.png"));
}

TEST(ExcelGradeImport, WithoutAnExamTheWindowSaysSoAndStaysInert)
{
    Fixture f;
    // The exam must be gone before the window is built, as the window looks for exams while it is
    // constructed and gives its message then.
    DeleteExam(*f.c, f.exam.ID);
    TDDataFromExcelF w;
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("没有提供统计分析的考试，请先建立考试后再进行数据转入！"));
    EXPECT_TRUE(w.ListView1->isEmpty());
    // With no field to choose from, the click must add no pair and do no harm.
    w.Button1Click();
    EXPECT_TRUE(w.ListView2->isEmpty());
    for (QPushButton* b : {w.Button2, w.Button5, w.Button6, w.Button7})
        EXPECT_FALSE(b->isEnabled());
}

// Moving through the folder tree with the keyboard lists each folder's workbooks, as the mouse does;
// the tree opens where it was left, with that folder's subfolders shown.
TEST(ExcelGradeImport, TheFolderTreeFollowsTheKeyboard)
{
    Fixture f;
    // Declared ahead of the windows, so the folders still exist when the windows are destroyed.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("a/inner"));
    // The workbook has no content. That is enough, because the list goes by the file's name and
    // does not open it.
    QFile(dir.filePath(QStringLiteral("a/inner/成绩.xlsx"))).open(QIODevice::WriteOnly);
    const QString a = QFileInfo(dir.filePath(QStringLiteral("a"))).absoluteFilePath();
    const QString inner = a + QStringLiteral("/inner");
    {
        TDDataFromExcelF w;
        w.resize(900, 600);
        w.show();
        w.DirectoryListBox1->setFolder(a);
        // The workbook lies one level deeper, in inner, so the list for a is empty.
        EXPECT_EQ(w.FileListBox1->count(), 0);
        w.DirectoryListBox1->setFocus();
        // the model reads folders in the background: wait until a's subfolder is there
        (void)QTest::qWaitFor([&] { return w.DirectoryListBox1->model()->rowCount(w.DirectoryListBox1->currentIndex()) >= 1; }, 3000);
        QTest::keyClick(w.DirectoryListBox1, Qt::Key_Down);
        EXPECT_EQ(w.DirectoryListBox1->folder(), inner);
        EXPECT_EQ(w.FileListBox1->count(), 1);
        // Going back up ends on a with an empty list, and a is also the folder that the next
        // window must open with.
        QTest::keyClick(w.DirectoryListBox1, Qt::Key_Up);
        EXPECT_EQ(w.DirectoryListBox1->folder(), a);
        EXPECT_EQ(w.FileListBox1->count(), 0);
    }
    // The first window was destroyed at the end of the block, so the folder can only have come
    // from what was kept outside it.
    TDDataFromExcelF again;
    EXPECT_EQ(again.DirectoryListBox1->folder(), a) << "where the last one was left";
    EXPECT_TRUE(again.DirectoryListBox1->isExpanded(again.DirectoryListBox1->currentIndex()));
    // the drive box names the volume of the folder shown: the home folder's for a folder in it
    again.DirectoryListBox1->setFolder(QDir::homePath());
    EXPECT_EQ(again.DriveComboBox1->currentText(), QDir::toNativeSeparators(QDir::homePath()));
}
