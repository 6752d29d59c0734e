/*
 * Creates, deletes and links registration books, and builds the statement that lists a book's
 * candidates. A book is a row in ZSign, and its candidates are the ZSignTable rows whose SignID
 * holds that row's ID. While a book is being filled its candidates carry SignID -1, and they get
 * the real ID in the last step. The functions that write do so inside a db::UnitOfWork that is
 * committed at the end, so a book and its candidates change together.
 */
#include "grade/books/SignWork.h"
#include "grade/exams/ExamWork.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/db/UnitOfWork.h"

#include <QMap>

namespace markvane {

bool SignNameExists(db::Connection& connection, const QString& name)
{
    return connection.scalar(QStringLiteral("Select Count(*) From ZSign where SignName=:N"), {{"N", name}}).toInt() > 0;
}

QString CandidateType(int studentKind) { return studentKind == 0 ? QStringLiteral("直升") : QStringLiteral("转复"); }

int CreateSignBook(db::Connection& c, const NewSignRequest& r, const std::function<void(const QString&)>& status)
{
    // Yields two SQL conditions: taking.students picks rows of XStudents, taking.units picks rows
    // of XClassStru. Both are pasted into the statements below.
    const TakingPartFilter taking = TakingPartStudents(r.States, r.UnitCodes);
    auto say = [&](const QString& text) {
        if (status)
            status(text);
    };

    db::UnitOfWork unit(&c);
    say(QStringLiteral("正在保存招生报名登记册信息……"));
    c.execute(QStringLiteral("Insert Into ZSign (SignName) Values (:N)"), {{"N", r.SignName}});
    // The new ID is read back as the highest one, so this has to follow the insert into ZSign.
    const int id = c.scalar(QStringLiteral("Select Max(ID) From ZSign")).toInt();
    say(QStringLiteral("正在向招生报名登记册中写入学生信息……"));
    // SignID is not in the column list, yet the statements below find the new rows by SignID -1.
    // They depend on the column's default being -1.
    c.execute(QStringLiteral("Insert Into ZSignTable (ClassID, Name, StudentNo, Sex, BornDate, MsgPlace) "
                             "Select ClassID, Name, StudentNo, Sex, BornDate, HomeAddress From XStudents where ") +
              taking.students);
    // All new rows are first marked "转复", then those with StudentKind 0 are changed to "直升". The
    // order matters, and the result has to agree with CandidateType.
    c.execute(QStringLiteral("UpDate ZSignTable Set StudentType='转复' Where SignID = -1"));
    c.execute(QStringLiteral("UpDate ZSignTable Set StudentType='直升' Where (SignID = -1) and (StudentNo In "
                             "(Select StudentNo From XStudents where (XStudents.StudentKind = 0) and "
                             "XStudents.ClassID in (Select ID From XClassStru where ") +
              taking.units + QStringLiteral(")))"));
    // Must stay the last change to the candidates, because the statements above can no longer find
    // the rows once -1 is replaced.
    c.execute(QStringLiteral("UpDate ZSignTable Set SignID = :I Where SignID = -1"), {{"I", id}});
    unit.commit();
    return id;
}

void DeleteSignBook(db::Connection& c, int signId)
{
    db::UnitOfWork unit(&c);
    c.execute(QStringLiteral("Delete From ZSignTable where SignID=:I"), {{"I", signId}});
    c.execute(QStringLiteral("Delete From ZSign where ID=:I"), {{"I", signId}});
    unit.commit();
}

void LinkSignToExam(db::Connection& c, int signId, const QString& examName, const QString& gradeTable,
                    const std::function<void(int)>& start, const std::function<void()>& step)
{
    const QString table = gradeTable.trimmed();
    QMap<QString, QString> numberOf; // StudentNo -> the number of its first row
    if (!table.isEmpty()) {
        // The table is checked and read before the unit of work begins, so a missing table leaves
        // the book as it was.
        if (!c.tableExists(table) || !c.fieldExists(table, QStringLiteral("StudentNo")) ||
            !c.fieldExists(table, QStringLiteral("ExamNumber")))
            throw db::Error(QStringLiteral("考试[") + examName.trimmed() +
                            QStringLiteral("]的成绩表已不存在，不能读取学生考号！"));
        db::Query g(&c);
        g.setSql(QStringLiteral("Select StudentNo, ExamNumber From ") + db::quoteName(table) + QStringLiteral(" order by ID"));
        g.open();
        for (g.first(); !g.eof(); g.next()) {
            const QString no = g.field(0).asString();
            // The first row decides even if its number is empty. With rows "" and "12" for one
            // student the map holds "", and the candidate keeps the number already in the book.
            if (!numberOf.contains(no))
                numberOf.insert(no, g.field(1).asString());
        }
    }
    db::UnitOfWork unit(&c);
    if (table.isEmpty()) {
        c.execute(QStringLiteral("UPDATE ZSignTable Set ExamNumber=null Where SignID=:S"), {{"S", signId}});
    } else {
        db::Query book(&c);
        book.setSql(QStringLiteral("Select ID, StudentNo From ZSignTable Where SignID=:S order by ID"));
        book.paramByName(QStringLiteral("S")).setValue(signId);
        book.open();
        if (start)
            start(book.recordCount());
        for (book.first(); !book.eof(); book.next()) {
            // value() returns an empty string for a student who is not in the grade table, so that
            // case and an empty number are both skipped below.
            const QString number = numberOf.value(book.field(1).asString());
            if (!number.isEmpty())
                c.execute(QStringLiteral("Update ZSignTable Set ExamNumber=:N Where ID=:I"),
                          {{"N", number}, {"I", book.field(0).value()}});
            if (step)
                step();
        }
    }
    // Runs for linking and unlinking alike; when unlinking, examName is the text that stands for
    // no exam.
    c.execute(QStringLiteral("Update ZSign Set ExamName=:N Where ID=:S"), {{"N", examName}, {"S", signId}});
    unit.commit();
}

QString SignListStatement(int signId, const QString& unitCode)
{
    return QStringLiteral("Select * From ZSignTable Where (SignID = ") + QString::number(signId) +
           QStringLiteral(") and (ClassID in (Select ID from XClassStru where ") + GradeUnitBranch(unitCode) +
           QStringLiteral("))");
}

} // namespace markvane
