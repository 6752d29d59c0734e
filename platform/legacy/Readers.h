#pragma once
#include "platform/legacy/Table.h"

namespace legacy {

// dBase III/IV/5, FoxBase, FoxPro 2 and Visual FoxPro .dbf files, memos from the .fpt or .dbt
// beside them.
class DbfTable : public Table {
protected:
    void load(const QString& path, const QString& table) override;
};

// Paradox 3 to 7 .db files (not encrypted). Memo and binary fields read as empty.
class ParadoxTable : public Table {
protected:
    void load(const QString& path, const QString& table) override;
};

// Access (Jet 3 and Jet 4) .mdb files through libmdb. libmdb trusts the file it reads and a
// damaged one can crash it, so the reading runs in a child process; a crash, an exit or a hang
// (two minutes) there comes back as the Error for a damaged file. Jet 3 texts are read as GBK.
class AccessTable : public Table {
protected:
    void load(const QString& path, const QString& table) override;
};

// Decodes text of a Windows or DOS code page; GBK for 0 and for 437, under which Chinese DOS
// installations stored GBK text.
QString decodeText(const QByteArray& bytes, int codePage);

// The code page a dBase language driver byte names; 0 (GBK) for none and for DOS USA.
int codePageOfDbfDriver(int driver);

} // namespace legacy
