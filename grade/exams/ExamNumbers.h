#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace db { class Connection; }

// Exam numbers for the candidates of chosen units: a fixed part followed by a serial of a fixed width,
// handed out in one of six orders. Both the exam's working copy and a registration book are numbered
// this way; only the table, the rows of it that count and the key joining another exam differ.
namespace markvane {

// The widest exam number the candidate tables hold.
constexpr int ExamNumberWidth = 15;

enum class NumberOrder { StudentNoAscending, StudentNoDescending, ScoreAscending, ScoreDescending, Random,
                         ClassRotation };

// What is numbered: `table` (rows with ID, ClassID, StudentNo, ExamNumber), narrowed to the rows whose
// `rowColumn` equals `rowValue` when a column is given, and `joinKey`, the column that finds a
// candidate's row in another exam's grade table.
struct NumberTarget {
    QString table;
    QString rowColumn;
    QVariant rowValue;
    QString joinKey;
};

struct NumberRequest {
    NumberOrder order = NumberOrder::StudentNoAscending;
    QStringList unitCodes;  // the listed units; a row is in scope once however many cover it
    QString fixedPart;      // taken as given
    int width = 0;          // the serial is padded with "0" to this width
    int otherExamId = -2;   // the exam whose grades give a score order
    QString subject;        // its subject column (SubjectName_c)
};

struct NumberProgress {
    std::function<void(int)> start; // rows to number
    std::function<void()> step;
    std::function<void()> done;
};

// The k-th number of a run.
QString ExamNumberText(const QString& fixedPart, int width, int serial);

// Numbers every row in scope as one unit of work and answers how many. Before anything is written,
// a db::Error with a message for users refuses: a unit code that is not digits, a score order whose
// exam, grade table or subject column is gone, and a number longer than ExamNumberWidth.
int GenerateExamNumbers(db::Connection& c, const NumberTarget& target, const NumberRequest& request,
                        const NumberProgress& progress = {});

} // namespace markvane
