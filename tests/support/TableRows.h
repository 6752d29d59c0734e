#pragma once
#include "platform/dataset/MemTable.h"

#include <QStringList>

// Each row of a result table as "cell|cell|...", for comparing whole statistics at once.
inline QStringList rowsOf(ds::MemTable& t)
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
