/*
 * Turns a failure into an exception whose user text is built once, in the constructor, and picked
 * by code: zero keeps our own message, a busy code asks for a retry, the rest get a general
 * sentence; the engine's details go to standard error.
 */
#include "platform/db/Error.h"

#include <sqlite3.h>

#include <cstdio>

namespace db {

Error::Error(QString message, QString statement, int code)
    : m_message(std::move(message)), m_statement(std::move(statement)), m_code(code)
{
    m_what = userMessage().toUtf8();
}

bool Error::busy() const
{
    // Extended codes keep the primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff is 5, SQLITE_BUSY.
    const int primary = m_code & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

QString Error::userMessage() const
{
    if (m_code == 0)
        return m_message;
    if (busy())
        return busyMessage();
    return QStringLiteral("数据库不能完成这项操作，这项操作没有完成。详细情况已记入程序日志。");
}

QString busyMessage()
{
    return QStringLiteral("其他用户正在写入数据库，请稍后再试。\r\r这次操作没有更改任何数据。");
}

bool isBusy(const std::exception& e)
{
    const auto* d = dynamic_cast<const Error*>(&e);
    return d && d->busy();
}

void logFailure(const QString& message, const QString& statement, int code)
{
    QString line = QStringLiteral("database: %1 (code %2)").arg(message, QString::number(code));
    if (!statement.isEmpty())
        line += QStringLiteral(" in: ") + QString(statement).replace(QLatin1Char('\n'), QLatin1Char(' '));
    std::fprintf(stderr, "%s\n", line.toUtf8().constData());
    std::fflush(stderr);
}

} // namespace db
