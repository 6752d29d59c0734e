/*
 * Tests the transfer of chosen classes from one school database to another through a
 * password-sealed file. Most cases follow one path: rows are seeded in the source database,
 * TransferOut writes the file, the source or the file is then altered, and a merge reads the file
 * into either a second installation or the source itself. The fixture holds both databases, the
 * path and the password, so what a test changes after TransferOut is exactly what the merge has to
 * reconcile. Results are read back by unit code or student number, since the row IDs of two
 * installations need not agree. The rest checks which files and targets are refused, the two
 * windows, and the helpers for root codes and target paths.
 */
#include "student/transfer/DDBentry.h"
#include "student/transfer/DDbOut.h"
#include "student/changes/DProcessInfo.h"
#include "student/changes/ClassPlacement.h"
#include "student/changes/DChangeClass.h"
#include "student/changes/DJoinSch.h"
#include "student/changes/DLeaveSch.h"
#include "student/changes/DStopClass.h"
#include "student/changes/Unconvty.h"
#include "framework/helpers/ClassTree.h"
#include "platform/dataset/MemTable.h"
#include "student/statistics/TotalsStats.h"

#include "SchoolFixture.h"
#include "support/DbDump.h"
#include "support/TableRows.h"
#include "framework/startup/RuntimeSchema.h"
#include "platform/db/Query.h"
#include "platform/db/Files.h"
#include "platform/db/Protected.h"
#include "platform/text/IniFile.h"
#include "platform/ui/ListView.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <sqlite3.h>

using namespace rolvane;

namespace {

// Gives an empty array for a file that cannot be opened, while an existing empty file still has a
// 32-byte digest. Comparing two hashes therefore also shows whether a missing file has come into
// being.
QByteArray hashOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Installation A (the fixture's school) transfers out; installation B is a second fresh one.
struct Transfer : testsupport::School {
    // Declared before dst: members are destroyed in reverse order, so the connection goes before
    // the installation whose database it has open.
    testsupport::Installation other;
    db::Connection dst;
    // Read from the ini file of the first installation. TransferOut seals with it and merge()
    // opens with it, so both sides have to use this same value.
    QString password;
    // The one path that TransferOut writes and merge() reads. The window test types the name "out"
    // in order to arrive at this same file.
    QString file;

    Transfer()
    {
        password = TransferPassword(inst.file(QStringLiteral("System/System.Ini")));
        file = inst.file(QStringLiteral("DBOut/out.mdb"));
        dst.open(other.sharedDb());
        db::Command cmd(&dst);
        EnsureRuntimeTables(&cmd, &dst);
        // The rows below give S001 something in each kind of table a test looks at later: photo
        // and state, a card row, a health row and a journal row. Changing them changes the
        // expected counts and log lines further down.
        const int s1 = id("S001");
        c->execute(QStringLiteral("Update XStudents Set Photo=:P, State=5 where ID=:I"), {{"P", QByteArray("JPEGDATA")}, {"I", s1}});
        c->execute(QStringLiteral("Insert Into XResume (StudentID, DateFromTo, InSchool) Values (:S, '2019-2025', '第一小学')"), {{"S", s1}});
        c->execute(QStringLiteral("Insert Into XHealth (StudentID, AcademicYear, Term, SG_Stature) Values (:S, '2025', '上', '150')"), {{"S", s1}});
        // S101 is in the other class. This row is the counterexample that has to stay behind when
        // only the first class is transferred.
        c->execute(QStringLiteral("Insert Into XResume (StudentID, DateFromTo) Values (:S, 'B班')"), {{"S", id("S101")}});
        // A numbering rule hangs on a unit and not on a student, so it tests that rows keyed by
        // UnitID travel with their class.
        c->execute(QStringLiteral("Insert Into XStudentNoRole (UnitID, ValueIndex, RoleName, RoleKind, RoleLen, RoleValue) "
                                  "Values (:U, 0, '顺序号', 3, 2, '')"),
                   {{"U", classA}});
        c->execute(QStringLiteral("Insert Into XUnconvty (ClassID, StudentNo, Name, UnconvKind, UnconvDate) "
                                  "Values (:C, 'S001', '张三', '转入', :D)"),
                   {{"C", classA}, {"D", QDate(2025, 9, 1)}});
    }
    int id(const char* no)
    {
        // count() serves here to read a single integer, the ID. It suits numbers that occur once;
        // tests with repeated numbers look students up by name instead.
        return count(QStringLiteral("Select ID from XStudents where StudentNo=:N"), {{"N", QString::fromLatin1(no)}});
    }
    QList<TClassTreeNodeInfo> chosen(const QStringList& codes)
    {
        QList<TClassTreeNodeInfo> out;
        // Walks the table and not the argument, so the result comes in ID order whatever the order
        // of the codes, and a code without a unit is dropped silently.
        for (const TRow& r : ReadRows(*c, QStringLiteral("Select * from XClassStru order by ID")))
            if (codes.contains(r.text("UnitCode"))) {
                TClassTreeNodeInfo i;
                i.ID = r.integer("ID");
                i.UnitCode = r.text("UnitCode");
                i.ParentCode = r.text("ParentCode");
                i.CodeLevel = r.integer("CodeLevel");
                i.CodeKind = r.integer("CodeKind");
                out << i;
            }
        return out;
    }
    // A leaving change of the student with that number, through the rules of its window.
    template <class Window> void leave(const QString& no, const char* dateColumn, const char* date)
    {
        Window w(nullptr);
        const LeavingRules& r = w.rules();
        CollectedValues v;
        // Names and values are matched by position, so the two lists must stay the same length and
        // in the same order.
        v.names = {QString::fromLatin1(dateColumn)};
        v.values = {QString::fromLatin1(date)};
        // Taken by number alone, so the number must belong to one student. The lookup result is
        // dereferenced in the next step without a check, which makes an existing student a
        // precondition of leave().
        const int sid = c->scalar(QStringLiteral("Select ID From XStudents Where StudentNo=:N"), {{"N", no}}).toInt();
        const QVariantMap row = *ReadStudentRow(c, sid);
        // An empty action code means the change has no state of its own, and -1 is passed in place
        // of a looked-up state ID. The row was read beforehand, so it shows the student as he was
        // before the change.
        ApplyLeavingChange(c, LeavingChangeOf(r, v, r.actionCode.isEmpty() ? -1 : GetStateID(c, r.actionCode)),
                           {sid, row.value("Name").toString(), no}, row);
    }
    // A student transferred in from outside, as the arrival window enters him; answers his number.
    QString arrive(int cls, const char* name, const char* date)
    {
        TDJoinSchF w(nullptr);
        ArrivingStudent a;
        a.sex = QStringLiteral("男");
        // Four names and four values in step. ToClass carries the class name as text, while
        // classId and className below carry the same class again; all three come from cls and must
        // agree.
        a.values.names = {"Name", "InDate", "From", "ToClass"};
        a.values.values = {QString::fromUtf8(name), QString::fromLatin1(date), QStringLiteral("外校"), ClassNameOf(c, cls)};
        a.classId = cls;
        a.className = ClassNameOf(c, cls);
        // The number is made during entry and cannot be known beforehand, so it is handed back for
        // a later leave() of the same student.
        return EnterArrivingStudent(c, w.rules(), a).studentNo;
    }
    QStringList dstList(const QString& sql)
    {
        QStringList out;
        // Takes the first selected column of each row and ignores the others, so a query given to
        // dstList() should select the one it wants first.
        for (const TRow& r : ReadRows(dst, sql))
            out << r.values.value(r.names.first()).toString();
        return out;
    }
    // Merges `file` into `into`, answering the questions from `answers` and collecting the lines.
    QStringList merge(db::Connection& into, const TMergeOptions& o, QList<bool> answers = {}, QStringList* asked = nullptr)
    {
        // Opened anew for each call, because tests call TransferOut again between merges and the
        // file at this path is then a different one.
        db::Connection f;
        f.open(QStringLiteral("Data Source=%1;Jet OLEDB:Database Password=%2;").arg(file, password));
        TTransferMerge m(f, into, o);
        QStringList lines;
        // The second argument of the log callback is dropped; tests compare the text of the lines
        // and their order.
        m.log = [&](const QString& t, int) { lines << t; };
        // Answers are used up in the order the questions come, and once they run out the reply is
        // no. With answers {false, true} the first question is declined, the second accepted and a
        // third declined. A test that expects silence passes `asked` and checks that it stays
        // empty.
        m.ask = [&](const QString& q) {
            if (asked)
                *asked << q;
            return answers.isEmpty() ? false : answers.takeFirst();
        };
        m.run();
        return lines;
    }
};

} // namespace

// Looks into the sealed file itself, without a merge: which tables, units and students it holds,
// and what became of the source.
TEST_F(Transfer, OutKeepsTheChosenClassesAndTheirUnitsInAProtectedFile)
{
    // Two classes of one grade give that grade and the school once each.
    const int classA2 = unit(s + "01", "一年级2班", s + "0", 3, 1, QDate::currentDate());
    student(classA2, "S201", "王五", 0);
    TransferOut(*c, file, chosen({s + "00", s + "01"}), false, password);

    EXPECT_TRUE(db::isProtectedFile(file));
    db::Connection f;
    // The same connection object is used again right after the failed attempt, now with the
    // password.
    EXPECT_ANY_THROW(f.open(file)); // not without the password
    f.open(QStringLiteral("Data Source=%1;Jet OLEDB:Database Password=%2;").arg(file, password));
    QStringList tables = f.tableNames();
    for (QString& t : tables)
        t = t.toLower();
    // Compared as a whole list, so a tenth table in the file fails the test just as a missing one
    // does. Lower-casing beforehand keeps the spelling of the names out of it.
    EXPECT_EQ(tables, (QStringList{"xclassstru", "xfamilial", "xhealth", "xkaoqing", "xremark", "xresume", "xstudentnorole",
                                   "xstudents", "xunconvty"}));
    QStringList codes;
    for (const TRow& r : ReadRows(f, QStringLiteral("Select UnitCode from XClassStru order by UnitCode")))
        codes << r.text("UnitCode");
    // Four units for two classes: the classes s00 and s01, their shared grade s0 and the school s.
    // Climbing from each class separately without a check for duplicates would give six.
    EXPECT_EQ(codes, (QStringList{s, s + "0", s + "00", s + "01"}));
    // Every kind of student goes, photos are emptied, rows of other classes stay behind.
    EXPECT_EQ(f.scalar(QStringLiteral("Select Count(*) from XStudents")).toInt(), 5);
    // The four students of the first class and S201 make the five above; two of them have kind 2
    // or 3, so a filter on ordinary students would show up here.
    EXPECT_EQ(f.scalar(QStringLiteral("Select Count(*) from XStudents where StudentKind in (2,3)")).toInt(), 2);
    EXPECT_EQ(f.scalar(QStringLiteral("Select Count(*) from XStudents where Photo <> ''")).toInt(), 0);
    // Two card rows were seeded, for S001 and S101. One remains because S101's class was not
    // chosen.
    EXPECT_EQ(f.scalar(QStringLiteral("Select Count(*) from XResume")).toInt(), 1);
    EXPECT_EQ(f.scalar(QStringLiteral("Select Count(*) from XStudentNoRole")).toInt(), 1);
    // The IDs are the source's, so the references still hold.
    EXPECT_EQ(f.scalar(QStringLiteral("Select ClassID from XStudents where StudentNo='S001'")).toInt(), classA);
    f.close();
    // The school database is untouched.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from XStudents")), 7);
    EXPECT_TRUE(c->tableExists(QStringLiteral("XCodeData")));

    // The second run writes over the first file. With photos on, the one seeded photo is there,
    // which shows that the zero above came from the option and not from a lost column.
    TransferOut(*c, file, chosen({s + "00"}), true, password);
    f.open(QStringLiteral("Data Source=%1;Jet OLEDB:Database Password=%2;").arg(file, password));
    EXPECT_EQ(f.scalar(QStringLiteral("Select Count(*) from XStudents where Photo <> ''")).toInt(), 1);
}

// The transfer file as pruning a whole copy of the school database makes it: the reference the
// file built from the kept rows must equal, table by table.
QString PrunedWholeCopy(db::Connection& shared, const QString& copy, const QStringList& classCodes, bool photos)
{
    // The pruning below deletes rows and drops tables, so it works on a backup and leaves the
    // shared database as it was.
    db::backupDatabase(shared, copy);
    db::Connection k;
    k.open(copy);
    // Both lists are read before anything is deleted: the loops further down change the very
    // tables and names they walk over.
    const QStringList names = k.tableNames();
    const QList<TRow> units = ReadRows(k, QStringLiteral("Select * from XClassStru order by ID"));
    QStringList kept;
    for (const QString& code : classCodes) {
        kept << code;
        QString parent;
        for (const TRow& u : units)
            if (u.text("UnitCode") == code)
                parent = u.text("ParentCode");
        // Climbs from the class to the top unit. For s00 the parent is s0, which is kept and has a
        // level other than 1, so the loop goes on; then s is kept, its level 1 clears found and
        // the loop ends. A parent that is not in the table ends it as well.
        for (bool found = true; found;) {
            found = false;
            for (const TRow& u : units)
                if (u.text("UnitCode") == parent) {
                    found = u.integer("CodeLevel") != 1;
                    // Two classes of one grade reach the same ancestors, so a parent already kept
                    // is not added again, but the climb still continues past it.
                    if (!kept.contains(parent))
                        kept << parent;
                    parent = u.text("ParentCode");
                    break;
                }
        }
    }
    for (const TRow& u : units)
        if (!kept.contains(u.text("UnitCode")))
            k.execute(QStringLiteral("Delete from XClassStru where ID=:I"), {{"I", u.value("ID")}});
    // The order matters: units went first, then the rows that hang on units, then students, and
    // last the rows that hang on students. Each step tests against what the step before has left.
    k.execute(QStringLiteral("Delete * from XStudentNoRole where Not (UnitID IN(Select ID From XClassStru))"));
    k.execute(QStringLiteral("Delete * from XUnconvty where Not (ClassID IN(Select ID From XClassStru))"));
    // A row whose ClassID is Null survives this. In SQL, Null IN a non-empty set is Null, and so
    // is its negation, so the condition is not met and the row stays. The same holds for Null keys
    // in the other deletes.
    k.execute(QStringLiteral("Delete * from XStudents where Not (ClassID IN(Select ID From XClassStru))"));
    if (!photos)
        k.execute(QStringLiteral("UPDate XStudents  Set Photo=''"));
    for (const char* t : {"XResume", "XFamilial", "XRemark", "XKaoQing", "XHealth"})
        k.execute(QStringLiteral("Delete * from %1 where Not (StudentID IN(Select ID From XStudents))").arg(QLatin1String(t)));
    const QStringList keep{"XStudentNoRole", "XUnconvty", "XClassStru", "XStudents", "XResume", "XFamilial", "XRemark", "XKaoQing", "XHealth"};
    // Views are dropped in a pass of their own, before the tables. The second pass goes through
    // the same list of names, so tableExists() skips those that are already gone.
    for (const QString& n : names)
        if (k.isView(n))
            k.execute(QStringLiteral("Drop Table ") + n);
    for (const QString& n : names)
        if (!keep.contains(n, Qt::CaseInsensitive) && k.tableExists(n))
            k.execute(QStringLiteral("Drop Table ") + n);
    // Closed first, because the compaction that follows works on the file by its path. The empty
    // password fits the copy, which was never sealed.
    k.close();
    EXPECT_TRUE(db::CompactDatabase(copy, QString()));
    return testsupport::dumpDatabase(copy);
}

// Compares full dumps instead of single counts, so a row, column or counter that differs in one of
// the tables is enough to fail. The reference is rebuilt for each case from the same source.
TEST_F(Transfer, TheFileOfTheKeptRowsHoldsWhatPruningAWholeCopyLeaves)
{
    // Rows that hang on nothing (no class, no unit, no student) and rows of other classes.
    const int emptyClass = unit(s + "11", "二年级2班", s + "1", 3, 1, QDate::currentDate());
    // S900 belongs to no class and is still expected in each file: the reference keeps rows with a
    // Null key, and the transfer file has to match it.
    c->execute(QStringLiteral("Insert Into XStudents (ClassID, StudentNo, Name) Values (Null, 'S900', '无班')"));
    c->execute(QStringLiteral("Insert Into XUnconvty (ClassID, StudentNo, Name, UnconvKind) Values (Null, 'S900', '无班', '转出')"));
    c->execute(QStringLiteral("Insert Into XUnconvty (ClassID, StudentNo, Name, UnconvKind) Values (:C, 'S101', '赵六', '借读')"),
               {{"C", classB}});
    c->execute(QStringLiteral("Insert Into XStudentNoRole (UnitID, ValueIndex, RoleName, RoleKind, RoleLen) Values (:U, 1, '学校代码', 0, 3)"),
               {{"U", classB}});
    c->execute(QStringLiteral("Insert Into XHealth (StudentID, AcademicYear) Values (Null, '2024')"));
    c->execute(QStringLiteral("Insert Into XFamilial (StudentID, Name) Values (:S, '张父')"), {{"S", id("S001")}});
    c->execute(QStringLiteral("Insert Into XKaoQing (StudentID) Values (:S)"), {{"S", id("S102")}});
    // Gaps in the keys: the file keeps them, and the counters of the tables it keeps.
    c->execute(QStringLiteral("Delete From XStudents where StudentNo='S002'"));
    // The cases cover one class without and with photos, two classes from different grades, and a
    // class without students. In the last one the file still holds S900 and the other rows with
    // Null keys.
    struct Case {
        QStringList classes;
        bool photos;
    } cases[] = {{{s + "00"}, false}, {{s + "00"}, true}, {{s + "00", s + "10"}, true}, {{s + "11"}, false}};
    ASSERT_GT(emptyClass, 0);
    for (const Case& k : cases) {
        SCOPED_TRACE((k.classes.join(',') + (k.photos ? " photos" : "")).toStdString());
        const QString expected = PrunedWholeCopy(*c, inst.file(QStringLiteral("Temp/reference.mdb")), k.classes, k.photos);
        // Guards the comparison: if the dump had failed and were empty, two empty texts would be
        // equal and the case would pass without testing anything.
        ASSERT_TRUE(expected.contains(QStringLiteral("-- XStudents")));
        TransferOut(*c, file, chosen(k.classes), k.photos, password);
        const QString plain = inst.file(QStringLiteral("Temp/plain.mdb"));
        // The dump cannot read a sealed file, so a plain copy is made for it. It is removed after
        // each case because the next one unseals to the same path.
        db::unsealFile(file, plain, password);
        EXPECT_EQ(testsupport::dumpDatabase(plain).toStdString(), expected.toStdString());
        QFile::remove(plain);
    }
}

// The plain path from one installation to another: the first merge creates everything, the second
// one must recognise it all.
TEST_F(Transfer, RoundTripIntoAnotherInstallation)
{
    TransferOut(*c, file, chosen({s + "00"}), true, password);
    const QByteArray before = hashOf(file);
    const QStringList lines = merge(dst, {true, true, true});
    EXPECT_EQ(hashOf(file), before); // reading never changes the file

    // IDs are given out separately in each database, so the class is found by its unit code and
    // the local ID is used from here on. Using classA from the source could hit another row or
    // none.
    const int localClass = dst.scalar(QStringLiteral("Select ID from XClassStru where UnitCode=:C"), {{"C", s + "00"}}).toInt();
    ASSERT_GT(localClass, 0);
    EXPECT_EQ(dstList(QStringLiteral("Select UnitCode from XClassStru order by UnitCode")), (QStringList{s, s + "0", s + "00"}));
    EXPECT_EQ(dstList(QStringLiteral("Select RoleName from XStudentNoRole where UnitID=") + QString::number(localClass)),
              QStringList{"顺序号"});
    EXPECT_EQ(dstList(QStringLiteral("Select StudentNo from XStudents where ClassID=") + QString::number(localClass) +
                      " order by StudentNo"),
              (QStringList{"S001", "S002", "S008", "S009"}));
    // Looked up anew for the same reason as the class. The card and health rows below are found
    // only if the merge has rewritten their StudentID to this local one.
    const int s1 = dst.scalar(QStringLiteral("Select ID from XStudents where StudentNo='S001'")).toInt();
    EXPECT_EQ(dst.scalar(QStringLiteral("Select State from XStudents where ID=:I"), {{"I", s1}}).toInt(), 5);
    EXPECT_EQ(dst.scalar(QStringLiteral("Select Photo from XStudents where ID=:I"), {{"I", s1}}).toByteArray(), QByteArray("JPEGDATA"));
    EXPECT_EQ(dstList(QStringLiteral("Select InSchool from XResume where StudentID=") + QString::number(s1)), QStringList{"第一小学"});
    EXPECT_EQ(dstList(QStringLiteral("Select SG_Stature from XHealth where StudentID=") + QString::number(s1)), QStringList{"150"});
    EXPECT_EQ(dstList(QStringLiteral("Select UnconvKind from XUnconvty where ClassID=") + QString::number(localClass)),
              QStringList{"转入"});
    // The opening line speaks of new data because the class was not in the target yet. The repeat
    // below opens with the wording for an update, so the two lines show which way the merge took.
    EXPECT_EQ(lines.first(), QStringLiteral("开始对 【一年级1班 】 的学生新数据进行数据转入……"));

    // A repeat finds everything again: no second unit, rules, journal or card rows.
    const QStringList again = merge(dst, {false, true, true});
    EXPECT_EQ(dst.scalar(QStringLiteral("Select Count(*) from XClassStru")).toInt(), 3);
    EXPECT_EQ(dst.scalar(QStringLiteral("Select Count(*) from XStudentNoRole")).toInt(), 1);
    EXPECT_EQ(dst.scalar(QStringLiteral("Select Count(*) from XUnconvty")).toInt(), 1);
    EXPECT_EQ(dst.scalar(QStringLiteral("Select Count(*) from XResume")).toInt(), 1);
    EXPECT_EQ(dst.scalar(QStringLiteral("Select Count(*) from XStudents")).toInt(), 4);
    // The complete log of a merge without differences: opening line, blanks and closing line. A
    // line naming a student here would mean that an unchanged student was taken for new, changed
    // or gone.
    EXPECT_EQ(again, (QStringList{"开始对 【一年级1班 】 的学生进行数据更新转入,异动情况如下……", " ", " ",
                                  "       【一年级1班 】 的学生数据转入结束……", " "}));
}

// The file is a snapshot, and the school is edited after it was written. Merging it back brings up
// each kind of difference once: another state, a student only here, one only in the file, and
// another name.
TEST_F(Transfer, SameSchoolAsksBeforeEachChangeOfStanding)
{
    TransferOut(*c, file, chosen({s + "00"}), false, password);
    // The school itself changed since: 李四's standing differs, 王五 is only here, 周八 is gone here.
    c->execute(QStringLiteral("Update XStudents Set State=7 where StudentNo='S002'"));
    student(classA, "S005", "王五", 0);
    c->execute(QStringLiteral("Delete from XStudents where StudentNo='S008'"));
    c->execute(QStringLiteral("Update XStudents Set Name='张三丰' where StudentNo='S001'"));
    QStringList asked;
    // Photos asked for, but the file carries none: the local photos stay.
    const QStringList lines = merge(*c, {true, false, false}, {false, true}, &asked);
    // The first merge option asks for photos, but the file was written without them. An empty
    // photo in the file must not wipe the local one.
    EXPECT_EQ(c->scalar(QStringLiteral("Select Photo from XStudents where StudentNo='S001'")).toByteArray(), QByteArray("JPEGDATA"));
    // The answers {false, true} fall to these two questions in this order: the new state of 李四 is
    // declined, the deregistration of 王五 is accepted. If the merge asked in another order, the
    // checks below would fail too.
    EXPECT_EQ(asked, (QStringList{"学生   【李四】 状态已改变!是否要更新?", "学生   【王五】 已离校!系统是否要注销此学生?"}));
    EXPECT_TRUE(lines.contains(QStringLiteral("学生   【李四】 状态已改变!未更新！")));
    // 周八 was deleted here but is in the file, so he is entered again. Adding a student raises no
    // question; changing a state or removing someone does.
    EXPECT_TRUE(lines.contains(QStringLiteral("学生   【周八】 为新增学生！")));
    EXPECT_TRUE(lines.contains(QStringLiteral("学生   【王五】 已离校!系统将注销此学生。")));
    EXPECT_EQ(count(QStringLiteral("Select State from XStudents where StudentNo='S002'")), 7);     // declined
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from XStudents where StudentNo='S005'")), 0); // deregistered
    // The local name had been changed to 张三丰, and the file's 张三 is back. A differing name is
    // overwritten without a question, unlike a differing state.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from XStudents where Name='张三'")), 1);        // silent update
}

// Checks that each student is merged as a unit: one failure takes back what belongs to that
// student and does not stop the others.
TEST_F(Transfer, AStudentThatFailsLeavesNothingAndTheBatchGoesOn)
{
    TransferOut(*c, file, chosen({s + "00"}), false, password);
    // Makes the target refuse one particular card row, the one seeded for S001. The failure thus
    // comes after the merge has begun to write for that student, which is when there is something
    // to undo.
    const char* trigger = "CREATE TRIGGER NoBad BEFORE INSERT ON XResume WHEN NEW.InSchool='第一小学' "
                          "BEGIN SELECT RAISE(ABORT, 'refused'); END";
    ASSERT_EQ(sqlite3_exec(dst.handle(), trigger, nullptr, nullptr, nullptr), SQLITE_OK);
    const QStringList lines = merge(dst, {false, true, false});
    // Compares just the beginning of the line, because the reason for the failure follows it and
    // its wording is not the point of the test.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& l) { return l.startsWith("学生   【张三】 转入失败"); }));
    EXPECT_EQ(dstList(QStringLiteral("Select StudentNo from XStudents order by StudentNo")), (QStringList{"S002", "S008", "S009"}));
    EXPECT_EQ(dst.scalar(QStringLiteral("Select Count(*) from XUnconvty")).toInt(), 0); // its journal went back too
    // A transaction left open by the failure would keep later writes on this connection from being
    // committed.
    EXPECT_FALSE(dst.inTransaction());
}

// Each refused file differs from an accepted one in one respect, so a refusal can be traced to the
// check that caused it. The hashes show that checking does not alter the file.
TEST_F(Transfer, OnlyAFileSealedWithTheTransferPasswordAndOurTablesIsAccepted)
{
    TransferOut(*c, file, chosen({s + "00"}), false, password);
    const QStringList local = c->tableNames();
    EXPECT_TRUE(CheckTransferFile(file, password, local));

    const QString plain = inst.file(QStringLiteral("DBOut/plain.mdb"));
    db::backupDatabase(*c, plain);
    const QString other = inst.file(QStringLiteral("DBOut/other.mdb"));
    QFile::copy(plain, other + ".tmp");
    // Properly sealed, but with another password; the content is the same as that of the plain
    // backup.
    db::sealFile(other + ".tmp", other, QStringLiteral("someotherpassword"));
    const QString damaged = inst.file(QStringLiteral("DBOut/damaged.mdb"));
    QFile::copy(file, damaged);
    {
        QFile d(damaged);
        d.open(QIODevice::ReadWrite);
        // Four bytes in the middle are replaced and the size stays the same, so neither the
        // beginning of the file nor its length gives the damage away.
        d.seek(d.size() / 2);
        d.write("XXXX");
    }
    const QString foreign = inst.file(QStringLiteral("DBOut/foreign.mdb"));
    {
        QFile::copy(plain, foreign + ".tmp");
        db::Connection f(foreign + ".tmp");
        f.open();
        // This file opens with the right password. One table that the local database does not know
        // is what must get it refused.
        f.execute(QStringLiteral("Create Table QOther (ID Int)"));
        f.close();
        db::sealFile(foreign + ".tmp", foreign, password);
    }
    const struct {
        const char* what;
        QString path;
    } cases[] = {{"plain database", plain}, {"other password", other}, {"damaged", damaged}, {"foreign table", foreign},
                 {"missing", inst.file(QStringLiteral("DBOut/none.mdb"))}};
    for (const auto& k : cases) {
        // For the missing file both hashes are empty. If the check created a file at that path,
        // the second hash would no longer be empty and the case would fail.
        const QByteArray before = hashOf(k.path);
        EXPECT_FALSE(CheckTransferFile(k.path, password, local)) << k.what;
        EXPECT_EQ(hashOf(k.path), before) << k.what;
    }
    // Our own tables beginning with C or Z do not count.
    EXPECT_TRUE(CheckTransferFile(file, password, {"XClassStru", "XStudentNoRole", "XUnconvty", "XStudents", "XResume",
                                                   "XFamilial", "XRemark", "XKaoQing", "XHealth"}));
    // The file holds eight tables that this list lacks, so the same file that was accepted above
    // is refused.
    EXPECT_FALSE(CheckTransferFile(file, password, {"XClassStru"}));
}

// The result tells how the file's top unit stands to the local one: 0 when the file's code extends
// the local code, 1 when it is a leading part of it, and -1 for everything else, including equal
// codes.
TEST(TransferRoots, CompareRootCodes)
{
    // Builds a list with a single unit that has just the three fields given here.
    auto row = [](const QString& code, int level, int kind) {
        TRow r;
        r.names = {"UnitCode", "CodeLevel", "CodeKind"};
        r.values = {{"UnitCode", code}, {"CodeLevel", level}, {"CodeKind", kind}};
        return QList<TRow>{r};
    };
    const struct {
        QList<TRow> file, local;
        int expected;
    } cases[] = {
        {row("1035", 1, -1), row("1035", 1, -1), -1}, // the same school
        {row("103501", 1, -1), row("1035", 1, -1), 0}, // from below
        {row("10", 1, -1), row("1035", 1, -1), 1},     // from above
        {row("10", 2, -1), row("1035", 1, -1), -1},    // not a top unit
        {row("10", 1, 0), row("1035", 1, -1), -1},     // not a school
        {row("2046", 1, -1), row("1035", 1, -1), -1},  // unrelated
        {{}, row("1035", 1, -1), -1},
    };
    for (const auto& k : cases) {
        QString root;
        // value(0) gives an empty row for the case without units, where indexing an empty list
        // would be invalid.
        EXPECT_EQ(CompareRootCodes(k.file, k.local, &root), k.expected) << k.file.value(0).text("UnitCode").toStdString();
        // The root code is that of the local school in each case, also when the result is -1 or
        // the file has no units.
        EXPECT_EQ(root, QStringLiteral("1035"));
    }
}

// A file from above is taken as authoritative: its states and removals are applied without
// questions and its journal takes the place of the local one. Compare the same-school test, where
// such changes are asked about.
TEST_F(Transfer, SuperiorFileReplacesTheJournalAndDeregistersWithoutAsking)
{
    TransferOut(*c, file, chosen({s + "00"}), false, password);
    {
        // Dress the file up as a superior office's: its top unit "1" above the school; 张三 has left there.
        db::Connection f;
        f.open(QStringLiteral("Data Source=%1;Jet OLEDB:Database Password=%2;").arg(file, password));
        // Moves the existing units down one level, so that level 1 is free for the new top unit
        // and the school is no longer at the top of the file.
        f.execute(QStringLiteral("Update XClassStru Set CodeLevel=CodeLevel+1"));
        f.execute(QStringLiteral("Insert Into XClassStru (ID, UnitCode, UnitCode_c, ParentCode, CodeLevel, CodeKind) "
                                 "Values (0, '1', '上级', '0', 1, -1)"));
        // S001 is taken out of the file's students while the journal row added below records his
        // departure. The merge joins the two and names 转出 as the reason in its log line.
        f.execute(QStringLiteral("Delete from XStudents where StudentNo='S001'"));
        f.execute(QStringLiteral("Update XStudents Set State=9 where StudentNo='S002'"));
        f.execute(QStringLiteral("Delete from XUnconvty"));
        f.execute(QStringLiteral("Insert Into XUnconvty (ClassID, StudentNo, Name, UnconvKind, UnconvDate) "
                                 "Values (:C, 'S001', '张三', '转出', :D)"),
                  {{"C", classA}, {"D", QDate(2026, 3, 1)}});
        f.close();
    }
    // A class change for S002 that has no matching row in the file's journal. It is there to show
    // that such a local record does not outlive the replacement of the journal.
    c->execute(QStringLiteral("Insert Into XChgClass (ClassID, StudentNo, Name, ChgDate) Values (:C, 'S002', '李四', :D)"),
               {{"C", classA}, {"D", QDate(2025, 1, 1)}});
    QStringList asked;
    const QStringList lines = merge(*c, {}, {}, &asked);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from XStudents where StudentNo='S001'")), 0);
    EXPECT_EQ(count(QStringLiteral("Select State from XStudents where StudentNo='S002'")), 9);
    EXPECT_TRUE(lines.contains(QStringLiteral("学生   【张三】 因 〖转出〗 而离校!系统将注销此学生。")));
    // One row and not two: the 转入 row seeded by the fixture has given way to the file's 转出 row.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from XUnconvty where ClassID=:C"), {{"C", classA}}), 1);
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from XChgClass")), 0); // lost its journal row
    // The superior's own top unit is not the school's.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from XClassStru where UnitCode='1'")), 0);
}

// The folder may end with a separator or not, and a backslash becomes a slash. An extension in the
// name is replaced, "a.txt" giving a.mdb, and a name without one gets .mdb added.
TEST(TransferTarget, OneSeparatorAndTheMdbExtension)
{
    EXPECT_EQ(TransferTarget("/", "a.txt"), QStringLiteral("/a.mdb"));
    EXPECT_EQ(TransferTarget("C:\\", "学籍OUT"), QStringLiteral("C:/学籍OUT.mdb"));
    EXPECT_EQ(TransferTarget("/x/DBOut", "b.mdb"), QStringLiteral("/x/DBOut/b.mdb"));
    EXPECT_EQ(TransferTarget("/x/DBOut/", "b"), QStringLiteral("/x/DBOut/b.mdb"));
}

// Goes through both windows as a user would, by clicks and typed text, with the dialogs answered
// by the test's prompter and modal hooks.
TEST_F(Transfer, WindowsExportAndMerge)
{
    {
        TDDbOutF w;
        EXPECT_EQ(w.ListView1->count(), 2);
        EXPECT_FALSE(w.BtnOut->isEnabled());
        w.BtnAllRight->click();
        EXPECT_TRUE(w.BtnOut->isEnabled());
        // The export button depends on two conditions, a chosen class and a file name. Clearing
        // the name with classes still chosen shows that the second one counts by itself.
        w.Edit1->clear();
        EXPECT_FALSE(w.BtnOut->isEnabled());
        w.Edit1->setText("out");
        // Cleared first so that row 1 is the only one selected; otherwise BtnLeft could take back
        // more than one class and the count below would not be 1.
        w.ListView2->clearSelection();
        w.ListView2->setSelected(1, true);
        w.BtnLeft->click();
        EXPECT_EQ(w.ListView2->count(), 1);
        w.grab().save(QDir::tempPath() + "/DDbOutF.png");
        w.BtnOut->click();
        EXPECT_EQ(seams.prompter.last(), QStringLiteral("已成功转出用户数据！"));
    }
    EXPECT_TRUE(db::isProtectedFile(file));

    // A missing setting is refused before anything is written.
    text::IniFile(inst.file("System/System.Ini")).eraseSection("Transfer");
    {
        TDDbOutF w;
        w.BtnAllRight->click();
        w.Edit1->setText("second");
        w.BtnOut->click();
        EXPECT_TRUE(seams.prompter.last().contains("[Transfer]"));
        EXPECT_FALSE(QFile::exists(inst.file("DBOut/second.mdb")));
    }
    // Puts back the password with which out.mdb was sealed. The merge through the window below
    // needs the same value to open that file.
    text::IniFile(inst.file("System/System.Ini")).writeString("Transfer", "Password", password);

    // Gives the merge one visible thing to do: the student is in the file but not here, so he must
    // appear in the log as new and be counted once afterwards.
    c->execute(QStringLiteral("Delete from XStudents where StudentNo='S002'"));
    TDDBentryF w;
    EXPECT_FALSE(w.BtnEntry->isEnabled());
    // The answer to the file dialog has to be ready before the click, because the dialog is opened
    // and answered inside it.
    seams.prompter.file(file);
    w.BtnBrowse->click();
    EXPECT_EQ(w.Edit1->text(), QStringLiteral("out.mdb"));
    w.grab().save(QDir::tempPath() + "/DDBentryF.png");
    QStringList shown;
    // Registered before BtnEntry is clicked, since the progress window appears during that click.
    // The lines are copied out because the dialog need not exist afterwards.
    seams.modal.once("TDProcessInfoF", [&](QDialog& d) {
        auto& info = static_cast<TDProcessInfoF&>(d);
        shown = info.lines();
        EXPECT_TRUE(info.Button1->isVisibleTo(&info));
        EXPECT_EQ(info.windowTitle(), QStringLiteral("已成功转入到用户数据库！"));
        return 1;
    });
    w.BtnEntry->click();
    EXPECT_TRUE(shown.contains(QStringLiteral("学生   【李四】 为新增学生！")));
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from XStudents where StudentNo='S002'")), 1);

    // A file that is not a transfer file changes nothing.
    seams.prompter.file(inst.sharedDb());
    w.BtnBrowse->click();
    w.BtnEntry->click();
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("您所选择的数据库不是Halvern数据库，不能恢复！"));
}

// Replacing the target has to be a single last step: until then a reader finds the old file
// complete, and a failure on the way would not cost it.
TEST_F(Transfer, TheTargetHoldsItsOldContentUntilTheWholeSealedFileIsRenamedOntoIt)
{
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older transfer file");
    old.close();
    const QByteArray before = hashOf(file);
    QByteArray during;
    QStringList scratch;
    // The callback is called with true at the start of a stage and with false at its end. The
    // first call comes while the work is under way, so it is used to record the target's hash and
    // the files then present in Temp.
    const bool compacted = TransferOut(*c, file, chosen({s + "00"}), false, password, [&](bool on) {
        if (!on)
            return;
        during = hashOf(file);
        QDirIterator it(inst.file(QStringLiteral("Temp")), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            scratch << it.next();
    });
    EXPECT_TRUE(compacted);
    EXPECT_EQ(during, before); // the pruned copy is made elsewhere
    // Without a recorded file the loop below would check nothing and still pass.
    ASSERT_FALSE(scratch.isEmpty());
    for (const QString& f : scratch) { // in the program's private folder, and gone afterwards
        EXPECT_TRUE(f.contains(QStringLiteral("/hvtmp-"))) << f.toStdString();
        // The lock file of the private folder may remain; the other files seen during the work
        // must be gone.
        if (!f.endsWith(QStringLiteral("/lock"))) {
            EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
        }
    }
    EXPECT_TRUE(db::isProtectedFile(file));
    // Hidden files are listed too, so a leftover temporary file next to the target would be
    // noticed, even one whose name begins with a dot.
    EXPECT_EQ(QDir(inst.file(QStringLiteral("DBOut"))).entryList(QDir::Files | QDir::Hidden), QStringList{"out.mdb"});
}

// Tries to export over the databases in use, by their plain names and by detours, and compares
// their hashes after each attempt.
TEST_F(Transfer, TheProgramsOwnDatabasesAreNeverATarget)
{
    const QString system = inst.systemDb();
    const QByteArray shared = hashOf(inst.sharedDb()), accounts = hashOf(system);
    // A second path to the same folder. Comparing path texts would let it through, so the target
    // has to be judged by where it really leads.
    QFile::link(inst.file(QStringLiteral("Datas")), inst.file(QStringLiteral("DBOut/Datas-link")));
    // The names lack the extension, which the export adds. The lower-case pair is for file systems
    // that ignore case. The last case names no existing file, so the folder itself is refused and
    // not merely an overwrite.
    const struct {
        const char* folder;
        const char* name;
    } cases[] = {{"Datas", "HVShared"}, {"System", "HVSystem"}, {"datas", "hvshared"}, {"DBOut/Datas-link", "HVShared"},
                 {"Datas", "new"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.folder);
        // A new window for each case, so that a result or selection from the case before cannot
        // influence this one.
        TDDbOutF w;
        w.BtnAllRight->click();
        w.DirectoryListBox1->setText(inst.file(QString::fromLatin1(k.folder)));
        w.Edit1->setText(QString::fromLatin1(k.name));
        w.BtnOut->click();
        EXPECT_TRUE(seams.prompter.last().contains(QStringLiteral("不能把文件存放到"))) << seams.prompter.last().toStdString();
        EXPECT_NE(w.result(), QDialog::Accepted);
        EXPECT_EQ(hashOf(inst.sharedDb()), shared);
        EXPECT_EQ(hashOf(system), accounts);
    }
    EXPECT_FALSE(QFile::exists(inst.file(QStringLiteral("Datas/new.mdb"))));
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from XStudents")), 6);
}

// With a number that several students share, matching by number alone would fold them into one.
// The repeated merges show that each student finds his own row again.
TEST_F(Transfer, StudentsSharingANumberKeepTheirOwnRowsWhenMergedTwice)
{
    // A class without number rules: every student is "-1".
    const int plain = unit(s + "2", "无规则班", s, 2, 1, QDate::currentDate());
    // Both have the same class, number, sex, state and kind; name and birth date are what tells
    // them apart.
    for (const auto& [name, born] : {std::pair{"王一", "2012-01-05"}, std::pair{"王二", "2012-09-30"}})
        c->execute(QStringLiteral("Insert Into XStudents (ClassID, StudentNo, Name, Sex, BornDate, State, StudentKind) "
                                  "Values (:C, '-1', :N, '男', :B, 1, 0)"),
                   {{"C", plain}, {"N", QString::fromUtf8(name)}, {"B", QDate::fromString(QString::fromLatin1(born), Qt::ISODate)}});
    TransferOut(*c, file, chosen({s + "2"}), false, password);
    const QString names = QStringLiteral("Select Name from XStudents where StudentNo='-1' order by Name");
    // The first round enters both, the second has to recognise both. A mistake in matching shows
    // up in the second as a lost, doubled or overwritten name.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        merge(dst, {});
        EXPECT_EQ(dstList(names), (QStringList{"王一", "王二"}));
    }
    // Merged into the school itself, twice, nothing is lost or asked either.
    QStringList asked;
    for (int round = 0; round < 2; ++round)
        merge(*c, {}, {}, &asked);
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from XStudents where StudentNo='-1'")), 2);
    EXPECT_EQ(count(QStringLiteral("Select Count(*) from XStudents where StudentNo='-1' and Name='王一'")), 1);
    // A third "-1" that only the file has is new; a local one the file lacks is absent.
    c->execute(QStringLiteral("Update XStudents Set Name='王三' where Name='王二'"));
    asked.clear();
    const QStringList lines = merge(*c, {}, {false}, &asked);
    EXPECT_TRUE(lines.contains(QStringLiteral("学生   【王二】 为新增学生！")));
    EXPECT_EQ(asked, QStringList{"学生   【王三】 已离校!系统是否要注销此学生?"});
}

// Two journal rows agree in class, number, name and date and differ in their kind. Leaving the
// kind out of the comparison would make the second row look like a repeat and lose it.
TEST_F(Transfer, TwoChangesOfOneStudentOnOneDayBothArrive)
{
    const QDate day(2026, 3, 2);
    auto change = [&](const char* kind) {
        c->execute(QStringLiteral("Insert Into XUnconvty (ClassID, StudentNo, Name, UnconvKind, UnconvDate) "
                                  "Values (:C, 'S008', '周八', :K, :D)"),
                   {{"C", classA}, {"K", QString::fromUtf8(kind)}, {"D", day}});
    };
    change("借出");
    TransferOut(*c, file, chosen({s + "00"}), false, password);
    merge(dst, {});
    // The second file holds both rows, the target already has the first. This merge must therefore
    // add just one.
    change("借出返校");
    TransferOut(*c, file, chosen({s + "00"}), false, password);
    merge(dst, {});
    merge(dst, {}); // a true repeat adds nothing
    // Ordered by ID, so the list shows the order of arrival as well as that there are no more than
    // two rows.
    EXPECT_EQ(dstList(QStringLiteral("Select UnconvKind from XUnconvty where StudentNo='S008' order by ID")),
              (QStringList{"借出", "借出返校"}));
}

// Students who left the class at the source bring their journal rows along, once.
TEST_F(Transfer, TheJournalOfStudentsWhoLeftArrivesOnce)
{
    // Numbers are made by the class's rule, which the fixture's hand-typed numbers would upset.
    c->execute(QStringLiteral("Delete From XStudents"));
    const int cls = unit(s + "2", "三年级1班", s, 2, 1, QDate::currentDate());
    c->execute(QStringLiteral("Insert Into XStudentNoRole (UnitID, ValueIndex, RoleName, RoleKind, RoleLen, RoleValue) "
                              "Values (:U, 0, '顺序号', 3, 2, '')"),
               {{"U", cls}});
    // The number is kept because this student leaves again below; the number of 王二 is not needed.
    const QString gone = arrive(cls, "王一", "2025-9-1");
    arrive(cls, "王二", "2025-9-1");
    leave<TDLeaveSchF>(gone, "LeaveDate", "2026-3-1");
    // Joins number, kind and date into one text and sorts by it, so that two databases can be
    // compared although their IDs and insertion orders differ. The class is found by unit code for
    // the same reason.
    const QString journal = QStringLiteral("Select StudentNo || ' ' || UnconvKind || ' ' || UnconvDate From XUnconvty "
                                           "Where ClassID=(Select ID From XClassStru Where UnitCode=:U) Order By 1");
    auto rows = [&](db::Connection& on) {
        QStringList out;
        for (const TRow& r : ReadRows(on, journal, {{"U", s + "2"}}))
            out << r.values.value(r.names.first()).toString();
        return out;
    };
    TransferOut(*c, file, chosen({s + "2"}), false, password);
    merge(dst, {});
    // Two arrivals and one departure. The fixed number also keeps the comparison that follows from
    // succeeding with two empty lists.
    EXPECT_EQ(rows(dst).size(), 3);
    EXPECT_EQ(rows(dst), rows(*c));
    // A student who came and went between two transfers, into a class already merged.
    const QString passing = arrive(cls, "王三", "2026-3-2");
    leave<TDLeaveSchF>(passing, "LeaveDate", "2026-3-5");
    TransferOut(*c, file, chosen({s + "2"}), false, password);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        merge(dst, {});
        // The three rows from before plus the arrival and departure of 王三. The second round must
        // leave it at five.
        EXPECT_EQ(rows(dst).size(), 5);
        EXPECT_EQ(rows(dst), rows(*c));
    }
}

// The file's class holds one number twice: number, name and birth date decide on both sides.
TEST_F(Transfer, ANumberTheFileHoldsTwiceMatchesByNameAndBirthDate)
{
    const int cls = unit(s + "2", "三年级1班", s, 2, 1, QDate::currentDate());
    // 赵乙 is entered first. A match by number that took the first row found would pair the file's
    // 赵乙 with the local 赵甲 below and overwrite him.
    for (const auto& [name, born] : {std::pair{"赵乙", "2012-01-05"}, std::pair{"赵甲", "2012-09-30"}})
        c->execute(QStringLiteral("Insert Into XStudents (ClassID, StudentNo, Name, Sex, BornDate, State, StudentKind) "
                                  "Values (:C, '2026001', :N, '男', :B, 1, 0)"),
                   {{"C", cls}, {"N", QString::fromUtf8(name)}, {"B", QDate::fromString(QString::fromLatin1(born), Qt::ISODate)}});
    // The local ID is noted before the merge; the checks at the end use it to show that the same
    // row still belongs to the same student.
    const int zhaoJia = count(QStringLiteral("Select ID From XStudents Where Name='赵甲'"));
    c->execute(QStringLiteral("Insert Into XResume (StudentID, DateFromTo) Values (:S, '赵甲的简历')"), {{"S", zhaoJia}});
    TransferOut(*c, file, chosen({s + "2"}), false, password);
    c->execute(QStringLiteral("Delete From XStudents Where Name='赵乙'")); // only 赵甲 is local
    const QStringList lines = merge(*c, {false, true, false});
    EXPECT_TRUE(lines.contains(QStringLiteral("学生   【赵乙】 为新增学生！")));
    EXPECT_FALSE(lines.contains(QStringLiteral("学生   【赵甲】 为新增学生！")));
    // 赵甲 was found and 赵乙 was added. One would mean that they were merged into a single row, three
    // that 赵甲 was entered a second time.
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From XStudents Where ClassID=:C"), {{"C", cls}}), 2);
    EXPECT_EQ(c->scalar(QStringLiteral("Select Name From XStudents Where ID=:I"), {{"I", zhaoJia}}).toString(), QStringLiteral("赵甲"));
    EXPECT_EQ(c->scalar(QStringLiteral("Select BornDate From XStudents Where ID=:I"), {{"I", zhaoJia}}).toDate(), QDate(2012, 9, 30));
    EXPECT_EQ(c->scalar(QStringLiteral("Select DateFromTo From XResume Where StudentID=:I"), {{"I", zhaoJia}}).toString(),
              QStringLiteral("赵甲的简历"));
}

// A student deregistered by the merge cannot return any more: his open records are closed with him.
TEST_F(Transfer, DeregisteringClosesTheStudentsOpenRecords)
{
    // Written before 王五 is added, so he is missing from the file and the merge takes him for a
    // student who has left.
    TransferOut(*c, file, chosen({s + "00"}), false, password);
    student(classA, "S005", "王五", 0);
    leave<TDStopClassF>(QStringLiteral("S005"), "StopDate", "2026-3-1");
    // Makes sure that an open record exists before the merge. If it were already closed here, the
    // last check would prove nothing.
    ASSERT_EQ(count(QStringLiteral("Select IsResume From XStopClass Where StudentNo='S005'")), 0);
    QStringList asked;
    merge(*c, {}, {true}, &asked);
    // The reason in the question is that of the suspension entered above; in the same-school test,
    // where no such change was entered, the question names none.
    EXPECT_EQ(asked, QStringList{"学生   【王五】 因 〖休学〗 而离校!系统是否要注销此学生?"});
    EXPECT_EQ(count(QStringLiteral("Select Count(*) From XStudents Where StudentNo='S005'")), 0);
    // The record stays as history and is marked as ended, while the student's own row is gone.
    EXPECT_EQ(count(QStringLiteral("Select IsResume From XStopClass Where StudentNo='S005'")), 1);
}

// A district that merges a school's file counts the school's ratios as the school does: a class
// change inside the grade stays one, though the merge brings its two journal rows apart (the
// leavers of the first class come in between).
TEST_F(Transfer, AMergedSchoolHasTheSchoolsOwnRatios)
{
    const int classA2 = unit(s + "01", "一年级2班", s + "0", 3, 1, QDate::currentDate());
    arrive(classA2, "王五", "2025-9-1");
    {
        TDChangeClassF w(nullptr);
        CollectedValues v;
        v.names = {QStringLiteral("ChgDate")};
        v.values = {QStringLiteral("2026-3-1")};
        const int zhang = id("S001");
        // The outcome is asserted because the expected ratios below count on this move; after a
        // refused move they would fail for a reason that is hard to see.
        ASSERT_EQ(MoveStudentToClass(c, w.rules(), {zhang, QStringLiteral("张三"), QStringLiteral("S001")},
                                     {classA2, ClassNameOf(c, classA2), QDate::currentDate()}, v),
                  MoveOutcome::Moved);
    }
    // 李四 leaves from the class that 张三 has just left, which puts a departure among the journal
    // rows of that class.
    leave<TDLeaveSchF>(QStringLiteral("S002"), "LeaveDate", "2026-3-2");
    TransferOut(*c, file, chosen({s + "00", s + "01"}), false, password);
    merge(dst, {});
    // Codes and captions go together by position. The grade comes first, so its row is the first
    // one in the result.
    const TotalsUnits units{{s + "0", s + "00", s + "01"}, {"一年级", "一年级1班", "一年级2班"}};
    auto ratios = [&](db::Connection& on) {
        ds::MemTable t;
        // The columns have to be defined before FillRatioRows puts rows into the table. The same
        // steps run for both databases, so a difference can come only from their data.
        DefineRatioColumns(t);
        db::Query q(&on);
        FillRatioRows(q, t, units);
        return rowsOf(t).join(" ; ").toStdString();
    };
    // 一年级 by hand: 张三 enrolled from the start and stayed; 王五 joined; 李四 joined and left;
    // 孙九 and 周八 are not attending.
    EXPECT_EQ(ratios(*c).substr(0, ratios(*c).find(" ; ")), "一年级|1|1|100.00%|2|2|100.00%|0.00%");
    EXPECT_EQ(ratios(dst), ratios(*c));
}
