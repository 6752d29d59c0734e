/*
 * Exercises db::Query and db::Command against the fixture's small school database. Each test makes
 * its own SchoolDb, so the changes it makes do not reach the others. The tests follow a query from
 * statement text and parameters through opening, moving, typed reads, searching, filtering and
 * sorting to edits that are posted to the table. Written values are mostly checked through a
 * separate scalar query on the connection, which shows what the table holds and not what the
 * dataset remembers. The expected names and numbers rest on the fixture's four students, with IDs
 * 1 to 4.
 */
#include "DbFixture.h"

#include <gtest/gtest.h>

#include <sqlite3.h>

using dbtest::SchoolDb;

namespace {

// Collects one field over the rows the cursor can reach, so the result reflects the filter and
// sort in force. It then goes back to the row it started from, which lets tests call it between
// cursor checks.
QStringList column(db::Dataset& ds, const QString& field)
{
    QStringList out;
    const auto keep = ds.bookmark();
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.fieldByName(field).asString();
    // Without a usable bookmark there is no row to return to, and the cursor stays at the end of
    // the walk.
    if (keep)
        ds.gotoBookmark(keep);
    return out;
}

// The lines are joined into one statement before it is parsed. '=:' without a space must still
// give a parameter, while the quoted '#Keep Kind#' must be taken neither as a date literal nor as
// a parameter.
TEST(Query, StatementAsLinesWithParametersGluedToEquals)
{
    SchoolDb s;
    db::Query q(s.conn.get());
    q.sql().add(QStringLiteral("Select * "));
    q.sql().add(QStringLiteral("From XCodeData"));
    q.sql().add(QStringLiteral("where CodeTypeName =:ACodeTypeName and "));
    q.sql().add(QStringLiteral("      CodeValue <> '#Keep Kind#'"));
    // An ASSERT, because the rest of the test makes no sense if the parameter was not found.
    ASSERT_EQ(q.parameters().count(), 1);
    // Parameter names are matched without regard to case: the statement spells it ACodeTypeName.
    q.paramByName(QStringLiteral("acodetypename")).setValue(QStringLiteral("学生状态"));
    q.open();
    EXPECT_EQ(column(q, QStringLiteral("CodeValue")), QStringList{"在读"});
    // changing the statement closes the query and keeps the values of the names that stay
    q.sql().add(QStringLiteral(" and CodeKind=:AKind"));
    EXPECT_FALSE(q.active());
    EXPECT_EQ(q.paramByName(QStringLiteral("ACodeTypeName")).value().toString(), QStringLiteral("学生状态"));
    EXPECT_THROW(q.paramByName(QStringLiteral("Missing")), db::Error);
}

// Record numbers run from 1 and are 0 for an empty result. bof and eof are flags beside the
// position: the cursor can stand on a readable row while one of them is set.
TEST(Query, CursorWalksAStaticResult)
{
    SchoolDb s;
    auto q = s.query(QStringLiteral("Select * From XStudents Order By ID"));
    q->open();
    EXPECT_EQ(q->recordCount(), 4);
    EXPECT_TRUE(q->bof());
    EXPECT_EQ(q->recNo(), 1);
    EXPECT_EQ(column(*q, QStringLiteral("StudentNo")), (QStringList{"2026001", "2026002", "2026003", "2026004"}));
    q->last();
    // last() sets eof at once, yet the cursor is still on the fourth row and its fields can be
    // read, as the next check shows. The prior() after it therefore lands on 3, not 4.
    EXPECT_TRUE(q->eof());
    EXPECT_EQ(q->fieldByName(QStringLiteral("Name")).asString(), QStringLiteral("Anna"));
    q->prior();
    EXPECT_EQ(q->recNo(), 3);
    q->setRecNo(2);
    EXPECT_EQ(q->fieldByName(QStringLiteral("Name")).asString(), QStringLiteral("李四"));
    // moveBy answers with the steps actually made: from record 2 of 4 a move by 5 gets 2 rows
    // further, stops on the last one and sets eof.
    EXPECT_EQ(q->moveBy(5), 2);
    EXPECT_TRUE(q->eof());
    q->first();
    // Stepping back from the first row sets bof but leaves the cursor where it is.
    q->prior();
    EXPECT_TRUE(q->bof());
    EXPECT_EQ(q->recNo(), 1);
    // an empty result
    auto e = s.query(QStringLiteral("Select * From XStudents Where ID=-1"));
    e->open();
    EXPECT_TRUE(e->isEmpty());
    EXPECT_TRUE(e->eof() && e->bof());
    EXPECT_EQ(e->recNo(), 0);
    // Fields exist even without rows and read as null, so callers need not test for an empty
    // result before reading one.
    EXPECT_TRUE(e->fieldByName(QStringLiteral("Name")).isNull());
}

TEST(Query, FieldTypesComeFromDeclaredTypes)
{
    SchoolDb s;
    // S.* brings columns with a declared type; N, R and T are expressions, for which SQLite
    // reports no declared type, so their field types have to come from elsewhere, such as the
    // value itself. 'x' becomes a string of the general width 255.
    auto q = s.query(QStringLiteral("Select S.*, Count(*) As N, 1.5 As R, 'x' As T From XStudents S Group By S.ID"));
    q->open();
    using FT = db::FieldType;
    const struct {
        const char* field;
        FT type;
        // For a String it is the width in characters (Name holds 12); types without a meaningful
        // size report 0.
        int size;
    } cases[] = {
        {"ID", FT::AutoInc, 0},     {"ClassID", FT::Integer, 0},  {"Name", FT::String, 12}, {"BornDate", FT::DateTime, 0},
        {"Score", FT::Float, 0},    {"Paid", FT::Currency, 0},    {"Mark", FT::BCD, 2},     {"Active", FT::Boolean, 0},
        {"NoteText", FT::Memo, 0},  {"Photo", FT::Graphic, 0},    {"N", FT::Integer, 0},    {"R", FT::Float, 0},
        {"T", FT::String, 255},
    };
    for (const auto& c : cases) {
        const db::Field& f = q->fieldByName(QString::fromUtf8(c.field));
        EXPECT_EQ(f.dataType(), c.type) << c.field;
        EXPECT_EQ(f.size(), c.size) << c.field;
    }
    // The mapping is also checked on its own, for type names the fixture table need not contain.
    // The width matters as well as the word: Text(20) is a String, but Text without a width is a
    // Memo.
    const struct {
        const char* decl;
        FT type;
    } decls[] = {
        {"Text(20)", FT::String},   {"Text", FT::Memo},       {"Memo", FT::Memo},          {"Char(4)", FT::FixedChar},
        {"NVarChar(9)", FT::WideString}, {"Int", FT::Integer}, {"Long", FT::Integer},       {"Short", FT::SmallInt},
        {"SmallInt", FT::SmallInt}, {"Byte", FT::Word},       {"BigInt", FT::LargeInt},    {"Float", FT::Float},
        {"Double", FT::Float},      {"Single", FT::Float},    {"Real", FT::Float},         {"Currency", FT::Currency},
        {"Money", FT::Currency},    {"Numeric(8,2)", FT::BCD}, {"Decimal(10,0)", FT::BCD}, {"DateTime", FT::DateTime},
        {"Date", FT::Date},         {"Time", FT::Time},       {"Bit", FT::Boolean},        {"YesNo", FT::Boolean},
        {"Logical", FT::Boolean},   {"Counter", FT::AutoInc}, {"AutoIncrement", FT::AutoInc}, {"IDENTITY", FT::AutoInc},
        {"Image", FT::Graphic},     {"LongBinary", FT::Blob}, {"OLEObject", FT::Blob},     {"Blob", FT::Blob},
    };
    for (const auto& d : decls)
        EXPECT_EQ(db::fieldTypeFromDeclared(QString::fromUtf8(d.decl)), d.type) << d.decl;
}

// Follows values in both directions between their stored and their shown form: dates are stored
// padded and shown unpadded, and Booleans are stored as Jet's -1 for true.
TEST(Query, TypedReadsAndStoredForms)
{
    SchoolDb s;
    auto q = s.query(QStringLiteral("Select * From XStudents Where StudentNo='2026001'"));
    q->open();
    EXPECT_EQ(q->fieldByName(QStringLiteral("BornDate")).asDate(), QDate(2010, 3, 5));
    EXPECT_EQ(q->fieldByName(QStringLiteral("BornDate")).asString(), QStringLiteral("2010-3-5"));
    EXPECT_DOUBLE_EQ(q->fieldByName(QStringLiteral("Score")).asFloat(), 60.5);
    // A display format changes displayText alone; the value underneath stays 60.5.
    q->fieldByName(QStringLiteral("Score")).setDisplayFormat(QStringLiteral("0.00"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("Score")).displayText(), QStringLiteral("60.50"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("ClassID")).asInteger(), 2);
    q->edit();
    q->fieldByName(QStringLiteral("Active")).setValue(true);
    q->fieldByName(QStringLiteral("Name")).setValue(QStringLiteral("张三丰"));
    // Typed with slashes and no padding, it must be stored as 2010-03-06. With a single stored
    // form, dates compare and sort correctly as text in SQL.
    q->fieldByName(QStringLiteral("BornDate")).setValue(QStringLiteral("2010/3/6"));
    q->post();
    // The value must be -1 and not 1, because the translator turns True in a condition into -1; a
    // stored 1 would not match 'Active = True'.
    EXPECT_EQ(s.conn->scalar(QStringLiteral("Select Active From XStudents Where StudentNo='2026001'")).toInt(), -1);
    EXPECT_EQ(s.conn->scalar(QStringLiteral("Select BornDate From XStudents Where StudentNo='2026001'")).toString(),
              QStringLiteral("2010-03-06"));
    EXPECT_TRUE(q->fieldByName(QStringLiteral("Active")).asBoolean());
    // reopening the same statement keeps the fields and what was set on them
    db::Field* score = &q->fieldByName(QStringLiteral("Score"));
    q->requery();
    // Compares addresses, not contents: code that holds a pointer to a field can go on using it
    // after a requery.
    EXPECT_EQ(&q->fieldByName(QStringLiteral("Score")), score);
    EXPECT_EQ(score->displayFormat(), QStringLiteral("0.00"));
}

// An integer column of a file written elsewhere may hold what no copy of the program writes: a whole
// number wider than the column, or a real beyond 64 bits. Each reads as the value it is.
TEST(Query, IntegersWiderThanTheirColumnReadAsTheyAre)
{
    SchoolDb s;
    // Int gives the column integer affinity, under which SQLite stores a real as an integer when
    // nothing is lost. So 4.0 comes back as 4, while 3.5 and 1e300 stay reals.
    s.conn->execute(QStringLiteral("Create Table Wide (ID Int, N Int, S SmallInt)"));
    // The values straddle two limits. 3000000000 is above the 32-bit maximum of 2147483647 but
    // fits in 64 bits, and 9223372036854775808.0 is 2^63, one more than the largest signed 64-bit
    // integer, so it can only be held as a real.
    const struct {
        int id;
        QVariant stored;
        QVariant read;
    } cases[] = {
        {1, qlonglong(3000000000LL), qlonglong(3000000000LL)}, {2, 1e300, 1e300}, {3, -1e300, -1e300},
        {4, 9223372036854775808.0, 9223372036854775808.0},    {5, 4.0, 4},      {6, 3.5, 3.5},
        {7, qlonglong(-5), -5},
    };
    for (const auto& c : cases)
        s.conn->execute(QStringLiteral("Insert Into Wide (ID, N) Values (:I, :N)"), {{"I", c.id}, {"N", c.stored}});
    auto q = s.query(QStringLiteral("Select * From Wide Order By ID"));
    q->open();
    // Walks the cases and the cursor in step, which works because the rows are ordered by ID and
    // the cases are listed by ascending id.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const QVariant v = q->fieldByName(QStringLiteral("N")).value();
        EXPECT_EQ(v, c.read) << v.toString().toStdString();
        q->next();
    }
}

TEST(Query, SettingAValueTheFieldCannotTakeIsRefused)
{
    SchoolDb s;
    auto q = s.query(QStringLiteral("Select * From XStudents"));
    q->open();
    // Has to come before edit(): the value is a valid name, so the state of the dataset is the
    // sole reason for the refusal.
    EXPECT_THROW(q->fieldByName(QStringLiteral("Name")).setValue(QStringLiteral("x")), db::Error); // not editing
    q->edit();
    const struct {
        const char* field;
        QVariant value;
    } refused[] = {
        {"ClassID", QStringLiteral("abc")}, {"ClassID", QVariant(qlonglong(1) << 40)}, {"Score", QStringLiteral("八十")},
        {"BornDate", QStringLiteral("2010-2-30")}, {"Active", QStringLiteral("maybe")}, {"ID", QDate(2020, 1, 1)},
    };
    // Each value fails at setValue and not at post. 1 << 40 does not fit a 32-bit integer column,
    // and 2010-2-30 is well formed but no real date. The message must name the field, so that the
    // user can tell which entry was wrong.
    for (const auto& c : refused) {
        try {
            q->fieldByName(QString::fromUtf8(c.field)).setValue(c.value);
            ADD_FAILURE() << c.field;
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.field))) << e.message().toStdString();
        }
    }
    q->cancel();
}

// By default locate wants whole values in exact case; the options relax that. Several fields are
// separated by semicolons and take a list of values in the same order.
TEST(Query, LocateFindsOrLeavesTheCursor)
{
    SchoolDb s;
    auto q = s.query(QStringLiteral("Select * From XStudents Order By ID"));
    q->open();
    q->setRecNo(2);
    const struct {
        const char* fields;
        QVariant values;
        int options;
        int recNo; // 0: not found
    } cases[] = {
        {"Name", QStringLiteral("王五"), 0, 3},
        {"name", QStringLiteral("anna"), 0, 0},
        {"Name", QStringLiteral("anna"), db::Dataset::CaseInsensitive, 4},
        {"StudentNo", QStringLiteral("202600"), db::Dataset::PartialKey, 1},
        {"Sex;Score", QVariantList{QStringLiteral("女"), 90.5}, 0, 4},
        {"Sex;Score", QVariantList{QStringLiteral("女"), 91}, 0, 0},
        {"ClassID", QStringLiteral("2"), 0, 1},
        {"NoteText", QVariant(), 0, 1},
    };
    for (const auto& c : cases) {
        // Starting from record 2 each time shows two things: a miss leaves the cursor at 2, and a
        // search begins at the top and not at the cursor, since ClassID 2, shared by all four
        // students, is found in record 1.
        q->setRecNo(2);
        const bool found = q->locate(QString::fromUtf8(c.fields), c.values, c.options);
        EXPECT_EQ(found, c.recNo != 0) << c.fields;
        EXPECT_EQ(q->recNo(), c.recNo ? c.recNo : 2) << c.fields;
    }
    // lookup returns a field of the matching row in one call, here the Name that belongs to a
    // StudentNo.
    EXPECT_EQ(q->lookup(QStringLiteral("StudentNo"), QStringLiteral("2026003"), QStringLiteral("Name")).toString(),
              QStringLiteral("王五"));
}

// Filters run over the fetched rows but have to agree with what the same condition means in SQL.
// Unlike locate, 'anna' matches Anna here, '= Null' works as 'is null', and dates compare as dates
// even when typed without padding, as in '2011-1-1'.
TEST(Query, FilterEvaluatesTheFormsInMemory)
{
    SchoolDb s;
    auto q = s.query(QStringLiteral("Select * From XStudents Order By ID"));
    q->open();
    q->edit();
    q->fieldByName(QStringLiteral("NoteText")).setValue(QStringLiteral("班长"));
    // Gives one student a note, so that the conditions on Null have a row on either side.
    q->post();
    const struct {
        const char* filter;
        const char* names;
    } cases[] = {
        {"Sex='男'", "张三,王五"},
        {"Sex<>'男'", "李四,Anna"},
        {"Score > 70", "李四,王五,Anna"},
        {"Score >= 70.5 and Score <= 80.5", "李四,王五"},
        {"Score < 61 or Name = 'anna'", "张三,Anna"},
        {"not (Sex = '男')", "李四,Anna"},
        {"(Sex='男' or Sex='女') and ClassID=2", "张三,李四,王五,Anna"},
        {"ID in (1, 3)", "张三,王五"},
        {"StudentNo not in ('2026001','2026002')", "王五,Anna"},
        {"NoteText = Null", "李四,王五,Anna"},
        {"NoteText <> Null", "张三"},
        {"NoteText is null", "李四,王五,Anna"},
        {"Name like '李%'", "李四"},
        {"StudentNo like '%3'", "王五"},
        {"Name not like '%五'", "张三,李四,Anna"},
        {"BornDate >= #2010-6-1# and BornDate < '2011-1-1'", "王五,Anna"},
        {"[Name] = 'It''s'", ""},
    };
    for (const auto& c : cases) {
        // From the second case on, filtering is already active, so setFilter itself must apply the
        // new condition to the rows.
        q->setFilter(QString::fromUtf8(c.filter));
        q->setFiltered(true);
        EXPECT_EQ(column(*q, QStringLiteral("Name")).join(','), QString::fromUtf8(c.names)) << c.filter;
    }
    q->setFiltered(false);
    EXPECT_EQ(q->recordCount(), 4);
    // Filtering is off at this point, so the unknown field and the missing operand are reported
    // when the filter is set and not when it is first used.
    EXPECT_THROW(q->setFilter(QStringLiteral("Nope = 1")), db::Error);
    EXPECT_THROW(q->setFilter(QStringLiteral("Name = ")), db::Error);
}

TEST(Query, SortsByFieldNames)
{
    SchoolDb s;
    auto q = s.query(QStringLiteral("Select * From XStudents"));
    q->open();
    q->locate(QStringLiteral("Name"), QStringLiteral("王五"));
    // DESC belongs to Score alone; Sex still ascends. That puts Anna and 李四 first and orders each
    // pair from the higher score to the lower.
    q->setSort(QStringLiteral("Sex;Score DESC"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("Name")).asString(), QStringLiteral("王五")); // stays on its row
    EXPECT_EQ(column(*q, QStringLiteral("Name")).join(','), QStringLiteral("Anna,李四,王五,张三"));
    // An empty sort brings back the order in which the statement delivered the rows.
    q->setSort(QString());
    EXPECT_EQ(column(*q, QStringLiteral("Name")).join(','), QStringLiteral("张三,李四,王五,Anna"));
    // a sort and a filter given before opening hold once the fields exist
    auto r = s.query(QStringLiteral("Select * From XStudents"));
    // Nothing can be resolved yet, because the field names become known on opening; the settings
    // have to be kept and applied then.
    r->setSort(QStringLiteral("Name DESC"));
    r->setFilter(QStringLiteral("Sex = '男'"));
    r->setFiltered(true);
    r->open();
    EXPECT_EQ(column(*r, QStringLiteral("Name")).join(','), QStringLiteral("王五,张三"));
}

TEST(Query, PostWritesAtOnceByKeyAndAppendsGetTheirKey)
{
    SchoolDb s;
    auto q = s.query(QStringLiteral("Select * From XStudents Where ClassID=2 Order By ID"));
    q->open();
    int afterPost = 0, newRecords = 0, afterDelete = 0;
    q->afterPost = [&](db::Dataset&) { ++afterPost; };
    // Runs during append(), when the new row is already open for editing, so defaults can be set
    // through the fields. It supplies the ClassID that the statement's condition asks for.
    q->onNewRecord = [&](db::Dataset& d) {
        ++newRecords;
        d.fieldByName(QStringLiteral("ClassID")).setValue(2);
    };
    q->afterDelete = [&](db::Dataset&) { ++afterDelete; };
    q->append();
    q->fieldByName(QStringLiteral("Name")).setValue(QStringLiteral("赵六"));
    q->post();
    // The key is given out by the table on insert and has to be read back into the row; without
    // it, later edits of the new row could not find their record.
    EXPECT_EQ(q->fieldByName(QStringLiteral("ID")).asInteger(), 5);
    EXPECT_EQ(q->fieldByName(QStringLiteral("StudentKind")).asInteger(), 0); // the column's default
    EXPECT_EQ(s.conn->scalar(QStringLiteral("Select Name From XStudents Where ID=5")).toString(), QStringLiteral("赵六"));
    q->first();
    q->edit();
    q->fieldByName(QStringLiteral("Score")).setValue(99);
    q->post();
    EXPECT_EQ(s.conn->scalar(QStringLiteral("Select Score From XStudents Where ID=1")).toInt(), 99);
    q->locate(QStringLiteral("ID"), 2);
    q->remove();
    EXPECT_EQ(s.conn->scalar(QStringLiteral("Select Count(*) From XStudents Where ID=2")).toInt(), 0);
    // After a removal the cursor stands on the row that followed the deleted one.
    EXPECT_EQ(q->fieldByName(QStringLiteral("ID")).asInteger(), 3); // the next row
    q->edit();
    q->fieldByName(QStringLiteral("Name")).setValue(QStringLiteral("改了"));
    q->cancel();
    EXPECT_EQ(q->fieldByName(QStringLiteral("Name")).asString(), QStringLiteral("王五"));
    // The two posts are the append and the change of Score; the cancelled edit of the name does
    // not count.
    EXPECT_EQ((std::tuple{afterPost, newRecords, afterDelete}), (std::tuple{2, 1, 1}));
    // moving while editing posts the edit
    q->edit();
    q->fieldByName(QStringLiteral("Name")).setValue(QStringLiteral("王五五"));
    q->next();
    EXPECT_EQ(s.conn->scalar(QStringLiteral("Select Name From XStudents Where ID=3")).toString(), QStringLiteral("王五五"));
    // another copy's view of the file
    db::Connection other(SchoolDb::connectionString(s.file));
    other.open();
    // Five rows after the append less the one removed. A second connection sees this only if the
    // posts were committed, so no transaction may be left open behind them.
    EXPECT_EQ(other.scalar(QStringLiteral("Select Count(*) From XStudents")).toInt(), 4);
}

// What an append leaves in memory is what the table holds: defaults and triggers are read back, even
// a trigger made after the query opened; columns left out without either are null.
TEST(Query, AppendedRowsHoldWhatTheTableStored)
{
    SchoolDb s;
    s.conn->execute(QStringLiteral("CREATE TABLE T (ID IDENTITY(1,1) PRIMARY KEY, A Text(10), B Int, C Int Default 7, "
                                   "D DateTime)"));
    auto q = s.query(QStringLiteral("Select * From T"));
    q->open();
    // One append. The trigger is made just before the fourth and stays for the fifth, so the rows
    // cover inserts before and after it exists.
    struct Case {
        const char* given;   // A;B;C;D as typed, "-" left out
        const char* trigger; // made before the append
    };
    const Case cases[] = {
        {"x;1;-;-", nullptr},           // the default of C
        {"x;2;3;-", nullptr},           // only D left out: null
        {"x;3;4;2010/3/5", nullptr},    // every column given, a typed date
        {"x;4;5;-", "UPDATE T SET B=B*10, D='2001-02-03' WHERE rowid=new.rowid"},
        {"𠮷y;5;6;2010-03-05", nullptr}, // every column given, with the trigger; a character beyond 16 bits
    };
    for (const Case& c : cases) {
        if (c.trigger) {
            // Goes straight to SQLite on the raw handle, so the query is not told that the table
            // now has a trigger and must notice it by itself.
            ASSERT_EQ(sqlite3_exec(s.conn->handle(),
                                   (QStringLiteral("CREATE TRIGGER Tr AFTER INSERT ON T BEGIN ") +
                                    QString::fromUtf8(c.trigger) + QStringLiteral("; END")).toUtf8().constData(),
                                   nullptr, nullptr, nullptr),
                      SQLITE_OK);
        }
        const QStringList given = QString::fromUtf8(c.given).split(';');
        q->append();
        // The columns are named A to D, so the index gives the name. A field marked '-' is not
        // touched at all, which differs from setting it to null: only an omitted column takes its
        // default.
        for (int i = 0; i < 4; ++i)
            if (given[i] != QStringLiteral("-"))
                q->fieldByName(QString(QChar(u'A' + i))).setValue(given[i]);
        q->post();
    }
    auto fresh = s.query(QStringLiteral("Select * From T"));
    fresh->open();
    // Stops here on a wrong count, since the loops below address five rows by number.
    ASSERT_EQ(fresh->recordCount(), 5);
    // Compares the rows kept in memory with a fresh read, cell by cell. Field 0 is the ID, so A to
    // D are fields 1 to 4.
    for (int r = 0; r < 5; ++r)
        for (int f = 0; f < 5; ++f)
            EXPECT_EQ(q->valueAt(r, f), fresh->valueAt(r, f)) << "row " << r << " field " << f;
    EXPECT_EQ(fresh->valueAt(0, 3).toInt(), 7);
    EXPECT_TRUE(fresh->isNullAt(1, 4));
    EXPECT_EQ(fresh->valueAt(2, 4).toDate(), QDate(2010, 3, 5));
    // The trigger turned the typed 4 into 40. Together with the comparison above, this shows that
    // the appending query holds 40 as well.
    EXPECT_EQ(fresh->valueAt(3, 2).toInt(), 40);
    EXPECT_EQ(s.conn->scalar(QStringLiteral("Select D From T Where ID=3")).toString(), QStringLiteral("2010-03-05"));
    // a date that does not exist is refused, in either form
    q->append();
    EXPECT_THROW(q->fieldByName(QStringLiteral("D")).setValue(QStringLiteral("2010-02-30")), db::Error);
    EXPECT_THROW(q->fieldByName(QStringLiteral("D")).setValue(QStringLiteral("2010/2/30")), db::Error);
    q->cancel();
}

TEST(Query, FailedPostsKeepTheEditAndTheFile)
{
    SchoolDb s;
    // Makes a repeated StudentNo fail in the database and not in the field, so that the error
    // arises during post().
    s.conn->execute(QStringLiteral("CREATE UNIQUE INDEX No ON XStudents (StudentNo)"));
    auto q = s.query(QStringLiteral("Select * From XStudents Order By ID"));
    q->open();
    // a text longer than its column: refused whole, with the width in the message
    q->edit();
    try {
        // Thirteen characters for a column of twelve. Nothing is cut off: the value is refused,
        // and the edit goes on with the old one.
        q->fieldByName(QStringLiteral("Name")).setValue(QStringLiteral("一二三四五六七八九十一二三"));
        ADD_FAILURE();
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("12"))) << e.message().toStdString();
    }
    q->fieldByName(QStringLiteral("Name")).setValue(QStringLiteral("一二三四五六七八九十一二")); // exactly 12 fits
    // a statement's text is held to the width too
    EXPECT_THROW(s.conn->execute(QStringLiteral("Update XStudents Set Name = '一二三四五六七八九十一二三'")), db::Error);
    // a unique clash
    q->fieldByName(QStringLiteral("StudentNo")).setValue(QStringLiteral("2026002"));
    EXPECT_THROW(q->post(), db::Error);
    // The record stays in edit after a failed post, so the user can correct the entry or cancel.
    EXPECT_EQ(q->state(), db::Dataset::State::Edit);
    q->cancel();
    // The twelve-character name was valid but belonged to the same post as the clashing number, so
    // it must not have reached the table either.
    EXPECT_EQ(s.conn->scalar(QStringLiteral("Select Name From XStudents Where ID=1")).toString(), QStringLiteral("张三"));
    // a row deleted by another copy
    s.conn->execute(QStringLiteral("Delete From XStudents Where ID=1"));
    q->edit();
    q->fieldByName(QStringLiteral("Score")).setValue(1);
    // The query still holds the row and lets it be edited; post() must notice that its key no
    // longer matches a record instead of reporting success.
    EXPECT_THROW(q->post(), db::Error);
    q->cancel();
}

// Results whose rows do not stand for single records of one table cannot be written back: joins in
// either notation, views and aggregates.
TEST(Query, JoinsAndViewsAreReadOnly)
{
    SchoolDb s;
    s.conn->execute(QStringLiteral("CREATE VIEW VStu As Select ID, Name From XStudents"));
    const char* readOnly[] = {
        "Select S.*, C.CodeValue As CodeValue From XStudents as S INNER JOIN XCodeData As C On S.State=C.ID",
        "Select * From VStu",
        "Select S.Name, C.UnitCode_c From XStudents S, XClassStru C Where S.ClassID = C.ID",
        "Select Count(*) As N From XStudents",
    };
    for (const char* sql : readOnly) {
        auto q = s.query(QString::fromUtf8(sql));
        q->open();
        EXPECT_FALSE(q->canModify()) << sql;
        // canModify has an answer even without rows, but the edit is tried only when there is a
        // current row, so that the error is about being read-only and not about an empty result.
        if (!q->isEmpty()) {
            try {
                q->edit();
                ADD_FAILURE() << sql;
            } catch (const db::Error& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("只读"))) << e.message().toStdString();
            }
        }
    }
    // a subquery in the condition does not make a query read-only
    auto q = s.query(QStringLiteral("Select * From XStudents Where ClassID in (Select ID from XClassStru where UnitCode Like '01%')"));
    // The condition mentions a second table, but the rows still come from XStudents alone and can
    // be written by key.
    q->open();
    EXPECT_TRUE(q->canModify());
    EXPECT_EQ(q->recordCount(), 4);
}

TEST(Query, BlobsAreReadOnlyWhenAsked)
{
    SchoolDb s;
    // Large enough, at 30002 bytes, that fetching it for every row of a list would be wasteful;
    // the test counts how often it is really read.
    const QByteArray photo = QByteArray("BM") + QByteArray(30000, '\x7f');
    s.conn->execute(QStringLiteral("Update XStudents Set Photo = :P Where ID = 2"), {{"P", photo}});
    s.conn->execute(QStringLiteral("Update XStudents Set Photo = '' Where ID = 3"));
    int blobReads = 0;
    // Counts the statements by which the query fetches a single photo, recognised by how their
    // text begins. The lambda captures nothing, as a C callback requires, and so gets the counter
    // through the context pointer.
    sqlite3_trace_v2(s.conn->handle(), SQLITE_TRACE_STMT,
                     [](unsigned, void* ctx, void* p, void*) {
                         const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(p));
                         if (sql && QByteArray(sql).startsWith("SELECT \"Photo\""))
                             ++*static_cast<int*>(ctx);
                         return 0;
                     },
                     &blobReads);
    auto q = s.query(QStringLiteral("Select * From XStudents Order By ID"));
    q->open();
    for (q->first(); !q->eof(); q->next())
        q->fieldByName(QStringLiteral("Name")).asString();
    EXPECT_EQ(blobReads, 0);
    q->first();
    // Whether there is a photo is known without loading it: the read count is still 0 after both
    // null checks.
    EXPECT_TRUE(q->fieldByName(QStringLiteral("Photo")).isNull());
    q->next();
    EXPECT_FALSE(q->fieldByName(QStringLiteral("Photo")).isNull());
    EXPECT_EQ(blobReads, 0);
    // The first call for the bytes costs exactly one read.
    EXPECT_EQ(q->fieldByName(QStringLiteral("Photo")).asBytes(), photo);
    EXPECT_EQ(blobReads, 1);
    q->next();
    EXPECT_TRUE(q->fieldByName(QStringLiteral("Photo")).asBytes().isEmpty());
    // editing another field leaves the photo alone; setting it writes it
    q->prior();
    q->edit();
    q->fieldByName(QStringLiteral("Name")).setValue(QStringLiteral("有照片"));
    q->post();
    // The edit of the name must write neither null nor an empty value over a photo that it did not
    // change.
    EXPECT_EQ(s.conn->scalar(QStringLiteral("Select Photo From XStudents Where ID=2")).toByteArray(), photo);
    q->edit();
    q->fieldByName(QStringLiteral("Photo")).setValue(QByteArray("BMnew"));
    q->post();
    EXPECT_EQ(s.conn->scalar(QStringLiteral("Select Photo From XStudents Where ID=2")).toByteArray(), QByteArray("BMnew"));
    EXPECT_EQ(q->fieldByName(QStringLiteral("Photo")).asBytes(), QByteArray("BMnew"));
    // Switches tracing off while the counter still exists: blobReads is destroyed before the
    // connection in s, which would otherwise keep a pointer to it.
    sqlite3_trace_v2(s.conn->handle(), 0, nullptr, nullptr);
}

TEST(Query, BookmarksAndViewsLearnOfChanges)
{
    SchoolDb s;
    auto q = s.query(QStringLiteral("Select * From XStudents Order By ID"));
    // Keeps the notices as text in the order they arrive, so that a whole sequence can be compared
    // at once. Row numbers in notices start at 0, unlike recNo.
    struct Log : db::DatasetObserver {
        QStringList events;
        void datasetReset(db::Dataset&) override { events << "reset"; }
        void rowChanged(db::Dataset&, int r) override { events << QStringLiteral("changed %1").arg(r); }
        void rowInserted(db::Dataset&, int r) override { events << QStringLiteral("inserted %1").arg(r); }
        void rowRemoved(db::Dataset&, int r) override { events << QStringLiteral("removed %1").arg(r); }
    } log;
    q->addObserver(&log);
    q->open();
    q->setRecNo(3);
    const auto mark = q->bookmark();
    q->first();
    q->gotoBookmark(mark);
    EXPECT_EQ(q->fieldByName(QStringLiteral("Name")).asString(), QStringLiteral("王五"));
    // Drops the notices from opening and moving, so that the next checks see only what follows.
    log.events.clear();
    // While controls are disabled, changes are not announced one by one. The three filter calls
    // end in a single reset on enabling, which tells views to read everything again.
    q->disableControls();
    q->setFilter(QStringLiteral("Sex='男'"));
    q->setFiltered(true);
    q->setFiltered(false);
    EXPECT_TRUE(log.events.isEmpty());
    q->enableControls();
    EXPECT_EQ(log.events, QStringList{"reset"});
    log.events.clear();
    q->last();
    q->append();
    q->fieldByName(QStringLiteral("Name")).setValue(QStringLiteral("新"));
    q->post();
    q->remove();
    // Rows 0 to 3 exist, so the new one is number 4. Only the first and last notices are fixed;
    // those for setting and posting the name may come in between.
    EXPECT_EQ(log.events.first(), QStringLiteral("inserted 4"));
    EXPECT_EQ(log.events.last(), QStringLiteral("removed 4"));
    // Reads a cell by row and field index without moving the cursor, in the same display form as
    // the field gives.
    EXPECT_EQ(q->displayTextAt(0, q->fieldByName(QStringLiteral("BornDate")).index()), QStringLiteral("2010-3-5"));
    // The observer is declared after the query and is destroyed first, so it has to be taken off
    // before the query could notify an object that is gone.
    q->removeObserver(&log);
}

} // namespace

namespace {

// Statements without a result report the number of rows they touched, whether run through a
// Command or through a Query's execSQL.
TEST(Command, RunsWithParametersAndCountsRows)
{
    SchoolDb s;
    db::Command c(s.conn.get());
    c.setCommandText(QStringLiteral("Update XStudents Set State=:AState Where Sex=:ASex"));
    c.paramByName(QStringLiteral("AState")).setValue(7);
    c.paramByName(QStringLiteral("asex")).setValue(QStringLiteral("男"));
    // Two of the four students match the condition on Sex.
    EXPECT_EQ(c.execute(), 2);
    EXPECT_EQ(s.conn->scalar(QStringLiteral("Select Count(*) From XStudents Where State=7")).toInt(), 2);
    // the scratch query runs statements that return no rows
    db::Query q(s.conn.get());
    q.sql().setText(QStringLiteral("Select * Into XStudentsReStru From XStudents"));
    // SELECT INTO is a Jet form that SQLite lacks. The new table is made from the result of the
    // select, and the count is that of the rows copied.
    EXPECT_EQ(q.execSQL(), 4);
    EXPECT_THROW(q.open(), db::Error); // and refuses to read them as rows
    q.sql().setText(QStringLiteral("Drop Table XStudentsReStru"));
    q.execSQL();
    EXPECT_FALSE(s.conn->tableExists(QStringLiteral("XStudentsReStru")));
}

} // namespace
