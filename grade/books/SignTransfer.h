#pragma once
#include "grade/transfer/GradeTransfer.h"

#include <QString>
#include <QStringList>

namespace db { class Connection; }

// Registration transfer files: one book's candidates of chosen units, carried to another installation
// and merged there into one of its books.
namespace markvane {

// The tables a registration transfer file keeps.
QStringList SignTransferTables();

// Writes the registration transfer file `target` for the book `signId` and the units `unitCodes`:
// the book's row, its candidates of the kept units and those units. As ExportTransferFile; a book
// that is gone is refused before anything is copied.
ExportResult ExportSignData(db::Connection& shared, const QString& target, int signId, const QStringList& unitCodes,
                            const QString& compactTemp);

// Opens `path` as a registration transfer file; a file that is no database, lacks the candidates or
// the units, or is damaged (see HoldsFarIntegers) is refused with a db::Error carrying a message for
// users, and `in` is left closed.
void OpenSignTransferFile(db::Connection& in, const QString& path);

struct SignImportCounts {
    int merged = 0, notInBook = 0, classMissing = 0, failed = 0;
    int valuesLeftOut = 0; // numbers no grid would take (not whole, beyond the column)
};

// Merges the candidates of the open file `in` into the book `targetSignId` of `dst`: each source class
// is mapped once by unit code, each candidate matched by student number within that book; a match
// takes every column both tables have but ID, with SignID and ClassID of here; a number that the
// book's grid would not take stays out with a line of its own. No row is added. Each candidate is
// one unit of work; a failed one is logged and the batch goes on.
SignImportCounts ImportSignData(db::Connection& dst, db::Connection& in, int targetSignId, const QString& bookName,
                                const ImportLog& log, const ImportProgress& progress = {});

} // namespace markvane
