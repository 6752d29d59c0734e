/*
 * Brings an opened database up to the tables, views and columns the programs expect, by comparing
 * its present names with a built-in list and running the statements of each absent entry. After
 * that it replaces an outdated statistic view and, for the grade variant, adds one column.
 * TLDmlF::open runs it through startupWrite, which repeats the whole step while the file is busy,
 * so every part first checks whether its work is already done.
 */
#include "framework/startup/RuntimeSchema.h"

#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QStringList>

namespace {

// The first statement creates the object and the others index it. The name must equal the one in
// the CREATE statement: it is what later starts look up, and a mismatch would make them run the
// CREATE again.
struct RuntimeObject {
    const char* name;
    std::vector<const char*> statements;
};

// Tables stand before the views that join them. Both views also read XStudents, which no entry
// creates, so it has to come with the database.
const std::vector<RuntimeObject>& runtimeObjects()
{
    static const std::vector<RuntimeObject> objects = {
        {"ZSign",
         {"CREATE TABLE ZSign (ID IDENTITY(1,1) PRIMARY KEY, SignName Text(100) Null, ExamName Text(50) Null, "
          "TExamName Text(50) Null, WExamName Text(50) Null, LExamName Text(50) Null)"}},
        {"ZSignTable",
         {"CREATE TABLE ZSignTable (ID IDENTITY(1,1) PRIMARY KEY, SignID Int Default -1, ClassID Int Default 0, "
          "StudentNo Text(15) Null, Name Text(12) Null, ExamNumber Text(15) Null, TExamNumber Text(15) Null, "
          "WExamNumber Text(15) Null, LExamNumber Text(15) Null, Sex Text(2) Null, BornDate DateTime, "
          "MsgPlace Text(50) Null, GradNumber Int, StudentType Text(8), SignType Text(12) Null, "
          "LWish1 Text(50) Null, LWish2 Text(50) Null, LWish3 Text(50) Null, LWish4 Text(50) Null, "
          "Wish1 Text(50) Null, Wish2 Text(50) Null, Wish3 Text(50) Null, Wish4 Text(50) Null)",
          "CREATE INDEX SignID ON ZSignTable (SignID)", "CREATE INDEX ClassID ON ZSignTable (ClassID)",
          "CREATE INDEX StudentNo ON ZSignTable (StudentNo)", "CREATE INDEX Sex ON ZSignTable (Sex)"}},
        {"XSign_Up",
         {"CREATE TABLE XSign_Up (ID IDENTITY(1,1) PRIMARY KEY, StudentID Int Default -1, "
          "Year1_UpTerm Text(50) Null, Year1_DownTerm Text(50) Null, Year2_UpTerm Text(50) Null, "
          "Year2_DownTerm Text(50) Null, Year3_UpTerm Text(50) Null, Year3_DownTerm Text(50) Null, "
          "Year4_UpTerm Text(50) Null, Year4_DownTerm Text(50) Null, Year5_UpTerm Text(50) Null, "
          "Year5_DownTerm Text(50) Null, Year6_UpTerm Text(50) Null, Year6_DownTerm Text(50) Null)",
          "CREATE INDEX StudentID ON XSign_Up (StudentID)"}},
        {"XHealth",
         {"CREATE TABLE XHealth (ID IDENTITY(1,1) PRIMARY KEY, StudentID Int Default -0, AcademicYear Text(20) Null, "
          "Term Text(10) Null, SG_Stature Text(10) Null, TZ_Avoirdupois Text(10) Null, SL_Eye_Left Text(10) Null, "
          "SL_Eye_Right Text(10) Null, XW_Circumference Text(10) Null, FHL_Vital_capacity Text(10) Null, "
          "LC_Age_Tooth Text(10) Null, H_Note Text(50) Null)",
          "CREATE INDEX StudentID ON XHealth (StudentID)"}},
        {"VHealth",
         {"CREATE VIEW VHealth As SELECT XStudents.ClassID, XStudents.Name AS StuName, XStudents.StudentNo, "
          "XHealth.ID, XHealth.StudentID, XHealth.AcademicYear, XHealth.Term, XHealth.SG_Stature, "
          "XHealth.TZ_Avoirdupois, XHealth.SL_Eye_Left, XHealth.SL_Eye_Right, XHealth.XW_Circumference, "
          "XHealth.FHL_Vital_capacity, XHealth.LC_Age_Tooth, XHealth.H_Note "
          "FROM XHealth INNER JOIN XStudents ON XHealth.StudentID = XStudents.ID"}},
        {"VSign_Up",
         {"CREATE VIEW VSign_Up As SELECT XStudents.ClassID, XStudents.Name AS StuName, XStudents.StudentNo, "
          "XStudents.Sex, XStudents.BornDate, XStudents.PoliticsInfo, XStudents.HouseholderName, "
          "XStudents.HomeAddress, XSign_Up.ID, XSign_Up.StudentID, XSign_Up.Year1_UpTerm, XSign_Up.Year1_DownTerm, "
          "XSign_Up.Year2_UpTerm, XSign_Up.Year2_DownTerm, XSign_Up.Year3_UpTerm, XSign_Up.Year3_DownTerm, "
          "XSign_Up.Year4_UpTerm, XSign_Up.Year4_DownTerm, XSign_Up.Year5_UpTerm, XSign_Up.Year5_DownTerm, "
          "XSign_Up.Year6_UpTerm, XSign_Up.Year6_DownTerm "
          "FROM XSign_Up INNER JOIN XStudents ON XSign_Up.StudentID = XStudents.ID"}},
    };
    return objects;
}

// The state statistic's view counts every student; databases made before left out students not
// attending or lent out (their view names StudentKind), and get the view anew.
const char* const StateTotalView = "CREATE VIEW VStateTotal AS SELECT S.ID, S.ClassID, C.CodeValue FROM XStudents AS S "
                                   "INNER JOIN XCodeData AS C ON S.State = C.ID";

// Ignores letter case, so a table stored as "zsign" counts as ZSign and is not created a second
// time.
bool listed(const QStringList& names, const QString& name)
{
    return names.contains(name, Qt::CaseInsensitive);
}

} // namespace

// Returns 0 both when there is nothing to work on and when the database is already up to date.
// With all six listed objects absent, the list alone runs 1 + 5 + 2 + 2 + 1 + 1 = 12 statements.
int EnsureRuntimeTables(db::Command* command, db::Connection* connection, bool gradeVariant)
{
    if (!command || !connection || !connection->connected())
        return 0;
    // The caller's command is redirected to this connection and afterwards keeps it, along with
    // the text of the last statement run.
    command->setConnection(connection);
    // Read once: a view is made in the same call as the table it reads.
    const QStringList names = connection->tableNames();
    int ran = 0;
    auto run = [&](const QString& sql) {
        command->setCommandText(sql);
        command->execute();
        ++ran;
    };
    // Presence is judged by name alone. A changed CREATE statement in the list therefore reaches
    // only databases that lack the object; an existing table needs its own upgrade step, like the
    // column added at the end.
    for (const RuntimeObject& o : runtimeObjects()) {
        if (listed(names, QString::fromLatin1(o.name)))
            continue;
        for (const char* s : o.statements)
            run(QString::fromLatin1(s));
    }
    // Only an existing VStateTotal is replaced; a database without one does not get it here.
    // SQLite keeps the view's CREATE text in sqlite_master, and StudentKind in that text marks the
    // old form. The new text does not contain the word, so the replacement is not repeated at the
    // next start.
    if (listed(names, QStringLiteral("VStateTotal"))) {
        const QString current =
            connection->scalar(QStringLiteral("Select sql From sqlite_master Where type='view' and name='VStateTotal'"))
                .toString();
        if (current.contains(QStringLiteral("StudentKind"), Qt::CaseInsensitive)) {
            // Both or neither: a start cut short keeps the old view rather than none.
            connection->beginTransaction();
            try {
                run(QStringLiteral("Drop View VStateTotal"));
                run(QString::fromLatin1(StateTotalView));
                connection->commit();
            } catch (...) {
                // The rollback ends the transaction before the error leaves, so a repeated call
                // can begin a new one. The bare throw keeps the original exception, which
                // startupWrite examines to tell a busy file from other errors.
                connection->rollback();
                throw;
            }
        }
    }
    // The table is checked first because the column can only be added to a table that exists.
    if (gradeVariant && listed(names, QStringLiteral("XClassStru"))
        && !connection->fieldNames(QStringLiteral("XClassStru")).contains(QStringLiteral("ExamQuotiety"),
                                                                           Qt::CaseInsensitive)) {
        run(QStringLiteral("Alter Table XClassStru add ExamQuotiety Float Default 1"));
        // Has no Where clause, which is right only straight after the column was added: run at a
        // later start, it would reset every stored value to 1.
        run(QStringLiteral("Update XClassStru Set ExamQuotiety = 1"));
    }
    return ran;
}
