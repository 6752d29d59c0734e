#pragma once
#include <QDate>
#include <QString>
#include <functional>
#include <vector>

namespace db { class Connection; }
struct TClassTreeNodeInfo;

namespace rolvane {

// Placing admitted students (XToSchool) into classes and registering them as current students
// (XStudents), as plain functions over a connection. Every function is one unit of work: it writes
// all of its rows or none.

// The text an admitted student without a number carries.
inline const QString NoNumberYet = QStringLiteral("未分配");

// The statement listing a node's admitted students: those placed anywhere in its branch, or with a
// null node those without class.
QString ToShlListStatement(const TClassTreeNodeInfo* node);

// Places the student into the class. A student without a number gets the class's next one (the
// class's rules on the student's sex); a student with a number keeps it. Answers the number.
QString AssignToClass(db::Connection* c, int studentId, int classId);
// Places the student into the class with the class's next number, whatever number it had.
QString AssignWithNewNumber(db::Connection* c, int studentId, int classId);
// Places the student into the class without touching its number.
void PlaceInClass(db::Connection* c, int studentId, int classId);
// Gives the student the class's next number for its sex; answers it.
QString RenumberStudent(db::Connection* c, int studentId, int classId);
// Takes the student out of its class: ClassID -1 and no number.
void UndoPlacement(db::Connection* c, int studentId);

// What a corrected number is worth.
enum class NumberCheck { Accepted, NotDigits, Unchanged, Taken, TooLong };
// The width of the StudentNo columns, in characters.
constexpr int StudentNoWidth = 20;
// A number must be digits only, fit the StudentNo column, and no other admitted or registered student
// may carry it.
NumberCheck CheckStudentNo(db::Connection* c, int studentId, const QString& oldNo, const QString& newNo);
void SetStudentNo(db::Connection* c, int studentId, const QString& number);

// Registers the admitted student: a new XStudents row with every column of the admitted row but
// ID and Score, InSchoolDate today and State the given state; the admitted row is removed. Answers
// the student's name.
QString RegisterStudent(db::Connection* c, int studentId, int state, const QDate& today);

// One target class of the automatic assignment.
struct TClassInfo {
    QString ID;
    QString Name;
    int Quota = 0;
};

// What an automatic run reports as it goes: each log line (image 0 heading, 1 student, 2 a student
// whose write was refused, who is skipped; -1 blank),
// each student placed (its ID), each step of the progress bar, and the start of the numbering pass.
struct AutoAssignSink {
    std::function<void(const QString& line, int image)> line;
    std::function<void(int studentId)> placed;
    std::function<void(int position, int maximum)> progress;
    std::function<void()> numbering;
};

// By score: the best students fill the first class, the next ones the second and so on; each gets a
// new number of its class in score order. unassigned is the number of students without class, for
// the log. Answers how many were placed.
int AutoAssignByScore(db::Connection* c, const std::vector<TClassInfo>& targets, int unassigned,
                      const AutoAssignSink& sink);
// By sex and score: boys and girls dealt out alternately to the classes in passes; then each class
// is numbered alternating boy and girl in score order. Answers how many were placed.
int AutoAssignBySexAndScore(db::Connection* c, const std::vector<TClassInfo>& targets, int unassigned,
                            const AutoAssignSink& sink);

} // namespace rolvane
