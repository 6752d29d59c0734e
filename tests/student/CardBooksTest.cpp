/*
 * Builds student cards, photo sheets and health cards through their windows, then opens the saved
 * workbooks and checks cells, row heights, page breaks and picture positions. The CardBooks
 * fixture sets up one class of three students, and the tests add records by SQL before a window is
 * opened. A test then chooses students, queues the file name for the save question and clicks a
 * build button. Cards stand below one another in blocks of fixed height, so the second card is
 * found by adding the block's rows. Other tests check the path, year and term rules, the shipped
 * templates, photo placement and what remains after a failed build.
 */
#include "student/records/DKpgl.h"
#include "student/records/StuKp.h"

#include "framework/startup/LDml.h"
#include "platform/excel/Application.h"
#include "platform/excel/Package.h"
#include "platform/excel/Workbook.h"
#include "platform/ui/ListView.h"
#include "platform/ui/TreeView.h"
#include "support/Installation.h"
#include "support/Seams.h"

#include <QAction>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>

#include <cmath>
#include <gtest/gtest.h>

using namespace rolvane;

namespace {

// Encodes a picture of one colour in memory, in the form in which the Photo column holds it. The
// width and height matter to the tests, since photos keep their proportions.
QByteArray bmp(int w, int h, QColor colour)
{
    QImage img(w, h, QImage::Format_RGB32);
    // A new QImage has undefined pixels until it is filled.
    img.fill(colour);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    return bytes;
}

// 一年级1班 (started 2020-9-1): 张三 with a photo and records, 李四 with a photo, 王五 with none.
struct CardBooks : ::testing::Test {
    // Members are destroyed in reverse order, so the data module closes before its installation
    // goes.
    testsupport::Seams seams;
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Student, inst.path()};
    db::Connection* c = &dml.ADOConnShared;
    // The ID the database gave the class; students and exam rows refer to it.
    int classA = 0;
    // Paths that a build asked to have opened, recorded by the opener below so that no program is
    // started.
    QStringList shown;

    CardBooks()
    {
        EXPECT_TRUE(dml.open());
        // The opener is set for the whole process and captures this fixture, so the destructor
        // must take it away again.
        excel::Application::setOpener([this](const QString& p) {
            shown << p;
            return true;
        });
        // Unit codes grow by one character a level: the school's code, then the grade with 0
        // added, then the class with 00 added. ParentCode must match the code one level up for the
        // tree to hang together.
        const QString s = testsupport::setupValue(QStringLiteral("School"), QStringLiteral("Code"));
        c->execute(QStringLiteral("Insert Into XClassStru (UnitCode, UnitCode_c, ParentCode, CodeLevel, CodeKind) "
                                  "Values (:C, '一年级', :P, 2, 0)"),
                   {{"C", s + "0"}, {"P", s}});
        c->execute(QStringLiteral("Insert Into XClassStru (UnitCode, UnitCode_c, ParentCode, CodeLevel, CodeKind, "
                                  "ClassStartDate) Values (:C, '一年级1班', :P, 3, 1, '2020-09-01')"),
                   {{"C", s + "00"}, {"P", s + "0"}});
        // The ID is generated on insert, so it is looked up by the unit code.
        classA = c->scalar(QStringLiteral("Select ID From XClassStru Where UnitCode=:C"), {{"C", s + "00"}}).toInt();
        // One photo is upright, one lies flat and the third student has none, so that the placing
        // and the skipping of photos both occur.
        student("S001", "张三", bmp(60, 80, Qt::red));
        student("S002", "李四", bmp(90, 60, Qt::blue));
        student("S003", "王五", {});
    }
    ~CardBooks() override { excel::Application::setOpener({}); }
    // An empty photo is stored as null, not as a value of zero length.
    void student(const char* no, const char* name, const QByteArray& photo)
    {
        c->execute(QStringLiteral("Insert Into XStudents (ClassID, StudentNo, Name, Sex, Folk, BornDate, NativePlace, "
                                  "HomeAddress, InSchoolDate, InteamDate, Photo, StudentKind) Values (:C, :S, :N, '男', "
                                  "'汉族', '2014-03-05', '河北', '新村1号', '2020-09-01', '2021-06-01', :P, 0)"),
                   {{"C", classA}, {"S", QString::fromUtf8(no)}, {"N", QString::fromUtf8(name)},
                    {"P", photo.isEmpty() ? QVariant() : QVariant(photo)}});
    }
    // Gives 0 if no student has this number.
    qint64 sid(const char* no)
    {
        return c->scalar(QStringLiteral("Select ID From XStudents Where StudentNo=:S"), {{"S", QString::fromLatin1(no)}})
            .toLongLong();
    }
    void run(const QString& sql, const QVariantMap& p = {}) { c->execute(sql, p); }
    // Chooses students by their list rows, in that order.
    static void choose(TCardBookF& w, std::initializer_list<int> rows)
    {
        // Rows count from 0 in the order of the student numbers, so row 1 means S002. The number
        // built here fits rows 0 to 8.
        for (int r : rows) {
            // One student is selected for each click, so that the chosen list gets them in the
            // order asked for and not in list order.
            w.ListView1->clearSelection();
            // Looks for the number instead of using the row as an index, because a chosen student
            // leaves the list and the rows below move up.
            for (int i = 0; i < w.ListView1->count(); ++i)
                if (w.ListView1->item(i).subItem(0) == QStringLiteral("S00%1").arg(r + 1))
                    w.ListView1->setSelected(i, true);
            w.SpeedButton1->click();
        }
    }
    QString out(const char* name) const { return inst.file(QStringLiteral("UserExcel/") + QString::fromUtf8(name)); }
    // The pictures of a saved sheet: (first row, first column, last row, last column), 1-based.
    static QList<QList<int>> anchors(const QString& path)
    {
        // Reads the saved file itself, so a picture that was placed but not written is noticed.
        const excel::Package pkg = excel::Package::read(path, path);
        QList<QList<int>> out;
        for (const QString& n : pkg.names()) {
            if (!n.startsWith(QLatin1String("xl/drawings/drawing")) || !n.endsWith(QLatin1String(".xml")))
                continue;
            // Captures the start column, start row, end column and end row, in the order in which
            // the drawing stores them. The dot does not match a line break, so an anchor has to
            // stand on one line.
            static const QRegularExpression re(QStringLiteral(
                "<xdr:from><xdr:col>(\\d+)</xdr:col>.*?<xdr:row>(\\d+)</xdr:row>.*?<xdr:to><xdr:col>(\\d+)</xdr:col>.*?"
                "<xdr:row>(\\d+)</xdr:row>"));
            const QString xml = QString::fromUtf8(pkg.part(n));
            for (auto m = re.globalMatch(xml); m.hasNext();) {
                const auto k = m.next();
                // Swaps to row before column and adds 1, since the file counts from 0: a start at
                // column 8 and row 2 becomes row 3, column 9.
                out.push_back({k.captured(2).toInt() + 1, k.captured(1).toInt() + 1, k.captured(4).toInt() + 1,
                               k.captured(3).toInt() + 1});
            }
        }
        return out;
    }
};

TEST(CardRules, PathsYearsAndTerms)
{
    // The name is cut at its first dot, so 一班.备份.xls loses both endings. Dots in the folder part
    // do not count, as /u.d shows.
    EXPECT_EQ(CardWorkbookPath("/u/一班.xls"), "/u/一班.Xls");
    EXPECT_EQ(CardWorkbookPath("/u/一班"), "/u/一班.Xls");
    EXPECT_EQ(CardWorkbookPath("/u/一班.备份.xls"), "/u/一班.Xls");
    EXPECT_EQ(CardWorkbookPath("/u.d/一班"), "/u.d/一班.Xls");
    // Of a span the second year counts, and a trailing 年 is dropped. A text without digits comes
    // back unchanged.
    EXPECT_EQ(CardRecordYear("2003-2004"), "2004");
    EXPECT_EQ(CardRecordYear("2004年"), "2004");
    EXPECT_EQ(CardRecordYear("学年"), "学年");
    EXPECT_EQ(CardRecordYear("第一学年", true), "第一学年");
    EXPECT_EQ(CardRecordYear(""), "");
    // Unlike the record year, this keeps the text after the number, so 2004学年 does not read as a
    // number. A later test relies on that to make a build fail.
    EXPECT_EQ(CardExamYear("2003-2004学年"), "2004学年");
    // Just three texts are shown to mean the second term, and they must match exactly: the one
    // with a trailing blank counts as the first term.
    EXPECT_EQ(CardTermIndex("下学期"), 1);
    EXPECT_EQ(CardTermIndex("第二学期"), 1);
    EXPECT_EQ(CardTermIndex("下期"), 1);
    EXPECT_EQ(CardTermIndex("上学期"), 0);
    EXPECT_EQ(CardTermIndex("第二学期 "), 0);
}

// The shipped templates print one card a page, and every fixed text fits its cells (10-point type:
// a Chinese character 10 points wide, others 5.5, a line 12.5 points high).
TEST(CardTemplates, EveryLabelFitsAndACardPrintsOnOnePage)
{
    struct Case {
        const char* file;
        // The rows one card takes up. The same heights appear as the offset of the second card in
        // the tests below: 65 for the primary card, 27 for the health card and 10 for a page of
        // photos.
        int blockRows;
    } cases[] = {{"小学学籍卡片.Xls", 65}, {"学籍卡片.xls", 55}, {"健康卡.xls", 27}, {"学生照片.xls", 10}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        const QString path = QStringLiteral(HV_BINARY_DIR "/dist/SysExcel/") + QString::fromUtf8(k.file);
        auto book = excel::Workbook::open(path);
        excel::Worksheet& s = *book->sheet(1);
        const excel::CellRange used = s.usedRange();
        // Collects the areas that text can fill: the merged ranges, and then each cell outside
        // them as a range of its own.
        QList<excel::CellRange> spans = s.mergedCells();
        for (int r = used.firstRow; r <= used.lastRow; ++r)
            for (int col = used.firstColumn; col <= used.lastColumn; ++col) {
                bool inMerge = false;
                for (const excel::CellRange& m : s.mergedCells())
                    inMerge |= m.contains(r, col);
                if (!inMerge)
                    spans.push_back({r, col, r, col});
            }
        for (const excel::CellRange& m : spans) {
            const QString text = s.text(m.firstRow, m.firstColumn);
            if (text.isEmpty())
                continue;
            // Starts at -3 to hold three points of the width back, so a text that just touches
            // both edges counts as too wide.
            double w = -3, h = 0;
            for (int col = m.firstColumn; col <= m.lastColumn; ++col)
                w += s.columnWidthPoints(col);
            for (int r = m.firstRow; r <= m.lastRow; ++r)
                h += s.rowHeight(r);
            int lines = 0;
            // A line break in the text starts a new line, and an empty piece still takes one.
            for (const QString& piece : text.split(QLatin1Char('\n'))) {
                double need = 0;
                for (QChar ch : piece)
                    need += ch.unicode() >= 0x2E80 ? 10 : 5.5;
                // For example, ten Chinese characters need 100 points; in a width of 97 that makes
                // two lines, or 25 points of height. The tiny amount taken off keeps an exact fit
                // from being rounded up to another line.
                lines += std::max(1, int(std::ceil(need / w - 1e-9)));
            }
            EXPECT_LE(lines * 12.5, h + 0.01) << text.toStdString() << " in " << m.name().toStdString();
        }
        // the print scale (no fit-to-page, which would drop the page breaks) puts one block on a page
        const excel::Package pkg = excel::Package::read(path, path);
        const QString xml = QString::fromUtf8(pkg.part(QStringLiteral("xl/worksheets/sheet1.xml")));
        EXPECT_FALSE(xml.contains(QStringLiteral("fitToPage=\"1\"")));
        static const QRegularExpression scaleRe(QStringLiteral("<pageSetup[^>]*scale=\"(\\d+)\""));
        const auto sm = scaleRe.match(xml);
        // A sheet without a scale prints at full size.
        const double scale = sm.hasMatch() ? sm.captured(1).toDouble() / 100 : 1.0;
        // The attributes must come in this order: left, right, top, bottom.
        static const QRegularExpression marginRe(
            QStringLiteral("<pageMargins left=\"([\\d.]+)\" right=\"([\\d.]+)\" top=\"([\\d.]+)\" bottom=\"([\\d.]+)\""));
        const auto mm = marginRe.match(xml);
        // Without a match the captured margins would read as 0 and the page would seem larger than
        // it is, so the test stops here.
        ASSERT_TRUE(mm.hasMatch());
        double height = 0, width = 0;
        for (int r = 1; r <= k.blockRows; ++r)
            height += s.rowHeight(r);
        for (int col = 1; col <= used.lastColumn; ++col)
            width += s.columnWidthPoints(col);
        // A4 measures 595 by 842 points and the margins are in inches, 72 points each. Margins of
        // 0.5 at top and bottom would leave 842 - 72 = 770 points for the card.
        EXPECT_LE(height * scale, 842 - 72 * (mm.captured(3).toDouble() + mm.captured(4).toDouble()));
        EXPECT_LE(width * scale, 595 - 72 * (mm.captured(1).toDouble() + mm.captured(2).toDouble()));
    }
}

TEST(CardRules, APhotoKeepsItsProportionsCentredInItsArea)
{
    auto book = excel::Workbook::create();
    excel::Worksheet& s = *book->sheet(1);
    for (int r = 3; r <= 7; ++r)
        s.setRowHeight(r, 22); // 110 points
    s.setColumnWidth(9, 13);
    double rows = 0;
    // Added up from the sheet instead of taken as 110, so the expected values follow the heights
    // that the sheet really holds.
    for (int r = 3; r <= 7; ++r)
        rows += s.rowHeight(r);
    // The space for a photo is the area less 2 points each way, rounded to whole points. Five rows
    // of 22 points give H = 108.
    const double W = std::round(s.columnWidthPoints(9) - 2), H = std::round(rows - 2);
    // The arguments name the area: five rows from row 3, and one column from column 9.
    PlaceCardPhoto(s, bmp(60, 80, Qt::red), 3, 5, 9, 1); // taller than the area is wide: full width
    PlaceCardPhoto(s, bmp(40, 200, Qt::red), 3, 5, 9, 1); // very tall: full height
    const auto pics = s.insertedPictures();
    ASSERT_EQ(pics.size(), 2);
    EXPECT_DOUBLE_EQ(pics[0]->width, W);
    EXPECT_DOUBLE_EQ(pics[0]->height, 80.0 / 60.0 * W);
    // This is the centring sum for a photo that fills the width: 1 + (W + 2 - W) / 2 = 2 points
    // from the edge.
    EXPECT_DOUBLE_EQ(pics[0]->left, s.cellLeft(9) + 2);
    EXPECT_DOUBLE_EQ(pics[0]->top, s.cellTop(3) + 1 + (H + 2 - pics[0]->height) / 2);
    EXPECT_DOUBLE_EQ(pics[1]->height, H);
    // With H at 108 the width is 108 / 200 * 40 = 21.6 points, so the photo is limited by its
    // height and centred sideways.
    EXPECT_DOUBLE_EQ(pics[1]->width, H / 200.0 * 40.0);
    EXPECT_DOUBLE_EQ(pics[1]->top, s.cellTop(3) + 2);
    EXPECT_DOUBLE_EQ(pics[1]->left, s.cellLeft(9) + 1 + (W + 2 - pics[1]->width) / 2);
}

TEST_F(CardBooks, PrimaryCardsCarryRecordsScoresChangesAndPhotos)
{
    const qint64 z = sid("S001");
    run("Insert Into XResume (StudentID, DateFromTo, InSchool) Values (:S, '2017-2020', '幼儿园')", {{"S", z}});
    // The card has room for three relatives in rows 13 to 15. The fourth, 关系3, must not appear
    // anywhere, which the scan over all cells checks.
    for (int i = 0; i < 4; ++i)
        run("Insert Into XFamilial (StudentID, Relation, Name, Age) Values (:S, :R, '家人', 40)",
            {{"S", z}, {"R", QStringLiteral("关系%1").arg(i)}});
    // remarks: the second term of the first year; the start year and the seventh year are not shown;
    // a later row of the same term replaces the earlier one
    run("Insert Into XRemark (StudentID, AcademicYear, Term, Remark, BanZhuRen) Values (:S, '2020-2021', '下学期', '旧评语', '刘')",
        {{"S", z}});
    // Has no BanZhuRen, and cell (39, 9) is expected empty: the later row replaces the whole term,
    // so 刘 from the earlier one does not survive.
    run("Insert Into XRemark (StudentID, AcademicYear, Term, Remark) Values (:S, '2020-2021', '下学期', '好')", {{"S", z}});
    // The class started in 2020, so a record's place is its year less 2020. This one gives 0 and
    // falls before the first year, while 2020-2021 counts as 2021 and gives 1.
    run("Insert Into XRemark (StudentID, AcademicYear, Term, Remark) Values (:S, '2020', '上学期', '起始年')", {{"S", z}});
    // 2027 - 2020 = 7, one past the last year that is shown.
    run("Insert Into XRemark (StudentID, AcademicYear, Term, Remark) Values (:S, '2027年', '上学期', '第七年')", {{"S", z}});
    // 2023 - 2020 = 3, so this belongs to the first term of the third year and is expected in row
    // 55.
    run("Insert Into XKaoQing (StudentID, AcademicYear, Term, SickLeave, CutSchool) Values (:S, '2023年', '上学期', 2.5, 1)",
        {{"S", z}});
    // changes: another school's student with the same number comes first and is never used
    run("Insert Into XStopClass (StudentNo, Name, StopDate, Note) Values ('S001', '别人', '2021-01-01', '别校')");
    // The empty note leaves a wide gap in the sentence on the card, as the expected text of row 63
    // shows.
    run("Insert Into XStopClass (StudentNo, Name, StopDate, Note) Values ('S001', '张三', '2021-03-01', '')");
    run("Insert Into XResumeClass (StudentNo, Name, ResumeDate) Values ('S001', '张三', '2021-09-01')");
    run("Insert Into XOutClassZ (StudentNo, Name, OutDate, Note) Values ('S002', '李四', '2022-01-05', "
        "'随父母迁往外省继续就读而且这个原因写得很长很长')");
    // S002 has both a transfer and a leaving record; row 65 of that student's card is expected to
    // show the transfer.
    run("Insert Into XLeaveSchool (StudentNo, Name, LeaveDate, Note) Values ('S002', '李四', '2022-02-05', '退')");
    // recorded before the name was corrected: the number alone finds it
    run("Insert Into XStopClass (StudentNo, Name, StopDate, Note) Values ('S002', '李思', '2021-05-01', '病')");
    // a final exam the class sat in the first term of the second year
    run("Create Table G2022 (ID IDENTITY(1,1) PRIMARY KEY, StudentID Int, ClassID Int, 语文 Float, 数学 Float)");
    // The subjects on the card are the names of this table's score columns, and the row ties the
    // class to the exam.
    run("Insert Into G2022 (StudentID, ClassID, 语文, 数学) Values (:S, :C, 95, 88.5)", {{"S", z}, {"C", classA}});
    // The exam is found through this row, which names its score table. The span 2021-2022 counts
    // as 2022, the second year.
    run("Insert Into CExam (ExamName, AcademicYear, Term, ExamKind, GradeTableName) Values ('期末', '2021-2022', "
        "'上学期', '期末考试', 'G2022')");

    TDStuKpF w;
    // No node was selected, so the window opens on a class by itself.
    EXPECT_EQ(w.ListView1->count(), 3);
    EXPECT_EQ(w.Label2->text(), QStringLiteral("所选班级学生：[3]"));
    EXPECT_FALSE(w.Button1->isEnabled());
    choose(w, {0, 1});
    EXPECT_EQ(w.Label3->text(), QStringLiteral("要生成学籍卡片的学生：[2]"));
    EXPECT_TRUE(w.Button1->isEnabled());
    // The build asks for a file name, so it must be queued before the click. The .xls ending is
    // replaced and the file is saved as .xlsx.
    seams.prompter.file(out("一班.xls"));
    w.Button1->click();
    // Stops the test on a failed build, since the file read below would not exist.
    ASSERT_EQ(seams.prompter.messages(), QStringList{QStringLiteral("【2】个学生学籍卡片成功生成！")});
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(w.ListView2->count(), 0);
    const QString file = out("一班.xlsx");
    ASSERT_EQ(shown, QStringList{file});

    auto book = excel::Workbook::open(file);
    excel::Worksheet& s = *book->sheet(1);
    const QString school = w.rootCaption();
    EXPECT_EQ(s.text(1, 1), school + QStringLiteral("学籍卡片"));
    struct Cell {
        int row, col;
        const char* text;
    };
    // Positions are those of the template. The second card repeats them 65 rows lower, so its name
    // is in row 65 + 4 = 69.
    const Cell cells[] = {
        {2, 9, "S001"}, {4, 1, "张三"}, {4, 3, "男"}, {4, 4, "2014-3-5"}, {4, 5, "河北"}, {5, 3, "2020-9-1"},
        {6, 3, "2021-6-1加入少先队"}, {6, 7, ""}, {7, 3, "新村1号"}, {9, 2, "2017-2020"}, {9, 7, "幼儿园"},
        {13, 2, "关系0"}, {15, 2, "关系2"}, {13, 5, "40"},
        {17, 4, "语文"}, {17, 5, "数学"}, {20, 4, "95"}, {20, 5, "88.5"}, {20, 6, ""},
        {39, 3, "好"}, {39, 9, ""}, {38, 3, ""}, {55, 6, "2.5"}, {55, 7, "1"},
        {63, 5, "2021-3-1因                           请求休学"}, {64, 5, "2021-9-1起                               复学"},
        {65, 5, ""},
        // the second block: the copy of the labels, then its own cells
        {65 + 3, 1, "姓名"}, {65 + 37, 3, "评　语"}, {65 + 2, 9, "S002"}, {65 + 4, 1, "李四"},
        {65 + 65, 5, "2022-1-5因随父母迁往外省继续就读而且这个原因写得很长很长转学"}, {65 + 63, 5, "2021-5-1因病请求休学"},
        {65 + 39, 3, ""}, {65 + 17, 4, "语文"}};
    for (const Cell& k : cells)
        EXPECT_EQ(s.text(k.row, k.col), QString::fromUtf8(k.text)) << k.row << "," << k.col;
    // no remark of the start year or the seventh year anywhere
    for (int r = 1; r <= 130; ++r)
        for (int col = 1; col <= 9; ++col)
            EXPECT_TRUE(s.text(r, col) != QStringLiteral("起始年") && s.text(r, col) != QStringLiteral("第七年")
                        && s.text(r, col) != QStringLiteral("关系3"));
    // The break is given by the first row of the new page, 65 + 1.
    EXPECT_EQ(s.rowBreaks(), QList<int>{66}) << "the second card starts a page";
    // Copying the block has to carry the row heights along as well, or the second card would no
    // longer fit its page.
    EXPECT_NEAR(s.rowHeight(65 + 38), s.rowHeight(38), 0.5);
    EXPECT_NEAR(s.rowHeight(65 + 3), s.rowHeight(3), 0.5);
    bool merged = false;
    // The photo area, rows 3 to 7 of column 9, must be merged again in the copy, which puts it at
    // rows 68 to 72.
    for (const excel::CellRange& m : s.mergedCells())
        merged |= m == excel::CellRange{65 + 3, 9, 65 + 7, 9};
    EXPECT_TRUE(merged) << "the photo area of the second card";
    const auto pics = anchors(file);
    ASSERT_EQ(pics.size(), 2);
    // Each photo must stay within its own card's area: rows 3 to 7 for the first and 68 to 72 for
    // the second.
    for (int k = 0; k < 2; ++k) {
        EXPECT_GE(pics[k][0], 65 * k + 3);
        EXPECT_LE(pics[k][2], 65 * k + 7);
        EXPECT_EQ(pics[k][1], 9);
        EXPECT_LE(pics[k][3], 10); // at most touching the right edge
    }
}

TEST_F(CardBooks, SecondaryCardsPlaceScoresByRowAndChangesInTheirColumns)
{
    const qint64 z = sid("S001");
    run("Create Table G2021 (ID IDENTITY(1,1) PRIMARY KEY, StudentID Int, ClassID Int, 数学 Float)");
    run("Insert Into G2021 (StudentID, ClassID, 数学) Values (:S, :C, 70)", {{"S", z}, {"C", classA}});
    // The span counts as 2023, the third year, and the term adds 1, which leads to column 5 + 3 *
    // 2 + 1 = 12. The year in the table's name plays no part.
    run("Insert Into CExam (ExamName, AcademicYear, Term, ExamKind, GradeTableName) Values ('期末', '2022-2023', "
        "'下学期', '期末', 'G2021')");
    run("Insert Into XLeaveSchool (StudentNo, Name, LeaveDate, Note) Values ('S001', '张三', '2022-02-05', '')");
    TDStuKpF w;
    choose(w, {0});
    seams.prompter.file(out("中学"));
    w.Button4->click();
    ASSERT_EQ(seams.prompter.messages(), QStringList{QStringLiteral("【1】个学生学籍卡片成功生成！")});
    auto book = excel::Workbook::open(out("中学.xlsx"));
    excel::Worksheet& s = *book->sheet(1);
    EXPECT_EQ(s.text(2, 12), QStringLiteral("S001"));
    // 数学 is the one subject of this exam and still goes to row 20, because a score is placed on
    // the row of its subject.
    EXPECT_EQ(s.text(20, 2), QStringLiteral("数学"));
    EXPECT_EQ(s.text(20, 5 + 3 * 2 + 1), QStringLiteral("70")); // third year, second term
    EXPECT_EQ(s.text(55, 6), QStringLiteral("2022-2-5因                               退学"));
    EXPECT_EQ(s.text(55, 7), QString());
    EXPECT_EQ(anchors(out("中学.xlsx")).size(), 1);
    // The sheet ends with the template's own 55 rows; a copy is made just for further students.
    EXPECT_EQ(s.usedRange().lastRow, 55); // one student: no copy
    EXPECT_TRUE(s.rowBreaks().isEmpty());
    EXPECT_EQ(seams.prompter.lastFilter, QStringLiteral("Excel文档文件(*.xlsx;*.xls)|*.xlsx;*.xls"));
}

TEST_F(CardBooks, PhotoSheetPagesAndSlots)
{
    // Adds 22 students to the three of the fixture. Padding to two digits, as in T04, keeps the
    // numbers in order as text, so T25 comes last. That last one alone gets a photo.
    for (int i = 4; i <= 25; ++i)
        student(QStringLiteral("T%1").arg(i, 2, 10, QLatin1Char('0')).toUtf8().constData(),
                QStringLiteral("学生%1").arg(i).toUtf8().constData(), i == 25 ? bmp(30, 40, Qt::green) : QByteArray());
    TDStuKpF w;
    w.selectNode(w.TreeView1->findNode([](ui::TreeNode* n) { return n->text(0) == QStringLiteral("一年级1班"); }));
    ASSERT_EQ(w.ListView1->count(), 25);
    w.SpeedButton2->click();
    seams.prompter.file(out("照片"));
    w.Button3->click();
    ASSERT_EQ(seams.prompter.messages(), QStringList{QStringLiteral("【25】个学生照片信息表成功生成！")});
    auto book = excel::Workbook::open(out("照片.xlsx"));
    excel::Worksheet& s = *book->sheet(1);
    // The first slot of a page has its number in row 3. The 25th student is expected in row 13,
    // the same slot ten rows lower, so a page holds 24 students.
    EXPECT_EQ(s.text(3, 2), QStringLiteral("S001"));
    EXPECT_EQ(s.text(4, 2), QStringLiteral("张三"));
    EXPECT_EQ(s.text(13, 2), QStringLiteral("T25"));
    EXPECT_EQ(s.text(14, 2), QStringLiteral("学生25"));
    // Rows 11 and 12 are rows 1 and 2 of the copied page.
    EXPECT_EQ(s.text(11, 1), s.text(1, 1)); // the page copy carries the title
    EXPECT_EQ(s.rowHeight(12), s.rowHeight(2));
    const auto pics = anchors(out("照片.xlsx"));
    // Students without a photo still take up a slot but add no picture, so the third picture
    // belongs to the 25th student.
    ASSERT_EQ(pics.size(), 3); // 张三, 李四 and the 25th
    EXPECT_EQ(pics[2][0], 12);
    EXPECT_EQ(pics[2][1], 2);
}

TEST_F(CardBooks, HealthCardsFillYearsTermsNotesAndPhoto)
{
    const qint64 z = sid("S001");
    // The second measure is the same 2 in each record; the height is what tells the records apart
    // on the card.
    auto health = [&](const char* year, const char* term, const char* height, const char* note) {
        run("Insert Into XHealth (StudentID, AcademicYear, Term, SG_Stature, LC_Age_Tooth, H_Note) Values (:S, :Y, :T, :H, "
            "'2', :N)",
            {{"S", z}, {"Y", QString::fromUtf8(year)}, {"T", QString::fromUtf8(term)}, {"H", QString::fromUtf8(height)},
             {"N", QString::fromUtf8(note)}});
    };
    health("2020-2021", "上学期", "120", "感冒");
    // Both terms of this year carry a note, and row 7 shows just this one: a year has one note
    // line, and the second term's wins.
    health("2020-2021", "下学期", "122", "发烧");
    // The third year, second term: heights start at row 15 with two rows a year, so this is row 15
    // + 2 * 2 + 1 = 20. Its empty note takes no line, so the next note moves up to row 8.
    health("2022-2023", "下学期", "130.5", "");
    health("2025-2026", "上学期", "150", "近视");
    // Years 2020 and 2028 lie 0 and 8 after the start, outside the six years of the card, so
    // neither 99 nor 170 may show up.
    health("2020", "上学期", "99", "起始年");
    health("2027-2028", "上学期", "170", "第七年");
    TDStu_JKKpF w;
    EXPECT_EQ(w.Label3->text(), QStringLiteral("要生成健康卡片的学生："));
    choose(w, {0, 2});
    EXPECT_EQ(w.Label3->text(), QStringLiteral("要生成健康卡的学生：[2]"));
    seams.prompter.file(out("健康卡"));
    w.Button1->click();
    ASSERT_EQ(seams.prompter.messages(), QStringList{QStringLiteral("【2】个学生健康卡成功生成！")});
    auto book = excel::Workbook::open(out("健康卡.xlsx"));
    excel::Worksheet& s = *book->sheet(1);
    const struct {
        int row, col;
        const char* text;
    } cells[] = {{3, 2, ""}, {3, 11, "一年级1班"}, {3, 7, "2020-9-1"}, {5, 2, "张三"}, {5, 5, "男"}, {5, 7, "汉族"},
                 {5, 10, "2014-3-5"}, {6, 2, "S001"}, {6, 5, "河北"}, {6, 8, "新村1号"},
                 {7, 2, "2020-2021下学期发烧"}, {8, 2, "2025-2026上学期近视"}, {9, 2, ""},
                 {15, 3, "120"}, {16, 3, "122"}, {20, 3, "130.5"}, {25, 3, "150"}, {15, 12, "2"}, {26, 3, ""},
                 {27 + 5, 2, "王五"}, {27 + 6, 2, "S003"}, {27 + 3, 11, "一年级1班"}, {27 + 13, 1, "学年学期"},
                 {27 + 7, 2, ""}, {27 + 15, 3, ""}};
    // The school's name is known when the test runs and not before, so the empty text at (3, 2) is
    // swapped for the window's caption here.
    for (const auto& k : cells)
        EXPECT_EQ(s.text(k.row, k.col), k.row == 3 && k.col == 2 ? w.rootCaption() : QString::fromUtf8(k.text))
            << k.row << "," << k.col;
    const auto pics = anchors(out("健康卡.xlsx"));
    ASSERT_EQ(pics.size(), 1); // 王五 has no photo
    // The photo area of the health card is rows 5 to 12 of column 12.
    EXPECT_GE(pics[0][0], 5);
    EXPECT_LE(pics[0][2], 12);
    EXPECT_EQ(pics[0][1], 12);
}

TEST_F(CardBooks, RefusalsLeaveTheWindowAndItsLists)
{
    // nothing chosen: no build; a node that is no class keeps the lists of the class before
    {
        TDStu_JKKpF w;
        EXPECT_FALSE(w.Button1->isEnabled());
        w.SpeedButton1->click(); // nothing selected
        EXPECT_EQ(w.ListView2->count(), 0);
        choose(w, {1});
        w.selectNode(w.TreeView1->findNode([](ui::TreeNode* n) { return n->text(0) == QStringLiteral("一年级"); }));
        EXPECT_EQ(w.ListView1->count(), 2);
        EXPECT_EQ(w.ListView2->count(), 1);
        EXPECT_EQ(w.className(), QStringLiteral("一年级1班"));
    }
    // no class in the tree at all: nothing is listed and nothing can be built
    {
        // Turns the class into a plain unit, which leaves the tree without a class. It is set back
        // at the end of the block because the blocks below need the class.
        run("Update XClassStru Set CodeKind=0 Where ID=:C", {{"C", classA}});
        TDStuKpF w;
        EXPECT_EQ(w.ListView1->count(), 0);
        EXPECT_FALSE(w.Button1->isEnabled());
        EXPECT_FALSE(w.Button3->isEnabled());
        EXPECT_EQ(w.Label2->text(), QStringLiteral("所选班级学生："));
        run("Update XClassStru Set CodeKind=1 Where ID=:C", {{"C", classA}});
    }
    // a missing template: the message before any other step
    {
        // Removed for this block; the last block copies it back.
        QFile::remove(inst.file(QStringLiteral("SysExcel/健康卡.xls")));
        TDStu_JKKpF w;
        choose(w, {0});
        seams.prompter.file(out("健康卡"));
        w.Button1->click();
        ASSERT_EQ(seams.prompter.messages().size(), 1);
        EXPECT_TRUE(seams.prompter.last().startsWith(QStringLiteral("健康卡模板文件[")));
        EXPECT_TRUE(seams.prompter.last().endsWith(QStringLiteral("]不存在，请与管理员联系！")));
        EXPECT_FALSE(QFile::exists(out("健康卡.xlsx")));
        EXPECT_EQ(w.ListView2->count(), 1);
        EXPECT_TRUE(shown.isEmpty());
    }
    // an exam year text that is no number stops the build once the class sat the exam
    {
        seams.prompter.clear();
        run("Create Table G1 (ID IDENTITY(1,1) PRIMARY KEY, StudentID Int, ClassID Int, 语文 Float)");
        // The year text becomes 2004学年, which cannot be read as a number. At first no student of
        // the class has a row in G1, so the exam is skipped and its year does no harm.
        run("Insert Into CExam (AcademicYear, Term, ExamKind, GradeTableName) Values ('2003-2004学年', '上学期', '期末', 'G1')");
        TDStuKpF w;
        choose(w, {0});
        seams.prompter.file(out("卡"));
        w.Button1->click();
        ASSERT_EQ(seams.prompter.messages(), QStringList{QStringLiteral("【1】个学生学籍卡片成功生成！")})
            << "the class did not sit it";
        // One row with the class's ID is enough for the exam to count as sat; the student in it
        // need not be the one chosen.
        run("Insert Into G1 (StudentID, ClassID) Values (1, :C)", {{"C", classA}});
        TDStuKpF w2;
        choose(w2, {0});
        seams.prompter.clear();
        // The first build has left the file behind, so the overwrite question now comes before the
        // error and needs its Yes.
        seams.prompter.file(out("卡")).yes();
        w2.Button1->click();
        // texts() holds the questions as well as the messages, in the order shown.
        EXPECT_EQ(seams.prompter.texts(), (QStringList{QStringLiteral("已经存在你要保存的Excel文件，是否覆盖？"),
                                                       QStringLiteral("取学生的所有期末考试出错,请检查后重试！")}));
        EXPECT_NE(w2.result(), QDialog::Accepted);
        EXPECT_EQ(w2.ListView2->count(), 1);
        EXPECT_FALSE(w2.Gauge->isVisible());
        // a No to the overwrite question builds nothing
        seams.prompter.clear();
        // The student is still chosen after the failed build, so the same window can be asked
        // again.
        seams.prompter.file(out("卡")).no();
        w2.Button1->click();
        EXPECT_EQ(seams.prompter.texts(), QStringList{QStringLiteral("已经存在你要保存的Excel文件，是否覆盖？")});
    }
    // a class without its start date cannot place a year (the health template is back)
    {
        // Places are counted from the start year, so without this date no record can be put on the
        // card.
        run("Update XClassStru Set ClassStartDate=Null Where ID=:C", {{"C", classA}});
        TDStu_JKKpF w;
        choose(w, {0});
        seams.prompter.clear();
        seams.prompter.file(out("健康卡2"));
        QFile::copy(QStringLiteral(HV_BINARY_DIR "/dist/SysExcel/健康卡.xls"), inst.file(QStringLiteral("SysExcel/健康卡.xls")));
        w.Button1->click();
        // the start year is read while the text of opening the workbook is in force
        EXPECT_EQ(seams.prompter.messages(),
                  QStringList{QStringLiteral("不能连接MicroSoft Excel或MicroSoft Excel没有被正确安装,请检查后重试！")});
        EXPECT_EQ(w.ListView2->count(), 1);
    }
}

// The success message comes once the workbook is on disk; a save that fails is reported, and the
// window keeps its chosen students.
TEST_F(CardBooks, TheOutcomeShownIsTheSaves)
{
    // Lets a test act at the moment a message is shown, before it is recorded. While one exists,
    // it answers the windows in place of the fixture's prompter.
    struct Watching : ui::ScriptedPrompter {
        std::function<void()> onMessage;
        void message(const QString& text, ui::Icon icon, const QString& title) override
        {
            // The second block leaves the hook unset.
            if (onMessage)
                onMessage();
            ScriptedPrompter::message(text, icon, title);
        }
    };
    {
        Watching p;
        TDStuKpF w;
        choose(w, {0, 2});
        QString atMessage;
        // Opens the file from inside the message. If the message came before the save, the name of
        // the second card could not be read here.
        p.onMessage = [&] { atMessage = excel::Workbook::open(out("卡.xlsx"))->sheet(1)->text(65 + 4, 1); };
        p.file(out("卡.xls"));
        w.Button1->click();
        EXPECT_EQ(p.messages(), QStringList{QStringLiteral("【2】个学生学籍卡片成功生成！")});
        EXPECT_EQ(atMessage, QStringLiteral("王五"));
    }
    // The first build recorded its file, and the check at the end needs an empty list.
    shown.clear();
    {
        Watching p;
        ASSERT_TRUE(QDir().mkpath(out("sub")));
        TDStu_JKKpF w;
        choose(w, {0});
        // the folder goes away once the cards are filled, before the save
        int full = 0;
        QObject::connect(w.Gauge1, &QProgressBar::valueChanged, [&](int v) {
            // The gauge comes to 1 twice during this build of one card, and the folder is removed
            // the second time. A change in how the build reports its progress moves this point.
            if (v == 1 && ++full == 2)
                QDir(out("sub")).removeRecursively();
        });
        p.file(out("sub/健康.xls"));
        w.Button1->click();
        // The path in the message has the .xlsx ending and the separators of the platform.
        EXPECT_EQ(p.messages(), QStringList{QStringLiteral("保存Excel文档[") + QDir::toNativeSeparators(out("sub/健康.xlsx"))
                                            + QStringLiteral("]出错,请检查后重试！")});
        EXPECT_NE(w.result(), QDialog::Accepted);
        EXPECT_EQ(w.ListView2->count(), 1);
        EXPECT_FALSE(w.Gauge->isVisible());
        EXPECT_TRUE(shown.isEmpty());
    }
}

TEST_F(CardBooks, AnEmptyClassShowsThePlaceholderThatNeverMoves)
{
    run("Delete From XStudents");
    TDStuKpF w;
    // The one row is the placeholder and no student, so a count of 1 does not mean that somebody
    // can be chosen.
    ASSERT_EQ(w.ListView1->count(), 1);
    EXPECT_TRUE(w.ListView1->hasPlaceholder());
    EXPECT_EQ(w.ListView1->item(0).caption, QStringLiteral("没有学生"));
    EXPECT_EQ(w.ListView1->item(0).imageIndex, 1);
    w.ListView1->setSelected(0, true);
    // Neither the single move nor the move of all rows may take the placeholder across, or it
    // would be built as a card.
    w.SpeedButton1->click();
    w.SpeedButton2->click();
    EXPECT_EQ(w.ListView2->count(), 0);
    EXPECT_EQ(w.Label2->text(), QStringLiteral("所选班级学生："));
}

TEST_F(CardBooks, TheEditorsOpenTheirWorkbookWindows)
{
    QStringList opened;
    seams.modal.on("TDStuKpF", [&](QDialog& d) {
        // The title is noted to tell the two windows apart, and Rejected closes them without a
        // build.
        opened << d.windowTitle();
        return int(QDialog::Rejected);
    });
    seams.modal.on("TDStu_JKKpF", [&](QDialog& d) {
        opened << d.windowTitle();
        return int(QDialog::Rejected);
    });
    TDKpglF k;
    ASSERT_TRUE(k.ToolButton09->isEnabled());
    // The action has the same name in both editors but opens a different window in each, so the
    // order of the titles below is the order of the triggers.
    k.ToolButton09->trigger();
    TDStu_HealthF h;
    ASSERT_TRUE(h.ToolButton09->isEnabled());
    EXPECT_TRUE(h.ToolButton04->isEnabled());
    h.ToolButton09->trigger();
    EXPECT_EQ(opened, (QStringList{QStringLiteral("生成学籍卡片"), QStringLiteral("生成学生健康卡")}));
}

} // namespace
