#pragma once
#include <QString>

namespace db {
class Command;
class Connection;
class Query;
} // namespace db

namespace rolvane {

// The statement that empties one table or view of the school database when all data is cleared,
// empty when the name is skipped: the views, the configuration tables, and (keepTree) the school tree
// and its number rules. The subject template, and without keepTree the top units, stay.
QString clearStatement(const QString& name, bool keepTree);

enum class ClearResult {
    Cleared, // every grade table dropped, every table emptied
    Undone,  // an error; everything was rolled back and the database is as it was
    Partial, // an error, and the rollback failed too: what ran before it stays
};

// Drops the grade table of every exam in `exams` ("Select * from CExam", on `shared`) and empties the
// tables of `shared` by clearStatement, every statement through `command` (on `shared`), all in one
// transaction. On an error `error` gets the engine's text.
ClearResult clearAllData(db::Connection& shared, db::Query& exams, db::Command& command, bool keepTree,
                         QString* error = nullptr);

// The main window's "数据清空(&C)": the two questions, the clearing through the data module and the
// closing message.
void ClearAllData();

} // namespace rolvane
