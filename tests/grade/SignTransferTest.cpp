/*
 * Checks how the candidates of a registration book travel between installations as a database
 * file: export, opening and refusing files, import, and the two windows over them. A School is a
 * complete installation with its own units and students, and two of them with different unit IDs
 * stand for sender and receiver. ExportSignData writes the file, OpenSignTransferFile checks and
 * opens it, and ImportSignData merges it into an existing book, reporting by line and by count.
 * Classes are matched by unit code and candidates by student number within the chosen book, since
 * the IDs of one installation mean nothing in another.
 */
#include "framework/startup/LDml.h"
#include "grade/transfer/LDataInMsg.h"
#include "grade/books/LSignDataIn.h"
#include "grade/books/LSignDataOut.h"
#include "grade/books/SignTransfer.h"
#include "grade/books/SignWork.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/ui/Clock.h"
#include "platform/ui/TreeView.h"
#include "support/Installation.h"
#include "support/Units.h"
#include "PrunedCopy.h"
#include "support/Seams.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace markvane;

namespace {

// School 10 (grade 1001: classes 100101, 100102) and school 20 (class 2001), four students; `shift`
// inserts units first so that IDs differ from another installation's. Books are filled the way the
// new-book dialog fills them.
struct School {
    // The folder comes before the data module that works in it, so it also outlasts it.
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Grade, inst.path()};
    db::Connection* c = &dml.ADOConnShared;

    // With the class left out, the school lacks both class 2001 and student 004, which makes it a
    // receiver that cannot place that class.
    explicit School(int shift = 0, bool withClass2001 = true)
    {
        EXPECT_TRUE(dml.open());
        c->execute(QStringLiteral("Delete From XClassStru"));
        // Each round adds one more top unit with code 90, 91 and so on, which pushes up the IDs of
        // the units that follow.
        for (int i = 0; i < shift; ++i)
            unit(QStringLiteral("9") + QString::number(i), QStringLiteral("0"), 1, -1, QStringLiteral("其他"));
        unit(QStringLiteral("10"), QStringLiteral("0"), 1, -1, QStringLiteral("一中"));
        unit(QStringLiteral("1001"), QStringLiteral("10"), 2, 0, QStringLiteral("初三"));
        const int class1 = unit(QStringLiteral("100101"), QStringLiteral("1001"), 3, 1, QStringLiteral("一班"));
        const int class2 = unit(QStringLiteral("100102"), QStringLiteral("1001"), 3, 1, QStringLiteral("二班"));
        unit(QStringLiteral("20"), QStringLiteral("0"), 1, -1, QStringLiteral("二中"));
        // 0 means that the class was left out; its student is then skipped below.
        const int class3 = withClass2001 ? unit(QStringLiteral("2001"), QStringLiteral("20"), 2, 1, QStringLiteral("甲班")) : 0;
        student(class1, QStringLiteral("001"), QStringLiteral("张三"));
        student(class1, QStringLiteral("002"), QStringLiteral("李四"));
        student(class2, QStringLiteral("003"), QStringLiteral("王五"));
        if (class3)
            student(class3, QStringLiteral("004"), QStringLiteral("赵六"));
    }
    int unit(const QString& code, const QString& parent, int level, int kind, const QString& name)
    {
        return testsupport::addUnit(*c, code, name, parent, level, kind);
    }
    // The unit code is the same in every School while the ID is not, so expected class IDs are
    // looked up per installation.
    int classId(const QString& code)
    {
        return c->scalar(QStringLiteral("Select ID From XClassStru where UnitCode=:C"), {{"C", code}}).toInt();
    }
    void student(int cls, const QString& no, const QString& name)
    {
        c->execute(QStringLiteral("Insert Into XStudents (ClassID, StudentNo, Name, State, StudentKind, HomeAddress) "
                                  "Values (:C, :S, :N, 101, 0, '本地')"),
                   {{"C", cls}, {"S", no}, {"N", name}});
    }
    int book(const QString& name, const QStringList& units)
    {
        NewSignRequest r;
        r.SignName = name;
        r.UnitCodes = units;
        r.States = {101};
        return CreateSignBook(*c, r);
    }
    // Takes the connection as an argument because the tests count in the school's database as well
    // as in an exported file.
    int count(db::Connection& on, const QString& sql, const QVariantMap& p = {}) { return on.scalar(sql, p).toInt(); }
    // StudentNo|Name|ClassID|ExamNumber|BornDate|SignType|Wish1|LExamNumber of a book, by StudentNo.
    QStringList rows(int signId)
    {
        db::Query q(c);
        q.setSql(QStringLiteral("Select StudentNo, Name, ClassID, ExamNumber, BornDate, SignType, Wish1, LExamNumber "
                                "From ZSignTable where SignID=:S order by StudentNo"));
        q.paramByName(QStringLiteral("S")).setValue(signId);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList f;
            // Index 4 is BornDate, cut to ten characters to drop any time; the other columns may
            // run to 50.
            for (int i = 0; i < 8; ++i)
                f << q.field(i).asString().left(i == 4 ? 10 : 50);
            out << f.join(QLatin1Char('|'));
        }
        return out;
    }
};

// Tables are compared as a set, since the order in which a database names them is of no interest.
QStringList sorted(QStringList l)
{
    l.sort();
    return l;
}

} // namespace

// Export writes just the rows to keep. This compares its file with a reference made the other way
// round, by copying the whole database and deleting the rest; the two must be identical.
TEST(SignTransfer, TheFileOfTheKeptRowsHoldsWhatPruningAWholeCopyLeaves)
{
    School s;
    const int other = s.book(QStringLiteral("旧册"), {"10", "20"});
    const int id = s.book(QStringLiteral("中考报名"), {"10", "20"});
    // Candidates of no book and of no class: a delete by those keys leaves them.
    s.c->execute(QStringLiteral("Insert Into ZSignTable (SignID, ClassID, StudentNo, Name) Values (Null, :C, '090', '无册')"),
                 {{"C", s.classId(QStringLiteral("2001"))}});
    s.c->execute(QStringLiteral("Insert Into ZSignTable (SignID, ClassID, StudentNo, Name) Values (:S, Null, '091', '无班')"),
                 {{"S", id}});
    // Leaves a hole in the row IDs, so a file that numbered its rows afresh would differ from the
    // reference.
    s.c->execute(QStringLiteral("Delete From ZSignTable where SignID=:S and StudentNo='002'"), {{"S", other}}); // a gap
    // The statements that prune the reference. In SQL a comparison with Null is not true, so the
    // row without a book survives the first and the row without a class survives the second; the
    // export has to keep them too.
    const QStringList deletes{QStringLiteral("Delete From ZSIGNTABLE where SignID<>:N"),
                              QStringLiteral("Delete From ZSIGNTABLE where SignID=:N and ClassID not in(Select ID From XClassStru)"),
                              QStringLiteral("Delete From ZSIGN where ID<>:N")};
    // Once with a single class and once with both schools, so that pruning by unit is compared as
    // well as pruning by book.
    for (const QStringList& units : {QStringList{"100101"}, QStringList{"10", "20"}}) {
        SCOPED_TRACE(units.join(',').toStdString());
        const QString expected = testsupport::PrunedWholeCopy(*s.c, s.dml.DBOutPath + QStringLiteral("reference.mdb"),
                                                              SignTransferTables(), units, deletes, id);
        // Makes sure the reference really has the candidate table, since two empty dumps would
        // also be equal.
        ASSERT_TRUE(expected.contains(QStringLiteral("-- ZSignTable")));
        const QString file = s.dml.DBOutPath + QStringLiteral("招考.mdb");
        // The second round exports to the same path, so an existing file has to be replaced, not
        // added to.
        ASSERT_EQ(ExportSignData(*s.c, file, id, units, {}), ExportResult::Done);
        EXPECT_EQ(testsupport::dumpDatabase(file).toStdString(), expected.toStdString());
    }
}

// Looks into an exported file: which tables, units and candidates it holds, and that the source
// database is unchanged afterwards.
TEST(SignTransfer, ExportKeepsOnlyTheBookItsChosenClassesAndTheirUnits)
{
    School s;
    const int other = s.book(QStringLiteral("旧册"), {"10", "20"});
    const int id = s.book(QStringLiteral("中考报名"), {"10", "20"});
    const QString file = s.dml.DBOutPath + QStringLiteral("招考.MDB");
    EXPECT_EQ(ExportSignData(*s.c, file, id, {"100101"}, s.dml.DatasPath + QStringLiteral("HVCompact.MDB")),
              ExportResult::Done);
    db::Connection out;
    out.open(file);
    // The student table and the rest of the school's data must not leave with the file.
    EXPECT_EQ(sorted(out.tableNames()), sorted({"ZSign", "ZSignTable", "XClassStru"}));
    EXPECT_EQ(s.count(out, QStringLiteral("Select Count(*) From ZSign")), 1);
    EXPECT_EQ(out.scalar(QStringLiteral("Select SignName From ZSign")).toString(), QStringLiteral("中考报名"));
    // The chosen class brings its grade and its school along, so that the tree in the file stays
    // connected.
    EXPECT_EQ(s.count(out, QStringLiteral("Select Count(*) From XClassStru")), 3); // 100101, 1001, 10
    // The book's candidates of class 100101, counted here: 001 and 002, and nothing of the other book.
    const int expected = s.count(*s.c, QStringLiteral("Select Count(*) From ZSignTable where SignID=:S and ClassID=:K"),
                                 {{"S", id}, {"K", s.classId(QStringLiteral("100101"))}});
    EXPECT_EQ(expected, 2);
    EXPECT_EQ(s.count(out, QStringLiteral("Select Count(*) From ZSignTable")), expected);
    // The other book has the same students in the same class, so its rows would be the first to
    // slip in.
    EXPECT_EQ(s.count(out, QStringLiteral("Select Count(*) From ZSignTable where SignID<>:S"), {{"S", id}}), 0);
    out.close();
    // The school database is untouched.
    EXPECT_EQ(s.count(*s.c, QStringLiteral("Select Count(*) From ZSignTable where SignID=:S"), {{"S", other}}), 4);
    EXPECT_TRUE(s.c->tableExists(QStringLiteral("XStudents")));
    // A book that is gone is refused before anything is copied.
    const QString gone = s.dml.DBOutPath + QStringLiteral("gone.MDB");
    // No book has the ID 9999, and the refusal must come early enough to leave no file behind.
    EXPECT_THROW(ExportSignData(*s.c, gone, 9999, {"10"}, {}), db::Error);
    EXPECT_FALSE(QFile::exists(gone));
}

// The file is the user's to copy and hand on: it takes his normal mode, not the private one it was
// built with.
TEST(SignTransfer, TheExportedFileHasTheUsersFileMode)
{
    School s;
    const int id = s.book(QStringLiteral("中考报名"), {"10", "20"});
    // umask() hands back the old mask while setting a new one, and that is the way to read it. It
    // belongs to the whole process, so it is kept for restoring at the end.
    const mode_t before = ::umask(022);
    // Two masks show that the mode follows the user's setting and is not a constant: 0666 without
    // 022 is 0644, without 027 it is 0640.
    for (const mode_t mask : {mode_t(022), mode_t(027)}) {
        ::umask(mask);
        const QString file = s.dml.DBOutPath + QStringLiteral("招考%1.MDB").arg(int(mask));
        ASSERT_EQ(ExportSignData(*s.c, file, id, {"100101"}, {}), ExportResult::Done);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        // 0777 keeps the permission bits and drops the file type that st_mode also carries.
        EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask) << std::oct << (st.st_mode & 0777);
    }
    ::umask(before);
}

// Sends a book from one installation to another that differs in unit IDs, classes and candidates,
// then repeats it with a file whose values do not all fit.
TEST(SignTransfer, RoundTripBetweenTwoInstallations)
{
    School a;
    const int ba = a.book(QStringLiteral("中考报名"), {"10", "20"});
    a.c->execute(QStringLiteral("Update ZSignTable set ExamNumber='K001', LExamNumber='L1', BornDate='2010-05-06', "
                                "SignType='普高', Wish1='一中', Name='张三丰' where StudentNo='001'"));
    a.c->execute(QStringLiteral("Update ZSignTable set ExamNumber='K003' where StudentNo='003'"));
    const QString file = a.dml.DBOutPath + QStringLiteral("out.MDB");
    ASSERT_EQ(ExportSignData(*a.c, file, ba, {"10", "20"}, {}), ExportResult::Done);

    // Other unit IDs, no class 2001, and a book without 002; another book holds 001 as well.
    School b(2, false);
    const int bb = b.book(QStringLiteral("汇总册"), {"100101", "100102"});
    const int untouched = b.book(QStringLiteral("别的册"), {"100101"});
    b.c->execute(QStringLiteral("Delete From ZSignTable where SignID=:S and StudentNo='002'"), {{"S", bb}});
    // Old values in the receiving book show whether the import really replaces them.
    b.c->execute(QStringLiteral("Update ZSignTable set ExamNumber='OLD', SignType='职高' where SignID=:S"), {{"S", bb}});
    // Taken before the import, to prove afterwards that 001 in the other book was left alone.
    const QStringList otherBook = b.rows(untouched);

    db::Connection in;
    OpenSignTransferFile(in, file);
    QStringList lines;
    const SignImportCounts n =
        ImportSignData(*b.c, in, bb, QStringLiteral("汇总册"), [&](const QString& t, int) { lines << t; });
    // 001 and 003 are merged, 002 is not in the receiving book, and 004 belongs to class 2001,
    // which is missing here.
    EXPECT_EQ(n.merged, 2);
    EXPECT_EQ(n.notInBook, 1);
    EXPECT_EQ(n.classMissing, 1);
    const QString k1 = QString::number(b.classId(QStringLiteral("100101")));
    const QString k2 = QString::number(b.classId(QStringLiteral("100102")));
    // Every column from the file but the row's ID; the book and the class are this installation's.
    EXPECT_EQ(b.rows(bb), (QStringList{"001|张三丰|" + k1 + "|K001|2010-5-6|普高|一中|L1", "003|王五|" + k2 + "|K003||||"}));
    EXPECT_EQ(b.c->scalar(QStringLiteral("Select BornDate From ZSignTable where SignID=:S and StudentNo='001'"), {{"S", bb}})
                  .toString().left(10),
              QStringLiteral("2010-05-06"));
    EXPECT_EQ(b.rows(untouched), otherBook);
    // Import updates candidates that are already in the book; 002 was not added.
    EXPECT_EQ(b.count(*b.c, QStringLiteral("Select Count(*) From ZSignTable where SignID=:S"), {{"S", bb}}), 2);
    EXPECT_EQ(lines.first(), QStringLiteral("开始转入学生招考数据……"));
    EXPECT_TRUE(lines.contains(QStringLiteral("学生 [张三丰] 的招考数据转入成功！")));
    EXPECT_TRUE(lines.contains(QStringLiteral("学生 [李四] 没有参加[汇总册]，转入失败！")));
    EXPECT_TRUE(lines.contains(QStringLiteral("源招考学生[赵六]所在班级[甲班]在目标数据库不存在，不能转入其招考信息！")));
    EXPECT_EQ(lines.last(), QStringLiteral("招考学生数据转入完成！"));

    // Each student of a class without namesake here gets a line of its own; a value too long for a
    // column here fails that student alone.
    in.close();
    db::Connection file2;
    file2.open(file);
    // Copies 004 as a second student of the missing class, to check that the line is given per
    // student and not per class.
    file2.execute(QStringLiteral("Insert Into ZSignTable (SignID, ClassID, StudentNo, Name) Select SignID, ClassID, '005', "
                                 "'钱七' From ZSignTable where StudentNo='004'"));
    file2.execute(QStringLiteral("Alter Table ZSignTable Add Column Spare Text(50)"));
    // Six characters for a column that holds 50 in the file and is made two wide in the receiving
    // database below.
    file2.execute(QStringLiteral("Update ZSignTable set Spare='放不下的内容', ExamNumber='NEW' where StudentNo='001'"));
    file2.close();
    b.c->execute(QStringLiteral("Alter Table ZSignTable Add Column Spare Text(2)"));
    OpenSignTransferFile(in, file);
    lines.clear();
    const SignImportCounts again = ImportSignData(*b.c, in, bb, QStringLiteral("汇总册"), [&](const QString& t, int) { lines << t; });
    EXPECT_EQ(again.classMissing, 2);
    EXPECT_EQ(lines.filter(QStringLiteral("在目标数据库不存在")).size(), 2);
    EXPECT_EQ(again.failed, 1);
    // 003 alone: 001 fails on the long value, 002 is not in the book, 004 and 005 have no class
    // here.
    EXPECT_EQ(again.merged, 1);
    EXPECT_TRUE(lines.contains(QStringLiteral("学生 [张三丰] 的招考数据转入失败：数据不符合本系统的要求（如内容超长）！")));
    // Field 3 of the row is ExamNumber. It still reads K001 and not NEW, so a failed row is not
    // written in part.
    EXPECT_EQ(b.rows(bb).first().section(QLatin1Char('|'), 3, 3), QStringLiteral("K001"));
}

// A file written elsewhere may hold a 毕业班次 that no grid would take (wider than the column, not a
// whole number): it stays out with a line naming the student, and the rest of the row goes in. A
// number beyond 64 bits marks the file as damaged: it is refused before anything is written.
TEST(SignTransfer, NumbersNoGridWouldTakeStayOutAndFarIntegersRefuseTheFile)
{
    School a;
    const int ba = a.book(QStringLiteral("中考报名"), {"10"});
    const QString file = a.dml.DBOutPath + QStringLiteral("bad.MDB");
    ASSERT_EQ(ExportSignData(*a.c, file, ba, {"10"}, {}), ExportResult::Done);
    // Opens the file anew for each change and closes it when the connection goes out of scope, so
    // the import later finds it free. The exam number is written along with the odd value, to show
    // that the rest of the row is still taken over.
    auto writeFile = [&](const QString& no, const QVariant& grad) {
        db::Connection out;
        out.open(file);
        out.execute(QStringLiteral("Update ZSignTable set GradNumber=:G, ExamNumber=:E where StudentNo=:S"),
                    {{"G", grad}, {"E", QStringLiteral("K") + no}, {"S", no}});
    };
    // Too large for a 32-bit column, whose upper limit is 2147483647, but still within 64 bits.
    writeFile(QStringLiteral("001"), qlonglong(3000000000LL));
    writeFile(QStringLiteral("002"), 3.5);
    writeFile(QStringLiteral("003"), 7);

    School b(2);
    const int bb = b.book(QStringLiteral("汇总册"), {"10"});
    // With 1 already stored, a value that is left out can be told from one that was cleared.
    b.c->execute(QStringLiteral("Update ZSignTable set GradNumber=1 where SignID=:S"), {{"S", bb}});
    db::Connection in;
    OpenSignTransferFile(in, file);
    QStringList lines;
    const SignImportCounts n =
        ImportSignData(*b.c, in, bb, QStringLiteral("汇总册"), [&](const QString& t, int i) { lines << QString::number(i) + t; });
    in.close();
    // A row with a value left out still counts as merged, so 001 and 002 appear in both counts.
    EXPECT_EQ(n.merged, 3);
    EXPECT_EQ(n.valuesLeftOut, 2);
    db::Query q(b.c);
    q.setSql(QStringLiteral("Select StudentNo, ExamNumber, GradNumber From ZSignTable where SignID=:S order by StudentNo"));
    q.paramByName(QStringLiteral("S")).setValue(bb);
    q.open();
    QStringList got;
    for (q.first(); !q.eof(); q.next())
        got << q.field(0).asString() + '|' + q.field(1).asString() + '|' + q.field(2).asString();
    // The first two keep their old 1 but get the new exam number; 003 takes both values.
    EXPECT_EQ(got, (QStringList{"001|K001|1", "002|K002|1", "003|K003|7"}));
    for (const char* line : {"2学生 [张三]（001）的 [毕业班次]“3000000000”超出范围（-2147483648 至 2147483647），未转入该项！",
                             "2学生 [李四]（002）的 [毕业班次]“3.5”不是整数，未转入该项！", "1学生 [张三] 的招考数据转入成功！"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(line))) << line << "\n" << lines.join('\n').toStdString();

    // Both lie outside the 64-bit range, which ends near 9.22e18 on either side.
    for (const QVariant& far : {QVariant(1e19), QVariant(-1e300)}) {
        writeFile(QStringLiteral("003"), far);
        db::Connection damaged;
        try {
            OpenSignTransferFile(damaged, file);
            // Reached if opening did not throw, which is itself the failure.
            ADD_FAILURE() << "taken";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), QStringLiteral("所选文件不是数据库文件或已损坏，不能转入数据！"));
        }
        // A refused file must not stay open, or it would remain held after the message.
        EXPECT_FALSE(damaged.connected());
    }
}

// Files that are no database, or a database of another kind, are refused with the matching
// message, and the connection is left closed.
TEST(SignTransfer, DamagedOrForeignFilesAreRefused)
{
    School s;
    const QString junk = s.dml.TempPath + QStringLiteral("junk.MDB");
    {
        // The inner block closes the file, so its contents are on disk before it is opened as a
        // database.
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a database");
    }
    const QString grades = s.dml.TempPath + QStringLiteral("grades.MDB");
    {
        db::Connection::createDatabase(grades);
        // A proper database that has a unit table like an export file, but none of the book's
        // tables.
        db::Connection g;
        g.open(grades);
        g.execute(QStringLiteral("Create Table XClassStru (ID Int, UnitCode Text(20), UnitCode_c Text(50))"));
    }
    // Two messages cover four cases. Junk and a missing file are both reported as damaged, while
    // the installation's system database and the unit table alone open properly but are recognised
    // as something else.
    struct Case {
        QString file, message;
    } cases[] = {
        {junk, QStringLiteral("所选文件不是数据库文件或已损坏，不能转入数据！")},
        {s.inst.systemDb(), QStringLiteral("所选文件不是招考数据转出文件，不能转入数据！")},
        {grades, QStringLiteral("所选文件不是招考数据转出文件，不能转入数据！")},
        {s.dml.TempPath + QStringLiteral("missing.MDB"), QStringLiteral("所选文件不是数据库文件或已损坏，不能转入数据！")},
    };
    // Each case gets a new connection, so none starts from the state the last one left.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file.toStdString());
        db::Connection in;
        try {
            OpenSignTransferFile(in, k.file);
            ADD_FAILURE() << "accepted";
        } catch (const db::Error& e) {
            EXPECT_EQ(e.message(), k.message);
        }
        EXPECT_FALSE(in.connected());
    }
}

// Takes a book out and back in through the two windows of one installation, including the wrong
// turns a user may take on the way.
TEST(SignTransferWindows, ExportAndImportThroughTheWindows)
{
    testsupport::Seams seams;
    // The suggested file name carries the date, here without leading zeros: 2026-6-1.
    ui::Clock::set(QDateTime(QDate(2026, 6, 1), QTime(8, 0)));
    School s;
    const int id = s.book(QStringLiteral("中考报名"), {"10"});
    // Numbers built from the student number can be checked row by row after the round trip.
    s.c->execute(QStringLiteral("Update ZSignTable set ExamNumber='N'||StudentNo"));
    const QString file = s.dml.DBOutPath + QStringLiteral("w.MDB");
    const QString shots = qEnvironmentVariable("HV_SHOTS", QDir::tempPath());
    {
        TLSignDataOutF w;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("招考数据转出"));
        EXPECT_EQ(w.Edit1->text(), s.dml.DBOutPath + QStringLiteral("招生报名考试2026-6-1.MDB"));
        EXPECT_EQ(w.ExamIDs, QStringList{QString::number(id)});
        w.TreeView1->setCurrentItem(w.TreeView1->topLevelItem(0));
        w.AddSelectedUnit();
        // The change handler is called directly after the index is set, here and below, in place
        // of the user's choice.
        w.ComboBox1->setCurrentIndex(0);
        w.ComboBox1Change();
        ASSERT_TRUE(w.Button1->isEnabled());
        // The live school database is never a target.
        seams.prompter.file(s.inst.sharedDb());
        w.SpeedButton1Click();
        seams.prompter.yes();
        // The question was answered with yes, and the export is still refused because of its
        // target.
        w.Button1Click();
        // Just the start of the message is compared; the student table checked next shows that the
        // live database was not overwritten.
        EXPECT_TRUE(seams.prompter.messages().last().startsWith(QStringLiteral("不能把文件存放到")));
        EXPECT_TRUE(s.c->tableExists(QStringLiteral("XStudents")));
        seams.prompter.file(file);
        w.SpeedButton1Click();
        w.grab().save(shots + QStringLiteral("/LSignDataOut.png"));
        seams.prompter.yes();
        w.Button1Click();
        EXPECT_EQ(seams.prompter.shown().back().text, QStringLiteral("已成功转出数据！"));
        // The button goes off after a finished export, so a second click cannot repeat it at once.
        EXPECT_FALSE(w.Button1->isEnabled());
    }
    // The clock is shared by the process; the import window does not need a fixed date.
    ui::Clock::reset();
    // Wiped so that the numbers found at the end can have come from the file alone.
    s.c->execute(QStringLiteral("Update ZSignTable set ExamNumber=Null"));
    {
        TLSignDataInF w;
        EXPECT_EQ(w.windowTitle(), QStringLiteral("招生报名考试数据转入"));
        // The book before the file is refused.
        w.ComboBox1->setCurrentIndex(0);
        w.ComboBox1Change();
        EXPECT_EQ(seams.prompter.shown().back().text, QStringLiteral("请先选择源数据！"));
        // The refused choice is taken back, so the box does not show a book that is not in effect.
        EXPECT_EQ(w.ComboBox1->currentIndex(), -1);
        EXPECT_FALSE(w.Button1->isEnabled());
        // A foreign file first: refused when the book is chosen.
        seams.prompter.file(s.inst.systemDb());
        // Choosing the file is accepted as such; its contents are examined once a book is chosen.
        w.SpeedButton1Click();
        w.ComboBox1->setCurrentIndex(0);
        w.ComboBox1Change();
        EXPECT_EQ(seams.prompter.shown().back().text, QStringLiteral("所选文件不是招考数据转出文件，不能转入数据！"));
        EXPECT_FALSE(w.Button1->isEnabled());
        // Another file lets the first one go and may be imported at once.
        seams.prompter.file(file);
        w.SpeedButton1Click();
        // The connection must not stay on the refused file, or the import would read from the
        // wrong source.
        EXPECT_FALSE(w.ADOConnIn.connected());
        // The book chosen before still holds, so a new file is all that was lacking.
        EXPECT_TRUE(w.Button1->isEnabled());
        w.grab().save(shots + QStringLiteral("/LSignDataIn.png"));
        seams.prompter.yes();
        w.Button1Click();
        EXPECT_FALSE(w.Button1->isEnabled());
        // The log window is used through this pointer, so the test stops if there is none.
        ASSERT_TRUE(w.LastLog);
        TLDataInMsgF* log = w.LastLog;
        // School 10 has three candidates, 001 to 003, and the bar ends at its maximum after the
        // last one.
        EXPECT_EQ(log->ProgressBar1->value(), 3);
        EXPECT_EQ(log->ProgressBar1->maximum(), 3);
        EXPECT_TRUE(log->lines().contains(QStringLiteral("学生 [王五] 的招考数据转入成功！")));
        log->grab().save(shots + QStringLiteral("/LSignDataInMsg.png"));
    }
    // All three numbers wiped above are back, each with the right student.
    EXPECT_EQ(s.count(*s.c, QStringLiteral("Select Count(*) From ZSignTable where ExamNumber='N'||StudentNo")), 3);
}
