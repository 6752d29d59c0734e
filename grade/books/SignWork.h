#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace db { class Connection; }

namespace markvane {

// A new registration book: its name (trimmed by the caller), the units whose students it takes and
// the student states that take part.
struct NewSignRequest {
    QString SignName;
    QStringList UnitCodes;
    QList<int> States;
};

// A book of that name exists already (compared exactly).
bool SignNameExists(db::Connection& connection, const QString& name);

// Writes the book and one candidate row per chosen student, as one unit of work; rows an interrupted
// earlier fill left with SignID -1 join the new book. status gets the progress texts. Returns the ID.
int CreateSignBook(db::Connection& connection, const NewSignRequest& request,
                   const std::function<void(const QString&)>& status = {});

// Deletes the book with its candidates, as one unit of work.
void DeleteSignBook(db::Connection& connection, int signId);

// The candidates of a book under a unit of the school tree.
QString SignListStatement(int signId, const QString& unitCode);

// Links the book to an exam and takes each candidate's exam number from the exam's saved grade table
// `gradeTable`, by student number (the first row by ID where a number repeats); a candidate without
// a number there keeps the book's. An empty `gradeTable` removes the link: every exam number of the
// book is emptied and ZSign.ExamName becomes `examName` (" "). One unit of work; a grade table that
// is gone raises db::Error with a message for users before anything is written. `rows` gets the
// number of candidates, `step` one call per candidate.
void LinkSignToExam(db::Connection& connection, int signId, const QString& examName, const QString& gradeTable,
                    const std::function<void(int rows)>& start = {}, const std::function<void()>& step = {});

// "直升" for a student enrolled from the start, "转复" for any other.
QString CandidateType(int studentKind);

} // namespace markvane
