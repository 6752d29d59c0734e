#pragma once
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Params.h"

#include <QStringList>

#include <map>

namespace db {

class Query;

// A statement given line by line; changing it closes the query and rebuilds its parameters.
class SqlLines {
public:
    void clear();
    void add(const QString& line);
    void append(const QString& line) { add(line); }
    void setText(const QString& text); // one line per line break
    QString text() const { return m_lines.join('\n'); }
    int count() const { return int(m_lines.size()); }
    QString operator[](int i) const { return m_lines.value(i); }
    const QStringList& lines() const { return m_lines; }

private:
    friend class Query;
    explicit SqlLines(Query& q) : m_q(q) {}
    void changed();
    Query& m_q;
    QStringList m_lines;
};

// A Jet statement over a connection with a static cursor: open reads every row and keeps no
// statement open. Posts and deletes write each row at once to the base table, by its primary key
// (after an append the new auto-increment key is in its field). A query over a join, a view or an
// expression-only result is read-only and says so when edited. Blob columns of an editable query are
// read when asked, each by a short statement of its own.
class Query : public Dataset {
public:
    explicit Query(Connection* connection = nullptr);
    ~Query() override;

    void setConnection(Connection* c);
    Connection* connection() const { return m_conn; }

    SqlLines& sql() { return m_sql; }
    const SqlLines& sql() const { return m_sql; }
    void setSql(const QString& text) { m_sql.setText(text); }
    Parameters& parameters() { return m_params; }
    Param& paramByName(const QString& name) const { return m_params.paramByName(name); }

    int execSQL();   // runs the statement (not a row source); answers the rows affected
    void requery();  // close and open again
    int rowsAffected() const { return m_rowsAffected; }
    QString baseTable() const { return m_table; }
    // The fields of the base table's key (positions), by which a copy reads a blob left unread.
    const std::vector<int>& keyFields() const { return m_keyFields; }

protected:
    void loadRows() override;
    void writeRow(RowWrite& row) override;
    void deleteRow(const std::vector<QVariant>& oldValues, Bookmark b) override;
    QByteArray fetchBlob(Bookmark b, int fieldIndex) override;

private:
    friend class SqlLines;
    void sqlChanged();
    QString whereKey(const std::vector<QVariant>& oldValues, std::vector<QVariant>& binds) const;
    void readBack(qint64 rowid, RowWrite& row);
    bool tableHasTriggers();

    Connection* m_conn = nullptr;
    SqlLines m_sql{*this};
    Parameters m_params;
    int m_rowsAffected = 0;
    // what the open found out about the base table
    QString m_table;
    std::vector<int> m_keyFields;  // fields of the primary key (empty: rows found by their old values)
    std::vector<bool> m_lazy;      // blob fields read on demand
    QString m_readBackSql;
    std::map<std::vector<bool>, QString> m_insertSql; // by the columns given
    std::vector<bool> m_nullUnlessGiven; // a plain column without a default: null when an insert leaves it out
    int m_triggerSchema = -1;            // the schema version m_triggers was read at
    bool m_triggers = true;
};

// A statement with parameters that returns no rows.
class Command {
public:
    explicit Command(Connection* connection = nullptr) : m_conn(connection) {}
    void setConnection(Connection* c) { m_conn = c; }
    Connection* connection() const { return m_conn; }
    void setCommandText(const QString& text);
    const QString& commandText() const { return m_text; }
    Parameters& parameters() { return m_params; }
    Param& paramByName(const QString& name) const { return m_params.paramByName(name); }
    int execute(); // rows affected

private:
    Connection* m_conn;
    QString m_text;
    Parameters m_params;
};

} // namespace db
