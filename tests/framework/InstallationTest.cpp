/*
 * Checks an installed set of databases from the outside: the schema and seed rows of the shared
 * one, the administrator row of the system one, and the clean-up at start-up. The first three
 * tests open a connection to one file of an Installation and read it with plain SQL, comparing
 * with the tables below, fixed counts or the set-up values. The last test differs: it leaves
 * debris through a child process and then constructs TLDmlF to see it removed.
 */
#include "framework/startup/LDml.h"
#include "framework/accounts/Password.h"
#include "platform/db/Files.h"
#include "platform/db/Protected.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "support/Installation.h"

#include <QDirIterator>
#include <QFile>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using db::FieldType;
using testsupport::Installation;

namespace {

// One expected column type. The table name is pasted into a query as it stands, so it must be a
// plain identifier.
struct Col {
    const char* table;
    const char* column;
    FieldType type;
};

// Columns whose type the windows branch on.
const Col TypedColumns[] = {
    {"XClassStru", "ID", FieldType::AutoInc},          {"XClassStru", "UnitCode", FieldType::String},
    {"XClassStru", "CodeKind", FieldType::Integer},    {"XClassStru", "ClassStartDate", FieldType::DateTime},
    {"XClassStru", "OverDate", FieldType::DateTime},   {"XClassStru", "LayQuotiety", FieldType::Float},
    {"XStudents", "ID", FieldType::AutoInc},           {"XStudents", "BornDate", FieldType::DateTime},
    {"XStudents", "Photo", FieldType::Graphic},        {"XStudents", "State", FieldType::Integer},
    {"XStudents", "StudentKind", FieldType::Integer},  {"XToSchool", "ClassID", FieldType::Integer},
    {"XToSchool", "Score", FieldType::Float},          {"XOverStudents", "ID", FieldType::Integer},
    {"XOverStudents", "OverDate", FieldType::DateTime}, {"XUnconvty", "ChangeKind", FieldType::Integer},
    {"XStopClass", "IsResume", FieldType::Integer},    {"XLost", "IsUnLost", FieldType::Integer},
    {"XCodeData", "CodeValue", FieldType::String},     {"XDataDict", "FieldDataCode", FieldType::Integer},
    {"CExam", "ID", FieldType::AutoInc},               {"CSubjects", "ExamID", FieldType::Integer},
};

// Names that must exist before any start-up has run; tableExists has to answer for each of them.
const char* const SharedObjects[] = {
    "XClassStru", "XStudentNoRole", "XStateSet", "XCodeData", "XDataDict", "XToSchool", "XStudents",
    "XOverStudents", "XUnconvty", "XInClassZ", "XOutClassZ", "XInClassJ", "XOutClassJ", "XDegrade", "XSkipGrade",
    "XStopClass", "XResumeClass", "XLost", "XUnLost", "XLeaveSchool", "XDied", "XHortation", "XPunish", "XResume",
    "XFamilial", "XRemark", "XKaoQing", "VResume", "VFamilial", "VRemark", "VKaoQing", "VStateTotal", "CExam",
    "CSubjects", "CTeachers", "CTeacherCode"};

QVariant scalar(db::Connection& c, const QString& sql) { return c.scalar(sql); }

} // namespace

TEST(Installation, SchoolDatabaseHoldsEveryShippedObjectWithItsTypes)
{
    Installation inst;
    db::Connection c(inst.sharedDb());
    c.open();
    for (const char* name : SharedObjects)
        EXPECT_TRUE(c.tableExists(QString::fromLatin1(name))) << name;
    // Start-up makes these; they are not shipped.
    for (const char* name : {"ZSign", "ZSignTable", "XSign_Up", "XHealth", "VHealth", "VSign_Up"})
        EXPECT_FALSE(c.tableExists(QString::fromLatin1(name))) << name;

    for (const Col& col : TypedColumns) {
        db::Query q(&c);
        // The condition is never true, so no row is read, yet the open query still describes its
        // columns, even for an empty table.
        q.setSql(QStringLiteral("Select * from %1 where 1=0").arg(QString::fromLatin1(col.table)));
        q.open();
        const db::Field* f = q.findField(QString::fromLatin1(col.column));
        // Stops the test here, since the next check dereferences the field.
        ASSERT_NE(f, nullptr) << col.table << "." << col.column;
        EXPECT_EQ(f->dataType(), col.type) << col.table << "." << col.column << " is "
                                           << db::fieldTypeName(f->dataType()).toStdString();
    }
}

TEST(Installation, SeedRowsAreConsistent)
{
    Installation inst;
    db::Connection c(inst.sharedDb());
    c.open();
    // The school is the one top unit, from the build settings.
    EXPECT_EQ(scalar(c, QStringLiteral("Select UnitCode from XClassStru where CodeLevel=1")).toString(),
              testsupport::setupValue(QStringLiteral("School"), QStringLiteral("Code")));
    EXPECT_EQ(scalar(c, QStringLiteral("Select CodeKind from XClassStru where CodeLevel=1")).toInt(), -1);
    // Every dictionary code reference names a marker row.
    EXPECT_EQ(scalar(c, QStringLiteral("Select Count(*) from XDataDict where FieldDataCode>0 and FieldDataCode not in "
                                       "(Select ID from XCodeData where CodeValue='#Keep Kind#')")).toInt(), 0);
    // Every configured action names a student state.
    EXPECT_EQ(scalar(c, QStringLiteral("Select Count(*) from XStateSet")).toInt(), 9);
    // Marker rows are left out of the inner list, so an action pointing at the marker of the state
    // type counts as an error.
    EXPECT_EQ(scalar(c, QStringLiteral("Select Count(*) from XStateSet where StateID not in (Select ID from XCodeData "
                                       "where CodeTypeName='学生状态' and CodeValue<>'#Keep Kind#')")).toInt(), 0);
    // One marker per code type, and the 56 nationalities.
    EXPECT_EQ(scalar(c, QStringLiteral("Select Count(*) from (Select CodeTypeName from XCodeData where "
                                       "CodeValue='#Keep Kind#' group by CodeTypeName having Count(*)>1)")).toInt(), 0);
    // The marker row of the type is not a value and is left out; with one marker the count would
    // otherwise be 57.
    EXPECT_EQ(scalar(c, QStringLiteral("Select Count(*) from XCodeData where CodeTypeName='民族' and "
                                       "CodeValue<>'#Keep Kind#'")).toInt(), 56);
    for (const char* table : {"XStudents", "XToSchool", "XOverStudents", "XUnconvty", "XHortation", "XPunish",
                              "XResume", "XFamilial", "XRemark", "XKaoQing"})
        EXPECT_GT(scalar(c, QStringLiteral("Select Count(*) from XDataDict where TableName='%1'")
                                .arg(QString::fromLatin1(table))).toInt(), 0) << table;
    // The subject template.
    EXPECT_GT(scalar(c, QStringLiteral("Select Count(*) from CSubjects where ExamID=-1")).toInt(), 3);
}

TEST(Installation, AdministratorPasswordIsStoredHashedOnly)
{
    Installation inst;
    db::Connection c(inst.systemDb());
    c.open();
    db::Query q(&c);
    q.setSql(QStringLiteral("Select * from LUsers"));
    q.open();
    // Exactly one account is shipped; the fields below are read from that record, so the test
    // stops without it.
    ASSERT_EQ(q.recordCount(), 1);
    const QString password = testsupport::setupValue(QStringLiteral("Administrator"), QStringLiteral("Password"));
    EXPECT_EQ(q.fieldByName(QStringLiteral("UserName")).asString(),
              testsupport::setupValue(QStringLiteral("Administrator"), QStringLiteral("Name")));
    const QString stored = q.fieldByName(QStringLiteral("PassWord")).asString();
    // Three separate demands: the text does not contain the password, it has the form of a hash,
    // and it verifies against the password. A hash of some other password would pass the first two
    // alone.
    EXPECT_FALSE(stored.contains(password));
    EXPECT_TRUE(fw::isHashedSecret(stored));
    EXPECT_TRUE(fw::verifySecret(stored, password));
    for (const char* flag : {"SuperUser", "SysUser", "CanLogin"})
        EXPECT_EQ(q.fieldByName(QString::fromLatin1(flag)).asInteger(), 1) << flag;
    EXPECT_EQ(q.fieldByName(QStringLiteral("OnLine")).asInteger(), 0);
    EXPECT_EQ(scalar(c, QStringLiteral("Select Count(*) from SysCfg where ConfigName='TotalStudentState'")).toInt(), 1);
}

TEST(Installation, StartUpRemovesWhatAProgramThatDiedLeftBehind)
{
    Installation inst;
    const QString sealed = inst.file(QStringLiteral("DBOut/t.mdb"));
    // sealFile reads a plain file and writes the sealed one, so a temporary copy is its source and
    // is deleted afterwards.
    ASSERT_TRUE(QFile::copy(inst.sharedDb(), sealed + QStringLiteral(".plain")));
    db::sealFile(sealed + QStringLiteral(".plain"), sealed, QStringLiteral("pw"));
    QFile::remove(sealed + QStringLiteral(".plain"));
    // A copy of the program killed while a sealed file was open, and an older version's scratch copy.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The temp root is set in the child alone, as the two processes have separate memory after the
    // fork. Ending with _exit runs no destructors, so the connection is not closed and its working
    // file stays under Temp, as after a kill.
    if (child == 0) {
        db::setTempRoot(inst.file(QStringLiteral("Temp")));
        db::Connection c(QStringLiteral("Data Source=%1;Jet OLEDB:Database Password=pw").arg(sealed));
        c.open();
        ::_exit(0);
    }
    // The child has to be gone before Temp is searched, or the leftover might not be there yet.
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(QFile::copy(inst.sharedDb(), inst.file(QStringLiteral("Datas/HVCompact.MDB"))));
    // Lists the files under Temp at any depth, hidden ones too. Files named lock are not counted.
    auto plaintext = [&] {
        QStringList found;
        QDirIterator it(inst.file(QStringLiteral("Temp")), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString f = it.next();
            if (!f.endsWith(QStringLiteral("/lock")))
                found << f;
        }
        return found;
    };
    // Proves that there is something to remove; otherwise the empty list expected below would pass
    // without any clean-up.
    ASSERT_EQ(plaintext().size(), 1);
    {
        // Both checks run while dml is alive, so the removal has to be the work of its
        // constructor, not of its destructor.
        TLDmlF dml(fw::Program::Grade, inst.path());
        EXPECT_EQ(plaintext(), QStringList());
        EXPECT_FALSE(QFile::exists(inst.file(QStringLiteral("Datas/HVCompact.MDB"))));
    }
    // The temp root is a process-wide setting that outlives dml, so it is reset for the tests that
    // follow.
    db::setTempRoot(QString());
}
