#pragma once
#include <QByteArray>
#include <QString>
#include <exception>

namespace db {

// A refused statement or operation: the engine's (or our) text and the statement it came from.
class Error : public std::exception {
public:
    explicit Error(QString message, QString statement = {}, int code = 0);
    const QString& message() const { return m_message; }
    const QString& statement() const { return m_statement; }
    int code() const { return m_code; } // SQLite result code, 0 when the refusal is ours
    const char* what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QString m_statement;
    int m_code = 0;
    QByteArray m_what;
};

} // namespace db
