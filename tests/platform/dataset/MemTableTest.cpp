/*
 * Tests a MemTable that works in memory without a database: automatic numbers, change log,
 * sorting, filters and the packet form in which it is saved. Posted changes collect in the log,
 * from which they can be undone one by one, cancelled together, merged into the rows or taken out
 * as a delta. The helpers change rows through the cursor, which counts records from 1, and read
 * them back by index from 0 in the current order. The last test compares the log with a plain list
 * over hundreds of steps.
 */
#include "platform/dataset/MemTable.h"

#include <QDate>
#include <QTemporaryDir>
#include <set>
#include <gtest/gtest.h>

using db::FieldType;
using ds::MemTable;
using Status = ds::MemTable::UpdateStatus;

namespace {

// The query-condition table: FID numbers the rows, texts count GBK bytes.
void defineConditions(MemTable& t)
{
    t.clearFieldDefs();
    // A Chinese character takes two bytes in GBK, so a size of 10 holds five of them.
    t.setSizesInGbkBytes(true);
    t.addFieldDef("FID", FieldType::AutoInc);
    t.addFieldDef("FieldCaption", FieldType::String, 30);
    t.addFieldDef("Operater", FieldType::String, 10);
    t.addFieldDef("FilterValue", FieldType::String, 50);
    t.addFieldDef("Linker", FieldType::String, 10);
    t.addIndex("Index1", "FID");
    // With this index chosen the rows come in FID order until a test selects another one.
    t.setIndexName("Index1");
    t.createDataset();
}

void addCondition(MemTable& t, const QString& caption, const QString& op, const QString& value, const QString& link)
{
    // The null in first place leaves FID to the automatic numbering.
    t.appendRecord({QVariant(), caption, op, value, link});
}

// Walks the rows as the table shows them at the moment, in index order and without those a filter
// hides.
QStringList column(MemTable& t, const QString& field)
{
    QStringList out;
    const int f = t.fieldByName(field).index();
    for (int r = 0; r < t.rowCount(); ++r)
        out << (t.isNullAt(r, f) ? QStringLiteral("<null>") : t.displayTextAt(r, f));
    return out;
}

// A loaded table: three conditions, log merged.
struct Conditions : ::testing::Test {
    MemTable t;
    void SetUp() override
    {
        defineConditions(t);
        addCondition(t, "姓名", "等于", "张三", "并且");
        addCondition(t, "性别", "不等于", "男", "或者");
        addCondition(t, "学号", "包含", "2024", "并且");
        // The three appends would count as changes; merging makes them the base, so a test starts
        // with a change count of 0.
        t.mergeChangeLog();
    }
    // One call adds one step to the log, even when the same row was changed before.
    void setValue(int recNo, const QString& field, const QVariant& v)
    {
        t.setRecNo(recNo);
        t.edit();
        t.fieldByName(field).setValue(v);
        t.post();
    }
};

} // namespace

TEST_F(Conditions, AutoIncrementNumbersRowsAndNeverReusesANumber)
{
    EXPECT_EQ(column(t, "FID"), (QStringList{"1", "2", "3"}));
    t.last();
    t.remove();
    // Number 3 went with its row, yet the new row takes 4: counting goes on from the last number
    // given, not from the highest one present.
    addCondition(t, "年龄", "大于", "10", "并且");
    EXPECT_EQ(column(t, "FID"), (QStringList{"1", "2", "4"}));
}

TEST_F(Conditions, EditTwiceThenUndoStepsBackOneChangeAtATime)
{
    t.setRecNo(3);
    const auto mark = t.bookmark();
    setValue(2, "FilterValue", "女");
    // Row 2 goes from 男 to 女 to 未知. The second edit does not replace the first in the log, so
    // there are two steps to take back.
    setValue(2, "FilterValue", "未知");
    EXPECT_EQ(t.changeCount(), 2);
    int posts = 0;
    t.afterPost = [&](db::Dataset&) { ++posts; };
    // Moves the cursor off the changed row, so that the undo has to bring it back to record 2.
    t.first();
    ASSERT_TRUE(t.undoLastChange(true));
    EXPECT_EQ(t.recNo(), 2) << "the cursor follows the change";
    EXPECT_EQ(t.fieldByName("FilterValue").asString(), "女");
    EXPECT_EQ(t.updateStatus(), Status::Modified);
    ASSERT_TRUE(t.undoLastChange());
    EXPECT_EQ(t.fieldByName("FilterValue").asString(), "男");
    EXPECT_EQ(t.updateStatus(), Status::Unmodified);
    EXPECT_EQ(t.changeCount(), 0);
    EXPECT_FALSE(t.undoLastChange());
    EXPECT_EQ(posts, 0) << "an undo is not a post the window hears of";
    EXPECT_NO_THROW(t.gotoBookmark(mark)) << "bookmarks outlive an undo of an edit";
    EXPECT_EQ(t.fieldByName("FieldCaption").asString(), "学号");
}

TEST_F(Conditions, UndoOfADeleteBringsTheRowBackInItsPlace)
{
    // Under the FID index, sorting alone would put the row back in the middle; in load order the
    // undo itself has to restore the place.
    t.setIndexName({}); // load order
    t.setRecNo(2);
    t.remove();
    EXPECT_EQ(column(t, "FieldCaption"), (QStringList{"姓名", "学号"}));
    t.undoLastChange();
    EXPECT_EQ(column(t, "FieldCaption"), (QStringList{"姓名", "性别", "学号"}));
    EXPECT_EQ(t.fieldByName("FieldCaption").asString(), "性别");
}

TEST_F(Conditions, InsertThenDeleteLeavesNoTrace)
{
    addCondition(t, "年龄", "大于", "10", "并且");
    EXPECT_EQ(t.changeCount(), 1);
    EXPECT_EQ(t.updateStatus(), Status::Inserted);
    // The append left the cursor on the new row, so this removes it. The logged insertion is
    // dropped and no deletion is added, which brings the count from 1 to 0.
    t.remove();
    EXPECT_EQ(t.changeCount(), 0);
    EXPECT_EQ(t.delta()->recordCount(), 0);
    EXPECT_EQ(t.recordCount(), 3);
}

TEST_F(Conditions, UndoOfAPendingInsertCancelsIt)
{
    t.append();
    t.fieldByName("FieldCaption").setValue("年龄");
    // The row is not posted yet, so the log has no entry to take back; the undo ends the insertion
    // and still returns true.
    ASSERT_TRUE(t.undoLastChange());
    EXPECT_EQ(t.state(), db::Dataset::State::Browse);
    EXPECT_EQ(t.recordCount(), 3);
    EXPECT_EQ(t.changeCount(), 0);
}

TEST_F(Conditions, CancelUpdatesRestoresEverythingAndMergeKeepsIt)
{
    setValue(1, "Linker", "或者");
    t.setRecNo(3);
    t.remove();
    addCondition(t, "年龄", "大于", "10", "并且");
    // Takes back an edit, a deletion and an insertion in one call, down to the state of the last
    // merge.
    t.cancelUpdates();
    EXPECT_EQ(t.changeCount(), 0);
    EXPECT_EQ(column(t, "Linker"), (QStringList{"并且", "或者", "并且"}));
    EXPECT_EQ(column(t, "FieldCaption"), (QStringList{"姓名", "性别", "学号"}));

    setValue(1, "Linker", "或者");
    // The edited text is now the base, so there is nothing left to undo and the new value stays.
    t.mergeChangeLog();
    EXPECT_EQ(t.changeCount(), 0);
    EXPECT_FALSE(t.undoLastChange());
    EXPECT_EQ(column(t, "Linker").first(), "或者");
}

TEST_F(Conditions, DeltaKeepsUnassignedApartFromNull)
{
    setValue(1, "FilterValue", QVariant()); // emptied: null in the delta
    // A second edit of the same row: the delta gives one changed record for both edits, holding
    // the two changed fields.
    setValue(1, "Operater", "不等于");
    t.setRecNo(2);
    t.remove();
    addCondition(t, "年龄", "大于", "10", "并且");
    t.setRecNo(4);
    t.edit();
    t.fieldByName("FilterValue").setValue("12"); // an inserted row shows its latest values
    t.post();

    // Four records come out: row 1 as loaded, the changes of row 1, the deleted row and the
    // inserted row. The later edit of the inserted row gets no record of its own. The caller owns
    // the table returned.
    std::unique_ptr<MemTable> d = t.delta();
    ASSERT_EQ(d->recordCount(), 4);
    const int op = d->fieldByName("Operater").index(), val = d->fieldByName("FilterValue").index(),
              cap = d->fieldByName("FieldCaption").index(), fid = d->fieldByName("FID").index();
    // row 1 as loaded, then its changes: unchanged fields unassigned, the emptied one null
    d->first();
    EXPECT_EQ(d->updateStatus(), Status::Unmodified);
    EXPECT_EQ(d->fieldByName("FilterValue").asString(), "张三");
    d->next();
    EXPECT_EQ(d->updateStatus(), Status::Modified);
    EXPECT_TRUE(d->isNullAt(1, val));
    // Null says the field was emptied, unassigned says it was not touched. If the two were mixed
    // up, writing the delta could wipe columns nobody changed.
    EXPECT_FALSE(d->isUnassignedAt(1, val));
    EXPECT_EQ(d->displayTextAt(1, op), "不等于");
    EXPECT_TRUE(d->isUnassignedAt(1, cap));
    EXPECT_TRUE(d->isUnassignedAt(1, fid));
    d->next();
    EXPECT_EQ(d->updateStatus(), Status::Deleted);
    EXPECT_EQ(d->fieldByName("FieldCaption").asString(), "性别");
    d->next();
    EXPECT_EQ(d->updateStatus(), Status::Inserted);
    EXPECT_EQ(d->fieldByName("FilterValue").asString(), "12");

    // another table receives the log as its data: states and unassigned cells come along, and a
    // filter on the key keeps the rows that hold values as loaded
    MemTable save;
    save.copyFrom(*d);
    EXPECT_EQ(save.recordCount(), 4);
    EXPECT_TRUE(save.isUnassignedAt(1, cap));
    // The changed record has no FID, because FID was not touched, and so drops out; the three
    // others hold theirs and stay.
    save.setFilter("FID <> Null");
    save.setFiltered(true);
    EXPECT_EQ(column(save, "FieldCaption"), (QStringList{"姓名", "性别", "年龄"}));
}

TEST_F(Conditions, TextsCountGbkBytesAndAreRefusedNotCut)
{
    t.first();
    t.edit();
    db::Field& link = t.fieldByName("Linker");
    link.setValue("一二三四五"); // 10 bytes fit
    try {
        // Six characters make 12 bytes against a size of 10. The refusal leaves the field with the
        // five characters it had and the edit open, so the post below still works.
        link.setValue("一二三四五六");
        FAIL() << "a value too wide was taken";
    } catch (const db::Error& e) {
        EXPECT_TRUE(e.message().contains("字节")) << e.message().toStdString();
    }
    EXPECT_EQ(link.asString(), "一二三四五");
    t.post();
}

TEST(MemTableSort, SeveralFieldsAndDescendingIndexes)
{
    MemTable t;
    t.addFieldDef("ClassID", FieldType::Integer);
    t.addFieldDef("Name", FieldType::String, 20);
    t.addFieldDef("Score", FieldType::Float);
    // The third argument lists the fields that run downwards: ClassID rises, and Score falls
    // within each class.
    t.addIndex("ByClassScore", "ClassID;Score", "Score");
    t.createDataset();
    // Loaded out of order and with one null score. Null counts as the smallest score, so e leads
    // class 1 when scores rise and ends it when they fall.
    const QList<QVariantList> rows = {{2, "b", 80.0}, {1, "a", 70.0}, {2, "c", 95.0}, {1, "d", 90.0}, {1, "e", QVariant()}};
    for (const auto& r : rows)
        t.appendRecord(r);
    struct Case {
        const char* how;
        QString order;
        QStringList names;
    } cases[] = {
        {"fields", "ClassID;Score", {"e", "a", "d", "b", "c"}},
        {"field desc", "ClassID DESC;Name", {"b", "c", "a", "d", "e"}},
        {"index", "@ByClassScore", {"d", "a", "e", "c", "b"}},
        {"load order", "", {"b", "a", "c", "d", "e"}},
    };
    for (const auto& c : cases) {
        // A leading @ marks the name of a defined index; other texts are field lists. The empty
        // list follows the index case, so it also shows that the earlier index no longer applies.
        if (c.order.startsWith('@'))
            t.setIndexName(c.order.mid(1));
        else
            t.setIndexFieldNames(c.order);
        EXPECT_EQ(column(t, "Name"), c.names) << c.how;
    }
    EXPECT_THROW(t.setIndexName("Nope"), db::Error);
}

TEST(MemTableSort, FiguresInTextColumnsSortByValueWhenAsked)
{
    MemTable t;
    t.addFieldDef("Name", FieldType::String, 20);
    t.addFieldDef("Count", FieldType::String, 10);
    t.createDataset();
    for (const char* v : {"108", "40", "合计", "101", "", "9.5", "-3"})
        t.appendRecord({QString::fromUtf8(v), QString::fromUtf8(v)});
    t.appendRecord({QStringLiteral("null"), QVariant()});
    t.setIndexFieldNames("Count");
    // Compared as text, character by character: 101 and 108 stand before 40, and 9.5 comes after
    // it.
    EXPECT_EQ(column(t, "Name"), (QStringList{"null", "", "-3", "101", "108", "40", "9.5", "合计"}));
    t.setNumericTextSort(true); // re-sorts at once
    // Now the order is by value, with the word after the numbers. The empty text and null count as
    // equal and keep their load order, in front of the numbers.
    EXPECT_EQ(column(t, "Name"), (QStringList{"", "null", "-3", "9.5", "40", "101", "108", "合计"}));
    t.setIndexFieldNames("Count DESC");
    // Descending turns the groups round but not the rows that compare equal: the empty text still
    // comes before null.
    EXPECT_EQ(column(t, "Name"), (QStringList{"合计", "108", "101", "40", "9.5", "-3", "", "null"}));
}

TEST_F(Conditions, FiltersOverTheRows)
{
    struct Case {
        QString filter;
        QStringList captions;
    } cases[] = {
        {"Linker = '并且'", {"姓名", "学号"}},
        {"Linker = '并且' and FID > 1", {"学号"}},
        {"Operater like '%等于' or FilterValue = '2024'", {"姓名", "性别", "学号"}},
        {"FID in (1, 3)", {"姓名", "学号"}},
        {"not (FID >= 2)", {"姓名"}},
    };
    for (const auto& c : cases) {
        // The pattern '%等于' matches both 等于 and 不等于, which gives rows 1 and 2; the second half of
        // the or adds row 3 by its value 2024.
        t.setFilter(c.filter);
        t.setFiltered(true);
        EXPECT_EQ(column(t, "FieldCaption"), c.captions) << c.filter.toStdString();
    }
    t.setFiltered(false);
    EXPECT_EQ(t.recordCount(), 3);
}

// ---- packets ----

namespace {

// Builds one row with a value in each field and one that is largely null but has an empty Name, so
// that null and empty text can be told apart after a reload. After the merge one edit stays in the
// log: Count of the first row goes from 3 to null.
void fillAllTypes(MemTable& t)
{
    t.addFieldDef("ID", FieldType::AutoInc);
    t.addFieldDef("Name", FieldType::String, 8).sizeInGbkBytes = true;
    t.addFieldDef("Note", FieldType::Memo);
    t.addFieldDef("Count", FieldType::SmallInt);
    t.addFieldDef("Score", FieldType::Float);
    t.addFieldDef("Paid", FieldType::Boolean);
    t.addFieldDef("Born", FieldType::Date);
    t.addFieldDef("Photo", FieldType::Blob);
    t.addIndex("ByName", "Name", "Name");
    t.setIndexFieldNames("Score DESC");
    t.createDataset();
    // The length of the photo is given because its first byte is zero, where a plain C string
    // would end.
    t.appendRecord({QVariant(), "李四", "多行\n备注", 3, 88.5, true, QDate(2010, 9, 1), QByteArray("\x00\x01BM", 4)});
    t.appendRecord({QVariant(), "", QVariant(), QVariant(), 60.0, false, QVariant(), QVariant()});
    t.mergeChangeLog();
    // Score DESC puts 88.5 before 60, so the first record is the filled row.
    t.first();
    t.edit();
    t.fieldByName("Count").setValue(QVariant());
    t.post();
}

} // namespace

TEST(MemTablePacket, RoundTripKeepsDefinitionsRowsAndLog)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Studtnes.Flt");
    MemTable a;
    fillAllTypes(a);
    a.saveToFile(path);

    MemTable b;
    b.loadFromFile(path);
    ASSERT_EQ(b.fieldCount(), a.fieldCount());
    for (int i = 0; i < a.fieldCount(); ++i) {
        EXPECT_EQ(b.field(i).fieldName(), a.field(i).fieldName());
        EXPECT_EQ(b.field(i).dataType(), a.field(i).dataType());
        EXPECT_EQ(b.field(i).size(), a.field(i).size());
        EXPECT_EQ(b.field(i).def().sizeInGbkBytes, a.field(i).def().sizeInGbkBytes);
    }
    EXPECT_EQ(b.indexFieldNames(), "Score DESC");
    ASSERT_EQ(b.indexes().size(), 1u);
    EXPECT_EQ(b.indexes()[0].descFields, "Name");
    ASSERT_EQ(b.recordCount(), 2);
    // Values and null marks are compared separately, so that a null coming back as an empty text
    // would show.
    for (int r = 0; r < 2; ++r)
        for (int f = 0; f < a.fieldCount(); ++f) {
            EXPECT_EQ(b.valueAt(r, f), a.valueAt(r, f)) << r << "," << f;
            EXPECT_EQ(b.isNullAt(r, f), a.isNullAt(r, f)) << r << "," << f;
        }
    EXPECT_EQ(b.fieldByName("Name").asString(), "李四");
    EXPECT_TRUE(b.isNullAt(1, 2)) << "null stays null";
    EXPECT_FALSE(b.isNullAt(1, 1)) << "an empty text stays an empty text";

    // the change log came along: it can be taken back, and new rows go on numbering
    EXPECT_EQ(b.changeCount(), 1);
    // Count was null when the table was saved. Getting 3 back needs the old value in the packet as
    // well as the new one.
    b.undoLastChange();
    EXPECT_EQ(b.fieldByName("Count").asInteger(), 3);
    // The loaded rows have ID 1 and 2, so the counter must travel with the packet to go on at 3.
    // The record may be shorter than the field list.
    b.appendRecord({QVariant(), "王五"});
    EXPECT_EQ(b.fieldByName("ID").asInteger(), 3);
}

TEST(MemTablePacket, DamagedTruncatedOrForeignFilesAreRefusedAndChangeNothing)
{
    MemTable src;
    fillAllTypes(src);
    const QByteArray good = src.saveToBytes();
    // The header takes 20 bytes. Without it the body can be altered and sealed again with a header
    // that fits.
    const QByteArray body = good.mid(20);
    auto flip = [](QByteArray b, int at) {
        // XOR with a mask that is not zero changes the byte whatever it held.
        b[at] = char(b[at] ^ 0x5A);
        return b;
    };
    QByteArray badVersion = good;
    // Byte 8 lies in the header and belongs to the version, so this is refused for its version
    // although the body is untouched.
    badVersion[8] = 9;
    // a body that passes the checksum but claims a field type that does not exist
    QByteArray badType = body;
    // The offset is 4 + 4 + 2 = 10, the type of the first field.
    badType[4 + 4 + 2] = char(99); // u32 count, u32 name length, "ID", type
    // The texts tell the stages of the check apart: a wrong beginning is foreign, missing bytes
    // are incomplete, altered or extra bytes are damage. The two sealed bodies have a fitting
    // checksum and are refused for their content alone; the last one claims a count in the
    // billions with nothing behind it.
    struct Case {
        const char* what;
        QByteArray bytes;
        const char* says;
    } cases[] = {
        {"empty", QByteArray(), "不是本系统的数据文件"},
        {"foreign", QByteArray("PK\x03\x04 not ours at all, a zip file"), "不是本系统的数据文件"},
        {"header only", good.left(20), "不完整"},
        {"truncated", good.left(good.size() - 7), "不完整"},
        {"cut in the header", good.left(12), "不完整"},
        {"a flipped byte", flip(good, good.size() / 2), "已损坏"},
        {"trailing bytes", good + "xx", "已损坏"},
        {"a newer version", badVersion, "版本"},
        {"an unknown field type", ds::detail::sealPacket(badType), "类型"},
        {"an impossible count", ds::detail::sealPacket(QByteArray("\xff\xff\xff\x7f", 4)), "个数"},
    };
    MemTable t;
    defineConditions(t);
    // This row is left unmerged, so the table has five fields, one record and one logged change to
    // lose. A load that replaced anything before the whole packet was accepted would disturb one
    // of them.
    addCondition(t, "姓名", "等于", "张三", "并且");
    for (const auto& c : cases) {
        try {
            t.loadFromBytes(c.bytes);
            ADD_FAILURE() << c.what << " was taken";
        } catch (const db::Error& e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(c.says))) << c.what << ": " << e.message().toStdString();
        }
        EXPECT_TRUE(t.active()) << c.what;
        EXPECT_EQ(t.fieldCount(), 5) << c.what;
        EXPECT_EQ(column(t, "FieldCaption"), QStringList{"姓名"}) << c.what;
        EXPECT_EQ(t.changeCount(), 1) << c.what;
    }
    EXPECT_THROW(t.loadFromFile("/nonexistent/x.Flt"), db::Error);
    EXPECT_EQ(t.recordCount(), 1);
}

// A field's name is the user's text: the refusals quote it as it stands, "%1" and all.
TEST(MemTablePacket, RefusalsQuoteAFieldNameHoldingPercentSigns)
{
    const QString name = QStringLiteral("数学%1[\"%2\"]");
    MemTable src;
    src.addFieldDef(name, FieldType::Integer);
    src.addFieldDef("备注", FieldType::String, 4);
    src.createDataset();
    const QByteArray body = src.saveToBytes().mid(20);
    const QByteArray utf8 = name.toUtf8();
    QByteArray badType = body;
    // In UTF-8 the name takes 14 bytes, 6 for the two Chinese characters and 8 for the rest, which
    // puts the type at 4 + 4 + 14 = 22.
    badType[4 + 4 + utf8.size()] = char(99); // u32 count, u32 name length, the name, type
    try {
        MemTable t;
        t.loadFromBytes(ds::detail::sealPacket(badType));
        ADD_FAILURE() << "an unknown type was taken";
    } catch (const db::Error& e) {
        // With chained arg calls a %1 that came in with the name would be taken as the place for
        // the next value. The expected text is joined with + for the same reason.
        EXPECT_TRUE(e.message().contains(QStringLiteral("字段 [") + name + QStringLiteral("] 的类型 99 不能识别")))
            << e.message().toStdString();
    }
    // The same for a value too long for its field, itself holding "%2".
    MemTable t;
    // GBK sizes are not switched on here, so the size counts characters: 3 are allowed and the
    // value below has 6.
    t.addFieldDef(name, FieldType::String, 3);
    t.createDataset();
    t.append();
    try {
        t.fieldByName(name).setValue(QStringLiteral("%2%3%4"));
        ADD_FAILURE() << "an overlong value was taken";
    } catch (const db::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("字段 [") + name + QStringLiteral("] 的内容太长：最多 3 个字符，“%2%3%4”有 6 个字符。"))
            << e.message().toStdString();
    }
}

// Random edits, deletes, appends, undos, merges and cancels against a plain list of rows.
TEST(MemTableLog, AgreesWithASimpleModelOverManyChanges)
{
    using Rows = std::vector<std::pair<int, QString>>;
    MemTable t;
    t.addFieldDef("K", FieldType::Integer);
    t.addFieldDef("V", FieldType::String, 10);
    t.createDataset();
    Rows rows;
    for (int k = 0; k < 8; ++k) {
        t.appendRecord({k, QStringLiteral("v%1").arg(k)});
        rows.push_back({k, QStringLiteral("v%1").arg(k)});
    }
    t.mergeChangeLog();
    std::vector<Rows> undo; // the rows before each logged change
    // The rows at the last merge, which is where cancelUpdates goes back to.
    Rows merged = rows;
    // A key stays in this set when its insertion is undone. That does no harm, since nextKey only
    // rises and a later row cannot get the same key.
    std::set<int> insertedSinceMerge;
    int nextKey = 100;
    // A fixed start gives the same sequence in each run, so a failing step can be repeated.
    quint32 seed = 12345;
    auto rnd = [&](int n) {
        seed = seed * 1103515245u + 12345u;
        // Takes the high bits, because the low bits of a generator of this kind repeat after short
        // periods.
        return int((seed >> 16) % quint32(n));
    };
    // ASSERT_TRUE returns from the lambda and not from the test, so the step goes on after a
    // failed search and the comparison below reports it too.
    auto locateRow = [&](int key) { ASSERT_TRUE(t.locate("K", key)) << key; };
    for (int step = 0; step < 400; ++step) {
        // Of the ten numbers 0 to 2 append, 3 to 5 edit, 6 deletes, 7 and 8 undo, and 9 merges or
        // cancels by a second draw. Without rows the step appends, so the branches for edit and
        // delete have a row to pick.
        const int op = rnd(10);
        if (op < 3 || rows.empty()) {
            undo.push_back(rows);
            const int k = nextKey++;
            t.appendRecord({k, QStringLiteral("n%1").arg(k)});
            rows.push_back({k, QStringLiteral("n%1").arg(k)});
            insertedSinceMerge.insert(k);
        } else if (op < 6) {
            auto& r = rows[size_t(rnd(int(rows.size())))];
            // The copy has to be taken before r.second changes, because r refers into rows.
            undo.push_back(rows);
            locateRow(r.first);
            t.edit();
            r.second = QStringLiteral("e%1").arg(step);
            t.fieldByName("V").setValue(r.second);
            t.post();
        } else if (op < 7) {
            const int i = rnd(int(rows.size()));
            // Tested before anything is pushed: removing an inserted row shortens the log instead
            // of adding a step, which a stack of snapshots cannot follow.
            if (insertedSinceMerge.count(rows[size_t(i)].first))
                continue; // such a delete leaves no trace in the log; covered elsewhere
            undo.push_back(rows);
            locateRow(rows[size_t(i)].first);
            t.remove();
            rows.erase(rows.begin() + i);
        } else if (op < 9) {
            // The result must be false exactly when no change is logged.
            EXPECT_EQ(t.undoLastChange(), !undo.empty());
            if (!undo.empty()) {
                rows = undo.back();
                undo.pop_back();
            }
        } else if (rnd(2)) {
            t.mergeChangeLog();
            undo.clear();
            merged = rows;
            insertedSinceMerge.clear();
        } else {
            t.cancelUpdates();
            undo.clear();
            // Back to the last merge, however many changes came since; their snapshots are
            // worthless from here on.
            rows = merged;
            insertedSinceMerge.clear();
        }
        // Stops at the first difference, since the steps after it would start from rows that
        // already disagree.
        ASSERT_EQ(t.changeCount(), int(undo.size())) << "step " << step;
        Rows have;
        for (int r = 0; r < t.rowCount(); ++r)
            have.push_back({t.valueAt(r, 0).toInt(), t.valueAt(r, 1).toString()});
        // No index is set, so the rows compare in load order, and an undone deletion has to return
        // to its old position.
        ASSERT_EQ(have, rows) << "step " << step << " op " << op;
    }
}
