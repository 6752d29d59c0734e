// glib first: mdbtools.h includes it inside extern "C", where its C++ parts do not compile.
#include <glib.h>
#include <mdbtools.h>

#include "platform/legacy/Readers.h"

#include "platform/db/Connection.h"
#include "platform/db/Field.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"

#include <QDataStream>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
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

// What one reading of a table yields, carried from the reading process to the caller.
struct Result {
    QStringList tables;
    QString table;
    QList<Field> fields;
    QList<QVariantList> rows;
};

// Reads through libmdb. libmdb trusts the file: a damaged one can crash it or make it exit, so
// this runs in a child process of its own (see AccessTable::load).
void readDatabase(const QString& path, const QString& table, Result& out)
{
    const QString name = shownName(path);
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
            out.tables << QString::fromUtf8(entry->object_name);
    }
    if (out.tables.isEmpty())
        throw Error(QStringLiteral("Access 数据库“%1”中没有用户表。").arg(name));
    out.table = table.isEmpty() ? out.tables.first() : QString();
    for (const QString& t : out.tables)
        if (out.table.isEmpty() && t.compare(table, Qt::CaseInsensitive) == 0)
            out.table = t;
    if (out.table.isEmpty())
        throw Error(QStringLiteral("Access 数据库“%1”中没有表“%2”。").arg(name, table));

    QByteArray tableName = out.table.toUtf8();
    std::unique_ptr<MdbTableDef, FreeTable> t(mdb_read_table_by_name(mdb.get(), tableName.data(), MDB_TABLE));
    if (!t || !mdb_read_columns(t.get()))
        throw Error(QStringLiteral("Access 数据库“%1”已损坏：不能读取表“%2”。").arg(name, out.table));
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
        out.fields.append(field);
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
        out.rows.append(row);
    }
}

// The databases of this suite (another installation's, a backup) are SQLite files under the same
// names; a school's likeliest source is another copy of the program, so they are read as well.
bool looksLikeSqlite(const QByteArray& head)
{
    return head.startsWith(QByteArray("SQLite format 3\0", 16));
}

FieldType typeOf(db::FieldType t)
{
    switch (t) {
    case db::FieldType::Memo: return FieldType::Memo;
    case db::FieldType::Integer:
    case db::FieldType::SmallInt:
    case db::FieldType::Word:
    case db::FieldType::LargeInt: return FieldType::Integer;
    case db::FieldType::AutoInc: return FieldType::AutoInc;
    case db::FieldType::Float:
    case db::FieldType::BCD: return FieldType::Float;
    case db::FieldType::Currency: return FieldType::Currency;
    case db::FieldType::Boolean: return FieldType::Boolean;
    case db::FieldType::Date: return FieldType::Date;
    case db::FieldType::Time: return FieldType::Time;
    case db::FieldType::DateTime: return FieldType::DateTime;
    case db::FieldType::Blob:
    case db::FieldType::Graphic: return FieldType::Blob;
    default: return FieldType::String;
    }
}

void readSqlite(const QString& path, const QString& table, Result& out)
{
    const QString name = shownName(path);
    db::Connection c;
    try {
        c.open(path);
        for (const QString& t : c.tableNames())
            if (!c.isView(t))
                out.tables << t;
    } catch (const db::Error&) {
        throw Error(QStringLiteral("数据库“%1”已损坏或受密码保护，不能打开。").arg(name));
    }
    if (out.tables.isEmpty())
        throw Error(QStringLiteral("数据库“%1”中没有用户表。").arg(name));
    for (const QString& t : out.tables)
        if (out.table.isEmpty() && (table.isEmpty() || t.compare(table, Qt::CaseInsensitive) == 0))
            out.table = t;
    if (out.table.isEmpty())
        throw Error(QStringLiteral("数据库“%1”中没有表“%2”。").arg(name, table));
    try {
        db::Query q(&c);
        q.setSql(QStringLiteral("Select * From ") + db::quoteName(out.table));
        q.open();
        for (int i = 0; i < q.fieldCount(); ++i) {
            Field f;
            f.name = q.field(i).fieldName();
            f.type = typeOf(q.field(i).dataType());
            f.size = f.type == FieldType::String ? q.field(i).size() : 0;
            out.fields.append(f);
        }
        for (q.first(); !q.eof(); q.next()) {
            QVariantList row;
            for (int i = 0; i < q.fieldCount(); ++i)
                // Pictures have no text form and are left empty, as in Access files.
                row.append(out.fields.at(i).type == FieldType::Blob ? QVariant()
                           : out.fields.at(i).type == FieldType::Boolean && !q.field(i).isNull()
                               ? QVariant(q.field(i).value().toInt() != 0)
                               : q.field(i).value());
            out.rows.append(row);
        }
    } catch (const db::Error&) {
        throw Error(QStringLiteral("数据库“%1”已损坏：不能读取表“%2”。").arg(name, out.table));
    }
}

constexpr quint32 packetMagic = 0x4D444252; // "MDBR"

QByteArray encode(const Result* result, const QString& error)
{
    QByteArray bytes;
    QDataStream s(&bytes, QIODevice::WriteOnly);
    s.setVersion(QDataStream::Qt_6_4);
    s << packetMagic << bool(result);
    if (result) {
        s << result->tables << result->table << qint32(result->fields.size());
        for (const Field& f : result->fields)
            s << f.name << qint32(f.type) << qint32(f.size) << qint32(f.decimals);
        s << result->rows;
    } else {
        s << error;
    }
    s << packetMagic;
    return bytes;
}

// False when the packet is incomplete; otherwise the result, or the error text in `error`.
bool decode(const QByteArray& bytes, Result& result, QString& error)
{
    QDataStream s(bytes);
    s.setVersion(QDataStream::Qt_6_4);
    quint32 magic = 0, end = 0;
    bool ok = false;
    s >> magic >> ok;
    if (magic != packetMagic)
        return false;
    if (ok) {
        qint32 n = 0;
        s >> result.tables >> result.table >> n;
        for (qint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
            Field f;
            qint32 type = 0, size = 0, decimals = 0;
            s >> f.name >> type >> size >> decimals;
            f.type = FieldType(type);
            f.size = size;
            f.decimals = decimals;
            result.fields.append(f);
        }
        s >> result.rows;
    } else {
        s >> error;
    }
    s >> end;
    return s.status() == QDataStream::Ok && end == packetMagic;
}

void writeAll(int fd, const QByteArray& bytes)
{
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
        p += n;
        left -= n;
    }
}

// Longest a reading may take before the file is taken as damaged (libmdb can loop on one).
constexpr int readTimeoutMs = 120 * 1000;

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
    const QByteArray head = f.read(20);
    if (looksLikeSqlite(head)) {
        f.close();
        Result r;
        readSqlite(path, table, r);
        tables_ = r.tables;
        table_ = r.table;
        fields_ = r.fields;
        rows_ = r.rows;
        return;
    }
    if (!looksLikeJet(head))
        throw Error(QStringLiteral("文件“%1”不是 Access 数据库。").arg(name));
    if (f.size() < 2 * 2048)
        throw Error(QStringLiteral("Access 数据库“%1”已损坏：文件不完整。").arg(name));
    f.close();
    const Error damaged(QStringLiteral("Access 数据库“%1”已损坏，读取时出错。").arg(name));

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        throw Error(QStringLiteral("不能读取 Access 数据库“%1”：%2").arg(name, QString::fromLocal8Bit(strerror(errno))));
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        throw Error(QStringLiteral("不能读取 Access 数据库“%1”：%2").arg(name, QString::fromLocal8Bit(strerror(errno))));
    }
    if (pid == 0) {
        ::close(fds[0]);
        // Jet 3 files hold texts in the code page of the Windows that wrote them: GBK for ours.
        // Jet 4 texts are Unicode and need nothing.
        ::setenv("MDB_JET3_CHARSET", "CP936", 0);
        QByteArray packet;
        try {
            Result r;
            readDatabase(path, table, r);
            packet = encode(&r, {});
        } catch (const Error& e) {
            packet = encode(nullptr, e.text());
        } catch (...) {
            ::_exit(3);
        }
        writeAll(fds[1], packet);
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray packet;
    QElapsedTimer clock;
    clock.start();
    bool timedOut = false;
    for (;;) {
        const qint64 left = readTimeoutMs - clock.elapsed();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int r = ::poll(&p, 1, int(left));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0) {
            timedOut = r == 0;
            break;
        }
        char buf[65536];
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        packet.append(buf, n);
    }
    ::close(fds[0]);
    if (timedOut)
        ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw damaged;
    Result result;
    QString error;
    if (!decode(packet, result, error))
        throw damaged;
    if (!error.isEmpty())
        throw Error(error);
    tables_ = result.tables;
    table_ = result.table;
    fields_ = result.fields;
    rows_ = result.rows;
}

} // namespace legacy
