// glib first: mdbtools.h includes it inside extern "C", where its C++ parts do not compile.
#include <glib.h>
#include <mdbtools.h>

#include "platform/legacy/Readers.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <vector>

namespace legacy {
namespace {

struct CloseMdb {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
struct FreeTable {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};

// Jet 3 and Jet 4 databases (and the ACE format of later versions) start like this; libmdb
// trusts the rest of the file, so a foreign one is refused here first.
bool looksLikeJet(const QByteArray& head)
{
    return head.size() >= 20 && head.startsWith(QByteArray("\x00\x01\x00\x00", 4)) &&
           (head.mid(4, 15) == "Standard Jet DB" || head.mid(4, 15) == "Standard ACE DB");
}

FieldType typeOf(const MdbColumn* c)
{
    switch (c->col_type) {
    case MDB_BOOL: return FieldType::Boolean;
    case MDB_BYTE: case MDB_INT: case MDB_LONGINT: return c->is_long_auto ? FieldType::AutoInc : FieldType::Integer;
    case MDB_MONEY: return FieldType::Currency;
    case MDB_FLOAT: case MDB_DOUBLE: case MDB_NUMERIC: return FieldType::Float;
    case MDB_DATETIME: return FieldType::DateTime;
    case MDB_MEMO: return FieldType::Memo;
    case MDB_OLE: case MDB_BINARY: return FieldType::Blob;
    default: return FieldType::String;
    }
}

QVariant valueOf(int colType, const char* text, int len)
{
    if (len <= 0)
        return {};
    const QByteArray raw(text, len);
    bool ok = false;
    switch (colType) {
    case MDB_BOOL:
        return raw.trimmed() != "0";
    case MDB_BYTE:
    case MDB_INT:
    case MDB_LONGINT: {
        const qlonglong v = raw.trimmed().toLongLong(&ok);
        return ok ? QVariant(v) : QVariant();
    }
    case MDB_MONEY:
    case MDB_FLOAT:
    case MDB_DOUBLE:
    case MDB_NUMERIC: {
        // libmdb prints through the C library, whose locale may use a decimal comma.
        const double v = QByteArray(raw).replace(',', '.').trimmed().toDouble(&ok);
        return ok ? QVariant(v) : QVariant();
    }
    case MDB_DATETIME: {
        const QDateTime dt = QDateTime::fromString(QString::fromLatin1(raw), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    default:
        return QString::fromUtf8(raw);
    }
}

} // namespace

void AccessTable::load(const QString& path, const QString& table)
{
    const QString name = shownName(path);
    QFileInfo info(path);
    if (path.isEmpty() || !info.exists())
        throw Error(QStringLiteral("文件“%1”不存在。").arg(path));
    QFile f(path);
    if (info.isDir() || !f.open(QIODevice::ReadOnly))
        throw Error(QStringLiteral("文件“%1”不能打开，可能正被其他程序使用或没有读取权限（%2）。")
                        .arg(name, f.errorString()));
    if (!looksLikeJet(f.read(20)))
        throw Error(QStringLiteral("文件“%1”不是 Access 数据库。").arg(name));
    if (f.size() < 2 * 2048)
        throw Error(QStringLiteral("Access 数据库“%1”已损坏：文件不完整。").arg(name));
    f.close();

    // Jet 3 files hold texts in the code page of the Windows that wrote them: GBK for ours.
    // Jet 4 texts are Unicode and need nothing.
    if (qEnvironmentVariableIsEmpty("MDB_JET3_CHARSET"))
        qputenv("MDB_JET3_CHARSET", "CP936");

    std::unique_ptr<MdbHandle, CloseMdb> mdb(mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS));
    if (!mdb)
        throw Error(QStringLiteral("Access 数据库“%1”已损坏或版本不认识，不能打开。").arg(name));
    mdb_set_date_fmt(mdb.get(), "%Y-%m-%d %H:%M:%S");
    mdb_set_shortdate_fmt(mdb.get(), "%Y-%m-%d %H:%M:%S");
    mdb_set_boolean_fmt_numbers(mdb.get());
    mdb_set_bind_size(mdb.get(), 64 * 1024);
    if (!mdb_read_catalog(mdb.get(), MDB_TABLE))
        throw Error(QStringLiteral("Access 数据库“%1”已损坏：不能读取表目录。").arg(name));

    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && mdb_is_user_table(entry))
            tables_ << QString::fromUtf8(entry->object_name);
    }
    if (tables_.isEmpty())
        throw Error(QStringLiteral("Access 数据库“%1”中没有用户表。").arg(name));
    table_ = table.isEmpty() ? tables_.first() : QString();
    for (const QString& t : tables_)
        if (table_.isEmpty() && t.compare(table, Qt::CaseInsensitive) == 0)
            table_ = t;
    if (table_.isEmpty())
        throw Error(QStringLiteral("Access 数据库“%1”中没有表“%2”。").arg(name, table));

    QByteArray tableName = table_.toUtf8();
    std::unique_ptr<MdbTableDef, FreeTable> t(mdb_read_table_by_name(mdb.get(), tableName.data(), MDB_TABLE));
    if (!t || !mdb_read_columns(t.get()))
        throw Error(QStringLiteral("Access 数据库“%1”已损坏：不能读取表“%2”。").arg(name, table_));
    mdb_rewind_table(t.get());

    const unsigned n = t->num_cols;
    std::vector<std::vector<char>> buffers(n);
    std::vector<int> lengths(n, 0);
    std::vector<int> types(n, 0);
    for (unsigned i = 0; i < n; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(t->columns, i));
        Field field;
        field.name = QString::fromUtf8(col->name);
        field.type = typeOf(col);
        field.size = col->col_size;
        fields_.append(field);
        types[i] = col->col_type;
        // OLE objects (pictures, documents) have no text form and are left empty.
        if (col->col_type == MDB_OLE)
            continue;
        buffers[i].assign(mdb->bind_size + 1, '\0');
        mdb_bind_column(t.get(), int(i + 1), buffers[i].data(), &lengths[i]);
    }
    while (mdb_fetch_row(t.get())) {
        QVariantList row;
        for (unsigned i = 0; i < n; ++i) {
            if (buffers[i].empty())
                row.append(QVariant());
            else
                row.append(valueOf(types[i], buffers[i].data(), lengths[i]));
            lengths[i] = 0;
        }
        rows_.append(row);
    }
}

} // namespace legacy
