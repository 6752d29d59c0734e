#include "platform/db/Error.h"

namespace db {

Error::Error(QString message, QString statement, int code)
    : m_message(std::move(message)), m_statement(std::move(statement)), m_code(code)
{
    m_what = m_message.toUtf8();
    if (!m_statement.isEmpty())
        m_what += "\n" + m_statement.toUtf8();
}

} // namespace db
