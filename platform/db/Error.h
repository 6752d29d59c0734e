#pragma once
#include <QByteArray>
#include <QString>
#include <exception>

namespace db {

// A refused statement or operation: the engine's (or our) text and the statement it came from.
// what() is what a user may read: our own texts as they stand, and for a refusal of the engine a
// Chinese sentence in its place (the engine's text and the statement go to the log, see logFailure).
class Error : public std::exception {
public:
    explicit Error(QString message, QString statement = {}, int code = 0);
    const QString& message() const { return m_message; }
    const QString& statement() const { return m_statement; }
    int code() const { return m_code; } // SQLite result code, 0 when the refusal is ours
    // Another connection held the write lock past the busy timeout (the unit was rolled back).
    bool busy() const;
    QString userMessage() const;
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QString m_statement;
    int m_code = 0;
    QByteArray m_what;
};

// "Another user is writing; nothing was changed."
QString busyMessage();
// Whether e is a db::Error of a busy database.
bool isBusy(const std::exception& e);
// One log line (standard error) with the engine's text, its code and the statement.
void logFailure(const QString& message, const QString& statement, int code);

} // namespace db
