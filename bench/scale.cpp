// District scale: each statistic, list and transfer a district office waits for, through the programs'
// own code on installations made by tools/mkscale, side by side with the same result computed by
// hand-written SQL over the same file (the floor). Prints time, floor and ratio per row and size, and
// the growth from the second size to the last. Goals: each row at most 3x its floor at the largest
// size, and at most 5x its time at 12,000 students for 50,000.
// Usage: bench_scale [--runs N] [--dump DIR] [--rows a,b] [--limit SECONDS] <installation>...
// --dump writes each row's result as text, so two builds' results can be compared with diff.
// A row that took longer than --limit (default 120 s) at one size is not run at the larger ones.
#include "framework/totals/TotalsFrame.h"
#include "grade/statistics/GradeStats.h"
#include "grade/statistics/Indicators.h"
#include "grade/statistics/ScoreBands.h"
#include "platform/dataset/MemTable.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "student/records/LTAgeSection.h"
#include "student/records/TotalsStats.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QTextStream>

#include <sqlite3.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

const QString kStates = QStringLiteral("101,103");
const QList<int> kStateIds = {101, 103};

struct Unit {
    qint64 id;
    QString code, name;
    int kind;
    QString parent;
};

// Rows of a hand-written statement, every column as text (the floors read everything they show).
std::vector<QStringList> rawRows(sqlite3* db, const QString& sql, const QList<QVariant>& binds = {})
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "floor: %s\n%s\n", sqlite3_errmsg(db), qPrintable(sql));
        std::exit(1);
    }
    for (int i = 0; i < binds.size(); ++i) {
        const QByteArray t = binds[i].toString().toUtf8();
        sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    std::vector<QStringList> out;
    const int n = sqlite3_column_count(st);
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList row;
        for (int c = 0; c < n; ++c)
            row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
        out.push_back(std::move(row));
    }
    sqlite3_finalize(st);
    return out;
}

QString dumpTable(ds::MemTable& t)
{
    QString s;
    QTextStream out(&s);
    for (int c = 0; c < t.fieldCount(); ++c)
        out << t.field(c).fieldName() << (c + 1 < t.fieldCount() ? "\t" : "\n");
    for (int r = 0; r < t.rowCount(); ++r)
        for (int c = 0; c < t.fieldCount(); ++c)
            out << t.valueAt(r, c).toString() << (c + 1 < t.fieldCount() ? "\t" : "\n");
    return s;
}

struct Install {
    QString folder;
    db::Connection shared;
    sqlite3* raw = nullptr;
    std::vector<Unit> units; // every unit in code order
    QString top, gradeTable, examId;
    int students = 0;

    explicit Install(const QString& f) : folder(f), shared(QDir(f).filePath(QStringLiteral("Datas/HVShared.mdb")))
    {
        shared.open();
        sqlite3_open_v2(shared.fileName().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        db::Query q(&shared);
        q.setSql(QStringLiteral("Select ID, UnitCode, UnitCode_c, CodeKind, ParentCode From XClassStru Order By UnitCode"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            units.push_back({q.field(0).value().toLongLong(), q.field(1).asString(), q.field(2).asString(),
                             q.field(3).asInteger(), q.field(4).asString()});
        q.close();
        top = shared.scalar(QStringLiteral("Select UnitCode From XClassStru Where CodeKind=-1 Order By ID")).toString();
        examId = shared.scalar(QStringLiteral("Select Max(ID) From CExam")).toString();
        gradeTable = shared.scalar(QStringLiteral("Select GradeTableName From CExam Where ID=:E"), {{"E", examId}}).toString();
        students = shared.scalar(QStringLiteral("Select Count(*) From XStudents")).toInt();
    }
    ~Install()
    {
        shared.close();
        sqlite3_close(raw);
    }
    QString subjectId(const QString& name) { return markvane::GetSubjectID(shared, examId, name); }
};

// ---- The rows: each answers its result as text (for --dump) ----

std::vector<rolvane::AgeSection> ageSections()
{
    std::vector<rolvane::AgeSection> s;
    for (int a = 5; a <= 13; ++a)
        s.push_back({rolvane::YearCaption(a), a, a});
    s.push_back({rolvane::RangeCaption(6, 8), 6, 8});
    return s;
}

QString ageOwn(Install& in, bool byClass)
{
    rolvane::TotalsUnits units;
    for (const Unit& u : in.units)
        if (byClass ? u.kind == 1 : (u.code == in.top || u.parent == in.top)) {
            units.codes << u.code;
            units.names << u.name;
        }
    ds::MemTable t;
    rolvane::DefineAgeColumns(t, ageSections());
    db::Query q(&in.shared);
    rolvane::FillAgeRows(q, t, units, kStateIds, ageSections(), rolvane::AgeReferenceDate(QDate(2026, 12, 27)));
    return dumpTable(t);
}

QString ageFloor(Install& in, bool byClass)
{
    // Age in whole years: months from the birth month to 31 August, divided by 12 rounded down.
    const auto rows = rawRows(in.raw, QStringLiteral(
        "Select c.UnitCode, a.Age, a.N From (Select ClassID, "
        "(((2026 - CAST(substr(BornDate,1,4) AS INT)) * 12 + 8 - CAST(substr(BornDate,6,2) AS INT)) - "
        "((((2026 - CAST(substr(BornDate,1,4) AS INT)) * 12 + 8 - CAST(substr(BornDate,6,2) AS INT)) % 12 + 12) % 12)) / 12 AS Age, "
        "Count(*) AS N From XStudents Where BornDate Is Not Null and State In (101,103) Group By ClassID, Age) a "
        "Join XClassStru c On c.ID = a.ClassID"));
    const auto sections = ageSections();
    QString s;
    for (const Unit& u : in.units) {
        if (!(byClass ? u.kind == 1 : (u.code == in.top || u.parent == in.top)))
            continue;
        std::vector<qint64> n(sections.size(), 0);
        for (const QStringList& r : rows)
            if (r[0].startsWith(u.code))
                for (size_t i = 0; i < sections.size(); ++i)
                    if (r[1].toInt() >= sections[i].low && r[1].toInt() <= sections[i].high)
                        n[i] += r[2].toLongLong();
        s += u.name;
        for (qint64 v : n)
            s += QLatin1Char('\t') + QString::number(v);
        s += QLatin1Char('\n');
    }
    return s;
}

// The statistics centre's frame with no statistic of its own: only its progress bar is used.
class Centre : public TTotalsFrameF {
public:
    Centre() : TTotalsFrameF(fw::Program::Grade) {}
    void NewStatistic() override {}
};

QString rankingOwn(Install& in)
{
    markvane::RankSettings s;
    s.GradeTableName = in.gradeTable;
    s.ExamID = in.examId;
    s.RankSubject = QStringLiteral("数学");
    s.RankSubjectID = in.subjectId(s.RankSubject);
    s.DisplaySubjects = {QStringLiteral("语文"), QStringLiteral("数学"), QStringLiteral("英语"), QStringLiteral("评语")};
    s.ClassSet = markvane::BuildClassSet(in.shared, {in.top});
    s.StateFilter = kStates;
    // The statistics centre's own progress bar, shown, as the user sees it advance.
    Centre frame;
    frame.resize(900, 600);
    frame.show();
    ds::MemTable t;
    markvane::DefineRankColumns(t, s);
    t.createDataset();
    frame.ShowProgress(true);
    markvane::FillRanking(in.shared, t, s, [&](int rows) { frame.SetProgressMax(rows * t.fieldCount()); },
                          [&] { frame.StepProgress(); });
    frame.ShowProgress(false);
    return dumpTable(t);
}

QString rankingFloor(Install& in)
{
    const QString g = in.gradeTable;
    const auto rows = rawRows(in.raw, QStringLiteral(
        "Select rank() Over (Order By g.数学 Desc), g.Name, g.StudentNo, g.ExamNumber, c.UnitCode_c, t.TeacherName, "
        "printf('%.2f', g.数学), printf('%.2f', g.语文), printf('%.2f', g.英语), g.评语, "
        "rank() Over (Partition By g.ClassID Order By g.数学 Desc) "
        "From %1 g Join XClassStru c On c.ID = g.ClassID "
        "Left Join (Select ClassID, Min(TeacherName) AS TeacherName From CTeachers Where ExamID = ?1 And SubjectID = ?2 "
        "Group By ClassID) t On t.ClassID = g.ClassID "
        "Where c.UnitCode Like ?3 And c.CodeKind = 1 And g.State In (101,103) And g.数学 Is Not Null Order By g.数学 Desc").arg(g),
        {in.examId, in.subjectId(QStringLiteral("数学")), in.top + QLatin1Char('%')});
    return QString::number(rows.size());
}

// Per class: the counts and sums every per-unit figure is made of, from one grouped statement.
struct ClassFigures {
    qint64 n = 0, rows = 0;
    double sum = 0, sumSq = 0, max = -1e300, min = 1e300;
    std::vector<qint64> levels;
};

std::map<qint64, ClassFigures> classFigures(Install& in, const QString& subject, const QList<std::pair<int, int>>& ranges)
{
    QString sql = QStringLiteral("Select ClassID, Count(%1), Count(*), Total(%1), Total(%1*%1), Max(%1), Min(%1)").arg(subject);
    for (const auto& [lo, hi] : ranges)
        sql += QStringLiteral(", Sum(%1 >= %2 And %1 <= %3)").arg(subject).arg(lo).arg(hi);
    sql += QStringLiteral(" From %1 Where State In (101,103) Group By ClassID").arg(in.gradeTable);
    std::map<qint64, ClassFigures> out;
    for (const QStringList& r : rawRows(in.raw, sql)) {
        ClassFigures& f = out[r[0].toLongLong()];
        f.n = r[1].toLongLong();
        f.rows = r[2].toLongLong();
        f.sum = r[3].toDouble();
        f.sumSq = r[4].toDouble();
        if (!r[5].isEmpty())
            f.max = r[5].toDouble();
        if (!r[6].isEmpty())
            f.min = r[6].toDouble();
        for (int i = 0; i < ranges.size(); ++i)
            f.levels.push_back(r[7 + i].toLongLong());
    }
    return out;
}

// The per-unit pass of a floor: teachers by class, then each unit summed over its classes.
QString unitPass(Install& in, const std::map<qint64, ClassFigures>& figures, const QString& subjectId, int levels)
{
    QHash<QString, QString> teacher;
    for (const QStringList& r : rawRows(in.raw, QStringLiteral("Select ClassID, SubjectID, TeacherName From CTeachers Where ExamID = ?1"),
                                        {in.examId}))
        teacher.insert(r[0] + QLatin1Char('/') + r[1], r[2]);
    std::vector<std::pair<QString, const ClassFigures*>> classes;
    for (const Unit& u : in.units)
        if (u.kind == 1 && figures.count(u.id))
            classes.emplace_back(u.code, &figures.at(u.id));
    QString s;
    for (const Unit& u : in.units) {
        ClassFigures t;
        t.levels.assign(size_t(levels), 0);
        for (const auto& [code, f] : classes)
            if (code.startsWith(u.code)) {
                t.n += f->n;
                t.sum += f->sum;
                t.sumSq += f->sumSq;
                t.max = std::max(t.max, f->max);
                t.min = std::min(t.min, f->min);
                for (int i = 0; i < levels; ++i)
                    t.levels[size_t(i)] += f->levels[size_t(i)];
            }
        const double avg = t.n ? t.sum / double(t.n) : 0;
        s += u.name + QLatin1Char('\t') + teacher.value(QString::number(u.id) + QStringLiteral("/-1")) + QLatin1Char('\t') +
             teacher.value(QString::number(u.id) + QLatin1Char('/') + subjectId) + QLatin1Char('\t') + QString::number(t.n) +
             QLatin1Char('\t') + QString::number(avg, 'f', 2) + QLatin1Char('\t') +
             QString::number(t.n ? std::sqrt(std::max(0.0, t.sumSq / double(t.n) - avg * avg)) : 0, 'f', 2);
        for (qint64 v : t.levels)
            s += QLatin1Char('\t') + QString::number(v);
        s += QLatin1Char('\n');
    }
    return s;
}

QList<markvane::ScoreBand> bands()
{
    return {{0, 59}, {60, 69}, {70, 79}, {80, 89}, {90, 100}};
}

QString bandsOwn(Install& in)
{
    const QString subject = QStringLiteral("数学"), sid = in.subjectId(subject);
    ds::MemTable t;
    markvane::DefineClassBandColumns(t, bands());
    t.createDataset();
    for (const Unit& u : in.units) {
        const markvane::BandScope scope{in.gradeTable, markvane::BuildClassSet(in.shared, {u.code}), kStates, bands()};
        markvane::AddClassBandRow(in.shared, t, scope, u.name, in.examId, markvane::GetUnitID(in.shared, u.code), subject, sid);
    }
    return dumpTable(t);
}

QString bandsFloor(Install& in)
{
    QList<std::pair<int, int>> r;
    for (const auto& b : bands())
        r << std::pair{b.lower, b.upper};
    return unitPass(in, classFigures(in, QStringLiteral("数学"), r), in.subjectId(QStringLiteral("数学")), int(r.size()));
}

QString indicatorsOwn(Install& in)
{
    const markvane::SubjectPoints p{QStringLiteral("数学"), "100", "90", "80", "70", "60", "40"};
    const QString sid = in.subjectId(p.Name);
    ds::MemTable t;
    markvane::DefineClassIndicatorColumns(t);
    t.createDataset();
    markvane::ParentAverages averages;
    for (const Unit& u : in.units) {
        const QString unitId = markvane::GetUnitID(in.shared, u.code);
        const markvane::IndicatorScope scope{in.gradeTable, markvane::BuildClassSet(in.shared, {u.code}), kStates};
        markvane::AddClassIndicatorRow(in.shared, t, scope, u.name, in.examId, unitId,
                                       markvane::GetClassParentCode(in.shared, unitId), averages, p, sid);
    }
    return dumpTable(t);
}

QString indicatorsFloor(Install& in)
{
    const QList<std::pair<int, int>> r = {{90, 1000}, {80, 1000}, {70, 1000}, {60, 1000}, {-1000, 40}};
    return unitPass(in, classFigures(in, QStringLiteral("数学"), r), in.subjectId(QStringLiteral("数学")), int(r.size()));
}

QString listingOwn(Install& in)
{
    ds::MemTable t;
    t.setConnection(&in.shared);
    t.setCommandText(QStringLiteral("Select * From XStudents Where ClassID In (Select ID From XClassStru Where UnitCode Like '") +
                     in.top + QStringLiteral("%') Order By ClassID, StudentNo"));
    t.open();
    const QString n = QString::number(t.rowCount());
    t.close();
    return n;
}

QString listingFloor(Install& in)
{
    const auto rows = rawRows(in.raw, QStringLiteral(
        "Select ID, ClassID, StudentNo, Name, Sex, BornDate, NativePlace, Folk, CityOrCountry, InSchoolDate, PoliticsInfo, "
        "InteamDate, IsMemberDate, HomeAddress, Postalcode, HouseholderName, Tel, length(Photo), State, StudentKind, NoteText "
        "From XStudents Where ClassID In (Select ID From XClassStru Where UnitCode Like ?1) Order By ClassID, StudentNo"),
        {in.top + QLatin1Char('%')});
    return QString::number(rows.size());
}

struct Row {
    const char* key;
    const char* title;
    std::function<QString(Install&)> own, floor;
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    int runs = 3;
    double limit = 120;
    QString dump;
    QStringList only, folders;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--runs") && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (a == QLatin1String("--limit") && i + 1 < argc)
            limit = std::atof(argv[++i]);
        else if (a == QLatin1String("--dump") && i + 1 < argc)
            dump = QString::fromLocal8Bit(argv[++i]);
        else if (a == QLatin1String("--rows") && i + 1 < argc)
            only = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(','));
        else
            folders << a;
    }
    if (folders.isEmpty()) {
        std::fprintf(stderr, "usage: bench_scale [--runs N] [--dump DIR] [--rows a,b] [--limit S] <installation>...\n");
        return 2;
    }
    const std::vector<Row> rows = {
        {"age-top", "age sections, top unit and its children", [](Install& i) { return ageOwn(i, false); },
         [](Install& i) { return ageFloor(i, false); }},
        {"age-class", "age sections, by class", [](Install& i) { return ageOwn(i, true); },
         [](Install& i) { return ageFloor(i, true); }},
        {"ranking", "single-subject ranking, top unit", rankingOwn, rankingFloor},
        {"indicators", "class indicators, all units", indicatorsOwn, indicatorsFloor},
        {"bands", "class score bands, all units", bandsOwn, bandsFloor},
        {"listing", "registry, whole tree listed", listingOwn, listingFloor},
    };
    std::map<std::string, std::vector<std::pair<int, double>>> times; // row -> (students, seconds)
    std::map<std::string, bool> tooSlow;
    std::printf("%-42s %8s %10s %10s %8s\n", "row", "students", "time s", "floor s", "ratio");
    for (const QString& f : folders) {
        Install in(f);
        for (const Row& r : rows) {
            if (!only.isEmpty() && !only.contains(QLatin1String(r.key)))
                continue;
            if (tooSlow[r.key]) {
                std::printf("%-42s %8d %10s\n", r.title, in.students, "skipped");
                continue;
            }
            std::vector<double> own, floor;
            QString result;
            bool failed = false;
            for (int k = 0; k < runs && !failed; ++k) {
                auto t0 = Clock::now();
                try {
                    result = r.own(in);
                } catch (const std::exception& e) {
                    std::printf("%-42s %8d failed: %s\n", r.title, in.students, e.what());
                    failed = true;
                    break;
                }
                own.push_back(since(t0));
                t0 = Clock::now();
                r.floor(in);
                floor.push_back(since(t0));
                if (own.back() > limit / 4)
                    break; // one run is enough to see a slow row
            }
            if (failed)
                continue;
            const double o = median(own), fl = median(floor);
            times[r.key].push_back({in.students, o});
            tooSlow[r.key] = o > limit;
            std::printf("%-42s %8d %10.3f %10.3f %7.2fx\n", r.title, in.students, o, fl, fl > 0 ? o / fl : 0.0);
            std::fflush(stdout);
            if (!dump.isEmpty()) {
                QDir().mkpath(dump);
                QFile out(QDir(dump).filePath(QStringLiteral("%1-%2.txt").arg(QLatin1String(r.key)).arg(in.students)));
                if (out.open(QIODevice::WriteOnly))
                    out.write(result.toUtf8());
            }
        }
    }
    for (const auto& [key, list] : times)
        if (list.size() >= 2)
            std::printf("growth %-12s %d -> %d students: %.2fx the time\n", key.c_str(), list[list.size() - 2].first,
                        list.back().first, list[list.size() - 2].second > 0 ? list.back().second / list[list.size() - 2].second : 0);
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("peak RSS %.0f MB\n", u.ru_maxrss / 1024.0);
    return 0;
}
