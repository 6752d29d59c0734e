/*
 * Merges a password-sealed transfer database into the school database, with a dialog to choose the
 * file and options. The dialog checks the file, opens it and starts the merge, which reaches back
 * through callbacks for questions, log lines and progress. Journals, units and rules are loaded
 * first and the two root codes compared; that relation then decides levels, journal handling and
 * whether questions are asked. Units are taken one by one, and those that are classes have their
 * students matched, updated, added or deregistered. Work is committed in small steps, and the
 * in-memory journal and unit lists change only after the matching commit.
 */
#include "student/transfer/DDBentry.h"

#include "platform/ui/Application.h"
#include "framework/startup/LDml.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Jet.h"
#include "platform/db/Protected.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"
#include "student/changes/DProcessInfo.h"
#include "student/shell/ListWindowParts.h"
#include "student/changes/Unconvty.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>

namespace rolvane {

namespace {

const QString kClassStru = QStringLiteral("XClassStru");
const QString kStudents = QStringLiteral("XStudents");
const QString kJournal = QStringLiteral("XUnconvty");

// The connection string splits at semicolons: a name holding one would name another file.
QString transferConnectionString(const QString& file, const QString& password)
{
    if (file.contains(QLatin1Char(';')) || password.contains(QLatin1Char(';')))
        throw db::Error(QStringLiteral("文件名“%1”中含有分号，不能打开。").arg(QDir::toNativeSeparators(file)));
    return QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Database Password=%2;").arg(file, password);
}

// The status-change detail tables with their date columns, in the order the class cleanup runs.
const QList<QPair<QString, QString>>& detailTables()
{
    // The date column has a different name from table to table, so it travels with the table name
    // into the cleanup statement.
    static const QList<QPair<QString, QString>> t{
        {"XChgClass", "ChgDate"},   {"XDegrade", "ChgDate"},    {"XSkipGrade", "ChgDate"},   {"XInClassJ", "InDate"},
        {"XOutClassJ", "OutDate"},  {"XInClassZ", "InDate"},    {"XOutClassZ", "OutDate"},   {"XStopClass", "StopDate"},
        {"XResumeClass", "ResumeDate"}, {"XLeaveSchool", "LeaveDate"}, {"XLost", "LostDate"}, {"XUnLost", "UnLostDate"},
        {"XDied", "DieDate"}};
    return t;
}

// A unit of work on the school database: rolled back unless committed.
struct Work {
    db::Connection& c;
    bool done = false;
    explicit Work(db::Connection& conn) : c(conn) { c.beginTransaction(); }
    void commit()
    {
        // done is set only after the commit has returned, so a commit that throws still leads to a
        // rollback in the destructor.
        c.commit();
        done = true;
    }
    ~Work()
    {
        if (!done && c.inTransaction()) {
            // The destructor may run while another exception is unwinding, and a second one
            // leaving it would end the program.
            try {
                c.rollback();
            } catch (...) {
            }
        }
    }
};

} // namespace

// Every failure gives false, so a wrong password and a foreign database look the same to the
// caller. The connection used here is its own and is closed again before the merge opens the file.
bool CheckTransferFile(const QString& file, const QString& password, const QStringList& localTables)
{
    try {
        // Only a file sealed with the transfer password is a transfer file; a plain database is not.
        if (!db::isProtectedFile(file))
            return false;
        db::Connection c;
        c.open(transferConnectionString(file, password));
        const QStringList tables = c.tableNames();
        c.close();
        if (tables.isEmpty())
            return false;
        // Each table must also exist locally, whatever its letter case, except those whose names
        // begin with C or Z. With an empty localTables a single other table is enough to refuse
        // the file.
        for (const QString& t : tables) {
            const QChar first = t.isEmpty() ? QChar() : t.at(0).toUpper();
            if (first == QLatin1Char('C') || first == QLatin1Char('Z'))
                continue;
            if (!localTables.contains(t, Qt::CaseInsensitive))
                return false;
        }
        return true;
    } catch (...) {
        return false;
    }
}

// Answers 0 when the file's root code contains the local one, 1 when the local one contains the
// file's, and -1 for equal, unrelated or unusable roots. File root "101" against local root "10"
// gives 0, and the reverse gives 1. The first row of each list is taken as its root, so the lists
// must come in ID order.
int CompareRootCodes(const QList<TRow>& fileUnits, const QList<TRow>& localUnits, QString* localRoot)
{
    const TRow b = localUnits.value(0);
    // Set before any early return, because mergeUnit tests codes against the local root even when
    // the answer is -1. An empty local list yields a default row.
    if (localRoot)
        *localRoot = b.text(QStringLiteral("UnitCode"));
    if (fileUnits.isEmpty() || localUnits.isEmpty())
        return -1;
    const TRow& a = fileUnits.first();
    const QString ac = a.text(QStringLiteral("UnitCode")), bc = b.text(QStringLiteral("UnitCode"));
    if (ac == bc)
        return -1;
    // Only two top rows, with level 1 and a negative CodeKind, are compared by their codes.
    if (a.text(QStringLiteral("CodeLevel")) != QLatin1String("1") || b.text(QStringLiteral("CodeLevel")) != QLatin1String("1")
        || a.integer(QStringLiteral("CodeKind")) >= 0 || b.integer(QStringLiteral("CodeKind")) >= 0)
        return -1;
    if (ac.contains(bc))
        return 0;
    if (bc.contains(ac))
        return 1;
    return -1;
}

// Replaces the local student's rows with the file's. A table missing on either side is left alone,
// but a table that exists and holds nothing for the student in the file empties his local rows. It
// opens no transaction, so the caller must hold one around the delete and the appends.
void CopyChildRows(db::Connection& file, db::Connection& local, const QString& table, int incomingStudent,
                   int localStudent)
{
    if (!file.tableExists(table) || !local.tableExists(table))
        return;
    const QString t = db::quoteName(table);
    const QList<TRow> rows = ReadRows(file, QStringLiteral("Select * From %1 Where StudentID=:S order by ID").arg(t),
                                      {{"S", incomingStudent}});
    local.execute(QStringLiteral("Delete From %1 Where StudentID=:S").arg(t), {{"S", localStudent}});
    // The file's StudentID belongs to the other database and is replaced by the local one.
    for (const TRow& r : rows)
        AppendRow(local, table, r, {{"StudentID", localStudent}});
}

void TTransferMerge::Journal::load(const QList<TRow>& rows)
{
    m_byClass.clear();
    m_byNumber.clear();
    for (const TRow& r : rows)
        add(r);
}

// Rows are kept in the order they arrive. Loading by ID and adding new rows at the end is what
// lets last() stand for the latest entry.
void TTransferMerge::Journal::add(const TRow& row)
{
    const int c = row.integer(QStringLiteral("ClassID"));
    m_byClass[c] << row;
    m_byNumber[c][row.text(QStringLiteral("StudentNo"))] << row;
}

// Both indexes hold the same rows, so they must be cleared together or a lookup by number would
// still find the removed ones.
void TTransferMerge::Journal::removeClass(int classId)
{
    m_byClass.remove(classId);
    m_byNumber.remove(classId);
}

// An unknown class or number gives an empty list, and the lookup adds no entry to the index.
QList<TRow> TTransferMerge::Journal::of(int classId, const QString& number) const
{
    const auto it = m_byNumber.constFind(classId);
    return it == m_byNumber.constEnd() ? QList<TRow>() : it->value(number);
}

TTransferMerge::TTransferMerge(db::Connection& file, db::Connection& local, const TMergeOptions& options)
    : m_file(file), m_local(local), m_options(options)
{
}

// The order matters: mergeUnit relies on the journals, the unit codes, the rules, the relation and
// the local root, so all are filled before the first unit. An exception here or in a unit's own
// steps leaves the method, while earlier commits stay.
void TTransferMerge::run()
{
    // When no student in the file has a photo, the Photo column is skipped even if the option is
    // on, so local photos are not overwritten with blanks.
    m_filePhotos = m_file.scalar(QStringLiteral("Select Count(*) From XStudents Where Photo <> ''")).toInt() > 0;
    m_localJournal.load(ReadRows(m_local, QStringLiteral("Select * From XUnconvty order by ID")));
    m_fileJournal.load(ReadRows(m_file, QStringLiteral("Select * From XUnconvty order by ID")));
    const QList<TRow> fileUnits = ReadRows(m_file, QStringLiteral("Select * From XClassStru order by ID"));
    m_localUnits = ReadRows(m_local, QStringLiteral("Select * From XClassStru order by ID"));
    m_localUnitIds.clear();
    // Goes backwards because insert replaces an earlier entry: when a code occurs twice, the row
    // with the lowest ID wins.
    for (auto it = m_localUnits.rbegin(); it != m_localUnits.rend(); ++it)
        m_localUnitIds.insert(it->text(QStringLiteral("UnitCode")), it->integer(QStringLiteral("ID")));
    m_fileRules.clear();
    // Rules are grouped by the file's unit ID, which is how mergeUnit looks them up before giving
    // them the local ID.
    for (const TRow& r : ReadRows(m_file, QStringLiteral("Select * From XStudentNoRole order by ID")))
        m_fileRules[r.integer(QStringLiteral("UnitID"))] << r;
    m_relation = CompareRootCodes(fileUnits, m_localUnits, &m_localRoot);
    for (const TRow& unit : fileUnits)
        mergeUnit(unit);
}

// A unit whose code exists locally keeps its local row and rules unchanged; only its students may
// be merged. An unknown unit is added with its rules, provided its code contains the local root's
// code.
void TTransferMerge::mergeUnit(const TRow& unit)
{
    const QString code = unit.text(QStringLiteral("UnitCode"));
    int localId = m_localUnitIds.value(code);
    // value gives 0 for an unknown code, so contains decides whether the unit exists.
    if (!m_localUnitIds.contains(code)) {
        if (!code.contains(m_localRoot))
            return;
        QVariantMap overrides;
        const int level = unit.integer(QStringLiteral("CodeLevel"));
        // The file's tree goes below the local root, so every level moves down by one and the
        // file's root gets the local root as parent. With local root "10", a file root "101" of
        // level 1 becomes level 2 under "10", and a unit of level 2 becomes level 3.
        if (m_relation == 0) {
            overrides.insert(QStringLiteral("CodeLevel"), level + 1);
            if (unit.text(QStringLiteral("CodeLevel")) == QLatin1String("1"))
                overrides.insert(QStringLiteral("ParentCode"), m_localRoot);
        } else if (m_relation == 1) {
            // The file comes from the tree above the local root, so levels move up by one. With
            // file root "10" and local root "101", a unit "1011" of level 3 is stored as level 2,
            // while the file's root itself was dropped above, as "10" does not contain "101".
            overrides.insert(QStringLiteral("CodeLevel"), level - 1);
        }
        Work work(m_local);
        localId = AppendRow(m_local, kClassStru, unit, overrides);
        const int incomingId = unit.integer(QStringLiteral("ID"));
        for (const TRow& rule : m_fileRules.value(incomingId))
            AppendRow(m_local, QStringLiteral("XStudentNoRole"), rule, {{"UnitID", localId}});
        work.commit();
        // The copy repeats the stored overrides and carries the local ID. It is listed only after
        // the commit, so the lists never name a unit that was rolled back.
        TRow added = unit;
        for (auto it = overrides.begin(); it != overrides.end(); ++it)
            added.values.insert(it.key(), it.value());
        added.values.insert(QStringLiteral("ID"), localId);
        m_localUnits << added;
        m_localUnitIds.insert(code, localId);
    }
    if (unit.integer(QStringLiteral("CodeKind")) != 1)
        return;
    mergeClass(unit, localId);
}

// Used when the relation is 1: the file's journal for the class takes the place of the local one,
// rather than being added to it.
void TTransferMerge::replaceClassJournal(int incomingId, int localId)
{
    Work work(m_local);
    m_local.execute(QStringLiteral("Delete From XUnconvty Where ClassID=:C"), {{"C", localId}});
    QList<TRow> added;
    for (const TRow& r : m_fileJournal.ofClass(incomingId)) {
        AppendRow(m_local, kJournal, r, {{"ClassID", localId}});
        TRow a = r;
        a.values.insert(QStringLiteral("ClassID"), localId);
        added << a;
    }
    // Must run after the new journal rows are in, since the delete reads XUnconvty. A detail row
    // stays only if its number and its date both occur in the class's new journal; tables absent
    // locally are passed over.
    for (const auto& [table, date] : detailTables()) {
        if (!m_local.tableExists(table))
            continue;
        m_local.execute(QStringLiteral("Delete From %1 where (ClassID=:C) and Not (StudentNo In (Select StudentNo from "
                                       "XUnconvty Where (ClassID=:C)) and %2 In(Select UnconvDate from XUnconvty where "
                                       "(ClassID=:C)))")
                            .arg(db::quoteName(table), db::quoteName(date)),
                        {{"C", localId}});
    }
    work.commit();
    // The memory index follows only after the commit. The old class entry goes first, or its rows
    // would stand beside the new ones.
    m_localJournal.removeClass(localId);
    for (const TRow& a : added)
        m_localJournal.add(a);
}

// Works in a fixed order: journal replacement if the relation is 1, then the file's students, then
// local students nobody matched, and last the journal of those who left. Each student is saved in
// a transaction of his own, so one failure does not undo the others.
void TTransferMerge::mergeClass(const TRow& unit, int localId)
{
    const int incomingId = unit.integer(QStringLiteral("ID"));
    const QString name = unit.text(QStringLiteral("UnitCode_c"));
    // Comes before any matching, because the local journal is consulted below to tell a new
    // student from a returning one.
    if (m_relation == 1)
        replaceClassJournal(incomingId, localId);
    const QList<TRow> fileStudents =
        ReadRows(m_file, QStringLiteral("Select * From XStudents Where ClassID=:C order by ID"), {{"C", incomingId}});
    if (progress)
        progress(name, 0, int(fileStudents.size()));
    const QList<TRow> localStudents =
        ReadRows(m_local, QStringLiteral("Select * From XStudents Where ClassID=:C order by ID"), {{"C", localId}});
    // An existing class without students counts as new too. Its students are then added without
    // questions or log lines of their own.
    const bool isNew = localStudents.isEmpty();
    if (log) {
        log(isNew ? QStringLiteral("开始对 【") + name + QStringLiteral(" 】 的学生新数据进行数据转入……")
                  : QStringLiteral("开始对 【") + name + QStringLiteral(" 】 的学生进行数据更新转入,异动情况如下……"),
            0);
        log(QStringLiteral(" "), -1);
    }
    // With relation 1 every question is answered yes without being shown. Otherwise a missing ask
    // callback counts as no, so nothing doubtful is changed unasked.
    auto yes = [this](const QString& q) { return m_relation == 1 || (ask && ask(q)); };
    // Each local student is matched at most once. A number that is unique in both the local and the
    // file's class and not the "-1" of a class without rules singles its student out; otherwise
    // number, name and birth date must agree, and an incoming student that fits none is a new one.
    QHash<QString, QList<int>> localByNumber;
    for (int i = 0; i < localStudents.size(); ++i)
        localByNumber[localStudents.at(i).text(QStringLiteral("StudentNo"))] << i;
    // Counts each number in the file's class. The counts decide whether a number is unique here,
    // and the keys later tell bringLeaversJournal which numbers are still in use.
    QHash<QString, int> fileNumbers;
    for (const TRow& st : fileStudents)
        ++fileNumbers[st.text(QStringLiteral("StudentNo"))];
    std::vector<bool> matched(size_t(localStudents.size()), false);
    // The pointer returned leads into localStudents, which stays unchanged until the method ends.
    // Null means no local student fits.
    auto matchLocal = [&](const TRow& st) -> const TRow* {
        const QString number = st.text(QStringLiteral("StudentNo"));
        const QList<int> candidates = localByNumber.value(number);
        // If number "0007" occurs once on each side, the two are the same student even if the name
        // was corrected. If it occurs twice on either side, the loop below compares name and birth
        // date as well.
        if (candidates.size() == 1 && fileNumbers.value(number) == 1 && number != QLatin1String("-1")) {
            if (matched[size_t(candidates.first())])
                return nullptr;
            matched[size_t(candidates.first())] = true;
            return &localStudents.at(candidates.first());
        }
        for (int i : candidates) {
            const TRow& l = localStudents.at(i);
            if (!matched[size_t(i)] && l.text(QStringLiteral("Name")) == st.text(QStringLiteral("Name"))
                && l.value(QStringLiteral("BornDate")).toDate() == st.value(QStringLiteral("BornDate")).toDate()) {
                // The mark is set before the user is asked anything, so a matched student whose
                // update is declined is not taken for absent later.
                matched[size_t(i)] = true;
                return &l;
            }
        }
        return nullptr;
    };
    for (int i = 0; i < fileStudents.size(); ++i) {
        const TRow& st = fileStudents.at(i);
        if (progress)
            progress(name, i + 1, int(fileStudents.size()));
        const QString number = st.text(QStringLiteral("StudentNo"));
        const QString who = st.text(QStringLiteral("Name"));
        if (isNew) {
            mergeStudent(st, nullptr, incomingId, localId, QString());
            continue;
        }
        const TRow* local = matchLocal(st);
        QString text;
        bool accepted = true;
        if (local) {
            // Only a changed State needs consent. With the same State the text stays empty and the
            // row is updated without a question or a log line.
            if (local->text(QStringLiteral("State")) != st.text(QStringLiteral("State"))) {
                const QList<TRow> j = m_fileJournal.of(incomingId, number);
                text = j.isEmpty() ? QStringLiteral("学生   【") + who + QStringLiteral("】 状态已改变!")
                                   : QStringLiteral("学生   【") + who + QStringLiteral("】 因 〖") +
                                         j.last().text(QStringLiteral("UnconvKind")) + QStringLiteral("〗 状态改变!");
                accepted = yes(text + QStringLiteral("是否要更新?"));
            }
        } else {
            // No current student fits, so the local journal decides: with no entry under this
            // number he is new and is added without asking; with one he had a recorded change
            // here, and restoring him needs consent.
            const QList<TRow> j = m_localJournal.of(localId, number);
            if (j.isEmpty()) {
                text = QStringLiteral("学生   【") + who + QStringLiteral("】 为新增学生！");
            } else {
                const QString kind = j.last().text(QStringLiteral("UnconvKind"));
                text = QStringLiteral("学生   【") + who + QStringLiteral("】 为 〖") + kind + QStringLiteral("〗 学生,恢复其学籍?");
                accepted = yes(QStringLiteral("学生[") + who + QStringLiteral("]为〖") + kind + QStringLiteral("〗学生！是否要恢复其学籍?"));
            }
        }
        // A declined student is only logged. Neither his row nor his journal entries are brought
        // over.
        if (!accepted) {
            if (log)
                log(text + QStringLiteral("未更新！"), 2);
            continue;
        }
        mergeStudent(st, local, incomingId, localId, text);
    }
    if (!isNew) {
        // Absent: every local student no incoming one was matched to.
        for (int i = 0; i < localStudents.size(); ++i) {
            if (matched[size_t(i)])
                continue;
            const TRow& l = localStudents.at(i);
            const QString number = l.text(QStringLiteral("StudentNo"));
            // The local journal is asked first for a reason, and the file's only when the local
            // one has none. The lookups use different class IDs, because each journal is keyed by
            // its own database's ID.
            QList<TRow> j = m_localJournal.of(localId, number);
            if (j.isEmpty())
                j = m_fileJournal.of(incomingId, number);
            const QString who = l.text(QStringLiteral("Name"));
            const QString text = j.isEmpty() ? QStringLiteral("学生   【") + who + QStringLiteral("】 已离校!")
                                             : QStringLiteral("学生   【") + who + QStringLiteral("】 因 〖") +
                                                   j.first().text(QStringLiteral("UnconvKind")) + QStringLiteral("〗 而离校!");
            // Without consent the student stays in the class as he was.
            if (yes(text + QStringLiteral("系统是否要注销此学生?")))
                deregister(l, incomingId, localId, text);
        }
    }
    // With relation 1 the class journal was already replaced as a whole, so there is nothing left
    // to bring.
    if (m_relation != 1)
        bringLeaversJournal(incomingId, localId, fileNumbers);
    if (!isNew) {
        if (log) {
            log(QStringLiteral(" "), -1);
            log(QStringLiteral("       【") + name + QStringLiteral(" 】 的学生数据转入结束……"), 0);
            log(QStringLiteral(" "), -1);
        }
    }
}

// Must run inside the caller's transaction. New rows are reported through added and not put into
// m_localJournal here, so the caller can leave the index alone if the transaction fails.
void TTransferMerge::bringJournal(int incomingClass, int localClass, const QString& number, QList<TRow>* added)
{
    const QList<TRow> have = m_localJournal.of(localClass, number);
    for (const TRow& r : m_fileJournal.of(incomingClass, number)) {
        // A repeat has the same date and the same kind: two changes of one day both arrive.
        const QDate d = r.value(QStringLiteral("UnconvDate")).toDate();
        const QString kind = r.text(QStringLiteral("UnconvKind"));
        auto same = [&](const TRow& l) {
            return l.value(QStringLiteral("UnconvDate")).toDate() == d && l.text(QStringLiteral("UnconvKind")) == kind;
        };
        if (std::any_of(have.begin(), have.end(), same) || std::any_of(added->begin(), added->end(), same))
            continue;
        AppendRow(m_local, kJournal, r, {{"ClassID", localClass}});
        TRow a = r;
        a.values.insert(QStringLiteral("ClassID"), localClass);
        added->append(a);
    }
}

void TTransferMerge::bringLeaversJournal(int incomingClass, int localClass, const QHash<QString, int>& fileNumbers)
{
    // The rows of students who left the class at the source would otherwise never arrive: nobody
    // is merged under their numbers. Numbers a student still holds on either side are his.
    QSet<QString> held;
    for (auto it = fileNumbers.begin(); it != fileNumbers.end(); ++it)
        held.insert(it.key());
    // Read from the database again, not from the list in mergeClass, so that students added or
    // deregistered in this run are counted correctly.
    for (const TRow& r : ReadRows(m_local, QStringLiteral("Select StudentNo From XStudents Where ClassID=:C"), {{"C", localClass}}))
        held.insert(r.text(QStringLiteral("StudentNo")));
    QStringList numbers;
    for (const TRow& r : m_fileJournal.ofClass(incomingClass)) {
        const QString number = r.text(QStringLiteral("StudentNo"));
        // A number with several journal rows is listed once, since bringJournal goes through all
        // rows of a number by itself.
        if (!held.contains(number) && !numbers.contains(number))
            numbers << number;
    }
    if (numbers.isEmpty())
        return;
    QList<TRow> added;
    // One transaction covers all these numbers. An exception is not caught here, unlike in
    // mergeStudent, and ends the whole run.
    Work work(m_local);
    for (const QString& number : numbers)
        bringJournal(incomingClass, localClass, number, &added);
    work.commit();
    for (const TRow& a : added)
        m_localJournal.add(a);
}

// Saves one student with his journal, card and health rows, all or nothing. A null localStudent
// adds a new row, otherwise the given row is updated. A failure is logged and answered with false,
// and the class goes on with the next student.
bool TTransferMerge::mergeStudent(const TRow& st, const TRow* localStudent, int incomingClass, int localClass,
                                  const QString& text)
{
    const QString number = st.text(QStringLiteral("StudentNo"));
    QList<TRow> added;
    try {
        // Declared inside the try block, so its destructor has rolled back before the handler
        // writes the log line.
        Work work(m_local);
        if (m_relation != 1)
            bringJournal(incomingClass, localClass, number, &added);
        // Photo is skipped unless the option is on and the file holds at least one photo.
        const QStringList skip = m_options.photos && m_filePhotos ? QStringList() : QStringList{QStringLiteral("Photo")};
        const QVariantMap overrides{{QStringLiteral("ClassID"), localClass}};
        int localId = 0;
        if (localStudent) {
            // An update keeps the local ID, so rows elsewhere that refer to this student stay
            // valid.
            localId = localStudent->integer(QStringLiteral("ID"));
            UpdateRow(m_local, kStudents, localId, st, overrides, skip);
        } else {
            localId = AppendRow(m_local, kStudents, st, overrides, skip);
        }
        // Child rows are found in the file by the file's student ID and stored under the local
        // one, so both are needed and localId must be known first.
        const int incomingId = st.integer(QStringLiteral("ID"));
        if (m_options.cards)
            for (const char* t : {"XResume", "XFamilial", "XRemark", "XKaoQing"})
                CopyChildRows(m_file, m_local, QString::fromLatin1(t), incomingId, localId);
        if (m_options.health)
            CopyChildRows(m_file, m_local, QStringLiteral("XHealth"), incomingId, localId);
        work.commit();
    } catch (const std::exception& e) {
        if (log)
            log(QStringLiteral("学生   【") + st.text(QStringLiteral("Name")) + QStringLiteral("】 转入失败：") +
                    QString::fromUtf8(e.what()),
                2);
        return false;
    }
    // Reached only after the commit. Later students and the leavers' step then see these rows and
    // do not bring them a second time.
    for (const TRow& a : added)
        m_localJournal.add(a);
    // The text is empty for students of a new class and for updates without a change of State,
    // which keeps the log to what the user should notice.
    if (log && !text.isEmpty())
        log(text, 2);
    return true;
}

// Removes the student's row after taking over his journal entries from the file, unless the
// relation is 1 and they are already there. If any step fails, everything is rolled back and he
// remains in the class.
void TTransferMerge::deregister(const TRow& student, int incomingClass, int localClass, const QString& text)
{
    QList<TRow> added;
    try {
        Work work(m_local);
        if (m_relation != 1)
            bringJournal(incomingClass, localClass, student.text(QStringLiteral("StudentNo")), &added);
        // The card and health rows stay: the student may come back. His open records cannot be
        // closed by a return any more.
        CloseOpenRecords(&m_local, student.text(QStringLiteral("StudentNo")), student.text(QStringLiteral("Name")));
        m_local.execute(QStringLiteral("Delete From XStudents Where ID=:ID"), {{"ID", student.integer(QStringLiteral("ID"))}});
        work.commit();
    } catch (const std::exception& e) {
        if (log)
            log(text + QStringLiteral("注销失败：") + QString::fromUtf8(e.what()), 2);
        return;
    }
    for (const TRow& a : added)
        m_localJournal.add(a);
    if (log)
        log(text + QStringLiteral("系统将注销此学生。"), 2);
}

TDDBentryF::TDDBentryF(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("DDBentryF"));
    setWindowTitle(QStringLiteral("数据转入"));
    auto* l = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("在此可以转入您转出(或其它学校转出)的数据。在转入数据时，请先将当前用户数据库作一个备份，"
                                       "以防止丢失当前用户数据。"),
                        this);
    Label1->setWordWrap(true);
    Label2 = new QLabel(QStringLiteral("请您选择要转入的Halvern数据库转出文件。"), this);
    // Without the application's main object the folder stays empty, and the dialog can still be
    // built.
    const QString out = LDmlF ? LDmlF->DBOutPath : QString();
    m_nextFolder = out;
    Label3 = new QLabel(QDir::toNativeSeparators(out.endsWith(QLatin1Char('/')) ? out : out + QLatin1Char('/')), this);
    Label3->setObjectName(QStringLiteral("Label3"));
    l->addWidget(Label1);
    l->addWidget(Label2);
    l->addWidget(Label3);
    auto* row = new QHBoxLayout;
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    // Read-only, so the name shown changes only through setTransferFile and agrees with
    // TransferFileName.
    Edit1->setReadOnly(true);
    BtnBrowse = new QToolButton(this);
    BtnBrowse->setObjectName(QStringLiteral("BtnBrowse"));
    BtnBrowse->setText(QStringLiteral("…"));
    row->addWidget(Edit1, 1);
    row->addWidget(BtnBrowse);
    l->addLayout(row);
    auto check = [this](const char* name, const QString& caption) {
        auto* c = new QCheckBox(caption, this);
        c->setObjectName(QString::fromLatin1(name));
        return c;
    };
    CheckBox1 = check("CheckBox1", QStringLiteral("转入学生照片"));
    CheckBox2 = check("CheckBox2", QStringLiteral("转入卡片数据"));
    CheckBox3 = check("CheckBox3", QStringLiteral("转入健康卡数据"));
    auto* checks = new QHBoxLayout;
    for (QCheckBox* c : {CheckBox1, CheckBox2, CheckBox3})
        checks->addWidget(c);
    checks->addStretch();
    l->addLayout(checks);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* pl = new QVBoxLayout(Panel1);
    Label4 = new QLabel(QStringLiteral("正在转入……"), Panel1);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    ProgressBar1 = new QProgressBar(Panel1);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    pl->addWidget(Label4);
    pl->addWidget(ProgressBar1);
    Panel1->hide();
    l->addWidget(Panel1);
    l->addStretch();

    auto* bottom = new QHBoxLayout;
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    BtnEntry = button("BtnEntry", QStringLiteral("转入数据(&J)"));
    BtnClose = button("BtnClose", QStringLiteral("关闭(&C)"));
    BtnHelp = button("BtnHelp", QStringLiteral("帮助(&H)"));
    BtnHelp->setEnabled(false); // there is no help to show
    BtnEntry->setDefault(true);
    // Stays disabled until the handler on Edit1 below sees a file name.
    BtnEntry->setEnabled(false);
    bottom->addStretch();
    bottom->addWidget(BtnEntry);
    bottom->addWidget(BtnClose);
    bottom->addWidget(BtnHelp);
    l->addLayout(bottom);

    connect(Edit1, &QLineEdit::textChanged, this, [this] { BtnEntry->setEnabled(!Edit1->text().isEmpty()); });
    connect(BtnBrowse, &QToolButton::clicked, this, &TDDBentryF::chooseFile);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnEntry, &QPushButton::clicked, this, ui::guarded(this, &TDDBentryF::merge));
    resize(520, 300);
    // Read once, when the dialog is built. Without a connection the list stays empty, and
    // CheckTransferFile then refuses any file with a table it does not skip.
    if (LDmlF && LDmlF->ADOConnShared.connected())
        LocalTables = LDmlF->ADOConnShared.tableNames();
}

// The edit field shows only the file name and the label its folder, so the full path used for
// opening is kept apart in TransferFileName. The folder is also where the next browse starts.
void TDDBentryF::setTransferFile(const QString& fileName)
{
    const QFileInfo fi(fileName);
    m_nextFolder = fi.absolutePath();
    Label3->setText(QDir::toNativeSeparators(fi.absolutePath() + QLatin1Char('/')));
    Edit1->setText(QDir::toNativeSeparators(fi.fileName()));
    TransferFileName = fi.absoluteFilePath();
}

void TDDBentryF::chooseFile()
{
    const QString f = ui::Prompter::current().openFile(QStringLiteral("打开"), QStringLiteral("Access Database Files(*.mdb)|*.mdb"),
                                                       m_nextFolder);
    // An empty answer means the user cancelled, and the earlier choice stays.
    if (f.isEmpty())
        return;
    if (!QFileInfo(f).isFile()) {
        ui::info(QStringLiteral("文件“%1”不存在。").arg(QDir::toNativeSeparators(f)), QStringLiteral("提示"));
        return;
    }
    setTransferFile(f);
}

// Runs the whole transfer: password, file check, merge, then the result. The file is checked again
// on each run, as it may have changed since it was chosen.
void TDDBentryF::merge()
{
    if (!LDmlF || TransferFileName.isEmpty())
        return;
    QString password;
    if (!ShownTransferPassword(password))
        return;
    // Optional, so the wait cursor can be dropped before each closing message; on other ways out
    // the destructor drops it.
    std::optional<ui::WaitCursor> wait;
    wait.emplace();
    TDProcessInfoF info(this);
    // The global pointer leads to a local window, so it must be cleared before this method ends.
    DProcessInfoF = &info;
    db::Connection file;
    // Declared after info and file and therefore destroyed before them: on every return from here
    // on, the pointer is cleared and the connection closed while both still exist. A failure to
    // close is swallowed, since a destructor must not throw.
    struct Cleanup {
        TDDBentryF* w;
        db::Connection& file;
        ~Cleanup()
        {
            DProcessInfoF = nullptr;
            w->Panel1->hide();
            try {
                file.close();
            } catch (...) {
            }
            w->BtnClose->setFocus();
        }
    } cleanup{this, file};

    if (!CheckTransferFile(TransferFileName, password, LocalTables)) {
        wait.reset();
        ui::info(QStringLiteral("您所选择的数据库不是Halvern数据库，不能恢复！"), QStringLiteral("提示"));
        return;
    }
    Label4->setText(QStringLiteral("正在转入……"));
    Panel1->show();
    try {
        file.open(transferConnectionString(TransferFileName, password));
        TTransferMerge m(file, LDmlF->ADOConnShared,
                         {CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked()});
        m.ask = [](const QString& q) { return ui::ask(q, QStringLiteral("提示")); };
        m.log = [](const QString& text, int image) { AddInfoLine(text, image); };
        m.progress = [this](const QString& cls, int row, int total) {
            Label4->setText(QStringLiteral("正在转入……【") + cls + QStringLiteral("】"));
            // A range of 0 to 0 would turn the bar into a busy indicator, so a class without
            // students gets the range 0 to 1.
            ProgressBar1->setRange(0, qMax(total, 1));
            ProgressBar1->setValue(row);
            // run() does not return to the event loop between students, so the panel is painted at
            // once.
            Panel1->repaint();
        };
        m.run();
    } catch (const std::exception&) {
        wait.reset();
        ui::info(QStringLiteral("数据转入失败！请重试。"), QStringLiteral("提示"));
        return;
    }
    // With no lines collected a short message is enough. Otherwise the window with the lines is
    // shown, with the success text as its title.
    if (info.lines().isEmpty()) {
        wait.reset();
        ui::info(QStringLiteral("已成功转入到用户数据库！"), QStringLiteral("提示"));
        return;
    }
    wait.reset();
    info.setWindowTitle(QStringLiteral("已成功转入到用户数据库！"));
    info.Button1->setVisible(true);
    ui::showModal(info);
}

} // namespace rolvane
