// Database layer against raw SQLite on a generated school database: 50,000 students with 30 KB photos.
//   (a) open "Select * from XStudents" and read every non-blob field of every row, against a raw
//       sqlite3_step loop over the same rows and columns (goal: at most 1.5x);
//   (b) append and post 10,000 rows one by one through db::Query, against a raw prepared INSERT in
//       autocommit (goal: at most 1.3x), and inside one transaction, where the layer's own cost shows
//       (goal: at most 2x);
//   (c) heap taken by the open query of (a), against the size of the non-blob data (goal: under 3x).
// Usage: bench_db [students] [appends]
#include "platform/db/Db.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <sqlite3.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <memory>

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// ID is missing from kInsert's column list, so the database has to number the rows itself. This
// text goes through conn.execute, while kInsert is prepared and bound by hand.
const char* kCreate =
    "CREATE TABLE XStudents (ID IDENTITY(1,1) PRIMARY KEY, ClassID Int, StudentNo Text(15) Null, Name Text(12) Null, "
    "Sex Text(2) Null, BornDate DateTime, NativePlace Text(20) Null, Folk Text(10) Null, CityOrCountry Text(10) Null, "
    "InSchoolDate DateTime, PoliticsInfo Text(10) Null, InteamDate DateTime, IsMemberDate DateTime, "
    "HomeAddress Text(50) Null, Postalcode Text(6) Null, HouseholderName Text(12) Null, Tel Text(20) Null, Photo Image, "
    "State Int, StudentKind Int Default 0, NoteText Memo)";
// The parameter numbers are a contract with bindRow: ?1 is ClassID, ?2 to ?16 are the fifteen
// texts from StudentNo to Tel, ?17 is Photo, ?18 State, ?19 StudentKind and ?20 NoteText. Moving a
// column here means moving its bind there.
const char* kInsert =
    "INSERT INTO XStudents (ClassID, StudentNo, Name, Sex, BornDate, NativePlace, Folk, CityOrCountry, InSchoolDate, "
    "PoliticsInfo, InteamDate, IsMemberDate, HomeAddress, Postalcode, HouseholderName, Tel, Photo, State, StudentKind, "
    "NoteText) VALUES (?1,?2,?3,?4,?5,?6,?7,?8,?9,?10,?11,?12,?13,?14,?15,?16,?17,?18,?19,?20)";
// Every column of kCreate except Photo, so the raw loop doesn't ask SQLite for the pictures, just
// as the walk through db::Query skips blob fields.
const char* kColumns = "ID, ClassID, StudentNo, Name, Sex, BornDate, NativePlace, Folk, CityOrCountry, InSchoolDate, "
                       "PoliticsInfo, InteamDate, IsMemberDate, HomeAddress, Postalcode, HouseholderName, Tel, State, "
                       "StudentKind, NoteText";

// values[0] to values[14] hold StudentNo to Tel in kInsert's order, and values[15] holds NoteText.
// The numeric columns aren't kept here: whoever writes the row derives them from the same index.
struct Row {
    QString values[16];
};

// The row depends on nothing but i, so a run can be repeated exactly. For i = 5 it gives number
// 2026000005, name 杨帆5, sex 男, birth date 2010-06-06 and the note 三好学生, because 5 % 5 is 0.
Row makeRow(int i)
{
    static const char* names[] = {"张伟", "王芳", "李娜", "刘洋", "陈静", "杨帆", "赵磊", "黄敏"};
    Row r;
    r.values[0] = QStringLiteral("2026%1").arg(i, 6, 10, QChar('0'));
    r.values[1] = QString::fromUtf8(names[i % 8]) + QString::number(i % 97);
    r.values[2] = QString::fromUtf8(i % 2 ? "男" : "女");
    // The day stays within 1 to 28, so it exists in whichever month i % 12 picks.
    r.values[3] = QStringLiteral("2010-%1-%2").arg(1 + i % 12, 2, 10, QChar('0')).arg(1 + i % 28, 2, 10, QChar('0'));
    r.values[4] = QString::fromUtf8("四川成都");
    r.values[5] = QString::fromUtf8("汉族");
    r.values[6] = QString::fromUtf8("城镇");
    r.values[7] = QStringLiteral("2026-09-01");
    r.values[8] = QString::fromUtf8("少先队员");
    r.values[9] = QStringLiteral("2020-06-01");
    r.values[10] = QStringLiteral("2021-05-04");
    r.values[11] = QString::fromUtf8("成都市武侯区人民南路%1号").arg(i % 500);
    r.values[12] = QStringLiteral("610041");
    r.values[13] = QString::fromUtf8("张家长");
    r.values[14] = QStringLiteral("028-8%1").arg(i % 10000000, 7, 10, QChar('0'));
    // Four rows in five get a null string, not an empty one. bindText turns that into SQL NULL, so
    // the data also has missing values to read.
    r.values[15] = i % 5 ? QString() : QString::fromUtf8("三好学生");
    return r;
}

// A null QString becomes SQL NULL, while an empty but non-null one is stored as text of length
// zero.
void bindText(sqlite3_stmt* st, int i, const QString& s)
{
    if (s.isNull()) {
        sqlite3_bind_null(st, i);
        return;
    }
    const QByteArray b = s.toUtf8();
    // The UTF-8 bytes belong to a local that dies on return, before the caller steps the
    // statement, so SQLite must take its own copy.
    sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
}

// Sets all twenty parameters on each call. That matters because sqlite3_reset keeps old bindings:
// a parameter skipped here would silently carry the previous row's value.
void bindRow(sqlite3_stmt* st, int i, const Row& r, const QByteArray* photo)
{
    sqlite3_bind_int(st, 1, 1 + i % 300);
    for (int k = 0; k < 15; ++k)
        bindText(st, 2 + k, r.values[k]);
    // SQLITE_STATIC makes SQLite read the caller's buffer without copying 30 KB per row. The array
    // must therefore stay alive and unchanged until the statement has been stepped.
    if (photo)
        sqlite3_bind_blob(st, 17, photo->constData(), int(photo->size()), SQLITE_STATIC);
    else
        sqlite3_bind_null(st, 17);
    sqlite3_bind_int(st, 18, 1);
    sqlite3_bind_int(st, 19, i % 4 == 3 ? 1 : 0);
    bindText(st, 20, r.values[15]);
}

// Large blocks are mapped outside the arenas and don't appear in uordblks, so hblkhd is added.
// Without it a big row buffer could be missed in the memory figure.
size_t heapInUse()
{
    malloc_trim(0);
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int students = argc > 1 ? std::atoi(argv[1]) : 50000;
    const int appends = argc > 2 ? std::atoi(argv[2]) : 10000;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("HVShared.mdb"));
    db::Connection::createDatabase(file);
    db::Connection conn(file);
    conn.open();
    conn.execute(QString::fromUtf8(kCreate));
    // The raw statements and the db::Query objects share this one connection, so a transaction
    // begun through the handle also covers what the layer posts.
    sqlite3* h = conn.handle();

    // generation: one transaction, no syncing
    auto t0 = Clock::now();
    {
        QByteArray photo("BM");
        photo.append(30 * 1024 - 2, '\0');
        // Starts at 2 to keep the two leading bytes, and fills the rest with a repeating pattern
        // in place of zeros.
        for (int k = 2; k < photo.size(); ++k)
            photo[k] = char((k * 7) & 0xff);
        sqlite3_exec(h, "PRAGMA synchronous=OFF; BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* st = conn.prepare(QString::fromUtf8(kInsert));
        for (int i = 0; i < students; ++i) {
            // Changes one byte before the bind, so neighbouring rows carry different pictures. The
            // buffer is next written after the step, as SQLITE_STATIC requires.
            photo[10] = char(i & 0xff);
            bindRow(st, i, makeRow(i), &photo);
            if (sqlite3_step(st) != SQLITE_DONE)
                conn.fail(QStringLiteral("generate"));
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        // COMMIT comes first for the same reason, then full syncing returns, so the autocommit
        // appends of (b) pay for real disk waits.
        sqlite3_exec(h, "COMMIT; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    }
    std::printf("generated %d students with 30 KB photos in %.2f s (%.0f MB)\n", students, since(t0),
                QFileInfo(file).size() / 1048576.0);

    // (a) raw loop: step the same columns, reading each value into the form a Qt program uses
    double rawA = 1e9, rawPtrA = 1e9, queryA = 1e9;
    // Counts 8 bytes for an integer, the UTF-8 length for a text and nothing for NULL. It is the
    // divisor of the memory ratio in (c); each pass reads the same rows and arrives at the same
    // sum.
    qint64 dataBytes = 0;
    // The best of three passes is kept on both sides, which filters out cold caches and other
    // load.
    for (int rep = 0; rep < 3; ++rep) {
        // Mode 0 builds a QString from each text, which is the figure the goal is held against.
        // Mode 1 just fetches the pointer, giving the lower bound of stepping through the rows.
        for (int mode = 0; mode < 2; ++mode) {
            t0 = Clock::now();
            // Preparing is inside the timed span because the query's time also includes its open.
            sqlite3_stmt* st = conn.prepare(QStringLiteral("SELECT ") + QString::fromUtf8(kColumns) + QStringLiteral(" FROM XStudents"));
            const int n = sqlite3_column_count(st);
            qint64 bytes = 0;
            while (sqlite3_step(st) == SQLITE_ROW) {
                for (int c = 0; c < n; ++c) {
                    switch (sqlite3_column_type(st, c)) {
                    case SQLITE_INTEGER:
                        benchmark::DoNotOptimize(sqlite3_column_int64(st, c));
                        bytes += 8;
                        break;
                    case SQLITE_TEXT: {
                        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                        // Asked after sqlite3_column_text, so the length is that of the UTF-8 form
                        // just returned.
                        const int len = sqlite3_column_bytes(st, c);
                        if (mode == 0) {
                            QString s = QString::fromUtf8(p, len);
                            benchmark::DoNotOptimize(s);
                        } else {
                            benchmark::DoNotOptimize(p);
                        }
                        bytes += len;
                        break;
                    }
                    default:
                        break;
                    }
                }
            }
            sqlite3_finalize(st);
            (mode == 0 ? rawA : rawPtrA) = std::min(mode == 0 ? rawA : rawPtrA, since(t0));
            dataBytes = bytes;
        }
        t0 = Clock::now();
        db::Query q(&conn);
        q.sql().setText(QStringLiteral("Select * from XStudents"));
        q.open();
        const double openTime = since(t0);
        std::vector<db::Field*> fields;
        // The field pointers are gathered once, outside the row loop, so the walk measures value()
        // and next() and not repeated lookups.
        for (int c = 0; c < q.fieldCount(); ++c)
            if (!q.field(c).isBlob())
                fields.push_back(&q.field(c));
        for (q.first(); !q.eof(); q.next())
            for (db::Field* f : fields) {
                QVariant v = f->value();
                benchmark::DoNotOptimize(v);
            }
        queryA = std::min(queryA, since(t0));
        if (std::getenv("HV_BENCH_DETAIL"))
            std::printf("  open %.3f s, walk %.3f s\n", openTime, since(t0) - openTime);
    }

    // (c) memory of the open query
    size_t before = heapInUse();
    // Held by pointer so that the heap can be read while the query is open, and the rows released
    // before the append test starts.
    auto held = std::make_unique<db::Query>(&conn);
    held->sql().setText(QStringLiteral("Select * from XStudents"));
    held->open();
    const size_t after = heapInUse();
    const double memRatio = double(after - before) / double(dataBytes);
    held.reset();

    // (b) appends: raw prepared INSERT in autocommit against db::Query append/post, in alternating
    // blocks so that both meet the same disk
    double rawB = 0, queryB = 0, cpuRaw = 0, cpuQuery = 0;
    {
        sqlite3_stmt* st = conn.prepare(QString::fromUtf8(kInsert));
        db::Query q(&conn);
        // No generated row meets this condition, so the query opens empty but with its fields
        // known, and appending doesn't first load the whole table.
        q.sql().setText(QStringLiteral("Select * from XStudents Where ID=-1"));
        q.open();
        // Same order as Row::values 0 to 14, because the append loop pairs the two by index.
        static const char* names[] = {"StudentNo", "Name", "Sex", "BornDate", "NativePlace", "Folk", "CityOrCountry",
                                      "InSchoolDate", "PoliticsInfo", "InteamDate", "IsMemberDate", "HomeAddress",
                                      "Postalcode", "HouseholderName", "Tel"};
        std::vector<db::Field*> f;
        for (const char* n : names)
            f.push_back(&q.fieldByName(QString::fromLatin1(n)));
        db::Field& classId = q.fieldByName(QStringLiteral("ClassID"));
        db::Field& state = q.fieldByName(QStringLiteral("State"));
        db::Field& kind = q.fieldByName(QStringLiteral("StudentKind"));
        db::Field& note = q.fieldByName(QStringLiteral("NoteText"));
        // With 1200 appends the blocks are 500, 500 and 200; the last is cut by the min inside the
        // loop.
        const int block = std::max(1, std::min(500, appends));
        // With HV_BENCH_TX_ONLY set the autocommit pass is skipped and its totals stay zero.
        for (int pass = std::getenv("HV_BENCH_TX_ONLY") ? 1 : 0; pass < 2; ++pass) {
        // pass 0 in autocommit (the goal); pass 1 inside one transaction, which shows the layer's own cost
        if (pass == 1) {
            // Parks the autocommit totals in the cpu variables while rawB and queryB start again
            // from zero for the transaction pass. The swaps after the loop put both pairs under
            // their proper names.
            cpuRaw = rawB;
            cpuQuery = queryB;
            rawB = queryB = 0;
            sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr);
        }
        for (int done = 0; done < appends; done += block) {
            const int n = std::min(block, appends - done);
            t0 = Clock::now();
            for (int i = done; i < done + n; ++i) {
                // Raw rows take indexes from students on and the layer's rows start another
                // `appends` later: 50000 to 59999 and 60000 to 69999 by default. Both sides build
                // their row inside the timed span, and neither writes a photo.
                bindRow(st, students + i, makeRow(students + i), nullptr);
                if (sqlite3_step(st) != SQLITE_DONE)
                    conn.fail(QStringLiteral("raw insert"));
                sqlite3_reset(st);
            }
            rawB += since(t0);
            t0 = Clock::now();
            for (int i = done; i < done + n; ++i) {
                const int k = students + appends + i;
                const Row r = makeRow(k);
                q.append();
                classId.setValue(1 + k % 300);
                for (int c = 0; c < 15; ++c)
                    f[size_t(c)]->setValue(r.values[c]);
                state.setValue(1);
                kind.setValue(k % 4 == 3 ? 1 : 0);
                note.setValue(r.values[15]);
                q.post();
            }
            queryB += since(t0);
        }
        if (pass == 1)
            sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr);
        }
        // Before the swap rawB holds the transaction time and cpuRaw the autocommit time.
        // Afterwards rawB is the autocommit figure that the first line of (b) prints.
        std::swap(cpuRaw, rawB);
        std::swap(cpuQuery, queryB);
        sqlite3_finalize(st);
    }

    std::printf("(a) read every non-blob field of %d rows: raw %.3f s (pointers only %.3f s), db::Query %.3f s: "
                "ratio %.2f (%.2f against pointers only), goal <= 1.5\n",
                students, rawA, rawPtrA, queryA, queryA / rawA, queryA / rawPtrA);
    std::printf("(b) append %d rows one by one: raw INSERT %.3f s, db::Query %.3f s: ratio %.2f, goal <= 1.3\n", appends, rawB,
                queryB, queryB / rawB);
    std::printf("    the same inside one transaction (no disk waits): raw %.3f s, db::Query %.3f s: ratio %.2f, goal <= 2\n",
                cpuRaw, cpuQuery, cpuQuery / cpuRaw);
    std::printf("(c) heap of the open query %.1f MB for %.1f MB of non-blob data: ratio %.2f, goal < 3\n",
                (after - before) / 1048576.0, dataBytes / 1048576.0, memRatio);
    return 0;
}
