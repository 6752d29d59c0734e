// District scale: each statistic, list, print and transfer a district office waits for, through the
// programs' own windows and their handlers (the statistics centres shown with their result grids, the
// hub with all or half of its students selected, the report generator's "打印报表" in a process of its
// own for its peak RSS) on installations made by tools/mkscale, side by side with the same result
// computed by hand-written SQL over the same file (the floor). Prints time, floor and ratio per row and
// size, and the growth from the second size to the last. Goals: each row at most 3x its floor at the
// largest size, and at most 5x its time at 12,000 students for 50,000.
// Usage: bench_scale [--runs N] [--dump DIR] [--rows a,b] [--limit SECONDS] <installation>...
// --dump writes each row's result as text, so two builds' results can be compared with diff.
// A row that took longer than --limit (default 120 s) at one size is not run at the larger ones.
#include "RegistryPrint.h"
#include "framework/startup/LDml.h"
#include "framework/reports/LRepGrid.h"
#include "framework/reports/LReportG.h"
#include "framework/totals/TotalsFrame.h"
#include "grade/statistics/DSelProject.h"
#include "grade/statistics/DSelProjectAllPass.h"
#include "grade/statistics/DSelProjectTarget.h"
#include "grade/statistics/DSelSubject.h"
#include "grade/statistics/DTotals.h"
#include "grade/statistics/GradeStats.h"
#include "grade/statistics/Indicators.h"
#include "grade/statistics/ScoreBands.h"
#include "platform/dataset/MemTable.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "student/changes/DSduMlg.h"
#include "student/statistics/LNewTolal.h"
#include "student/statistics/LSeleTtlClass.h"
#include "student/statistics/LTAgeSection.h"
#include "student/statistics/LTExceptDtl.h"
#include "student/statistics/LTStudBase.h"
#include "student/statistics/LTotals.h"
#include "student/statistics/UnitWizard.h"
#include "student/transfer/DDBentry.h"
#include "student/transfer/DDbOut.h"
#include "student/transfer/TransferFile.h"
#include "platform/db/Files.h"
#include "platform/db/Protected.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Scripted.h"
#include "platform/ui/TreeView.h"
#include "student/statistics/TotalsStats.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QToolButton>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTreeWidgetItem>

#include <sqlite3.h>
#include <malloc.h>
#include <sys/resource.h>

#include <atomic>
#include <thread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
// Seconds from t to now on the steady clock, so a change of the system time during a row cannot
// bend a measurement.
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

const QString kStates = QStringLiteral("101,103");
// A row that times only part of its work (set-up excluded) leaves the time here.
double g_timed = -1;
// The states the age statistic counts. The floors write the same two codes into their SQL as
// "State In (101,103)", so a change here has to be made there too, or the two sides count
// different students.
const QList<int> kStateIds = {101, 103};

// One row of XClassStru. Codes are hierarchical: a unit's code is the beginning of the codes below
// it, so the floors find the classes of a unit with startsWith on the code, and a class also
// matches itself. Kind 1 marks a class and -1 the top unit.
struct Unit {
    qint64 id;
    QString code, name;
    int kind;
    QString parent;
};

// Rows of a hand-written statement, every column as text (the floors read everything they show).
std::vector<QStringList> rawRows(sqlite3* db, const QString& sql, const QList<QVariant>& binds = {})
{
    // Runs one statement to its end and finalizes it before returning, so callers may change the
    // schema or close the handle afterwards. A statement that does not prepare ends the whole
    // program, because a row without its floor has nothing to be measured against.
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "floor: %s\n%s\n", sqlite3_errmsg(db), qPrintable(sql));
        std::exit(1);
    }
    for (int i = 0; i < binds.size(); ++i) {
        // SQLite numbers parameters from 1, hence i + 1. The text lives only for this turn of the
        // loop, so SQLITE_TRANSIENT is needed to make SQLite take its own copy before the
        // statement is stepped.
        const QByteArray t = binds[i].toString().toUtf8();
        sqlite3_bind_text(st, i + 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    }
    // A NULL column comes back from sqlite3_column_text as a null pointer and so becomes an empty
    // string here. Callers that turn columns into numbers therefore read NULL as 0, unless they
    // test for isEmpty first.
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
    // One header line with the field names, then one line per row, with tabs between columns and a
    // newline after the last. The fixed layout is what makes the dumps of two builds comparable
    // line by line.
    QString s;
    QTextStream out(&s);
    for (int c = 0; c < t.fieldCount(); ++c)
        out << t.field(c).fieldName() << (c + 1 < t.fieldCount() ? "\t" : "\n");
    for (int r = 0; r < t.rowCount(); ++r)
        for (int c = 0; c < t.fieldCount(); ++c)
            out << t.valueAt(r, c).toString() << (c + 1 < t.fieldCount() ? "\t" : "\n");
    return s;
}

// The centre opens its first dialog when shown (its scripts answer it and start the clock); the time runs
// until the result tab is there. `global` is the centre's program-wide pointer, cleared after.
template <class Centre>
QString runCentre(Centre& w, Centre*& global, const Clock::time_point& t0)
{
    // The scripts must be registered before this call: the dialogs are opened and answered inside
    // it, and it comes back only when they are done.
    w.FormActivate(); // as the shown centre does at once
    // Delivers the events still waiting, paint events among them, so that drawing the grid falls
    // inside the measured time.
    QApplication::processEvents();
    // t0 is a reference to the caller's variable, which the settings script overwrites while
    // FormActivate runs. Taken by value it would hold the time before the dialogs, and their
    // set-up would be counted.
    g_timed = since(t0);
    // The centre is a local of the caller and is about to be destroyed, so the program-wide
    // pointer must not go on pointing at it.
    global = nullptr;
    if (!w.CurrentDataSet)
        throw std::runtime_error("no result tab");
    // Turned into text after g_timed was set, so the cost of the dump is not part of the row.
    return dumpTable(*w.CurrentDataSet);
}

// One installation under test, with two ways into the same database file: `shared` for the
// programs' own code and `raw`, a read-only SQLite handle, for the floors. The object owns `raw`
// and closes it, so it is passed by reference and must not be copied.
struct Install {
    QString folder;
    db::Connection shared;
    sqlite3* raw = nullptr;
    std::vector<Unit> units; // every unit in code order
    QString top, gradeTable, examId;
    int students = 0;

    explicit Install(const QString& f) : folder(f), shared(QDir(f).filePath(QStringLiteral("Datas/HVShared.mdb")))
    {
        // The connection is opened first because the raw handle is opened on the file name that
        // the connection reports.
        shared.open();
        sqlite3_open_v2(shared.fileName().toUtf8().constData(), &raw, SQLITE_OPEN_READONLY, nullptr);
        db::Query q(&shared);
        // Ordered by code, a unit comes before the units below it, since a shorter code sorts
        // before its own extensions. The floors print their units in this order.
        q.setSql(QStringLiteral("Select ID, UnitCode, UnitCode_c, CodeKind, ParentCode From XClassStru Order By UnitCode"));
        q.open();
        for (q.first(); !q.eof(); q.next())
            units.push_back({q.field(0).value().toLongLong(), q.field(1).asString(), q.field(2).asString(),
                             q.field(3).asInteger(), q.field(4).asString()});
        q.close();
        // Read once here, outside the timing: the root of the tree (the lowest ID if there are
        // several of kind -1), the exam with the highest ID, the name of that exam's grade table
        // and the number of students that labels the output.
        top = shared.scalar(QStringLiteral("Select UnitCode From XClassStru Where CodeKind=-1 Order By ID")).toString();
        examId = shared.scalar(QStringLiteral("Select Max(ID) From CExam")).toString();
        gradeTable = shared.scalar(QStringLiteral("Select GradeTableName From CExam Where ID=:E"), {{"E", examId}}).toString();
        students = shared.scalar(QStringLiteral("Select Count(*) From XStudents")).toInt();
    }
    ~Install()
    {
        // sqlite3_close refuses to close while statements are open; rawRows finalizes its own, so
        // nothing is left on the handle by the time this runs.
        shared.close();
        sqlite3_close(raw);
    }
    QString subjectId(const QString& name) { return markvane::GetSubjectID(shared, examId, name); }
};

// ---- The rows: each answers its result as text (for --dump) ----

std::vector<rolvane::AgeSection> ageSections()
{
    // Nine single years from 5 to 13, then the range 6 to 8, which overlaps three of them. A child
    // of 7 is therefore counted twice, once under 7 and once under 6 to 8, and the columns do not
    // add up to the number of students.
    std::vector<rolvane::AgeSection> s;
    for (int a = 5; a <= 13; ++a)
        s.push_back({rolvane::YearCaption(a), a, a});
    s.push_back({rolvane::RangeCaption(6, 8), 6, 8});
    return s;
}

// Calls the calculation behind the age statistic directly, without a window. With byClass it
// covers the classes, otherwise the top unit and its direct children; ageFloor uses the same
// condition. The time is that of the whole call, as g_timed is not set here.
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
    // The SQL floors the age by taking the remainder off before dividing. For September 2018 the
    // months are 8 * 12 + 8 - 9 = 95, the remainder is 11, and 84 / 12 gives 7; for August 2018
    // they are 96, which gives 8. Adding 12 and taking % 12 again keeps the remainder positive for
    // births after August 2026, where plain division would round towards zero.
    const auto sections = ageSections();
    QString s;
    for (const Unit& u : in.units) {
        if (!(byClass ? u.kind == 1 : (u.code == in.top || u.parent == in.top)))
            continue;
        std::vector<qint64> n(sections.size(), 0);
        // The rows hold one count per class and age. A count is added to each section whose
        // bounds, both inclusive, contain the age, and to each listed unit whose code begins the
        // class's code.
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

// Both pointers are set in main to objects on its stack before the first row runs, so rows may use
// them without a null test.
ui::ModalScript* g_modal = nullptr; // the windows' dialogs are answered as a user would
ui::ScriptedPrompter* g_prompter = nullptr;

// The grade program's statistics centre, shown with its result grid: the type dialog takes `kind`
// with the states it offers checked, `choose` answers the statistic's settings dialog and starts the
// clock at its 确定. Answers the result table as text; the time runs until the grid has painted.
QString gradeCentre(Install& in, int kind, const QString& dialog, const std::function<void(QDialog&)>& choose)
{
    // Declared before the centre, so it is destroyed after it and stays open while the window is
    // being torn down.
    TLDmlF dml(fw::Program::Grade, in.folder + QLatin1Char('/'));
    if (!dml.open())
        throw std::runtime_error("the data module did not open");
    markvane::TDTotalsF w;
    // Set before the window is shown and activated, and cleared again by runCentre.
    markvane::DTotalsF = &w;
    w.resize(1200, 800);
    w.show();
    // Only a starting value: the second script replaces it just before it presses the button that
    // begins the calculation.
    Clock::time_point t0 = Clock::now();
    // Scripts are keyed by the dialog's class name and registered before runCentre, because the
    // dialogs are opened from inside it. This one picks the statistic by its row in the list.
    g_modal->once(QStringLiteral("TDNewTolalF"), [kind](QDialog& d) {
        auto& n = static_cast<markvane::TDNewTolalF&>(d);
        n.ListView1->setSelected(kind, true);
        n.Button1->click();
        return d.result();
    });
    g_modal->once(dialog, [&](QDialog& d) {
        // The choices are made before the clock starts, so filling in the dialog is not timed. The
        // settings dialogs used here share the base TDSelUnitsBase, through which Button1 can be
        // pressed without knowing the exact type.
        choose(d);
        t0 = Clock::now();
        static_cast<markvane::TDSelUnitsBase&>(d).Button1->click();
        return d.result();
    });
    return runCentre(w, markvane::DTotalsF, t0);
}

QString rankingOwn(Install& in)
{
    return gradeCentre(in, 0, QStringLiteral("TDSelProjectF"), [](QDialog& d) {
        auto& s = static_cast<markvane::TDSelProjectF&>(d);
        s.SpeedButton2->click(); // every unit
        s.ComboBox2->setCurrentIndex(s.ComboBox2->findText(QStringLiteral("数学")));
        // The index was set by code, so the handler for a changed subject is called by hand before
        // ListView2 is read in the loop below.
        s.ComboBox2Change();
        for (int i = 0; i < s.ListView2->count(); ++i)
            s.ListView2->item(i).checked = true;
    });
}

QString analysisOwn(Install& in)
{
    return gradeCentre(in, 5, QStringLiteral("TDSelProjectAllPassF"), [](QDialog& d) {
        auto& s = static_cast<markvane::TDSelProjectAllPassF&>(d);
        s.SpeedButton2->click();
        for (int i = 0; i < s.ListView2->count(); ++i) {
            s.ListView2->item(i).checked = true;
            // Assigning to `checked` is a plain write to the item, so the change handler is called
            // for each subject. ListView3 is walked after this loop, when its count reflects
            // whatever the handlers did.
            s.ListView2Change(i);
        }
        for (int i = 0; i < s.ListView3->count(); ++i)
            s.ListView3->item(i).checked = true;
    });
}

QString rankingFloor(Install& in)
{
    // rank() gives equal marks the same place and leaves a gap after them: 95, 95, 90 become 1, 1,
    // 3. It is taken once over everyone and once within each class.
    const QString g = in.gradeTable;
    // The teachers are grouped to one name per class before the join, since two teachers for one
    // class would list its students twice. The left join keeps the students of a class that has no
    // teacher entered.
    const auto rows = rawRows(in.raw, QStringLiteral(
        "Select rank() Over (Order By g.数学 Desc), g.Name, g.StudentNo, g.ExamNumber, c.UnitCode_c, t.TeacherName, "
        "printf('%.2f', g.数学), printf('%.2f', g.语文), printf('%.2f', g.英语), g.评语, "
        "rank() Over (Partition By g.ClassID Order By g.数学 Desc) "
        "From %1 g Join XClassStru c On c.ID = g.ClassID "
        "Left Join (Select ClassID, Min(TeacherName) AS TeacherName From CTeachers Where ExamID = ?1 And SubjectID = ?2 "
        "Group By ClassID) t On t.ClassID = g.ClassID "
        "Where c.UnitCode Like ?3 And c.CodeKind = 1 And g.State In (101,103) And g.数学 Is Not Null Order By g.数学 Desc").arg(g),
        {in.examId, in.subjectId(QStringLiteral("数学")), in.top + QLatin1Char('%')});
    // All columns were already read as text by rawRows, which is the work being measured; the
    // count alone is enough as an answer.
    return QString::number(rows.size());
}

// Per class: the counts and sums every per-unit figure is made of, from one grouped statement.
struct ClassFigures {
    // n counts the students who have a mark and rows counts all of them. The extremes start far
    // outside any mark, so the first real value replaces them and merging in a class without marks
    // changes nothing.
    qint64 n = 0, rows = 0;
    double sum = 0, sumSq = 0, max = -1e300, min = 1e300;
    std::vector<qint64> levels;
};

std::map<qint64, ClassFigures> classFigures(Install& in, const QString& subject, const QList<std::pair<int, int>>& ranges)
{
    // Count(%1) leaves out missing marks. Total is used instead of Sum because it gives 0.0 rather
    // than NULL when there is nothing to add. Columns 0 to 6 are fixed, and the range counts
    // follow from column 7.
    QString sql = QStringLiteral("Select ClassID, Count(%1), Count(*), Total(%1), Total(%1*%1), Max(%1), Min(%1)").arg(subject);
    // A comparison is 1 or 0 in SQLite, so its Sum is the number of marks inside the range, both
    // ends included. Ranges may overlap, as each has a column of its own.
    for (const auto& [lo, hi] : ranges)
        sql += QStringLiteral(", Sum(%1 >= %2 And %1 <= %3)").arg(subject, QString::number(lo), QString::number(hi));
    sql += QStringLiteral(" From %1 Where State In (101,103) Group By ClassID").arg(in.gradeTable);
    std::map<qint64, ClassFigures> out;
    for (const QStringList& r : rawRows(in.raw, sql)) {
        ClassFigures& f = out[r[0].toLongLong()];
        f.n = r[1].toLongLong();
        f.rows = r[2].toLongLong();
        f.sum = r[3].toDouble();
        f.sumSq = r[4].toDouble();
        // Max and Min are NULL for a class in which nobody has a mark. Reading that as 0 would put
        // a false minimum into the units above, so the starting values stay.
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
    // Read once for the whole exam and then looked up by "ClassID/SubjectID", for instance
    // "12/-1", instead of one query per unit. If a key occurs twice, the later row wins.
    QHash<QString, QString> teacher;
    for (const QStringList& r : rawRows(in.raw, QStringLiteral("Select ClassID, SubjectID, TeacherName From CTeachers Where ExamID = ?1"),
                                        {in.examId}))
        teacher.insert(r[0] + QLatin1Char('/') + r[1], r[2]);
    // Classes without figures are dropped here, so the inner loop below stays short. The pointers
    // go into the caller's map, which is const and outlives this function.
    std::vector<std::pair<QString, const ClassFigures*>> classes;
    for (const Unit& u : in.units)
        if (u.kind == 1 && figures.count(u.id))
            classes.emplace_back(u.code, &figures.at(u.id));
    QString s;
    for (const Unit& u : in.units) {
        ClassFigures t;
        // `levels` must equal the number of ranges given to classFigures, as the loop below
        // indexes the class's list up to it. Both callers pass the size of the same list.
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
        // The spread is built from sums alone, as these can be added across classes while
        // deviations cannot. For marks 60 and 80 the sum is 140 and the squares 10000: the average
        // is 70, 5000 - 4900 = 100, and the result 10.00. max(0.0, ...) catches a tiny negative
        // from rounding when all marks are equal. A unit without marks shows 0.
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
    // Typed into the dialog by bandsOwn and turned into SQL ranges by bandsFloor, so both sides
    // count the same bands. Both ends belong to the band: 59 falls in the first and 60 in the
    // second.
    return {{0, 59}, {60, 69}, {70, 79}, {80, 89}, {90, 100}};
}

QString bandsOwn(Install& in)
{
    return gradeCentre(in, 3, QStringLiteral("TDSelProjectMarkF"), [](QDialog& d) {
        auto& s = static_cast<markvane::TDSelProjectMarkF&>(d);
        const int subject = s.ComboBox2->findText(QStringLiteral("数学"));
        s.ComboBox2->setCurrentIndex(subject);
        // setCurrentIndex does not emit activated, which Qt reserves for a choice by the user, so
        // the signal is sent explicitly to run what is connected to it.
        emit s.ComboBox2->activated(subject); // as a choice by hand
        s.SpeedButton2->click();
        for (const markvane::ScoreBand& b : bands()) {
            // The dialog takes bands one at a time: both bounds are entered, then the button adds
            // them, so the fields have to be filled before each click.
            s.Edit1->setText(QString::number(b.lower));
            s.Edit2->setText(QString::number(b.upper));
            s.Button3->click();
        }
    });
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
    return gradeCentre(in, 4, QStringLiteral("TDSelProjectTargetF"), [](QDialog& d) {
        auto& s = static_cast<markvane::TDSelProjectTargetF&>(d);
        s.SpeedButton2->click();
        for (int i = 0; i < s.ListView2->count(); ++i)
            if (s.ListView2->item(i).caption == QStringLiteral("数学")) {
                // The list is reduced to this one subject before it is selected and made current,
                // and then the selection handler is called, so the handler finds a single, settled
                // choice.
                s.ListView2->clearSelection();
                s.ListView2->setSelected(i, true);
                s.ListView2->setCurrentRow(i);
                s.ListView2SelectItem();
            }
    });
}

QString indicatorsFloor(Install& in)
{
    // Running thresholds rather than separate bands: a mark of 92 counts in the first four, 65 in
    // the fourth alone, 50 in none and 35 in the last. The values of 1000 and -1000 stand for an
    // open end.
    const QList<std::pair<int, int>> r = {{90, 1000}, {80, 1000}, {70, 1000}, {60, 1000}, {-1000, 40}};
    return unitPass(in, classFigures(in, QStringLiteral("数学"), r), in.subjectId(QStringLiteral("数学")), int(r.size()));
}

QString listingOwn(Install& in)
{
    // Loads the result through the programs' table class. There is no set-up worth excluding, so
    // g_timed stays unset and main times the whole call. The count is taken before close.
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
    // The columns are named one by one so that Photo can be replaced by its length; the picture's
    // bytes would otherwise be converted to text, which is no part of the listing.
    const auto rows = rawRows(in.raw, QStringLiteral(
        "Select ID, ClassID, StudentNo, Name, Sex, BornDate, NativePlace, Folk, CityOrCountry, InSchoolDate, PoliticsInfo, "
        "InteamDate, IsMemberDate, HomeAddress, Postalcode, HouseholderName, Tel, length(Photo), State, StudentKind, NoteText "
        "From XStudents Where ClassID In (Select ID From XClassStru Where UnitCode Like ?1) Order By ClassID, StudentNo"),
        {in.top + QLatin1Char('%')});
    return QString::number(rows.size());
}


// ---- The hub's re-sort with every student selected ----

QString hubOwn(Install& in)
{
    TLDmlF dml(fw::Program::Student, in.folder + QLatin1Char('/'));
    if (!dml.open())
        throw std::runtime_error("the data module did not open");
    rolvane::TDSduMlgF hub;
    hub.TreeView1->setCurrentItem(hub.TreeView1->topLevelItem(0)); // the top unit: every student
    hub.ListView1->selectAll();
    // Started after the list has been filled and everything selected, so the row measures the sort
    // and the restoring of the selection.
    const auto t0 = Clock::now();
    hub.SortBy(2);
    g_timed = since(t0);
    // The number of selected rows goes into the dump, so a sort that loses part of the selection
    // shows up as a difference between builds.
    QString s = QString::number(hub.ListView1->count()) + QLatin1Char(' ') +
                QString::number(hub.ListView1->selectedCount()) + QLatin1Char('\n');
    // A sample of the order, enough to show a changed sort without dumping the whole list: 50,000
    // students give 51 lines.
    for (int r = 0; r < hub.ListView1->count(); r += 997)
        s += hub.ListView1->item(r).caption + QLatin1Char('\t') + hub.ListView1->item(r).subItems.value(0) + QLatin1Char('\n');
    return s;
}

// Sorted by name, the first half shift-selected as one range, sorted by number; then the sort the
// user waits for reads that selection.
QString hubHalfOwn(Install& in)
{
    TLDmlF dml(fw::Program::Student, in.folder + QLatin1Char('/'));
    if (!dml.open())
        throw std::runtime_error("the data module did not open");
    rolvane::TDSduMlgF hub;
    hub.TreeView1->setCurrentItem(hub.TreeView1->topLevelItem(0));
    hub.SortBy(1); // by name
    QAbstractItemView* v = hub.ListView1->view();
    const int half = hub.ListView1->count() / 2;
    // One range from row 0 to half - 1, as a shift-click makes it. The indexes name column 0, and
    // the Rows flag widens the selection to whole rows.
    v->selectionModel()->select(QItemSelection(v->model()->index(0, 0), v->model()->index(half - 1, 0)),
                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // Not timed. It moves the selected students apart wherever the two orders differ, so the timed
    // sort starts from a selection that is no longer one block.
    hub.SortBy(2); // by number
    const auto t0 = Clock::now();
    hub.SortBy(1);
    g_timed = since(t0);
    QString s = QString::number(hub.ListView1->count()) + QLatin1Char(' ') + QString::number(hub.ListView1->selectedCount()) +
                QLatin1Char('\n');
    for (int r = 0; r < hub.ListView1->count(); r += 997)
        s += hub.ListView1->item(r).caption + QLatin1Char('\t') + hub.ListView1->item(r).subItems.value(0) + QLatin1Char('\n');
    return s;
}

// The hub's list as the floors hold it: each student's caption, sub-items and selection.
struct HubItem {
    // The comparison function takes the caption and the sub-items by column, so `sub` has to keep
    // the hub's order. The flag travels with its item, and the selection needs no separate
    // bookkeeping through a sort.
    QString caption;
    QStringList sub;
    bool selected;
};

std::vector<HubItem> hubItems(Install& in, bool selected)
{
    std::vector<HubItem> items;
    // The number comes first among the sub-items, and the two empty strings fill the last places,
    // which the query does not read.
    for (const QStringList& r : rawRows(in.raw, QStringLiteral("Select Name, StudentNo, Sex, NativePlace, PoliticsInfo From XStudents")))
        items.push_back({r[0], {r[1], r[2], r[3], r[4], QString(), QString()}, selected});
    return items;
}

void sortHubItems(std::vector<HubItem>& items, int column)
{
    // Uses the hub's own comparison, so both sides order by the same rules. The stable sort leaves
    // students who compare equal in the order of the previous sort.
    std::stable_sort(items.begin(), items.end(), [column](const HubItem& a, const HubItem& b) {
        return rolvane::CompareStudentItems(a.caption, a.sub, b.caption, b.sub, column) < 0;
    });
}

QString hubHalfFloor(Install& in)
{
    // Repeats the steps of hubHalfOwn on a plain vector: by name, first half marked, by number.
    // Only the last sort and the collecting of the selected positions are timed.
    std::vector<HubItem> items = hubItems(in, false);
    sortHubItems(items, 1);
    for (size_t i = 0; i < items.size() / 2; ++i)
        items[i].selected = true;
    sortHubItems(items, 2);
    const auto t0 = Clock::now();
    sortHubItems(items, 1);
    std::vector<int> sel;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].selected)
            sel.push_back(int(i));
    g_timed = since(t0);
    return QString::number(sel.size());
}

QString hubFloor(Install& in)
{
    std::vector<HubItem> items = hubItems(in, true);
    // Reading the students is left out, as hubOwn also starts its clock on a filled list.
    const auto t0 = Clock::now();
    sortHubItems(items, 2);
    std::vector<bool> sel;
    for (const HubItem& i : items)
        sel.push_back(i.selected);
    g_timed = since(t0);
    return QString::number(sel.size());
}

QString analysisFloor(Install& in)
{
    // Per class in one statement: each subject's count, sum and squares, and the students whose every
    // subject passes, is excellent or fails; then each unit over its classes.
    const QStringList subjects{QStringLiteral("语文"), QStringLiteral("数学"), QStringLiteral("英语")};
    // Column 0 is the class. Then come three columns per subject (count, sum, squares), nine in
    // all, and three tallies. A missing mark can never make an And condition true, so that student
    // is in no tally that needs all three subjects.
    QString sql = QStringLiteral("Select ClassID");
    for (const QString& n : subjects)
        sql += QStringLiteral(", Count(%1), Total(%1), Total(%1*%1)").arg(n);
    sql += QStringLiteral(", Sum(%1), Sum(%2), Sum(%3) From %4 Where State In (101,103) Group By ClassID")
               .arg(QStringLiteral("语文>=60 And 数学>=60 And 英语>=60"), QStringLiteral("语文>=90 And 数学>=90 And 英语>=90"),
                    QStringLiteral("语文<60 And 数学<60 And 英语<60"), in.gradeTable);
    std::map<qint64, std::vector<double>> byClass;
    for (const QStringList& r : rawRows(in.raw, sql)) {
        std::vector<double> v;
        for (int c = 1; c < r.size(); ++c)
            v.push_back(r[c].toDouble());
        byClass[r[0].toLongLong()] = std::move(v);
    }
    QString out;
    for (const Unit& u : in.units) {
        // Same layout as the columns without the class: subject sI starts at 3 * sI, so 数学 has its
        // count in t[3], its sum in t[4] and its squares in t[5]. The last three entries are the
        // tallies. byClass rows must have this length, because the loop reads all of them.
        std::vector<double> t(3 * subjects.size() + 3, 0.0);
        for (const Unit& c : in.units)
            if (c.kind == 1 && c.code.startsWith(u.code) && byClass.count(c.id))
                for (size_t i = 0; i < t.size(); ++i)
                    t[i] += byClass[c.id][i];
        out += u.name;
        for (int sI = 0; sI < subjects.size(); ++sI) {
            const double n = t[size_t(3 * sI)], avg = n ? t[size_t(3 * sI + 1)] / n : 0;
            out += QLatin1Char('\t') + QString::number(avg, 'f', 2) + QLatin1Char('\t') +
                   QString::number(n ? std::sqrt(std::max(0.0, t[size_t(3 * sI + 2)] / n - avg * avg)) : 0, 'f', 2);
        }
        // The tallies were added up as doubles with the rest and are whole numbers, so they are
        // printed as integers.
        for (size_t i = t.size() - 3; i < t.size(); ++i)
            out += QLatin1Char('\t') + QString::number(qint64(t[i]));
        out += QLatin1Char('\n');
    }
    return out;
}

// ---- The student program's statistics centre: the top unit and every class ----

QStringList topAndClasses(Install& in)
{
    // The top unit comes first and the classes follow in code order. The floors print in this
    // order, and pickUnits adds the units in it too.
    QStringList codes{in.top};
    for (const Unit& u : in.units)
        if (u.kind == 1)
            codes << u.code;
    return codes;
}

// Adds the units to a chooser as a user does: each node made current, then the add button.
void pickUnits(ui::TreeView* tree, QToolButton* add, const QStringList& codes)
{
    QHash<QString, ui::TreeNode*> nodes;
    // The test answers false for each node, so the search never stops at a match and can be used
    // to index the tree in one walk. If a code occurs twice, the first node is kept.
    tree->findNode([&](ui::TreeNode* n) {
        if (const auto* i = n->dataAs<TClassTreeNodeInfo>(); i && !nodes.contains(i->UnitCode))
            nodes.insert(i->UnitCode, n);
        return false;
    });
    // The button acts on the current node, so each node is made current before the click. A code
    // that has no node in the tree is passed over.
    for (const QString& c : codes)
        if (ui::TreeNode* n = nodes.value(c)) {
            tree->setCurrentItem(n);
            add->click();
        }
}

// The centre shown with its grid; the type dialog takes `kind`; the units chooser (or the wizard
// `wizard`, answered by `setUp` on its second page) gets the top unit and every class. The clock
// starts at the last button the user presses and runs until the grid has painted.
QString studentCentre(Install& in, int kind, const QString& wizard = {}, const std::function<void(QDialog&)>& setUp = {})
{
    // Built like gradeCentre: the data module is declared first so that it outlives the window,
    // and the scripts are registered before runCentre opens the dialogs.
    TLDmlF dml(fw::Program::Student, in.folder + QLatin1Char('/'));
    if (!dml.open())
        throw std::runtime_error("the data module did not open");
    rolvane::TLTotalsF w;
    rolvane::LTotalsF = &w;
    w.resize(1200, 800);
    w.show();
    const QStringList codes = topAndClasses(in);
    Clock::time_point t0 = Clock::now();
    g_modal->once(QStringLiteral("TLNewTolalF"), [kind](QDialog& d) {
        auto& n = static_cast<rolvane::TLNewTolalF&>(d);
        n.ListView1->setSelected(kind, true);
        n.Button1->click();
        return d.result();
    });
    // Without a wizard the statistic asks for the units alone. Picking them clicks the add button
    // once per unit, which is set-up, so the clock starts after it.
    if (wizard.isEmpty())
        g_modal->once(QStringLiteral("TLSeleTtlClassF"), [&](QDialog& d) {
            auto& c = static_cast<rolvane::TLSeleTtlClassF&>(d);
            pickUnits(c.TreeView1, c.SpeedButton1, codes);
            t0 = Clock::now();
            c.Button1->click();
            return d.result();
        });
    else
        g_modal->once(wizard, [&](QDialog& d) {
            auto& u = static_cast<rolvane::TUnitWizardF&>(d);
            pickUnits(u.TreeView1, u.SpeedButton1, codes);
            u.Button1->click(); // to the second page
            // Runs on the second page, once the units have been accepted. A caller that names a
            // wizard must also pass setUp, since calling an empty std::function throws.
            setUp(d);
            t0 = Clock::now();
            u.Button4->click();
            return d.result();
        });
    return runCentre(w, rolvane::LTotalsF, t0);
}

// Counts per class and key from one grouped statement (ClassID, key, count), summed per unit.
QString unitCounts(Install& in, const QString& sql, const QStringList& keys, const QStringList& codes)
{
    // Counts are added, not assigned, because a Union All can deliver the same class and key more
    // than once: 30 'opened' from XStudents and 5 from XUnconvty make 35.
    std::map<qint64, QHash<QString, qint64>> byClass;
    for (const QStringList& r : rawRows(in.raw, sql))
        byClass[r[0].toLongLong()][r[1]] += r[2].toLongLong();
    // The codes passed in must come from in.units, because the name is read through the pointer
    // found here without a test.
    QHash<QString, const Unit*> unitOf;
    for (const Unit& u : in.units)
        unitOf.insert(u.code, &u);
    QString out;
    for (const QString& code : codes) {
        QHash<QString, qint64> t;
        for (const Unit& c : in.units)
            if (c.kind == 1 && c.code.startsWith(code))
                if (auto it = byClass.find(c.id); it != byClass.end())
                    for (auto k = it->second.begin(); k != it->second.end(); ++k)
                        t[k.key()] += k.value();
        out += unitOf.value(code)->name;
        qint64 total = 0;
        // The keys fix the columns and their order. A key that no class has prints 0, and a key
        // found in the data but not listed is neither shown nor counted in the total.
        for (const QString& k : keys) {
            out += QLatin1Char('\t') + QString::number(t.value(k));
            total += t.value(k);
        }
        out += QLatin1Char('\t') + QString::number(total) + QLatin1Char('\n');
    }
    return out;
}

QStringList distinct(Install& in, const QString& sql)
{
    // Returns the first column in the order of the statement. Duplicates are removed by the SQL,
    // not here.
    QStringList out;
    for (const QStringList& r : rawRows(in.raw, sql))
        out << r[0];
    return out;
}

QString basicOwn(Install& in)
{
    return studentCentre(in, 0, QStringLiteral("TLTStudBaseF"), [](QDialog& d) {
        auto& w = static_cast<rolvane::TLTStudBaseF&>(d);
        // The item is recognised by the field name it carries as data, not by its caption or its
        // place in the list. Items without such data are skipped.
        for (int i = 0; i < w.ListView2->count(); ++i)
            if (const auto* f = w.ListView2->item(i).dataAs<QString>(); f && *f == QLatin1String("Sex"))
                w.ListView2->item(i).checked = true;
    });
}

QString basicFloor(Install& in)
{
    return unitCounts(in, QStringLiteral("Select ClassID, Sex, Count(*) From XStudents Group By ClassID, Sex"),
                      distinct(in, QStringLiteral("Select Distinct Sex From XStudents")), topAndClasses(in));
}

QString statesOwn(Install& in) { return studentCentre(in, 1); }
QString statesFloor(Install& in)
{
    // The columns come from the code table rather than from the students, so a state that nobody
    // is in still has its column of zeros.
    return unitCounts(in, QStringLiteral("Select ClassID, CodeValue, Count(ID) From VStateTotal Group By ClassID, CodeValue"),
                      distinct(in, QStringLiteral("Select CodeValue From XCodeData Where CodeTypeName='学生状态' Order By ID")),
                      topAndClasses(in));
}

QString changesOwn(Install& in)
{
    return studentCentre(in, 3, QStringLiteral("TLTExceptDtlF"), [](QDialog& d) {
        auto& w = static_cast<rolvane::TLTExceptDtlF&>(d);
        // The same period as in changesFloor. There the end is written as before 2026-12-28, so
        // that a value on the last day that also carries a time is still inside.
        w.DateTimePicker1->setDate(QDate(2020, 9, 1));
        w.DateTimePicker2->setDate(QDate(2026, 12, 27));
    });
}

QString changesFloor(Install& in)
{
    // Every count of every class from one statement per table, then summed per unit.
    QStringList parts{QStringLiteral("Select ClassID, 'opened', Count(ID) From XStudents Where StudentKind=0 Group By ClassID"),
                      QStringLiteral("Select ClassID, 'opened', Count(ID) From XUnconvty Where ChangeKind=1 Group By ClassID"),
                      QStringLiteral("Select ClassID, 'present', Count(ID) From XStudents Where StudentKind In (0,1) And "
                                     "InSchoolDate < '2026-12-28' Group By ClassID")};
    QStringList keys{QStringLiteral("opened"), QStringLiteral("present")};
    // One grouped statement and one column for each table that records a change. Two tables also
    // hold changes that were undone later, and the extra condition leaves those rows out.
    for (const rolvane::ChangeTableEntry& e : rolvane::ChangeTableList()) {
        const QString t = QString::fromLatin1(e.table);
        QString extra = t == QLatin1String("XLost") ? QStringLiteral(" And IsUnLost=0")
                        : t == QLatin1String("XStopClass") ? QStringLiteral(" And IsResume=0") : QString();
        parts << QStringLiteral("Select ClassID, '%1', Count(ID) From %1 Where %2 >= '2020-09-01' And %2 < '2026-12-28'%3 Group By ClassID")
                     .arg(t, QString::fromLatin1(e.dateField), extra);
        keys << t;
    }
    // Union All keeps equal rows from different tables. Plain Union would merge two identical
    // lines and lose one of the counts.
    return unitCounts(in, parts.join(QStringLiteral(" Union All ")), keys, topAndClasses(in));
}

QString kindsOwn(Install& in, int kind) { return studentCentre(in, kind); }
QString kindsFloor(Install& in, const QString& table)
{
    // The kinds are taken from the table itself, so the columns are the kinds that occur at least
    // once.
    return unitCounts(in, QStringLiteral("Select ClassID, Kind, Count(ID) From %1 Group By ClassID, Kind").arg(table),
                      distinct(in, QStringLiteral("Select Distinct Kind From %1").arg(table)), topAndClasses(in));
}

QString ratiosOwn(Install& in) { return studentCentre(in, 4); }
QString ratiosFloor(Install& in)
{
    // The moves that leave a student neither lost nor new are looked for only where a unit has a
    // leaving row at all.
    const QString sql = QStringLiteral(
        "Select ClassID, 'a', Sum(StudentKind=0) From XStudents Group By ClassID Union All "
        "Select ClassID, 'c', Sum(StudentKind=1) From XStudents Group By ClassID Union All "
        "Select ClassID, 'd', Sum(StudentKind Not In (2,3)) From XStudents Group By ClassID Union All "
        "Select ClassID, 'b', Count(ID) From XUnconvty Where ChangeKind=1 Group By ClassID");
    // The keys set the order of the columns to a, b, c, d, although the SQL delivers b last. The
    // split below relies on this order.
    const QString counts = unitCounts(in, sql, {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")},
                                      topAndClasses(in));
    QString out;
    // Takes the text of unitCounts apart again: field 0 is the name, 1 to 4 are the counts, and
    // the total in field 5 is not used.
    for (const QString& line : counts.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList f = line.split(QLatin1Char('\t'));
        const double a = f[1].toDouble(), b = f[2].toDouble(), c = f[3].toDouble(), d = f[4].toDouble();
        // With a = 90, b = 10, c = 20 and d = 114, enrolled is 100 and registered is 120, which
        // prints 100, 90.00 and 95.00. The zero tests keep a unit without students from dividing
        // by zero.
        const double enrolled = a + b, registered = a + b + c;
        out += f[0] + QLatin1Char('\t') + QString::number(enrolled) + QLatin1Char('\t') +
               QString::number(enrolled ? a / enrolled * 100 : 0, 'f', 2) + QLatin1Char('\t') +
               QString::number(registered ? d / registered * 100 : 0, 'f', 2) + QLatin1Char('\n');
    }
    return out;
}

// ---- Printing the registry's list to PDF ----

const QStringList kPrintCaptions = {"学号", "姓名", "性别", "出生日期", "籍贯", "民族", "城镇/农村", "入学日期", "政治面貌",
                                    "入团日期", "入队日期", "家庭住址", "邮编", "户主", "电话", "状态", "类别"};

double g_printPeakMb = 0; // peak RSS of the process that printed, MB

// The user's path: the registry window over the whole tree, "数据打印" with its visible columns, the
// report generator's "打印报表", printed to a PDF file by the print dialog.
QString printOwn(Install& in)
{
    TLDmlF dml(fw::Program::Student, in.folder + QLatin1Char('/'));
    if (!dml.open())
        throw std::runtime_error("the data module did not open");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("学籍.pdf"));
    // Set before anything prints, because the print dialog comes up inside the trigger below. The
    // empty runner after printData takes the replacement away again.
    printDialogToPdf(pdf);
    RegistryOverEveryStudent registry;
    Clock::time_point t0 = Clock::now();
    g_modal->once(QStringLiteral("TLRepGridF"), [&](QDialog& d) {
        auto& g = static_cast<TLRepGridF&>(d);
        g.ReportInfo->Orientation = 1; // landscape, as the generator's hint says for so many columns
        // The answer is queued before the trigger, as the question about the width is asked while
        // the print is running.
        g_prompter->yes();             // what still does not fit the page is cut
        // Started inside the script, so opening the registry and building the report window are
        // not timed, and stopped as soon as the trigger returns.
        t0 = Clock::now();
        g.ToolButton5->trigger();
        g_timed = since(t0);
        return int(QDialog::Accepted);
    });
    registry.w.printData();
    report::setPrintDialogRunner({});
    // QFileInfo gives size 0 for a file that does not exist, so this covers both an empty and a
    // missing PDF.
    if (QFileInfo(pdf).size() <= 0)
        throw std::runtime_error("nothing was printed");
    return QStringLiteral("1");
}

// The print row in a process of its own, so that its peak RSS is that of a whole run.
QString printInChild(Install& in)
{
    QProcess p;
    // main recognises the child by exactly these two arguments. A peak RSS never goes down within
    // a process, so in this one the rows run earlier could hide the peak of the print.
    p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--print-child"), in.folder});
    // Waits up to ten minutes. On a timeout or an exit code other than 0, the child's error text
    // becomes the message of the failed row.
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        throw std::runtime_error(("the printing process failed: " + p.readAllStandardError()).toStdString());
    // The child prints seconds, megabytes and the result, for example "12.345678 410.5 1". Its own
    // time is passed on as g_timed, so starting the process and opening the installation are not
    // counted.
    const QStringList f = QString::fromLatin1(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    g_timed = f.value(0).toDouble();
    g_printPeakMb = f.value(1).toDouble();
    return f.value(2);
}

QString printFloor(Install& in)
{
    // The rows are read before the clock starts, so this floor is the drawing alone. The columns
    // stand in the order of kPrintCaptions and of the widths below; the three lists have to be
    // changed together.
    const auto rows = rawRows(in.raw, QStringLiteral(
        "Select StudentNo, Name, Sex, BornDate, NativePlace, Folk, CityOrCountry, InSchoolDate, PoliticsInfo, InteamDate, "
        "IsMemberDate, HomeAddress, Postalcode, HouseholderName, Tel, State, StudentKind From XStudents "
        "Where ClassID In (Select ID From XClassStru Where UnitCode Like ?1) Order By ClassID, StudentNo"),
        {in.top + QLatin1Char('%')});
    QTemporaryDir dir;
    const auto t0 = Clock::now();
    QPdfWriter w(dir.filePath(QStringLiteral("floor.pdf")));
    w.setResolution(600);
    QPainter p(&w);
    p.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 9));
    p.setFont(QFont(QStringLiteral("WenQuanYi Micro Hei"), 7));
    w.setPageOrientation(QPageLayout::Landscape);
    // One width per column in dots at 600 per inch. Starting at x = 300, the 17 columns end at
    // 8850, which is where the horizontal line under a row stops.
    const int widths[] = {700, 450, 250, 600, 500, 350, 400, 600, 450, 600, 600, 1000, 400, 450, 700, 250, 250};
    const int rowH = 130, perPage = 40;
    int onPage = 0;
    auto header = [&] {
        int x = 300;
        for (int c = 0; c < 17; ++c) {
            p.drawText(QPoint(x, 500), kPrintCaptions[c]);
            x += widths[c];
        }
    };
    header();
    for (const QStringList& r : rows) {
        // Tested before a row is drawn, not after, so a list of exactly 80 rows gives two pages
        // and no empty third one.
        if (onPage == perPage) {
            w.newPage();
            header();
            onPage = 0;
        }
        // The baseline of the row: 700 for the first on a page and 700 + 39 * 130 = 5770 for the
        // fortieth.
        const int y = 700 + onPage * rowH;
        int x = 300;
        for (int c = 0; c < 17; ++c) {
            p.drawText(QPoint(x, y), r[c]);
            p.drawLine(x - 20, y - rowH + 30, x - 20, y + 30);
            x += widths[c];
        }
        p.drawLine(280, y + 30, x, y + 30);
        ++onPage;
    }
    // The PDF is completed when the painter ends, so this has to come before the clock is read.
    p.end();
    g_timed = since(t0);
    return QString::number(rows.size());
}

// ---- Transfers: one school out, and that file merged back in ----

QList<TClassTreeNodeInfo> firstSchoolClasses(Install& in)
{
    // The classes whose code begins with the top unit's code and "01", in the form in which the
    // transfer takes its units from the tree. The node data is filled in by hand, as no tree is
    // open here.
    QList<TClassTreeNodeInfo> out;
    const QString school = in.top + QStringLiteral("01");
    for (const Unit& u : in.units)
        if (u.kind == 1 && u.code.startsWith(school)) {
            TClassTreeNodeInfo i;
            i.ID = int(u.id);
            i.UnitCode = u.code;
            i.ParentCode = u.parent;
            i.CodeLevel = 4;
            i.CodeKind = 1;
            out << i;
        }
    return out;
}

// The file that transferOutOwn writes and leaves in place for transferInOwn to merge back.
QString transferFile(Install& in) { return QDir(in.folder).filePath(QStringLiteral("DBOut/scale-out.mdb")); }
QString transferPassword(Install& in) { return rolvane::TransferPassword(QDir(in.folder).filePath(QStringLiteral("System/System.Ini"))); }

QString transferOutOwn(Install& in)
{
    // Removed before the clock starts, so that each run writes a new file and the size test below
    // cannot be met by the file of an earlier run.
    QFile::remove(transferFile(in));
    const auto t0 = Clock::now();
    rolvane::TransferOut(in.shared, transferFile(in), firstSchoolClasses(in), true, transferPassword(in));
    g_timed = since(t0);
    return QString::number(QFileInfo(transferFile(in)).size() > 0);
}

void exec(sqlite3* db, const QString& sql)
{
    // The string may hold several statements separated by semicolons. An error ends the program,
    // as it does in rawRows.
    char* err = nullptr;
    if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "floor: %s\n%s\n", err, qPrintable(sql));
        std::exit(1);
    }
}

QString transferOutFloor(Install& in)
{
    // Only the rows that stay, copied into a new file in the private folder and sealed.
    const QString copy = db::privateTempFile(QStringLiteral("floor"));
    const QString target = QDir(in.folder).filePath(QStringLiteral("DBOut/scale-floor.mdb"));
    const QString school = in.top + QStringLiteral("01");
    const QString password = transferPassword(in);
    const auto t0 = Clock::now();
    sqlite3* db = nullptr;
    sqlite3_open(copy.toUtf8().constData(), &db);
    // Without a journal nothing can be rolled back. That is acceptable here because the file is
    // new and is deleted at the end.
    exec(db, QStringLiteral("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF"));
    sqlite3_stmt* at = nullptr;
    // The path is bound as a parameter, so a quote in a folder name cannot break the statement.
    // `from` stays alive past the step, so SQLITE_STATIC is enough. ATTACH has to come before
    // BEGIN, as SQLite does not allow it inside a transaction.
    sqlite3_prepare_v2(db, "ATTACH ?1 AS src", -1, &at, nullptr);
    const QByteArray from = in.shared.fileName().toUtf8();
    sqlite3_bind_text(at, 1, from.constData(), -1, SQLITE_STATIC);
    sqlite3_step(at);
    sqlite3_finalize(at);
    exec(db, QStringLiteral("BEGIN"));
    // The stored CREATE statements name no database, so running them on this handle creates the
    // tables in main.
    for (const QStringList& r : rawRows(db, QStringLiteral(
             "Select sql From src.sqlite_master Where type='table' And name In ('XClassStru','XStudentNoRole','XUnconvty',"
             "'XStudents','XResume','XFamilial','XRemark','XKaoQing','XHealth')")))
        exec(db, r[0]);
    // Takes the units below the school and also those above it. For a school 0101 the first test
    // finds 010103, and the second finds 01, because 0101 begins with it. The new file thus holds
    // an unbroken path from the root.
    exec(db, QStringLiteral("Insert Into main.XClassStru Select * From src.XClassStru Where UnitCode Like '%1%' Or '%1' Like UnitCode || '%'")
                 .arg(school));
    // Reads the units already copied, so XClassStru has to be filled first. In the same way
    // XStudents comes before the five tables that are filtered by StudentID.
    const QString classes = QStringLiteral("(Select ID From main.XClassStru)");
    exec(db, QStringLiteral("Insert Into main.XStudentNoRole Select * From src.XStudentNoRole Where UnitID In ") + classes);
    exec(db, QStringLiteral("Insert Into main.XUnconvty Select * From src.XUnconvty Where ClassID In ") + classes);
    exec(db, QStringLiteral("Insert Into main.XStudents Select * From src.XStudents Where ClassID In ") + classes);
    for (const char* t : {"XResume", "XFamilial", "XRemark", "XKaoQing", "XHealth"})
        exec(db, QStringLiteral("Insert Into main.%1 Select * From src.%1 Where StudentID In (Select ID From main.XStudents)")
                     .arg(QLatin1String(t)));
    // The indexes are created after the rows are in, so they are built once instead of being
    // updated with each insert. Indexes that SQLite made for itself have no SQL and came with
    // their tables.
    for (const QStringList& r : rawRows(db, QStringLiteral(
             "Select sql From src.sqlite_master Where type='index' And sql Is Not Null And tbl_name In ('XClassStru',"
             "'XStudentNoRole','XUnconvty','XStudents','XResume','XFamilial','XRemark','XKaoQing','XHealth')")))
        exec(db, r[0]);
    exec(db, QStringLiteral("COMMIT"));
    // Closed before sealing, so that sealFile reads a finished file.
    sqlite3_close(db);
    db::sealFile(copy, target, password);
    g_timed = since(t0);
    QFile::remove(copy);
    QFile::remove(target);
    return {};
}

QString transferInOwn(Install& in)
{
    // Lets the row run on its own through --rows. The time that transferOutOwn leaves in g_timed
    // is overwritten further down.
    if (!QFile::exists(transferFile(in)))
        transferOutOwn(in);
    // Each run merges into a fresh copy, so the installation stays as it was and repeated runs
    // begin from the same state.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("HVShared.mdb"));
    QFile::copy(in.shared.fileName(), copy);
    db::Connection local(copy), file(QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database Password=%2;")
                                         .arg(transferFile(in), transferPassword(in)));
    local.open();
    file.open();
    rolvane::TTransferMerge m(file, local, {true, true, true});
    // Answers yes to each question of the merge, so it runs through without a window.
    m.ask = [](const QString&) { return true; };
    int lines = 0;
    m.log = [&](const QString&, int) { ++lines; };
    const auto t0 = Clock::now();
    m.run();
    g_timed = since(t0);
    // The result is read after the clock has stopped: the number of students after the merge and
    // the number of log lines, which show in the dump if a build merges differently.
    file.close();
    const QString n = local.scalar(QStringLiteral("Select Count(*) From XStudents")).toString();
    local.close();
    return n + QLatin1Char(' ') + QString::number(lines);
}

QString transferInFloor(Install& in)
{
    // Per student, one unit of work: its row written over the local one, its journal replaced.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("HVShared.mdb"));
    QFile::copy(in.shared.fileName(), copy);
    const QString school = in.top + QStringLiteral("01");
    // The column order matters: column i is bound to parameter i + 1 of the Update, so StudentNo
    // is ?1 and ClassID is ?8. The rows come from the installation and are read before the clock
    // starts.
    const auto students = rawRows(in.raw, QStringLiteral(
        "Select s.StudentNo, s.Name, s.Sex, s.BornDate, s.HomeAddress, s.Tel, s.State, s.ClassID From XStudents s "
        "Join XClassStru c On c.ID = s.ClassID Where c.UnitCode Like ?1"), {school + QLatin1Char('%')});
    sqlite3* db = nullptr;
    sqlite3_open(copy.toUtf8().constData(), &db);
    // With a full sync each commit waits for the disk, so the one transaction per student is a
    // large part of this floor. Relaxing it would make the floor faster without being the same
    // work.
    exec(db, QStringLiteral("PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL"));
    sqlite3_stmt *up = nullptr, *del = nullptr, *ins = nullptr;
    sqlite3_prepare_v2(db, "Update XStudents Set Name=?2, Sex=?3, BornDate=?4, HomeAddress=?5, Tel=?6, State=?7 "
                           "Where StudentNo=?1 And ClassID=?8", -1, &up, nullptr);
    sqlite3_prepare_v2(db, "Delete From XUnconvty Where StudentNo=?1 And ClassID=?2", -1, &del, nullptr);
    sqlite3_prepare_v2(db, "Insert Into XUnconvty (ClassID, StudentNo, Name, UnconvKind, ChangeKind) Values (?2, ?1, ?3, '转入', 0)",
                       -1, &ins, nullptr);
    const auto t0 = Clock::now();
    for (const QStringList& r : students) {
        exec(db, QStringLiteral("BEGIN"));
        // Holds the bound bytes until all three statements have run, as SQLITE_STATIC makes SQLite
        // read them in place. When the vector grows the QByteArray objects move, but their data
        // stays where it is.
        std::vector<QByteArray> keep;
        for (int i = 0; i < 8; ++i) {
            keep.push_back(r[i].toUtf8());
            sqlite3_bind_text(up, i + 1, keep.back().constData(), -1, SQLITE_STATIC);
        }
        sqlite3_step(up);
        sqlite3_reset(up);
        // The delete comes first, as it would otherwise remove the line just inserted. Both
        // statements number the student ?1 and the class ?2, so they share the binding; only the
        // insert has a third parameter.
        for (sqlite3_stmt* st : {del, ins}) {
            sqlite3_bind_text(st, 1, keep[0].constData(), -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 2, keep[7].constData(), -1, SQLITE_STATIC);
            if (st == ins)
                sqlite3_bind_text(st, 3, keep[1].constData(), -1, SQLITE_STATIC);
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        exec(db, QStringLiteral("COMMIT"));
    }
    g_timed = since(t0);
    // Finalized before closing, because sqlite3_close fails while statements are still open.
    for (sqlite3_stmt* st : {up, del, ins})
        sqlite3_finalize(st);
    sqlite3_close(db);
    return QString::number(students.size());
}

// One line of the report. `key` is the name used by --rows and in the dump's file names, `own`
// runs the programs' code and `floor` the hand-written counterpart. Either may leave a narrower
// time in g_timed.
struct Row {
    const char* key;
    const char* title;
    std::function<QString(Install&)> own, floor;
};

double median(std::vector<double> v)
{
    // Sorts a copy, so the caller's list keeps its order. With an even number of runs the upper of
    // the two middle values is taken: 1 and 2 give 2. The list must not be empty, which main
    // ensures by running at least once and skipping failed rows.
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // The windows' questions and dialogs are answered by the rows; anything else stops the row.
    ui::ScriptedPrompter prompter;
    ui::ModalScript modal;
    g_modal = &modal;
    g_prompter = &prompter;
    prompter.onUnexpected = [](const QString& what) { throw ui::ScriptError(what); };
    modal.onUnexpected = prompter.onUnexpected;
    // The print row's own process (printInChild): time, peak RSS in MB and result on one line.
    if (argc == 3 && QLatin1String(argv[1]) == QLatin1String("--print-child")) {
        try {
            Install in(QString::fromLocal8Bit(argv[2]));
            const QString r = printOwn(in);
            // Read directly after printing. Linux gives ru_maxrss in kilobytes, hence the division
            // by 1024 for megabytes.
            rusage u{};
            getrusage(RUSAGE_SELF, &u);
            std::printf("%.6f %.1f %s\n", g_timed, u.ru_maxrss / 1024.0, qPrintable(r));
            return 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    int runs = 3;
    double limit = 120;
    QString dump;
    QStringList only, folders;
    // An option counts only when a value follows it, and anything not recognised is taken as an
    // installation folder. --runs is raised to at least 1, so that there is a time to take the
    // median of.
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
    // The order is the order of the run: transfer-out comes before transfer-in, which reuses its
    // file. The numbers given to kindsOwn are places in the centre's type list, 5 for rewards and
    // 6 for punishments.
    const std::vector<Row> rows = {
        {"age-top", "age sections, top unit and its children", [](Install& i) { return ageOwn(i, false); },
         [](Install& i) { return ageFloor(i, false); }},
        {"age-class", "age sections, by class", [](Install& i) { return ageOwn(i, true); },
         [](Install& i) { return ageFloor(i, true); }},
        {"basic", "basic statistic (sex), top unit and classes", basicOwn, basicFloor},
        {"states", "states, top unit and classes", statesOwn, statesFloor},
        {"changes", "status changes, top unit and classes", changesOwn, changesFloor},
        {"ratios", "change ratios, top unit and classes", ratiosOwn, ratiosFloor},
        {"awards", "rewards, top unit and classes", [](Install& i) { return kindsOwn(i, 5); },
         [](Install& i) { return kindsFloor(i, QStringLiteral("XHortation")); }},
        {"punishments", "punishments, top unit and classes", [](Install& i) { return kindsOwn(i, 6); },
         [](Install& i) { return kindsFloor(i, QStringLiteral("XPunish")); }},
        {"ranking", "single-subject ranking in the centre", rankingOwn, rankingFloor},
        {"indicators", "class indicators, all units", indicatorsOwn, indicatorsFloor},
        {"bands", "class score bands, all units", bandsOwn, bandsFloor},
        {"analysis", "comprehensive analysis in the centre", analysisOwn, analysisFloor},
        {"listing", "registry, whole tree listed", listingOwn, listingFloor},
        {"hub-sort", "hub re-sort, every student selected", hubOwn, hubFloor},
        {"hub-half", "hub re-sort, half shift-selected", hubHalfOwn, hubHalfFloor},
        {"print", "print the registry (17 columns)", printInChild, printFloor},
        {"transfer-out", "transfer out of one school", transferOutOwn, transferOutFloor},
        {"transfer-in", "transfer in of one school's file", transferInOwn, transferInFloor},
    };
    std::map<std::string, std::vector<std::pair<int, double>>> times; // row -> (students, seconds)
    std::map<std::string, bool> tooSlow;
    std::printf("%-42s %8s %10s %10s %8s\n", "row", "students", "time s", "floor s", "ratio");
    // The folders are expected from the smallest to the largest, since a row found too slow is
    // skipped for those that follow, and the growth at the end compares neighbours in this order.
    for (const QString& f : folders) {
        Install in(f);
        for (const Row& r : rows) {
            if (!only.isEmpty() && !only.contains(QLatin1String(r.key)))
                continue;
            // A row not seen before is entered as false by operator[], so nothing is skipped in
            // the first folder.
            if (tooSlow[r.key]) {
                std::printf("%-42s %8d %10s\n", r.title, in.students, "skipped");
                continue;
            }
            std::vector<double> own, floor;
            QString result;
            bool failed = false;
            for (int k = 0; k < runs && !failed; ++k) {
                auto t0 = Clock::now();
                // Reset before each call, because -1 is how a row says that it did not time
                // itself; the time of the whole call is then used. A value left from the row
                // before would be taken for this one.
                g_timed = -1;
                try {
                    result = r.own(in);
                } catch (const std::exception& e) {
                    std::printf("%-42s %8d failed: %s\n", r.title, in.students, e.what());
                    // A row that throws loses its earlier runs too: nothing is printed as a time,
                    // recorded for the growth or dumped. The next row still runs.
                    failed = true;
                    break;
                }
                own.push_back(g_timed >= 0 ? g_timed : since(t0));
                t0 = Clock::now();
                g_timed = -1;
                // The answer of the floor is dropped. The dump holds the programs' result, so it
                // compares builds with each other and not with the floor.
                r.floor(in);
                floor.push_back(g_timed >= 0 ? g_timed : since(t0));
                // With the default limit of 120 s, a run of more than 30 s is not repeated, and
                // the median is taken over the runs made so far.
                if (own.back() > limit / 4)
                    break; // one run is enough to see a slow row
            }
            if (failed)
                continue;
            const double o = median(own), fl = median(floor);
            times[r.key].push_back({in.students, o});
            // Judged by the median of the programs' time; a slow floor does not stop a row.
            tooSlow[r.key] = o > limit;
            std::printf("%-42s %8d %10.3f %10.3f %7.2fx", r.title, in.students, o, fl, fl > 0 ? o / fl : 0.0);
            if (QLatin1String(r.key) == QLatin1String("print"))
                std::printf("   peak RSS of the run %.0f MB", g_printPeakMb);
            std::printf("\n");
            // Flushed after each row, so that finished rows are visible, also in a redirected
            // output, while a long one is running.
            std::fflush(stdout);
            if (!dump.isEmpty()) {
                QDir().mkpath(dump);
                // Named by key and number of students, for example "bands-12000.txt", so two
                // builds run on the same installations give matching names. The text is that of
                // the last run.
                QFile out(QDir(dump).filePath(QStringLiteral("%1-%2.txt").arg(QLatin1String(r.key)).arg(in.students)));
                if (out.open(QIODevice::WriteOnly))
                    out.write(result.toUtf8());
            }
        }
    }
    // Compares the last two sizes at which the row was measured, so a row skipped or failed at the
    // largest size shows the growth between earlier ones. A row measured once is left out.
    for (const auto& [key, list] : times)
        if (list.size() >= 2)
            std::printf("growth %-12s %d -> %d students: %.2fx the time\n", key.c_str(), list[list.size() - 2].first,
                        list.back().first, list[list.size() - 2].second > 0 ? list.back().second / list[list.size() - 2].second : 0);
    // The peak of this process over all rows together. The children started for the print row are
    // not in it, as RUSAGE_SELF covers the calling process alone.
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    std::printf("peak RSS %.0f MB\n", u.ru_maxrss / 1024.0);
    return 0;
}
