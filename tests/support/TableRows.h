#pragma once
#include "platform/db/Dataset.h"

#include <QStringList>

// Each row of a result table or query as "cell|cell|...", for comparing whole statistics at once.
inline QStringList rowsOf(db::Dataset& t)
{
    QStringList out;
    for (t.first(); !t.eof(); t.next()) {
        QStringList cells;
        for (int i = 0; i < t.fieldCount(); ++i)
            cells << t.field(i).asString();
        out << cells.join('|');
    }
    return out;
}

// The same with the named fields only, in the order given.
inline QStringList rowsOf(db::Dataset& t, const QStringList& fields)
{
    QStringList out;
    for (t.first(); !t.eof(); t.next()) {
        QStringList cells;
        for (const QString& f : fields)
            cells << t.fieldByName(f).asString();
        out << cells.join('|');
    }
    return out;
}
