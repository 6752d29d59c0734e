/*
 * Moves admitted students between "no class" and a class in XToSchool, gives them numbers and
 * finally turns them into XStudents rows. Functions that read a row before writing it do both
 * inside inTransaction. The two automatic runs are built from the single-student functions: they
 * read their candidates once at the start, then handle one student at a time and report through
 * the sink. Each student is committed alone, so a refused write undoes that student only and
 * earlier placements stay. ClassID -1 stands for "no class" in the queries and the writes alike.
 */
#include "student/enrolment/Enrolment.h"

#include "framework/helpers/ClassTree.h"
#include "framework/codes/StudentNo.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "student/structure/UnitCodes.h"

#include <QRegularExpression>

namespace rolvane {

namespace {

// Compared with the Sex column both as the SQL parameter and in the boy flag of a candidate, so
// both tests must keep using this one value.
const QString Male = QStringLiteral("男");

// Runs work as one transaction: all of it is written, or nothing.
template <class F>
auto inTransaction(db::Connection* c, F&& work)
{
    // Outside the try on purpose of order: if the transaction cannot be opened there is nothing to
    // roll back and the error goes straight to the caller.
    c->beginTransaction();
    try {
        // A void result cannot be held in a variable, so that case needs its own branch; otherwise
        // the result is kept until the commit has succeeded and is returned only then.
        if constexpr (std::is_void_v<decltype(work())>) {
            work();
            c->commit();
        } else {
            auto r = work();
            c->commit();
            return r;
        }
    } catch (...) {
        // The commit itself may have thrown, so the connection is asked whether a transaction is
        // still open before rolling back. The original exception is then passed on.
        if (c->inTransaction())
            c->rollback();
        throw;
    }
}

struct Admitted {
    int classId = -1;
    QString number, sex;
};

// Raises db::Error when the row is gone. Its callers run it inside inTransaction, so that error
// also ends their transaction before anything is written.
Admitted readAdmitted(db::Connection* c, int studentId)
{
    db::Query q(c);
    q.setSql(QStringLiteral("Select ClassID, StudentNo, Sex From XToSchool Where ID=:I"));
    q.paramByName(QStringLiteral("I")).setValue(studentId);
    q.open();
    if (q.isEmpty())
        throw db::Error(QStringLiteral("此学生已不在入学学生中（ID=%1）。").arg(studentId));
    // A null ClassID is read as -1, the same value the table uses for a student without class.
    return {q.field(0).isNull() ? -1 : q.field(0).asInteger(), q.field(1).asString(), q.field(2).asString()};
}

// Class and number go out in one statement, so a row never shows the new class with the old
// number. UndoPlacement relies on this to work without a transaction of its own.
void writePlacement(db::Connection* c, int studentId, int classId, const QString& number)
{
    c->execute(QStringLiteral("Update XToSchool Set ClassID=:C, StudentNo=:N Where ID=:I"),
               {{"C", classId}, {"N", number}, {"I", studentId}});
}

struct Candidate {
    int id = 0;
    QString name;
    bool boy = true;
};

// Every student without class in score order: the runs stop at the quotas themselves, so a student
// whose write is refused leaves the place to the next one.
std::vector<Candidate> candidates(db::Connection* c, const QString& condition)
{
    // The condition is put into the statement before "order by" and must begin with " and". The
    // rows are copied into a vector, so placements written later in the run do not change the list
    // being walked.
    db::Query q(c);
    // ID after the score: students of equal score come in the order they were admitted.
    q.setSql(QStringLiteral("Select ID, Name, Sex From XToSchool Where ClassID=-1%1 order by Score DESC, ID")
                 .arg(condition));
    // A condition that is not empty must contain the parameter :Male, since it is set here
    // whenever there is a condition.
    if (!condition.isEmpty())
        q.paramByName(QStringLiteral("Male")).setValue(Male);
    q.open();
    std::vector<Candidate> out;
    for (q.first(); !q.eof(); q.next())
        out.push_back({q.field(0).asInteger(), q.field(1).asString(), q.field(2).asString() == Male});
    return out;
}

// Every callback of the sink is optional; this helper and step, placed and the numbering call test
// it first, because calling an empty std::function throws.
void say(const AutoAssignSink& s, const QString& line, int image)
{
    if (s.line)
        s.line(line, image);
}
// A student whose write was refused stays where it was; the run reports it and goes on.
void failed(const AutoAssignSink& s, const Candidate& c, const std::exception& e)
{
    say(s, QStringLiteral("学生[ ") + c.name + QStringLiteral("] 处理失败：") + QString::fromUtf8(e.what()), 2);
}
void blank(const AutoAssignSink& s) { say(s, QString(), -1); }
void step(const AutoAssignSink& s, int position, int maximum)
{
    if (s.progress)
        s.progress(position, maximum);
}
void placed(const AutoAssignSink& s, int id)
{
    if (s.placed)
        s.placed(id);
}

// The sum is the maximum of the progress bar in both runs, and in the run by sex also the number
// of placements at which dealing stops.
int quotaSum(const std::vector<TClassInfo>& targets)
{
    int q = 0;
    for (const TClassInfo& t : targets)
        q += t.Quota;
    return q;
}

} // namespace

// The inner select turns the branch condition on the unit code into class IDs, since XToSchool
// stores only the ID of the class.
QString ToShlListStatement(const TClassTreeNodeInfo* node)
{
    if (!node)
        return QStringLiteral("Select * From XToSchool Where ClassID=-1");
    return QStringLiteral("Select * From XToSchool Where ClassID in (Select ID from XClassStru where ")
        + UnitBranchCondition(node->UnitCode) + QStringLiteral(")");
}

QString AssignToClass(db::Connection* c, int studentId, int classId)
{
    return inTransaction(c, [&] {
        const Admitted a = readAdmitted(c, studentId);
        // Only the exact text NoNumberYet leads to a new number. It is generated before the
        // update, so a failure there leaves the class unchanged too.
        const QString number = a.number == NoNumberYet ? GenerateStudentNo(c, classId, a.sex) : a.number;
        writePlacement(c, studentId, classId, number);
        return number;
    });
}

// Differs from AssignToClass in ignoring the number already held; of the row read, just the sex is
// used. The run by score calls it for each student.
QString AssignWithNewNumber(db::Connection* c, int studentId, int classId)
{
    return inTransaction(c, [&] {
        const Admitted a = readAdmitted(c, studentId);
        const QString number = GenerateStudentNo(c, classId, a.sex);
        writePlacement(c, studentId, classId, number);
        return number;
    });
}

// A single statement needs no explicit transaction. The run by sex uses it to fill the classes
// first and gives the numbers in a later pass through RenumberStudent.
void PlaceInClass(db::Connection* c, int studentId, int classId)
{
    c->execute(QStringLiteral("Update XToSchool Set ClassID=:C Where ID=:I"), {{"C", classId}, {"I", studentId}});
}

// classId only chooses the class for which the number is generated; ClassID of the row is not
// written, so the caller passes the class the student is already in.
QString RenumberStudent(db::Connection* c, int studentId, int classId)
{
    return inTransaction(c, [&] {
        const Admitted a = readAdmitted(c, studentId);
        const QString number = GenerateStudentNo(c, classId, a.sex);
        SetStudentNo(c, studentId, number);
        return number;
    });
}

// Restoring NoNumberYet matters as much as the -1: it makes AssignToClass generate a number again,
// while the -1 brings the student back into the candidates of the automatic runs.
void UndoPlacement(db::Connection* c, int studentId) { writePlacement(c, studentId, -1, NoNumberYet); }

// Only judges the number; storing it is left to SetStudentNo. The tests on the text come first, so
// the database is asked only about a changed number of acceptable form. An empty text is
// NotDigits, and 21 digits are TooLong where 20 still pass.
NumberCheck CheckStudentNo(db::Connection* c, int studentId, const QString& oldNo, const QString& newNo)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (!digits.match(newNo).hasMatch())
        return NumberCheck::NotDigits;
    if (newNo.size() > StudentNoWidth)
        return NumberCheck::TooLong;
    if (newNo == oldNo)
        return NumberCheck::Unchanged;
    // The student's own row is left out by its ID. The count over XStudents below has no such
    // exception, because an admitted student has no row there yet.
    const int admitted = c->scalar(QStringLiteral("Select Count(*) From XToSchool Where StudentNo=:N and ID<>:I"),
                                   {{"N", newNo}, {"I", studentId}})
                             .toInt();
    const int registered =
        c->scalar(QStringLiteral("Select Count(*) From XStudents Where StudentNo=:N"), {{"N", newNo}}).toInt();
    return admitted + registered > 0 ? NumberCheck::Taken : NumberCheck::Accepted;
}

void SetStudentNo(db::Connection* c, int studentId, const QString& number)
{
    c->execute(QStringLiteral("Update XToSchool Set StudentNo=:N Where ID=:I"), {{"N", number}, {"I", studentId}});
}

QString RegisterStudent(db::Connection* c, int studentId, int state, const QDate& today)
{
    return inTransaction(c, [&] {
        db::Query from(c);
        from.setSql(QStringLiteral("Select * From XToSchool Where ID=:I"));
        from.paramByName(QStringLiteral("I")).setValue(studentId);
        from.open();
        if (from.isEmpty())
            throw db::Error(QStringLiteral("此学生已不在入学学生中（ID=%1）。").arg(studentId));
        db::Query to(c);
        // No row is wanted: the statement opens an empty result that carries the columns of
        // XStudents, to which the new row is appended.
        to.setSql(QStringLiteral("Select * From XStudents where ID=-1"));
        to.open();
        to.append();
        for (int i = 0; i < from.fieldCount(); ++i) {
            const db::Field& f = from.field(i);
            // Columns are matched by name, so their order in the two tables does not matter and a
            // column XStudents lacks is passed over. Null values are skipped, which leaves the new
            // row's own defaults in place.
            const QString name = f.fieldName();
            // A registered student counts as enrolled from the start: StudentKind keeps its default.
            if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0
                || name.compare(QLatin1String("Score"), Qt::CaseInsensitive) == 0
                || name.compare(QLatin1String("StudentKind"), Qt::CaseInsensitive) == 0 || f.isNull())
                continue;
            if (db::Field* t = to.findField(name))
                t->setValue(f.value());
        }
        // Set after the copying loop, so these two values win over any InSchoolDate or State
        // copied from the admitted row.
        to.fieldByName(QStringLiteral("InSchoolDate")).setAsDate(today);
        to.fieldByName(QStringLiteral("State")).setAsInteger(state);
        to.post();
        const QString name = from.fieldByName(QStringLiteral("Name")).asString();
        // The new row is posted before the old one is deleted, and both belong to one transaction:
        // the student can neither be lost nor end up in both tables.
        c->execute(QStringLiteral("Delete From XToSchool Where ID=:I"), {{"I", studentId}});
        return name;
    });
}

int AutoAssignByScore(db::Connection* c, const std::vector<TClassInfo>& targets, int unassigned,
                      const AutoAssignSink& sink)
{
    const int q = quotaSum(targets);
    const std::vector<Candidate> list = candidates(c, QString());
    say(sink, QStringLiteral("开始对 ") + QString::number(unassigned) + QStringLiteral(" 个未分班学生进行分班处理……"), 0);
    blank(sink);
    int done = 0;
    // next runs on across the classes and is never reset, which is what gives the following class
    // the next best students. With quotas 2 and 3 and candidates A to E, where B is refused, the
    // first class gets A and C, the second D and E; done is 4 of 5.
    size_t next = 0;
    for (size_t t = 0; t < targets.size(); ++t) {
        const TClassInfo& cls = targets[t];
        if (t == 0)
            say(sink, QStringLiteral("把 ") + QString::number(cls.Quota) + QStringLiteral(" 个学生分到[") + cls.Name
                          + QStringLiteral("]中……"), 0);
        else
            say(sink, QStringLiteral("把 ") + QString::number(cls.Quota) + QStringLiteral(" 个学生分到 [") + cls.Name
                          + QStringLiteral("] 中……"), 0);
        int given = 0;
        for (; given < cls.Quota && next < list.size(); ++next) {
            const Candidate& s = list[next];
            QString number;
            try {
                number = AssignWithNewNumber(c, s.id, cls.ID.toInt());
            } catch (const std::exception& e) {
                failed(sink, s, e);
                continue; // the next candidate takes the place
            }
            ++given;
            placed(sink, s.id);
            say(sink, QStringLiteral("学生[ ") + s.name + QStringLiteral("] 已经分到 [") + cls.Name
                          + QStringLiteral("] 中，给定学号为 [") + number + QStringLiteral("]！"), 1);
            step(sink, ++done, q);
        }
        say(sink, QString::number(given) + QStringLiteral(" 个学生已经分到 [") + cls.Name + QStringLiteral("] 中！"), 0);
        blank(sink);
        // Once the candidates are used up, the remaining classes are left out without a heading in
        // the log.
        if (next >= list.size())
            break;
    }
    blank(sink);
    say(sink, QString::number(done) + QStringLiteral(" 个学生分班工作完成！"), 0);
    return done;
}

int AutoAssignBySexAndScore(db::Connection* c, const std::vector<TClassInfo>& targets, int unassigned,
                            const AutoAssignSink& sink)
{
    const int q = quotaSum(targets);
    const std::vector<Candidate> boys = candidates(c, QStringLiteral(" and Sex=:Male"));
    // An empty sex, like a missing one, is neither boy nor girl.
    const std::vector<Candidate> girls = candidates(c, QStringLiteral(" and Sex<>:Male and Sex<>''"));
    say(sink, QStringLiteral("开始对 ") + QString::number(unassigned) + QStringLiteral(" 个未分班学生进行分班处理……"), 0);
    blank(sink);

    // The students really placed in one class, kept in score order because each list is walked
    // from its start. The numbering pass reads them from here instead of asking the database
    // again.
    struct Placed {
        std::vector<Candidate> boys, girls;
        int count() const { return int(boys.size() + girls.size()); }
    };
    std::vector<Placed> inClass(targets.size());
    size_t b = 0, g = 0;
    int done = 0;
    // A refused student returns before being recorded, so it neither uses up quota nor gets a
    // number later. Its index has already moved on, so it is not tried twice.
    auto place = [&](size_t t, const Candidate& s) {
        try {
            PlaceInClass(c, s.id, targets[t].ID.toInt());
        } catch (const std::exception& e) {
            failed(sink, s, e);
            return;
        }
        (s.boy ? inClass[t].boys : inClass[t].girls).push_back(s);
        placed(sink, s.id);
        say(sink, QStringLiteral("学生[ ") + s.name + (s.boy ? QStringLiteral("][男]") : QStringLiteral("][女]"))
                      + QStringLiteral(" 已经分到 [") + targets[t].Name + QStringLiteral("] 中！"), 1);
        step(sink, ++done, q);
    };
    // Passes end when Q are placed or both lists are exhausted (students without a sex are in neither).
    while (done < q && (b < boys.size() || g < girls.size())) {
        // Each class not yet full takes one boy and one girl per pass. With quotas 2 and 3, boys
        // B1 to B3 and girls G1 and G2, the first pass gives B1, G1 and B2, G2; the second skips
        // the full class and puts B3 into the other.
        for (size_t t = 0; t < targets.size() && done < q; ++t) {
            if (inClass[t].count() >= targets[t].Quota)
                continue;
            if (b < boys.size()) {
                place(t, boys[b++]);
                // The boy just placed may have filled the class, so the quota is tested again
                // before the girl. When the boys have run out, the other branch deals girls alone.
                if (done < q && inClass[t].count() < targets[t].Quota && g < girls.size())
                    place(t, girls[g++]);
            } else if (g < girls.size()) {
                place(t, girls[g++]);
            }
        }
    }
    blank(sink);
    say(sink, QString::number(done) + QStringLiteral(" 个学生分班工作完成！"), 0);
    blank(sink);
    if (sink.numbering)
        sink.numbering();
    say(sink, QStringLiteral("开始对已分班学生自动生成学号……"), 0);
    blank(sink);
    // The bar starts again from zero, because the numbering pass counts its own steps in numbered.
    step(sink, 0, q);

    int numbered = 0;
    for (size_t t = 0; t < targets.size(); ++t) {
        const TClassInfo& cls = targets[t];
        const Placed& p = inClass[t];
        const QString count = QString::number(p.count());
        blank(sink);
        say(sink, QStringLiteral("开始对[") + cls.Name + QStringLiteral("]的") + count
                      + QStringLiteral(" 个学生进行学号自动生成处理 ！"), 0);
        blank(sink);
        auto number = [&](const Candidate& s) {
            QString no;
            try {
                no = RenumberStudent(c, s.id, cls.ID.toInt());
            } catch (const std::exception& e) {
                // The student stays in its class with the number it had before; done is not
                // reduced, since it counts placements.
                failed(sink, s, e);
                return;
            }
            say(sink, QStringLiteral("[") + cls.Name + QStringLiteral("]学生[ ") + s.name
                          + (s.boy ? QStringLiteral("][男]") : QStringLiteral("][女]")) + QStringLiteral(" 新学号为 [")
                          + no + QStringLiteral("] ！"), 1);
            step(sink, ++numbered, q);
        };
        // Runs to the longer of the two lists: boys B1, B2, B3 and girl G1 are numbered in the
        // order B1, G1, B2, B3.
        for (size_t i = 0; i < p.boys.size() || i < p.girls.size(); ++i) {
            if (i < p.boys.size())
                number(p.boys[i]);
            if (i < p.girls.size())
                number(p.girls[i]);
        }
        blank(sink);
        say(sink, QStringLiteral("班级[") + cls.Name + QStringLiteral("]") + count
                      + QStringLiteral(" 个学生已经成功生成学号 ！"), 0);
        blank(sink);
    }
    blank(sink);
    say(sink, QString::number(done) + QStringLiteral(" 个学生排班工作完成！"), 0);
    return done;
}

} // namespace rolvane
