/*
 * Covers the filter dialog from its condition table to the SQL it yields and the file that keeps
 * its rows. Rows of caption, operator, value and link are checked first, then turned into one
 * condition, which JoinCondition adds to the caller's statement. The dialog tests answer the modal
 * window and the message boxes through Seams handlers and queued answers, so an answer has to be
 * queued before the click that needs it. The last test leaves the dialog out and runs the built
 * conditions against a real database.
 */
#include "framework/filter/LFilter.h"

#include "platform/dataset/MemTable.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Modal.h"
#include "support/Installation.h"
#include "support/Seams.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QFile>
#include <QPushButton>
#include <QToolButton>
#include <gtest/gtest.h>

using db::FieldType;

namespace {

// The fields a list offers: one of each kind the builder tells apart.
struct Source {
    ds::MemTable t;
    Source()
    {
        t.addFieldDef("Name", FieldType::String, 20);
        t.addFieldDef("Sex", FieldType::String, 4);
        t.addFieldDef("Age", FieldType::Integer);
        t.addFieldDef("Height", FieldType::Float);
        t.addFieldDef("BornDate", FieldType::Date);
        t.addFieldDef("Paid", FieldType::Boolean);
        t.addFieldDef("Fee", FieldType::BCD, 2);
        t.createDataset();
    }
    void offer(TLFilterF& f) const
    {
        // Captions are paired with fields by position, so this list must keep the order and the
        // number of the addFieldDef calls above.
        const char* captions[] = {"姓名", "性别", "年龄", "身高", "出生日期", "已缴", "费用"};
        for (int i = 0; i < t.fieldCount(); ++i)
            f.AddField(QString::fromUtf8(captions[i]), t.field(i));
    }
};

// Reads one field of all rows as text without moving the current record. A value that was never
// set comes out as an empty string.
QStringList column(ds::MemTable& t, const char* field)
{
    QStringList out;
    const int f = t.fieldByName(QString::fromLatin1(field)).index();
    for (int r = 0; r < t.rowCount(); ++r)
        out << t.valueAt(r, f).toString();
    return out;
}

} // namespace

// Each case fills the condition table and presses "执行(&E)", answering Yes to the question.
TEST(Filter, ExecuteBuildsTheConditionOrRefusesTheFirstFault)
{
    using C = TFilterColumn;
    struct Case {
        const char* what;
        std::vector<TFilterRow> rows;
        const char* sql = nullptr;     // accepted with this condition, or
        const char* message = nullptr; // refused with this message at row/column
        int row = 0;
        // A row's link joins it to the row after it. In the case of three rows, the "或者" of the
        // second stands before Age, and the link of the third does not appear.
        C column = C::Caption;
    } cases[] = {
        {"empty table", {}, nullptr, "你没有设置查询条件！"},
        {"no value with 等于", {{"姓名", "等于", "", "并且"}}, "\"Name\" is null "},
        {"no value with 不等于", {{"姓名", "不等于", "空值", "并且"}}, "\"Name\" is not null "},
        {"no value with 大于", {{"姓名", "大于", "", "并且"}}, nullptr,
         "查询条件设置错误：[空值]只有用‘等于’、‘不等于’来查找！", 0, C::Operator},
        {"a quote in a text", {{"姓名", "等于", "x' or '1'='1", "并且"}}, "\"Name\" = 'x'' or ''1''=''1'"},
        {"包含", {{"姓名", "包含", "abc", "并且"}}, "\"Name\" like '%abc%' escape '\\'"},
        {"不包含", {{"姓名", "不包含", "a'b", "并且"}}, "\"Name\" not like '%a''b%' escape '\\'"},
        {"包含 the marks themselves", {{"姓名", "包含", "5%_\\", "并且"}}, "\"Name\" like '%5\\%\\_\\\\%' escape '\\'"},
        {"3.5 on a float", {{"身高", "等于", "3.5", "并且"}}, nullptr, "你录入的数值数据有误，请重新录入！", 0, C::Value},
        {"3 on a float", {{"身高", "等于", "3", "并且"}}, "\"Height\" = 3"},
        {"integer written anew", {{"年龄", "大于等于", " 012", "并且"}}, "\"Age\" >= 12"},
        {"text on an integer", {{"年龄", "等于", "1 or 1=1", "并且"}}, nullptr, "你录入的数值数据有误，请重新录入！", 0, C::Value},
        {"a date", {{"出生日期", "大于", "2010-9-1", "并且"}}, "\"BornDate\" > #2010-09-01#"},
        {"an impossible date", {{"出生日期", "大于", "2010-2-30", "并且"}}, nullptr, "你录入的日期型数据有误，请重新录入！", 0, C::Value},
        {"a boolean", {{"已缴", "等于", "true", "并且"}}, "\"Paid\" = True"},
        {"not a boolean", {{"已缴", "等于", "是", "并且"}}, nullptr, "你录入的数值数据有误，请重新录入！", 0, C::Value},
        {"a decimal", {{"费用", "小于", "012.50", "并且"}}, "\"Fee\" < 12.50"},
        {"包含 on a number", {{"年龄", "包含", "3", "并且"}}, nullptr, "查询条件设置错误：只有文字数据才能进行模糊查找！", 0, C::Operator},
        {"three rows",
         {{"姓名", "等于", "A", "并且"}, {"性别", "等于", "男", "或者"}, {"年龄", "小于", "3", "并且"}},
         "\"Name\" = 'A' and \"Sex\" = '男' or \"Age\" < 3"},
        {"a caption gone", {{"姓名", "等于", "A", "并且"}, {"旧列", "等于", "B", "并且"}}, nullptr, "数据列 [旧列] 不存在！", 1,
         C::Caption},
    };
    const Source src;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testsupport::Seams seams;
        // Queued for refused cases too. There the message must be the only text shown, which
        // proves that the question was not reached.
        seams.prompter.yes();
        bool stayedOpen = false;
        int row = -1, col = -1, accepted = -1;
        QString sql;
        QStringList values;
        seams.modal.on("TLFilterF", [&](QDialog& d) {
            auto& f = static_cast<TLFilterF&>(d);
            // The empty first value leaves the row number FID to the table.
            for (const TFilterRow& r : c.rows)
                f.ClientDataSet1.appendRecord({QVariant(), r.caption, r.op, r.value, r.link});
            f.Button1->click();
            // Read straight after the click: an accepted dialog has hidden itself, a refused one
            // is still visible and has to be closed with Button2 so that the modal call can end.
            stayedOpen = f.isVisible();
            accepted = f.Accepted;
            sql = f.ConditionSQL;
            // recNo counts from 1 and the expected row from 0. With the missing caption in the
            // second row, recNo is 2 and row is 1.
            row = f.ClientDataSet1.recNo() - 1;
            col = f.DBGrid1->selectedIndex();
            values = column(f.ClientDataSet1, "FilterValue");
            if (stayedOpen)
                f.Button2->click();
            return f.result();
        });
        TLFilterF f;
        src.offer(f);
        const int result = ui::showModal(f);
        if (c.sql) {
            EXPECT_EQ(sql, QString::fromUtf8(c.sql));
            EXPECT_EQ(accepted, 1);
            EXPECT_EQ(result, QDialog::Accepted);
            EXPECT_TRUE(seams.prompter.messages().isEmpty()) << seams.prompter.last().toStdString();
            EXPECT_EQ(seams.prompter.texts(), QStringList{"您确定要执行此查询吗？"});
            for (const QString& v : values)
                EXPECT_FALSE(v.isEmpty()); // an empty value became "空值"
        } else {
            EXPECT_EQ(seams.prompter.texts(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_TRUE(stayedOpen);
            EXPECT_EQ(accepted, 0);
            EXPECT_TRUE(sql.isEmpty());
            // An empty table has no row to point at, so its position is not compared.
            if (!c.rows.empty()) {
                EXPECT_EQ(row, c.row);
                EXPECT_EQ(col, int(c.column));
            }
            EXPECT_EQ(result, QDialog::Rejected);
            // Cancelling after a refusal must not leave the dialog marked as accepted.
            EXPECT_EQ(f.Accepted, 0);
        }
    }
}

TEST(Filter, CommandsAddDeleteAndClearRows)
{
    testsupport::Seams seams;
    const Source src;
    TLFilterF f;
    src.offer(f);
    f.show();
    // A new row starts with the first caption offered, "等于" and "并且", and the selection goes to
    // its value cell, the part still to be filled in.
    f.AddLabel->click();
    f.AddLabel->click();
    EXPECT_EQ(column(f.ClientDataSet1, "FieldCaption"), (QStringList{"姓名", "姓名"}));
    EXPECT_EQ(column(f.ClientDataSet1, "Operater"), (QStringList{"等于", "等于"}));
    EXPECT_EQ(column(f.ClientDataSet1, "Linker"), (QStringList{"并且", "并且"}));
    EXPECT_EQ(column(f.ClientDataSet1, "FID"), (QStringList{"1", "2"}));
    EXPECT_EQ(f.ClientDataSet1.recNo(), 2);
    EXPECT_EQ(f.DBGrid1->selectedIndex(), int(TFilterColumn::Value));
    // Captions, operators and links come from the pick lists only.
    const ui::GridColumn caption = f.DBGrid1->column(0);
    EXPECT_EQ(caption.pickList.size(), 7);
    // Checked before it is called on the next line. A false answer drops the typed character; the
    // value column has no such filter and takes free text.
    ASSERT_TRUE(caption.keyFilter);
    EXPECT_FALSE(caption.keyFilter(QLatin1Char('a')));
    EXPECT_FALSE(f.DBGrid1->column(2).keyFilter);
    EXPECT_EQ(f.DBGrid1->column(1).pickList, FilterOperators());
    // a double click (as the window system sends it) opens the pick list of a caption or an operator
    for (int col : {0, 1}) {
        const QPointF at = f.DBGrid1->visualRect(f.DBGrid1->model()->index(0, col)).center();
        // A double click is four events: press, release, double click, release. Sending the double
        // click alone would skip the first click, which Qt delivers as an ordinary press and
        // release.
        for (QEvent::Type t : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                               QEvent::MouseButtonRelease}) {
            QMouseEvent e(t, at, f.DBGrid1->viewport()->mapToGlobal(at), Qt::LeftButton,
                          t == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(f.DBGrid1->viewport(), &e);
        }
        EXPECT_TRUE(f.DBGrid1->isEditing()) << col;
        EXPECT_NE(f.DBGrid1->viewport()->findChild<QComboBox*>(), nullptr) << col;
        // Ends the edit, so the combo box found in the next pass belongs to the next column.
        f.DBGrid1->postEdit();
    }
    // The double clicks were made in row 0. Moving to the last record makes the deletion below hit
    // FID 2 and leave FID 1.
    f.ClientDataSet1.last();

    // The first deletion is answered No and must keep both rows; the second is answered Yes.
    seams.prompter.no().yes();
    f.DeleteLabel->click();
    EXPECT_EQ(f.ClientDataSet1.recordCount(), 2);
    f.DeleteLabel->click();
    EXPECT_EQ(column(f.ClientDataSet1, "FID"), QStringList{"1"});
    f.AddLabel->click();
    seams.prompter.yes();
    f.ClearLabel->click();
    EXPECT_TRUE(f.ClientDataSet1.isEmpty());
    f.ClearLabel->click(); // nothing to ask
    // Three questions for four clicks: clearing a table that is already empty asks nothing.
    EXPECT_EQ(seams.prompter.texts(), (QStringList{"真的要删除这个条件吗？", "真的要删除这个条件吗？", "真的要删除全部条件吗？"}));
}

// The caller's protocol over the filter file: a cancelled dialog still saves its rows, and rows whose
// caption the list no longer offers are loaded but refused on execution.
TEST(Filter, FileKeepsRowsThroughCancelAndRefusesCaptionsGone)
{
    testsupport::Installation inst;
    const QString file = inst.file("Temp/StudtnesRS.Flt");
    const Source src;
    testsupport::Seams seams;
    seams.modal.once("TLFilterF", [](QDialog& d) {
        auto& f = static_cast<TLFilterF&>(d);
        f.AddLabel->click();
        f.DBGrid1->datasetModel()->setCellText(0, int(TFilterColumn::Value), QStringLiteral("张三"));
        f.Button2->click();
        return f.result();
    });
    // This run offers a single caption, "旧列", so the row added by the handler gets it. Cancelling
    // returns no condition, yet the file must exist afterwards.
    const auto first = RunFilterDialog(nullptr, file, [&](TLFilterF& f) { f.AddField(QStringLiteral("旧列"), src.t.field(0)); });
    EXPECT_FALSE(first.has_value());
    ASSERT_TRUE(QFile::exists(file));

    // One Yes is enough for two clicks on Button1: the first is refused because of the caption
    // before the question is asked, so the answer is left for the second.
    seams.prompter.yes();
    seams.modal.once("TLFilterF", [](QDialog& d) {
        auto& f = static_cast<TLFilterF&>(d);
        EXPECT_EQ(column(f.ClientDataSet1, "FieldCaption"), QStringList{"旧列"});
        EXPECT_EQ(column(f.ClientDataSet1, "FilterValue"), QStringList{"张三"});
        f.Button1->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.DBGrid1->selectedIndex(), int(TFilterColumn::Caption));
        // Correcting the caption in the open dialog must be enough to execute; the value loaded
        // from the file stays.
        f.DBGrid1->datasetModel()->setCellText(0, int(TFilterColumn::Caption), QStringLiteral("姓名"));
        f.Button1->click();
        return f.result();
    });
    const auto second = RunFilterDialog(nullptr, file, [&](TLFilterF& f) { src.offer(f); });
    EXPECT_EQ(seams.prompter.texts(), (QStringList{"数据列 [旧列] 不存在！", "您确定要执行此查询吗？"}));
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(*second, QStringLiteral("\"Name\" = '张三'"));

    // The file now holds the corrected caption, so an accepted dialog saves its rows as well.
    TLFilterF again;
    EXPECT_TRUE(again.LoadConditions(file));
    EXPECT_EQ(column(again.ClientDataSet1, "FieldCaption"), QStringList{"姓名"});
}

TEST(Filter, DamagedOrForeignFileIsRefusedAndTheDialogOpensEmpty)
{
    testsupport::Installation inst;
    const QString file = inst.file("Temp/Studtnes.Flt");
    QByteArray good;
    {
        TLFilterF f;
        f.ClientDataSet1.appendRecord({QVariant(), "姓名", "等于", "A", "并且"});
        // A valid packet of the dialog's own table, needed to make the truncated case.
        good = f.ClientDataSet1.saveToBytes();
    }
    // This packet is well formed but has two other fields. It must be refused for its structure,
    // since loading it would replace the five fields the dialog works with.
    ds::MemTable other;
    other.addFieldDef("FID", FieldType::AutoInc);
    other.addFieldDef("Score", FieldType::Float);
    other.createDataset();
    other.appendRecord({QVariant(), 1.5});
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {{"garbage", QByteArray("not a packet at all")},
                 {"truncated", good.left(good.size() - 5)},
                 {"another table's packet", other.saveToBytes()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile out(file);
        // Written anew in each pass, because the dialog run of the pass before saved an empty
        // table over it.
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(c.bytes);
        out.close();
        testsupport::Seams seams;
        int rows = -1, fields = -1;
        seams.modal.on("TLFilterF", [&](QDialog& d) {
            auto& f = static_cast<TLFilterF&>(d);
            rows = f.ClientDataSet1.recordCount();
            fields = f.ClientDataSet1.fieldCount();
            f.Button2->click();
            return f.result();
        });
        // No fields are offered here, as the handler just counts what was loaded and cancels.
        EXPECT_FALSE(RunFilterDialog(nullptr, file, {}).has_value());
        EXPECT_EQ(rows, 0);
        EXPECT_EQ(fields, 5);
        ASSERT_EQ(seams.prompter.messages().size(), 1);
        EXPECT_TRUE(seams.prompter.last().contains(QStringLiteral("过滤条件文件")));
        EXPECT_TRUE(seams.prompter.last().contains(QStringLiteral("Studtnes.Flt")));
        TLFilterF reread; // the empty table was saved in its place
        EXPECT_TRUE(reread.LoadConditions(file));
    }
}

// Joined by JoinCondition, a condition with an "或者" row stays inside the caller's branch.
TEST(Filter, JoinedConditionNeverLeavesTheBranch)
{
    testsupport::Installation inst;
    db::Connection c(inst.sharedDb());
    c.open();
    c.execute("Delete from XStudents");
    c.execute("Delete from XClassStru");
    // Creates a unit and returns its ID. The branch below takes codes starting with 10, so unit 11
    // and its students lie outside it.
    const auto unit = [&](const char* code) {
        c.execute("Insert into XClassStru (UnitCode, UnitCode_c, CodeLevel, CodeKind) values (:C, :C, 2, 1)",
                  {{"C", QString::fromLatin1(code)}});
        return c.scalar("Select ID from XClassStru where UnitCode=:C", {{"C", QString::fromLatin1(code)}}).toInt();
    };
    const int a = unit("10"), b = unit("11");
    // The name is also used as the student number, so one parameter fills both columns.
    const auto student = [&](int cls, const char* name, const char* sex, QDate born) {
        c.execute("Insert into XStudents (ClassID, StudentNo, Name, Sex, BornDate) values (:C, :N, :N, :S, :B)",
                  {{"C", cls}, {"N", QString::fromUtf8(name)}, {"S", QString::fromUtf8(sex)}, {"B", born}});
    };
    student(a, "张三", "男", QDate(2011, 1, 1));
    student(a, "李四", "女", QDate(2009, 5, 5));
    student(b, "王五", "男", QDate(2011, 3, 3));
    student(b, "赵六", "女", QDate(2012, 1, 1));

    db::Query list(&c);
    list.setSql("Select * From XStudents Where ClassID in (Select ID from XClassStru where UnitCode Like '10%')");
    list.open();
    const QString branch = list.sql().text();
    // The type of BornDate is taken from the open query instead of being fixed here, so the date
    // condition is built for the type this connection reports.
    const QList<TFilterField> fields = {{"姓名", "Name", FieldType::String},
                                        {"性别", "Sex", FieldType::String},
                                        {"出生日期", "BornDate", list.fieldByName("BornDate").dataType()}};
    // The ordering is appended as text, so the statement passed in must end with its conditions.
    // Sorting by ID gives the students in the order they were inserted.
    const auto names = [&](const QString& sql) {
        db::Query q(&c);
        q.setSql(sql + " order by ID");
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName("Name").asString();
        return out;
    };
    const struct {
        const char* what;
        std::vector<TFilterRow> rows;
        QStringList expect;
    } cases[] = {
        {"an or row", {{"性别", "等于", "男", "或者"}, {"姓名", "等于", "王五", "并且"}}, {"张三"}},
        {"a quote", {{"姓名", "等于", "x' or '1'='1", "并且"}}, {}},
        {"a date", {{"出生日期", "大于", "2010-9-1", "并且"}}, {"张三"}},
        {"包含", {{"姓名", "包含", "四", "并且"}}, {"李四"}},
        {"not missing", {{"性别", "不等于", "空值", "或者"}, {"姓名", "等于", "赵六", "并且"}}, {"张三", "李四"}},
    };
    // Traced for the first case: the condition matches 张三 and 王五, but 王五 is in unit 11. Because
    // the joined condition is held together as one, the branch removes him and 张三 is left.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The rows are checked before the condition is built from them, the same order in all the
        // cases here.
        ASSERT_FALSE(CheckFilterRows(k.rows, fields).has_value());
        const QString condition = BuildFilterCondition(k.rows, fields);
        EXPECT_EQ(names(JoinCondition(branch, condition)), k.expect);
    }
    // "包含" means contains: a typed % or _ (or the escape mark) is that very character.
    student(a, "五成%", "男", QDate(2011, 1, 1));
    student(a, "下_线", "男", QDate(2011, 1, 1));
    student(a, "反\\斜", "男", QDate(2011, 1, 1));
    // In LIKE a bare _ stands for any one character and a bare % for any text, so without the
    // escape the first two searches would return all five students of the branch. The last case is
    // the reverse: everyone but 下_线.
    const struct {
        const char* op;
        const char* value;
        QStringList expect;
    } marks[] = {
        {"包含", "_", {"下_线"}},
        {"包含", "%", {"五成%"}},
        {"包含", "\\", {"反\\斜"}},
        {"包含", "成%", {"五成%"}},
        {"不包含", "_", {"张三", "李四", "五成%", "反\\斜"}},
    };
    for (const auto& k : marks) {
        SCOPED_TRACE(k.value);
        const std::vector<TFilterRow> rows{{"姓名", QString::fromUtf8(k.op), QString::fromUtf8(k.value), "并且"}};
        ASSERT_FALSE(CheckFilterRows(rows, fields).has_value());
        EXPECT_EQ(names(JoinCondition(branch, BuildFilterCondition(rows, fields))), k.expect);
    }
    // A NUL cannot be part of a statement: refused with a message at the value, whatever the operator.
    for (const char* op : {"等于", "包含", "不包含"}) {
        SCOPED_TRACE(op);
        // The first row is valid, so the fault has to name row 1. The text is joined from pieces
        // around QChar(0), because a C string would end at the NUL.
        const std::vector<TFilterRow> nul{
            {"姓名", "等于", "A", "并且"}, {"姓名", QString::fromUtf8(op), QStringLiteral("张") + QChar(0) + QStringLiteral("三"), "并且"}};
        const auto fault = CheckFilterRows(nul, fields);
        ASSERT_TRUE(fault.has_value());
        EXPECT_EQ(fault->row, 1);
        EXPECT_EQ(fault->column, TFilterColumn::Value);
        EXPECT_EQ(fault->message, QStringLiteral("查询值中含有不能使用的字符，请重新录入！"));
    }
    // All three are male and in the branch, so they would also turn up in the unbracketed query
    // below, which expects exactly two names.
    c.execute("Delete from XStudents where Name in ('五成%', '下_线', '反\\斜')");

    // Without the brackets the "或者" row escapes the branch.
    const QString open = BuildFilterCondition(cases[0].rows, fields);
    // AND binds tighter than OR, so this reads as (branch and male) or named 王五, and the second
    // part lets in a student of unit 11.
    EXPECT_EQ(names(branch + " and " + open), (QStringList{"张三", "王五"}));
    // An empty condition must give the statement back unchanged, with no dangling joining word.
    EXPECT_EQ(JoinCondition(branch, QString()), branch);
    // The third argument replaces the joining word, for a statement that has no Where of its own
    // yet.
    EXPECT_EQ(JoinCondition("Select * From XToSchool", open, " Where "),
              "Select * From XToSchool Where (" + open + ")");
}
