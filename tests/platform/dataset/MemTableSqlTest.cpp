/*
 * Checks that a MemTable filled by an SQL statement can write its change log back to the database.
 * Rows are loaded, edited in memory, and reach the table when applyUpdates sends the log; the
 * tests then read the database again apart from the MemTable. Either the whole log is written and
 * emptied, or nothing is written and the log stays. The last test follows photos through the same
 * path, where the bytes are fetched late.
 */
#include "platform/dataset/MemTable.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "support/ScratchDb.h"

#include <gtest/gtest.h>

using ds::MemTable;

namespace {

// A school database with a few record-card rows; the MemTable reads them through the connection.
struct CardRows : ::testing::Test {
    // conn refers into scratch, so scratch has to be declared first; t stands last and is
    // therefore destroyed before the connection it points at.
    testsupport::ScratchDb scratch;
    db::Connection& conn = scratch.conn;
    MemTable t;

    void SetUp() override
    {
        conn.execute("Create Table XResume (ID IDENTITY(1,1) PRIMARY KEY, StudentID Integer NOT NULL, "
                     "DateFromTo Text(40), InSchool Text(60))");
        conn.execute("Insert Into XResume (StudentID, DateFromTo, InSchool) Values (7, '2015-2021', '第一小学')");
        conn.execute("Insert Into XResume (StudentID, DateFromTo, InSchool) Values (7, '2021-2024', '第二中学')");
        conn.execute("Insert Into XResume (StudentID, DateFromTo, InSchool) Values (8, '2016-2022', '第三小学')");
        t.setConnection(&conn);
        t.setCommandText("Select * From XResume Where StudentID >= :Low");
        t.setParams({{"Low", 7}});
        // The statement has no Order By, so this index makes record number n the row with ID n,
        // which the edits by record number count on.
        t.setIndexFieldNames("ID");
        t.open();
    }

    // Reads through its own query and not through t, so it shows what the database holds.
    QStringList schools()
    {
        db::Query q(&conn);
        q.setSql("Select InSchool From XResume Order By ID");
        q.open();
        QStringList out;
        for (; !q.eof(); q.next())
            out << (q.fieldByName("InSchool").isNull() ? QStringLiteral("<null>") : q.fieldByName("InSchool").asString());
        return out;
    }

    // recNo counts from 1. The post puts the change in the log; the database sees nothing of it
    // yet.
    void edit(int recNo, const QString& field, const QVariant& v)
    {
        t.setRecNo(recNo);
        t.edit();
        t.fieldByName(field).setValue(v);
        t.post();
    }
};

} // namespace

TEST_F(CardRows, LoadsFromAStatementAndWritesItsLogInOneUnit)
{
    ASSERT_EQ(t.recordCount(), 3);
    edit(1, "InSchool", QVariant()); // emptied
    edit(2, "InSchool", "实验中学");
    t.setRecNo(3);
    t.remove();
    t.append();
    t.fieldByName("StudentID").setValue(8);
    t.fieldByName("InSchool").setValue("第四中学");
    t.post();
    EXPECT_TRUE(t.fieldByName("ID").isNull()) << "the database numbers a new row";

    // The log sets ID 1 to null, gives ID 2 a new text, deletes ID 3 and inserts a row. The list
    // names the key column by which the rows are found.
    t.applyUpdates(conn, "XResume", {"ID"});
    EXPECT_EQ(schools(), (QStringList{"<null>", "实验中学", "第四中学"}));
    EXPECT_EQ(t.changeCount(), 0);
    EXPECT_TRUE(t.locate("InSchool", "第四中学"));
    // 4 and not 3: the number of the deleted row is not given out again.
    EXPECT_EQ(t.fieldByName("ID").asInteger(), 4) << "the new key came back";
}

TEST_F(CardRows, AFailingRowWritesNothingAndKeepsTheLog)
{
    edit(1, "InSchool", "改过的学校");
    t.append();
    t.fieldByName("ID").setReadOnly(false);
    t.fieldByName("ID").setValue(2); // a key that exists: the database refuses the row
    t.fieldByName("StudentID").setValue(9);
    t.post();
    ASSERT_EQ(t.changeCount(), 2);
    // The edit of row 1 comes first in the log; the duplicate key 2 then fails and takes that edit
    // back with it.
    EXPECT_THROW(t.applyUpdates(conn, "XResume", {"ID"}), db::Error);
    EXPECT_EQ(schools(), (QStringList{"第一小学", "第二中学", "第三小学"})) << "the first change was rolled back";
    EXPECT_FALSE(conn.inTransaction());
    EXPECT_EQ(t.changeCount(), 2);

    // a row changed by someone else in the meantime is refused too
    t.undoLastChange();
    // The undo dropped the refused insert and left the edit of row 1. That row is now gone, and an
    // update that meets no row counts as an error.
    conn.execute("Delete From XResume Where ID = 1");
    EXPECT_THROW(t.applyUpdates(conn, "XResume", {"ID"}), db::Error);
    EXPECT_EQ(t.changeCount(), 1);
}

TEST_F(CardRows, ViewColumnsCanBeLeftOut)
{
    MemTable copy;
    copy.copyFrom(t); // rows and fields of another table, log included
    copy.setRecNo(1);
    copy.edit();
    copy.fieldByName("DateFromTo").setValue("2014-2021");
    copy.fieldByName("InSchool").setValue("不写");
    copy.post();
    // The last list names columns to leave out of the writing: DateFromTo is stored, while the
    // edited InSchool stays as the database had it.
    copy.applyUpdates(conn, "XResume", {"ID"}, {"InSchool"});
    EXPECT_EQ(schools().first(), "第一小学");
    EXPECT_EQ(conn.scalar("Select DateFromTo From XResume Where ID = 1").toString(), "2014-2021");
}

TEST(MemTableBlobs, ListingLeavesPhotosUnreadAndEditsKeepThem)
{
    // Rows listed through a statement leave each photo in the file until it is asked for; an edit of
    // another column, its undo, a deletion and its undo keep the photo, and writing the log keeps it.
    testsupport::ScratchDb scratch;
    db::Connection& conn = scratch.conn;
    conn.execute("Create Table XStudents (ID IDENTITY(1,1) PRIMARY KEY, Name Text(20), Photo Image)");
    const QByteArray photo("BM\x01\x02\x03photo", 10);
    conn.execute("Insert Into XStudents (Name, Photo) Values ('甲', :P)", {{"P", photo}});
    conn.execute("Insert Into XStudents (Name) Values ('乙')");
    MemTable t;
    t.setConnection(&conn);
    t.setCommandText("Select * From XStudents Order By ID");
    t.open();
    ASSERT_EQ(t.recordCount(), 2);
    // Rows and columns count from 0 here, so (0, 2) is the photo of the first row. The length must
    // be asked before valueAt below, which reads the photo.
    EXPECT_EQ(t.unreadBlobLength(0, 2), photo.size());
    EXPECT_EQ(t.unreadBlobLength(1, 2), -1); // no photo: nothing to read
    EXPECT_TRUE(t.isNullAt(1, 2));
    EXPECT_EQ(t.valueAt(0, 2).toByteArray(), photo);

    t.first();
    t.edit();
    t.fieldByName("Name").setValue("甲甲");
    t.post();
    EXPECT_EQ(t.fieldByName("Photo").value().toByteArray(), photo);
    t.undoLastChange(true);
    EXPECT_EQ(t.fieldByName("Name").asString(), QStringLiteral("甲"));
    EXPECT_EQ(t.valueAt(0, 2).toByteArray(), photo);

    t.first();
    t.remove();
    t.undoLastChange(true);
    ASSERT_EQ(t.recordCount(), 2);
    EXPECT_EQ(t.valueAt(0, 2).toByteArray(), photo);

    t.first();
    t.edit();
    t.fieldByName("Name").setValue("丙");
    t.post();
    t.applyUpdates(conn, "XStudents", {"ID"});
    EXPECT_EQ(conn.scalar("Select Photo From XStudents Where Name='丙'").toByteArray(), photo);

    // A copy holds the photo itself.
    MemTable copy;
    copy.copyFrom(t);
    // Clearing the column afterwards shows that copy has its own bytes and does not go back to the
    // database for them.
    conn.execute("Update XStudents Set Photo = Null");
    EXPECT_EQ(copy.valueAt(0, 2).toByteArray(), photo);
}
