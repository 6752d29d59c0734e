/*
 * Drives the admission list, its add and modify dialog, the filter, the Excel export and the main
 * window command through their widgets. Apart from the table of WrapDatePart cases, the tests
 * build a Fixture, which gives them a database of their own and a fixed clock. Modal windows and
 * questions are answered by scripts that must be queued before the command that opens them. The
 * list window works on the shared dataset LDmlF->ADOQyToSchl, so moving that dataset chooses the
 * student to modify or delete. Stored values are read back by a separate query, apart from what
 * the grid shows.
 */
#include "framework/export/DDataToExcel.h"
#include "framework/startup/LDml.h"
#include "framework/filter/LFilter.h"
#include "platform/db/Query.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DBGrid.h"
#include "student/admission/DNewMdiStu.h"
#include "student/admission/DToSchl.h"
#include "student/shell/DateParts.h"
#include "student/shell/LMain.h"
#include "support/Installation.h"
#include "support/Seams.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QFileInfo>
#include <QtTest/QTest>
#include <gtest/gtest.h>

using namespace rolvane;

namespace {

// A fresh installation, its data module and, once opened, the admission list.
struct Fixture {
    // The order of these members matters: dml is built from inst.path(), and destruction runs in
    // reverse, so the window goes before the data module and the data module before the
    // installation.
    testsupport::Seams seams;
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Student, inst.path()};
    // Points into dml, so it is valid just as long as dml is.
    db::Connection* c = &dml.ADOConnShared;
    // Null until open() and again after close(); listed(), dialog() and filter() need it set.
    std::unique_ptr<TDToSchlF> w;

    Fixture()
    {
        // Birth dates are compared with the current date, so today is pinned to 2026-03-10. The
        // "today" and "yesterday" cases below depend on this very day.
        ui::Clock::set(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        EXPECT_TRUE(dml.open());
    }
    ~Fixture()
    {
        // Runs before the members are destroyed, so the window still has its data module and the
        // fixed clock while it closes.
        close();
        ui::Clock::reset();
    }
    // Also publishes the window in the global DToSchlF. Call close() before opening again:
    // make_unique builds the new window before the assignment destroys the old one, so two would
    // exist for a moment on the same dataset.
    TDToSchlF& open()
    {
        w = std::make_unique<TDToSchlF>();
        DToSchlF = w.get();
        return *w;
    }
    // The global is cleared after the window is destroyed, so it still holds the address while the
    // destructor runs. A second call does nothing, which lets the fixture's destructor repeat a
    // close made by a test.
    void close()
    {
        w.reset();
        DToSchlF = nullptr;
    }
    // Writes straight to the table, past the dialog and its checks. The tests call it before
    // open(), so the window finds the rows when it loads. Without a born argument the birth date
    // is stored as null.
    void add(const QString& name, const QString& sex, const QVariant& born = {}, double score = 0)
    {
        c->execute(QStringLiteral("Insert Into XToSchool (Name, Sex, BornDate, Score) Values (:N, :S, :B, :C)"),
                   {{"N", name}, {"S", sex}, {"B", born}, {"C", score}});
    }
    // Column values of every row, in ID order, "null" for a missing value.
    QStringList column(const char* field)
    {
        // A query of its own leaves the row position and the filter of the list alone. The column
        // name is pasted into the SQL because a name cannot be bound as a parameter, so pass a
        // plain column name here.
        db::Query q(c);
        q.setSql(QStringLiteral("Select %1 From XToSchool Order by ID").arg(QString::fromLatin1(field)));
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << (q.field(0).isNull() ? QStringLiteral("null") : q.field(0).asString());
        return out;
    }
    // Reads the names from the dataset behind the grid, so a filter shows in the result, unlike in
    // column(). Rows are addressed by number and the current row is not moved.
    QStringList listed() const
    {
        QStringList out;
        const db::Dataset* ds = w->DBGrid1->dataset();
        const int name = ds->fieldByName(QStringLiteral("Name")).index();
        for (int r = 0; r < ds->rowCount(); ++r)
            out << ds->valueAt(r, name).toString();
        return out;
    }
    // Runs the dialog through the command with a script of its own.
    void dialog(void (TDToSchlF::*command)(), const std::function<void(TDNewMdiStuF&)>& script)
    {
        // The script is queued first, because the command at the end opens the dialog and returns
        // after it has closed. Capturing by reference works since the command runs before this
        // function returns.
        seams.modal.once(QStringLiteral("TDNewMdiStuF"), [&](QDialog& d) {
            script(static_cast<TDNewMdiStuF&>(d));
            // Hands back whatever result the script's clicks left in the dialog, so the command
            // goes on as it would after a real user.
            return d.result();
        });
        (w.get()->*command)();
    }
    // Runs the filter command; the script fills the condition table.
    void filter(const std::vector<TFilterRow>& rows)
    {
        seams.modal.once(QStringLiteral("TLFilterF"), [&](QDialog& d) {
            auto& f = static_cast<TLFilterF&>(d);
            // Conditions of an earlier filter may still be in the table. They are cleared, with
            // Yes queued for the question, or the new rows would be added to the old ones.
            if (!f.ClientDataSet1.isEmpty()) {
                seams.prompter.yes();
                f.ClearConditions();
            }
            // The first column is left without a value; caption, operator, value and link to the
            // next condition follow.
            for (const TFilterRow& r : rows)
                f.ClientDataSet1.appendRecord({QVariant(), r.caption, r.op, r.value, r.link});
            seams.prompter.yes();
            f.Execute();
            return d.result();
        });
        w->filterList();
    }
};

// Sends the focus event directly, so the window needs no real keyboard focus. sendEvent delivers
// at once, and the corrected text can be read on the next line.
void leave(QLineEdit* e)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(e, &out);
}

// Delivers the key press straight to the widget, whether or not it has the focus.
void pressEnter(QWidget* e)
{
    QKeyEvent k(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(e, &k);
}

// Sets the raw texts and sends no focus event. A test that wants the parts wrapped calls leave()
// on each edit; otherwise the save sees them as given here.
void setDate(TDNewMdiStuF& d, const char* y, const char* m, const char* day)
{
    d.BornDate1->setText(QString::fromLatin1(y));
    d.BornDate2->setText(QString::fromLatin1(m));
    d.BornDate3->setText(QString::fromLatin1(day));
}

} // namespace

// Days and months wrap round at their limit, and a remainder of zero becomes the limit itself: 45
// with 31 gives 14, 62 gives 31 and not 00, 13 with 12 gives 01. The result has two digits.
TEST(Admission, WrapDatePart)
{
    struct Case {
        qint64 n;
        // With 2050 the part is a year of four digits. The cases agree with taking the last two
        // digits and putting 00 to 50 in the 2000s and 51 to 99 in the 1900s: 50 gives 2050, 51
        // gives 1951, 1949 gives 2049 and 2051 gives 1951.
        int limit;
        const char* out;
    } cases[] = {{45, 31, "14"},     {0, 31, "31"},     {62, 31, "31"},     {7, 31, "07"},     {13, 12, "01"},
                 {0, 12, "12"},      {12, 12, "12"},    {5, 2050, "2005"},  {50, 2050, "2050"}, {51, 2050, "1951"},
                 {99, 2050, "1999"}, {0, 2050, "2000"}, {2000, 2050, "2000"}, {2010, 2050, "2010"},
                 {1949, 2050, "2049"}, {2051, 2050, "1951"}};
    for (const Case& k : cases)
        EXPECT_EQ(WrapDatePart(k.n, k.limit), QString::fromLatin1(k.out)) << k.n << " / " << k.limit;
}

TEST(Admission, AddingStaysOpenClearsAndWritesTheDefaults)
{
    Fixture f;
    TDToSchlF& w = f.open();
    EXPECT_EQ(w.ColumnFields, (QStringList{"Name", "Sex", "BornDate", "Folk", "NativePlace", "PoliticsInfo",
                                           "HouseHolderName", "HomeAddress", "Tel", "Postalcode", "Score"}));
    // Column numbers start at 0, so 10 is the last of the eleven fields above, Score.
    EXPECT_EQ(w.DBGrid1->columnTitle(10), QStringLiteral("入学总分"));
    EXPECT_EQ(w.StatusPanel1->text(), QStringLiteral("[学生人数]:0"));
    // These four are off while the list is empty; the end of the test finds them on once two rows
    // exist.
    for (QAction* a : {w.ToolButton2, w.ToolButton3, w.ToolButton4, w.ToolButton10})
        EXPECT_FALSE(a->isEnabled()) << a->toolTip().toStdString();
    EXPECT_TRUE(w.ToolButton5->isEnabled() && w.ToolButton8->isEnabled() && w.ToolButton9->isEnabled());

    f.dialog(&TDToSchlF::addStudent, [&](TDNewMdiStuF& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("新增"));
        EXPECT_EQ(d.Button1->text(), QStringLiteral("新增(&N)"));
        EXPECT_FALSE(d.Button1->isEnabled());
        EXPECT_EQ(d.Sex->count(), 2);
        EXPECT_EQ(d.Folk->currentText(), QStringLiteral("汉族"));

        // Enter in the score with no name saves, which refuses.
        pressEnter(d.Score);
        EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("姓名不能为空！"));
        d.Name->setText(QStringLiteral("  "));
        // A name of blanks counts as empty, so the button stays off.
        EXPECT_FALSE(d.Button1->isEnabled());

        d.Name->setText(QStringLiteral("张三"));
        EXPECT_TRUE(d.Button1->isEnabled());
        d.Sex->setCurrentText(QStringLiteral("女"));
        d.NativePlace->setEditText(QStringLiteral("外星")); // typed freely
        setDate(d, "5", "13", "7");
        // Wrapping happens on leaving an edit: 5 becomes 2005, 13 becomes 01 and 7 becomes 07.
        for (QLineEdit* e : {d.BornDate1, d.BornDate2, d.BornDate3})
            leave(e);
        EXPECT_EQ(d.BornDate1->text() + d.BornDate2->text() + d.BornDate3->text(), QStringLiteral("20050107"));
        // Typed keys arrive one by one, so the letter and the dash are dropped and the digits
        // stay. Text inserted in one piece is refused whole instead, as a later test shows.
        QTest::keyClicks(d.Postalcode, QStringLiteral("1a0-0"));
        EXPECT_EQ(d.Postalcode->text(), QStringLiteral("100"));
        d.Button1->click();
        EXPECT_TRUE(d.isVisible());

        // Cleared for the next student.
        EXPECT_TRUE(d.Name->text().isEmpty());
        EXPECT_TRUE(d.BornDate1->text().isEmpty());
        EXPECT_EQ(d.Sex->currentText(), QStringLiteral("男"));
        EXPECT_EQ(d.NativePlace->currentText(), QStringLiteral("北京市"));
        EXPECT_FALSE(d.Button1->isEnabled());

        // Two date parts of three: no birth date, no message.
        d.Name->setText(QStringLiteral("李四"));
        setDate(d, "2010", "5", "");
        d.Score->setText(QStringLiteral("85.5"));
        // The refusal for the missing name is still recorded and would spoil the check for no
        // message below.
        f.seams.prompter.clear();
        pressEnter(d.Score);
        EXPECT_TRUE(f.seams.prompter.shown().empty());
        d.Button2->click();
    });

    EXPECT_EQ(f.column("Name"), (QStringList{"张三", "李四"}));
    // The dialog was given neither a class nor a student number, so -1 and 未分配 are the defaults
    // written by the save.
    EXPECT_EQ(f.column("ClassID"), (QStringList{"-1", "-1"}));
    EXPECT_EQ(f.column("StudentNo"), (QStringList{"未分配", "未分配"}));
    EXPECT_EQ(f.column("Sex"), (QStringList{"女", "男"}));
    EXPECT_EQ(f.column("NativePlace"), (QStringList{"外星", "北京市"}));
    EXPECT_EQ(f.column("BornDate"), (QStringList{"2005-1-7", "null"}));
    // A postal code left empty is stored as null, whereas a score left empty is stored as 0 on the
    // next line.
    EXPECT_EQ(f.column("Postalcode"), (QStringList{"100", "null"}));
    EXPECT_EQ(f.column("Score"), (QStringList{"0", "85.5"}));
    EXPECT_EQ(f.listed(), (QStringList{"张三", "李四"}));
    EXPECT_EQ(w.StatusPanel1->text(), QStringLiteral("[学生人数]:2"));
    EXPECT_TRUE(w.ToolButton2->isEnabled() && w.ToolButton3->isEnabled() && w.ToolButton10->isEnabled());
    EXPECT_TRUE(w.ToolButton4->isEnabled() && w.ToolButton5->isEnabled());
}

TEST(Admission, RefusedSavesWriteNothingAndKeepTheDialog)
{
    struct Case {
        const char* what;
        // The date must lie before today, so 2026-3-10 is refused and 2026-3-9 is written. In
        // 2005-4-31 each part is in range and just the combination is no date.
        const char *y, *m, *d, *score;
        const char* message; // nullptr: written
    } cases[] = {
        {"today", "2026", "3", "10", "", "你输入的日期不正确〖学生出生日期不能大于等于当前日期〗，请重新输入！"},
        {"yesterday", "2026", "3", "9", "", nullptr},
        {"no such day", "2005", "4", "31", "", "“2005-4-31”不是有效的日期！"},
        {"a point in a part", "2005", "1.", "3", "", "“1.”不是有效的整数！"},
        {"two points in the score", "", "", "", "1..2", "1..2"},
    };
    Fixture f;
    TDToSchlF& w = f.open();
    f.dialog(&TDToSchlF::addStudent, [&](TDNewMdiStuF& d) {
        // One dialog serves all the cases, so each also checks that a refusal before it left the
        // dialog usable.
        for (const Case& k : cases) {
            SCOPED_TRACE(k.what);
            f.seams.prompter.clear();
            // Set again for each case, because the save that succeeds clears the name.
            d.Name->setText(QStringLiteral("王五"));
            setDate(d, k.y, k.m, k.d);
            d.Score->setText(QString::fromLatin1(k.score));
            d.Button1->click();
            // Whether written or refused, the save must leave the dataset browsing; a record left
            // half entered would carry over into the next case.
            EXPECT_EQ(LDmlF->ADOQyToSchl.state(), db::Dataset::State::Browse);
            if (k.message) {
                ASSERT_FALSE(f.seams.prompter.shown().empty());
                // Compared as a part of the message, since the score case gives just the fragment
                // 1..2.
                EXPECT_TRUE(f.seams.prompter.last().contains(QString::fromUtf8(k.message)))
                    << f.seams.prompter.last().toStdString();
                EXPECT_EQ(d.Name->text(), QStringLiteral("王五")); // kept as typed
            } else {
                EXPECT_TRUE(f.seams.prompter.shown().empty());
                EXPECT_TRUE(d.Name->text().isEmpty());
            }
        }
        d.reject();
    });
    EXPECT_EQ(f.column("BornDate"), QStringList{"2026-3-9"});
    EXPECT_EQ(w.StatusPanel1->text(), QStringLiteral("[学生人数]:1"));
}

TEST(Admission, InputLongerThanAFieldIsRefusedWholeNotCut)
{
    Fixture f;
    TDToSchlF& w = f.open();
    (void)w;
    f.dialog(&TDToSchlF::addStudent, [&](TDNewMdiStuF& d) {
        struct Case {
            QLineEdit* edit;
            // The name takes 12 characters: 2 plus 10 fit, one more is refused. The postal code
            // takes 6 digits: 10 plus 00871 would make 7, and 0a holds a letter. A refused insert
            // leaves the start text untouched.
            QString start, pasted, after;
        } cases[] = {
            {d.Name, QStringLiteral("欧阳"), QStringLiteral("修文忠公子孙后代名字"), QStringLiteral("欧阳修文忠公子孙后代名字")},
            {d.Name, QStringLiteral("欧阳修文忠公子孙后代名字"), QStringLiteral("长"), QStringLiteral("欧阳修文忠公子孙后代名字")},
            {d.Postalcode, QStringLiteral("10"), QStringLiteral("00871"), QStringLiteral("10")},
            {d.Postalcode, QStringLiteral("10"), QStringLiteral("0a"), QStringLiteral("10")},
            {d.Postalcode, QString(), QStringLiteral("100871"), QStringLiteral("100871")},
            {d.Folk->lineEdit(), QString(), QString(21, QChar(0x6c49)), QString()},
        };
        for (const Case& c : cases) {
            c.edit->setText(c.start);
            c.edit->end(false);
            c.edit->insert(c.pasted); // as a paste or an input method's word arrives
            EXPECT_EQ(c.edit->text(), c.after) << c.edit->objectName().toStdString() << " " << c.pasted.toStdString();
        }
    });
}

TEST(Admission, ModifyFillsFromTheRowAndCloses)
{
    Fixture f;
    f.add(QStringLiteral("赵六"), QStringLiteral("男"));
    f.add(QStringLiteral("钱七"), QStringLiteral("女"), QStringLiteral("2005-03-07"), 512.25);
    TDToSchlF& w = f.open();

    // Without a birth date, saved unchanged: still none.
    LDmlF->ADOQyToSchl.first();
    f.dialog(&TDToSchlF::modifyStudent, [&](TDNewMdiStuF& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("修改〖赵六〗……"));
        EXPECT_EQ(d.Button1->text(), QStringLiteral("修改(&M)"));
        EXPECT_TRUE(d.BornDate1->text().isEmpty() && d.BornDate2->text().isEmpty());
        d.Tel->setText(QStringLiteral("010-1234"));
        d.Button1->click();
        EXPECT_FALSE(d.isVisible());
    });
    // A score wider than the input is shown whole and kept.
    LDmlF->ADOQyToSchl.last();
    f.dialog(&TDToSchlF::modifyStudent, [&](TDNewMdiStuF& d) {
        EXPECT_EQ(d.BornDate1->text() + d.BornDate2->text() + d.BornDate3->text(), QStringLiteral("20050307"));
        EXPECT_EQ(d.Sex->currentText(), QStringLiteral("女"));
        EXPECT_EQ(d.Score->text(), QStringLiteral("512.25"));
        d.Button1->click();
    });
    EXPECT_EQ(f.column("BornDate"), (QStringList{"null", "2005-3-7"}));
    EXPECT_EQ(f.column("Tel"), (QStringList{"010-1234", "null"}));
    EXPECT_EQ(f.column("Score"), (QStringList{"0", "512.25"}));
    EXPECT_EQ(f.column("Sex"), (QStringList{"男", "女"}));

    // A double click on a cell modifies; on the empty space below the rows it does nothing.
    f.seams.modal.once(QStringLiteral("TDNewMdiStuF"), [](QDialog& d) { return d.result(); });
    w.resize(800, 600);
    // The window must be laid out before visualRect gives a usable position.
    w.show();
    const QRect cell = w.DBGrid1->visualRect(w.DBGrid1->model()->index(0, 0));
    for (const QPoint p : {cell.center(), QPoint(cell.center().x(), 500)}) {
        QTest::mouseClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, p);
        QTest::mouseDClick(w.DBGrid1->viewport(), Qt::LeftButton, {}, p);
    }
    EXPECT_EQ(f.seams.modal.opened().count(QStringLiteral("TDNewMdiStuF")), 3);
}

TEST(Admission, DeleteAsksWithTheName)
{
    Fixture f;
    f.add(QStringLiteral("孙八"), QStringLiteral("男"));
    f.add(QStringLiteral("周九"), QStringLiteral("女"));
    TDToSchlF& w = f.open();
    LDmlF->ADOQyToSchl.last();
    // The answer must be queued before the key press, because the question is asked inside it.
    f.seams.prompter.no();
    QTest::keyClick(w.DBGrid1, Qt::Key_Delete);
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("你真的要删除学生【周九】吗？"));
    EXPECT_EQ(f.column("Name").size(), 2);
    f.seams.prompter.yes();
    w.ToolButton3->trigger();
    EXPECT_EQ(f.column("Name"), QStringList{"孙八"});
    EXPECT_EQ(w.StatusPanel1->text(), QStringLiteral("[学生人数]:1"));
}

TEST(Admission, FiltersReplaceEachOtherAndNeverOutliveTheWindow)
{
    Fixture f;
    f.add(QStringLiteral("甲"), QStringLiteral("男"));
    f.add(QStringLiteral("乙"), QStringLiteral("女"));
    f.add(QStringLiteral("丙"), QStringLiteral("女"));
    f.open();
    // The link joins a condition to the next one, so the first row's 或者 makes this 甲 or 乙; the
    // link of the last row has no effect.
    f.filter({{"姓名", "等于", "甲", "或者"}, {"姓名", "等于", "乙", "并且"}});
    EXPECT_EQ(f.listed(), (QStringList{"甲", "乙"}));
    // Had this been added to the filter before, 乙 alone would remain. Finding 丙 too shows that it
    // was replaced.
    f.filter({{"性别", "等于", "女", "并且"}});
    EXPECT_EQ(f.listed(), (QStringList{"乙", "丙"}));
    EXPECT_EQ(f.w->StatusPanel1->text(), QStringLiteral("[学生人数]:2"));
    f.w->undoFilter();
    EXPECT_EQ(f.listed().size(), 3);

    f.filter({{"姓名", "包含", "丙", "并且"}});
    EXPECT_EQ(f.listed(), QStringList{"丙"});
    f.close();
    // The query belongs to the data module and outlives the window, so closing must put the plain
    // statement back or the next window would open filtered.
    EXPECT_EQ(LDmlF->ADOQyToSchl.sql().text(), QStringLiteral("Select * From XToSchool"));
    f.open();
    EXPECT_EQ(f.listed().size(), 3);
    EXPECT_TRUE(QFileInfo::exists(LDmlF->TempPath + QStringLiteral("StudtnesRS.Flt")));

    // A condition the database refuses leaves the list closed; a new student still goes to the table.
    db::Query& q = LDmlF->ADOQyToSchl;
    // Sets a statement that fails directly on the shared query, past the filter dialog.
    q.close();
    q.setSql(QStringLiteral("Select * From XToSchool Where (NoSuchColumn = 1)"));
    EXPECT_ANY_THROW(q.open());
    EXPECT_EQ(f.w->StatusPanel1->text(), QStringLiteral("[学生人数]:0"));
    EXPECT_FALSE(f.w->ToolButton2->isEnabled());
    f.dialog(&TDToSchlF::addStudent, [](TDNewMdiStuF& d) {
        d.Name->setText(QStringLiteral("丁"));
        d.Button1->click();
        d.reject();
    });
    // Four rows in the list show that the save also replaced the failing statement and opened the
    // list again.
    EXPECT_EQ(f.listed().size(), 4);
    EXPECT_EQ(f.column("Name").size(), 4);
}

TEST(Admission, ExportAsksFirst)
{
    Fixture f;
    TDToSchlF& w = f.open();
    w.exportToExcel();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("当前记录数为零！不能导出数据。"));
    w.close();
    // The window behind w is destroyed here, so the rest of the test goes through f.w.
    f.close();

    f.add(QStringLiteral("甲"), QStringLiteral("男"));
    f.open();
    f.seams.prompter.no();
    f.w->exportToExcel();
    // After No the export window must not open. No script is queued for it until the next step.
    EXPECT_TRUE(f.seams.modal.opened().isEmpty());
    f.seams.modal.once(QStringLiteral("TDDataToExcelF"), [&](QDialog& d) {
        EXPECT_EQ(static_cast<TDDataToExcelF&>(d).SourceGrid, f.w->DBGrid1);
        return int(QDialog::Accepted);
    });
    f.seams.prompter.yes();
    f.w->exportToExcel();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("您真的要把这些数据导出到Excel文件中吗？"));
    EXPECT_EQ(f.seams.modal.opened(), QStringList{"TDDataToExcelF"});
}

TEST(Admission, MainWindowCommandKeepsTheWindowWhileOpen)
{
    Fixture f;
    f.add(QStringLiteral("甲"), QStringLiteral("男"));
    TLMainF main;
    bool seen = false;
    // The command creates a window of its own, so the fixture's open() is not used. The checks sit
    // in the script because the window is gone when click() returns, and seen proves that the
    // script ran.
    f.seams.modal.once(QStringLiteral("TDToSchlF"), [&](QDialog& d) {
        seen = DToSchlF == &d && static_cast<TDToSchlF&>(d).StatusPanel1->text() == QStringLiteral("[学生人数]:1");
        return int(QDialog::Rejected);
    });
    ASSERT_TRUE(main.command(QStringLiteral("N_ToSchl"))->isEnabled());
    main.toolButton(QStringLiteral("ToolButton12"))->click();
    EXPECT_TRUE(seen);
    EXPECT_EQ(DToSchlF, nullptr);
    // The shared dataset must be closed along with the window.
    EXPECT_FALSE(LDmlF->ADOQyToSchl.active());
}

// Renders both windows for a look: run with --gtest_also_run_disabled_tests.
TEST(Admission, DISABLED_Screenshots)
{
    Fixture f;
    f.add(QStringLiteral("张三"), QStringLiteral("男"), QStringLiteral("2005-03-07"), 512.5);
    f.add(QStringLiteral("李四"), QStringLiteral("女"));
    TDToSchlF& w = f.open();
    w.resize(1000, 500);
    w.show();
    // Holds no expectations; the pictures are for the eye, and fixed names let a new run overwrite
    // the last one.
    w.grab().save(QStringLiteral("/tmp/admit-list.png"));
    LDmlF->ADOQyToSchl.first();
    f.dialog(&TDToSchlF::modifyStudent, [&](TDNewMdiStuF& d) {
        d.grab().save(QStringLiteral("/tmp/admit-dialog.png"));
        d.reject();
    });
}
