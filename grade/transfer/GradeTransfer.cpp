/*
 * Moves one exam's grades, with the units, teachers and subjects around them, out of a school
 * database into a transfer file and back into an exam of another database. On the way out
 * ExportGradeData sets a row condition for each table, ExportTransferFile adds the kept units, and
 * ExportPrunedCopy builds, compacts and installs the file. On the way in OpenGradeTransferFile
 * must come first: it leaves the connection open and answers the source table name that
 * ImportGradeData needs, while GradeSubjectColumnsOf and DefaultSubjectMap supply a column map.
 * The import finds its targets by student number, unit code and subject name, because the IDs in
 * the file belong to the source database.
 */
#include "grade/transfer/GradeTransfer.h"

#include "framework/helpers/BusyBatch.h"
#include "grade/exams/ExamGrades.h"
#include "grade/exams/ExamTables.h"
#include "platform/db/UnitOfWork.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Extract.h"
#include "platform/db/Field.h"
#include "platform/db/Files.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"

#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSet>

namespace markvane {

namespace {

// One XClassStru row in memory. The parent text holds another row's code, which makes the list a
// tree; the id serves only to name the row in the export's condition.
struct UnitRow {
    int id = 0;
    QString code, parent;
    int level = 0;
};

// Loads the whole unit table so that the prefix scan and the walk up the tree need no query per
// step. The ID order makes results repeatable and decides which row findUnit answers when a code
// occurs twice. Text that is not a number becomes 0.
QList<UnitRow> readUnits(db::Connection& c)
{
    db::Query q(&c);
    q.setSql(QStringLiteral("Select ID, UnitCode, ParentCode, CodeLevel From XClassStru order by ID"));
    q.open();
    QList<UnitRow> out;
    for (q.first(); !q.eof(); q.next())
        out.append({q.field(0).asString().toInt(), q.field(1).asString(), q.field(2).asString(),
                    q.field(3).asString().toInt()});
    return out;
}

// Answers the first row with the code, or null. The pointer leads into the caller's list, which
// must outlive it and stay unchanged while it is in use.
const UnitRow* findUnit(const QList<UnitRow>& units, const QString& code)
{
    for (const UnitRow& u : units)
        if (u.code == code)
            return &u;
    return nullptr;
}

// A null answer counts as a missing exam, so an exam row whose GradeTableName is NULL ends in the
// same error. Export and import both call this before they write anything.
QString gradeTableOf(db::Connection& c, int examId)
{
    const QVariant t = c.scalar(QStringLiteral("Select GradeTableName From CExam where ID=:I"), {{"I", examId}});
    if (t.isNull())
        throw db::Error(QStringLiteral("考试不存在！"));
    return t.toString();
}

// The compaction finds the file under its name with the extension ".mdb"; on a file system that tells
// letter cases apart the default ".MDB" is that same file.
QString compactionName(const QString& target)
{
    const QFileInfo fi(target);
    if (fi.suffix().compare(QLatin1String("mdb"), Qt::CaseInsensitive) == 0)
        return target;
    // A dot counts as the start of an extension only after the last separator: "out/marks.dat"
    // becomes "out/marks.mdb", but "a.b/marks" becomes "a.b/marks.mdb".
    const int dot = target.lastIndexOf(QLatin1Char('.'));
    const int sep = qMax(target.lastIndexOf(QLatin1Char('/')), target.lastIndexOf(QLatin1Char('\\')));
    return (dot > sep ? target.left(dot) : target) + QStringLiteral(".mdb");
}

// NULL and empty text come out alike, so callers need only test isEmpty().
QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

} // namespace

QStringList GradeTransferTables()
{
    return {QStringLiteral("CEXAM"), QStringLiteral("CTEACHERCODE"), QStringLiteral("CTEACHERS"),
            QStringLiteral("XCLASSSTRU"), QStringLiteral("CSUBJECTS")};
}

// Example: with units 01 (level 1), 0102 (parent 01) and 010203 (parent 0102), choosing 0102 adds
// 0102 itself, then 010203 by prefix, then 01 by the walk up, in that order. An empty chosen code
// is a prefix of every code and therefore keeps all units.
QStringList RetainedUnitCodes(db::Connection& file, const QStringList& chosen)
{
    const QList<UnitRow> units = readUnits(file);
    QStringList keep;
    auto add = [&](const QString& code) {
        if (!keep.contains(code))
            keep << code;
    };
    for (const QString& code : chosen) {
        // Added even when no row bears the code. That does no harm in ExportTransferFile, which
        // goes through the real rows and only asks whether their codes are in this list.
        add(code);
        for (const UnitRow& u : units)
            if (u.code.startsWith(code))
                add(u.code);
        const UnitRow* row = findUnit(units, code);
        // A code without a row offers no parent to start from, and a level-1 unit is already the
        // top.
        if (!row || row->level == 1)
            continue;
        // Walk up to the level-1 unit; the parent of a level-1 unit matches no row.
        for (const UnitRow* p = findUnit(units, row->parent); p; p = findUnit(units, p->parent)) {
            add(p->code);
            if (p->level == 1)
                break;
        }
    }
    return keep;
}

bool ExportPrunedCopy(db::Connection& shared, const QString& target, const QList<db::KeptRows>& tables, bool compact)
{
    // Stands outside the try blocks and ahead of all other work, so a refusal reaches the caller
    // with its own type and before a scratch file exists.
    db::checkTarget(target);
    // Catches a missing folder, or a target that is itself a folder, before time is spent on the
    // extraction.
    if (!QFileInfo(QFileInfo(target).absolutePath()).isDir() || QFileInfo(target).isDir())
        throw ExportCopyError(QStringLiteral("不能写入文件“%1”。").arg(target));
    // Built in the program's private folder: the target only ever holds its old content or the
    // whole new file, never a part of it.
    struct Scratch {
        // Stays empty until privateTempFile has answered, so the destructor has nothing to delete
        // when that call throws.
        QString file;
        // Runs on every way out of the function, thrown errors included. After a successful
        // install the scratch name may be gone already; QFile::remove then just answers false.
        ~Scratch()
        {
            if (!file.isEmpty()) {
                QFile::remove(file);
                // SQLite keeps its rollback journal beside the database under this suffix; an
                // interrupted write can leave one behind.
                QFile::remove(file + QStringLiteral("-journal"));
            }
        }
    } scratch;
    try {
        scratch.file = db::privateTempFile(QStringLiteral("out"));
        db::extractDatabase(shared, scratch.file, tables);
    } catch (const db::Error& e) {
        // The target has not been touched yet, so the caller can report that its old content still
        // stands.
        throw ExportCopyError(e.message());
    }
    // A false answer from the compaction does not stop the export: the uncompacted copy is
    // installed all the same and the caller learns of it through the result.
    const bool compacted = compact && db::CompactDatabase(scratch.file, QString());
    try {
        db::installFile(scratch.file, target);
    } catch (const db::RefusedTarget&) {
        // This handler must stay ahead of the general one, so that a refusal at install time keeps
        // its type and is not reported as a failed copy.
        throw;
    } catch (const db::Error& e) {
        throw ExportCopyError(e.message());
    }
    return compacted;
}

ExportResult ExportTransferFile(db::Connection& shared, const QString& target, const QList<db::KeptRows>& tables,
                                const QStringList& unitCodes, const QString& compactTemp)
{
    if (!compactTemp.isEmpty() && QFileInfo(compactTemp).isFile()) // the scratch copy of older versions
        QFile::remove(compactTemp);
    const QStringList keep = RetainedUnitCodes(shared, unitCodes);
    const QSet<QString> kept(keep.begin(), keep.end());
    db::KeptRows units{QStringLiteral("XClassStru"), {}, {}, {}};
    QStringList ids;
    // Each kept row becomes a bound parameter: rows with IDs 5 and 9 give "ID In (:U0,:U1)" with
    // U0=5 and U1=9. The name is formed from ids.size() before the append, so numbering starts at
    // 0 and has no gaps. Rows that share a kept code are all taken.
    for (const UnitRow& u : readUnits(shared))
        if (kept.contains(u.code)) {
            const QString p = QStringLiteral("U") + QString::number(ids.size());
            ids << QLatin1Char(':') + p;
            units.params.insert(p, u.id);
        }
    units.where = QStringLiteral("ID In (%1)").arg(ids.join(QLatin1Char(',')));
    QList<db::KeptRows> all{units};
    all << tables;
    // The compaction finds the file under its name with the extension ".mdb" only.
    const bool compacted = ExportPrunedCopy(shared, target, all, compactionName(target) == target);
    return compacted ? ExportResult::Done : ExportResult::NotCompacted;
}

ExportResult ExportGradeData(db::Connection& shared, const QString& target, int examId, const QStringList& unitCodes,
                             const QString& compactTemp)
{
    const QString gradeTable = gradeTableOf(shared, examId);
    const QVariantMap n{{"N", examId}};
    // Grades and teachers both carry a ClassID, so one condition ties both tables to the units
    // that are kept.
    const QString inUnits = db::keptByKey(QStringLiteral("ClassID"), QStringLiteral("XClassStru"));
    // The Or Is Null parts also keep rows that belong to no exam. Their parentheses matter in the
    // CTeachers condition: And binds tighter than Or, so without them the unit condition would
    // apply only to rows with a null ExamID, and this exam's teachers of all units would go out.
    return ExportTransferFile(shared, target,
                              {{gradeTable, inUnits, {}, {}},
                               {QStringLiteral("CTeacherCode"), {}, {}, {}},
                               {QStringLiteral("CTeachers"), QStringLiteral("(ExamID=:N Or ExamID Is Null) And ") + inUnits, n, {}},
                               {QStringLiteral("CSubjects"), QStringLiteral("(ExamID=:N Or ExamID Is Null)"), n, {}},
                               {QStringLiteral("CExam"), QStringLiteral("(ID=:N Or ID Is Null)"), n, {}}},
                              unitCodes, compactTemp);
}

bool HoldsFarIntegers(db::Connection& in, const QStringList& tables)
{
    for (const QString& table : tables) {
        if (!in.tableExists(table))
            continue;
        QStringList far;
        {
            db::Query q(&in);
            // The condition 1=0 fetches no rows, yet the open query still tells the field names
            // and types. The enclosing block ends the query before the count below runs.
            q.setSql(QStringLiteral("Select * From ") + db::quoteName(table) + QStringLiteral(" Where 1=0"));
            q.open();
            for (int i = 0; i < q.fieldCount(); ++i)
                if (db::isIntegerType(q.field(i).dataType())) {
                    // SQLite stores a number too large for 64 bits as a real even in an integer
                    // column, hence the typeof test. The lower bound is strict because -2^63
                    // itself still fits, whereas 2^63 does not.
                    const QString c = db::quoteName(q.field(i).fieldName());
                    // 2^63 and beyond (infinities too) have no 64-bit counterpart.
                    far << QStringLiteral("(typeof(") + c + QStringLiteral(")='real' and (") + c +
                               QStringLiteral(">=9223372036854775808.0 or ") + c +
                               QStringLiteral("<-9223372036854775808.0))");
                }
        }
        // A table without integer columns yields no conditions, and joining none would leave a
        // bare Where. The conditions are joined with or, so one bad value in one column is enough.
        if (!far.isEmpty() &&
            in.scalar(QStringLiteral("Select Count(*) From ") + db::quoteName(table) + QStringLiteral(" Where ") +
                      far.join(QStringLiteral(" or ")))
                    .toLongLong() > 0)
            return true;
    }
    return false;
}

// Each refusal after a successful open closes the connection first, so the caller is not left with
// an unsuitable file open. On success the connection stays open for the import.
QString OpenGradeTransferFile(db::Connection& in, const QString& path)
{
    in.close();
    try {
        in.open(path);
    } catch (const db::Error&) {
        // Replaces the database's own error with a message the user can act on.
        throw db::Error(QStringLiteral("所选文件不是数据库文件或已损坏，不能转入数据！"));
    }
    const db::Error foreign(QStringLiteral("所选文件不是成绩数据转出文件，不能转入数据！"));
    // CTeacherCode is exported but not demanded here, because ImportGradeData takes the teacher's
    // code from CTeachers.
    for (const char* t : {"CExam", "CTeachers", "XClassStru", "CSubjects"})
        if (!in.tableExists(QString::fromLatin1(t))) {
            in.close();
            throw foreign;
        }
    QString table;
    // The column is checked first because selecting it from a CExam that lacks it would fail with
    // a database error instead of the refusal below.
    if (in.fieldExists(QStringLiteral("CExam"), QStringLiteral("GradeTableName")))
        table = textOf(in.scalar(QStringLiteral("Select GradeTableName From CExam order by ID")));
    // The tests run from left to right, so the columns are looked up only in a table that exists.
    // StudentNo and Name are the two columns the import reads by fixed name.
    if (table.isEmpty() || !in.tableExists(table) || !in.fieldExists(table, QStringLiteral("StudentNo")) ||
        !in.fieldExists(table, QStringLiteral("Name"))) {
        in.close();
        throw foreign;
    }
    // No copy of the program writes such a number: the file was damaged on the way.
    if (HoldsFarIntegers(in, {QStringLiteral("CExam"), QStringLiteral("CTeachers"), QStringLiteral("XClassStru"),
                              QStringLiteral("CSubjects"), table})) {
        in.close();
        throw db::Error(QStringLiteral("所选文件不是数据库文件或已损坏，不能转入数据！"));
    }
    return table;
}

QStringList GradeSubjectColumnsOf(db::Connection& connection, const QString& table)
{
    // By position the eighth column of a table with the home address is State: the exam's subjects
    // name the columns that hold grades, and the fixed columns are never among them.
    static const QStringList fixed{"ID",         "StudentID",  "ClassID", "Name",
                                   "StudentNo",  "HomeAddress", "ExamNumber", "State"};
    // Every column outside the fixed list, in table order: the fallback answer, and also the set
    // in which a subject must find its column.
    QStringList grades;
    for (const QString& column : connection.fieldNames(table))
        if (!fixed.contains(column, Qt::CaseInsensitive))
            grades << column;
    // The join below needs both tables; without them the fallback is all that can be told.
    if (!connection.tableExists(QStringLiteral("CSubjects")) || !connection.tableExists(QStringLiteral("CExam")))
        return grades;
    db::Query q(&connection);
    q.setSql(QStringLiteral("Select S.SubjectName_c From CSubjects as S inner join CExam as E on S.ExamID=E.ID "
                            "where E.GradeTableName=:T order by S.SubjectIndex, S.ID"));
    q.paramByName(QStringLiteral("T")).setValue(table);
    q.open();
    QStringList subjects;
    for (q.first(); !q.eof(); q.next()) {
        const QString name = q.field(0).asString();
        // The column's own spelling is appended, not the subject's, so the answer can serve
        // directly as column names. A subject without a column is dropped, and one listed twice
        // adds its column once.
        for (const QString& column : grades)
            if (column.compare(name, Qt::CaseInsensitive) == 0 && !subjects.contains(column))
                subjects << column;
    }
    // The fallback also applies when the exam has subjects but none of them names a column.
    return subjects.isEmpty() ? grades : subjects;
}

// Every source column gets a row, in source order, even without a partner: sources Math and Art
// against a target math give (Math, math) and (Art, empty).
SubjectMap DefaultSubjectMap(const QStringList& sourceColumns, const QStringList& targetColumns)
{
    SubjectMap map;
    for (const QString& s : sourceColumns) {
        QString target;
        for (const QString& t : targetColumns)
            if (t.compare(s, Qt::CaseInsensitive) == 0) {
                target = t;
                break;
            }
        map.append({s, target});
    }
    return map;
}

// Works in two passes, students first and then teachers, both reading from `in` and writing to
// `dst`. Students or teacher rows that the target lacks are logged and counted, not inserted.
ImportCounts ImportGradeData(db::Connection& dst, db::Connection& in, const QString& sourceTable, int targetExamId,
                             const QString& targetExamName, const SubjectMap& map, const ImportLog& log,
                             const ImportProgress& progress)
{
    ImportCounts counts;
    const QString dstName = gradeTableOf(dst, targetExamId);
    const QString dstTable = db::quoteName(dstName);
    {
        // Grades come in 四舍五入 also where the table still carries an older installation's rule.
        db::UnitOfWork work(&dst);
        // Committed before the first student, since each student's update opens a transaction of
        // its own later on.
        EnsureGradeRounding(dst, dstName);
        work.commit();
    }
    const QList<TSubjectInfo> subjects = ReadGradeSubjects(dst, targetExamId);
    // Null means that the exam has no subject of that name; such a column is then written without
    // a value check.
    auto subjectOf = [&](const QString& column) -> const TSubjectInfo* {
        for (const TSubjectInfo& s : subjects)
            if (s.SubjectName_c.compare(column, Qt::CaseInsensitive) == 0)
                return &s;
        return nullptr;
    };

    // Later map rows naming the same target win; each target is set once.
    QStringList targets;
    QMap<QString, QString> sourceOf;
    for (const auto& [src, tgt] : map)
        if (!tgt.isEmpty()) {
            if (!targets.contains(tgt))
                targets << tgt;
            // The rows (A, Math) and (B, Math) leave a single target Math, fed from B. A column
            // set twice in one Update would have no clear value.
            sourceOf[tgt] = src;
        }

    db::Query src(&in);
    src.setSql(QStringLiteral("Select * From ") + db::quoteName(sourceTable));
    src.open();
    if (progress.restart)
        progress.restart(src.recordCount());
    log(QStringLiteral("开始转入学生成绩数据……"), 0);
    log(QStringLiteral("  "), -1);
    fw::BusyBatch busy;
    for (src.first(); !src.eof() && !busy.stopped(); src.next()) {
        const QString name = src.fieldByName(QStringLiteral("Name")).asString();
        // Min answers a row even when nothing matches, so null means the student is not in the
        // target exam. When a number occurs more than once, the row with the lowest ID takes the
        // grades.
        const QVariant rowId = dst.scalar(QStringLiteral("Select Min(ID) From ") + dstTable +
                                              QStringLiteral(" where StudentNo=:S"),
                                          {{"S", src.fieldByName(QStringLiteral("StudentNo")).asString()}});
        if (rowId.isNull()) {
            log(QStringLiteral("学生 [") + name + QStringLiteral("] 没有参加[") + targetExamName +
                    QStringLiteral("]，转入失败！"),
                2);
            ++counts.studentsMissing;
        } else if (targets.isEmpty()) {
            // Nothing is mapped, so nothing is written; a student who was found still counts as
            // merged.
            log(QStringLiteral("学生 [") + name + QStringLiteral("] 的成绩转入成功！"), 1);
            ++counts.studentsMerged;
        } else {
            // A grade no grid would take stays out with a line of its own; the rest of the row goes in.
            const QString no = src.fieldByName(QStringLiteral("StudentNo")).asString();
            QVariantMap p{{"RowID", rowId}};
            QStringList sets, leftOut;
            for (int i = 0; i < targets.size(); ++i) {
                const QString text = src.fieldByName(sourceOf[targets[i]]).asString();
                // An empty source grade becomes NULL, not an empty text, and can thus clear a
                // grade the target already holds.
                const QVariant value = text.isEmpty() ? QVariant() : QVariant(text);
                if (const TSubjectInfo* subject = subjectOf(targets[i])) {
                    const QString fault = GradeValueFault(*subject, value);
                    if (!fault.isEmpty()) {
                        leftOut << GradeLeftOutLine(name, no, targets[i], value, fault);
                        // The column stays out of the Update altogether, so the target keeps its
                        // present grade there.
                        continue;
                    }
                }
                // Parameters are named by position because a subject's name need not be valid as a
                // parameter name. Gaps do no harm: if the second of three targets is left out, V0
                // and V2 remain.
                const QString key = QStringLiteral("V") + QString::number(i);
                sets << db::quoteName(targets[i]) + QStringLiteral("=:") + key;
                p[key] = value;
            }
            // Logged and counted before the Update, so these lines stand even when the row itself
            // fails afterwards.
            for (const QString& line : leftOut)
                log(line, 2);
            counts.gradesLeftOut += int(leftOut.size());
            try {
                // With every grade left out there would be an Update without a set list.
                if (!sets.isEmpty()) {
                    dst.beginTransaction();
                    dst.execute(QStringLiteral("Update ") + dstTable + QStringLiteral(" set ") +
                                    sets.join(QStringLiteral(", ")) + QStringLiteral(" where ID=:RowID"),
                                p);
                    dst.commit();
                }
                // A student whose mapped grades were all left out gets no success line and appears
                // in none of the student counters, only in gradesLeftOut.
                if (!sets.isEmpty() || leftOut.isEmpty()) {
                    log(QStringLiteral("学生 [") + name + QStringLiteral("] 的成绩转入成功！"), 1);
                    ++counts.studentsMerged;
                }
            } catch (const db::Error& e) {
                // The error may come from beginTransaction itself, in which case there is nothing
                // to roll back.
                if (dst.inTransaction())
                    dst.rollback();
                log(QStringLiteral("学生 [") + name + QStringLiteral("] 的成绩转入失败：") + e.userMessage(), 2);
                ++counts.studentsFailed;
                busy.goOn(e, name);
            }
        }
        if (progress.step)
            progress.step();
    }
    log(QStringLiteral("  "), -1);
    log(QStringLiteral("学生成绩数据转入完成！"), 0);
    log(QStringLiteral("  "), -1);
    log(QStringLiteral("开始转入任课教师信息……"), 0);
    log(QStringLiteral("  "), -1);

    // Target subjects in table order, for the prefix match on names.
    QList<QPair<int, QString>> dstSubjects;
    {
        db::Query q(&dst);
        q.setSql(QStringLiteral("Select ID, SubjectName_c From CSubjects where ExamID=:E order by ID"));
        q.paramByName(QStringLiteral("E")).setValue(targetExamId);
        q.open();
        for (q.first(); !q.eof(); q.next())
            dstSubjects.append({q.field(0).asString().toInt(), q.field(1).asString()});
    }
    db::Query teachers(&in);
    teachers.setSql(QStringLiteral("Select ClassID, SubjectID, TeacherName, TeacherCode From CTeachers"));
    teachers.open();
    if (progress.restart)
        progress.restart(teachers.recordCount());
    for (teachers.first(); !teachers.eof(); teachers.next()) {
        const QString classId = teachers.field(0).asString();
        const QString subjectId = teachers.field(1).asString();
        const QString teacher = teachers.field(2).asString();
        const QString code = teachers.field(3).asString();
        // Called on both ways through the loop body, the early continue and the normal end, so
        // that the progress reaches the maximum set above.
        auto stepOn = [&] {
            if (progress.step)
                progress.step();
        };
        // The ClassID is the source database's own. It is translated to the unit code here, and
        // from that code to the target's ID further down. A teacher row whose unit has no code is
        // counted as skipped without a log line.
        const QVariant unitCode = in.scalar(QStringLiteral("Select UnitCode From XClassStru where ID=:I"), {{"I", classId}});
        if (unitCode.isNull()) {
            ++counts.teachersSkipped;
            stepOn();
            continue;
        }
        const QString className =
            textOf(in.scalar(QStringLiteral("Select UnitCode_c From XClassStru where ID=:I"), {{"I", classId}}));
        // SubjectID -1 marks the class's head teacher. It has no CSubjects row to look up and
        // means the same in the target, so it is carried over as it is.
        const bool head = subjectId == QLatin1String("-1");
        const QString subjectName =
            head ? QStringLiteral("班主任")
                 : textOf(in.scalar(QStringLiteral("Select SubjectName_c From CSubjects where ID=:I"), {{"I", subjectId}}));
        const QString where = QStringLiteral("源考试中[") + className + QStringLiteral("] 科目[") + subjectName;
        const QVariant dstClass =
            dst.scalar(QStringLiteral("Select Min(ID) From XClassStru where UnitCode=:C"), {{"C", unitCode.toString()}});
        // Stays null when no subject fits. The source name must be the beginning of the target's:
        // 语文 finds a target 语文A, but 语文A does not find 语文. The first match in ID order wins. An
        // empty name is kept out because every text begins with it.
        QVariant dstSubject;
        if (head)
            dstSubject = -1;
        else if (!subjectName.isEmpty())
            for (const auto& [id, n] : dstSubjects)
                if (n.startsWith(subjectName, Qt::CaseInsensitive)) {
                    dstSubject = id;
                    break;
                }
        if (teacher.isEmpty()) {
            log(where + QStringLiteral("]没有设置任课教师！"), 2);
            ++counts.teachersSkipped;
        } else if (dstClass.isNull()) {
            log(QStringLiteral("源考试班级[") + className + QStringLiteral("]在目标考试中不存在，不能转入任课教师信息！"), 2);
            ++counts.teachersSkipped;
        } else {
            const QVariantMap key{{"E", targetExamId}, {"K", dstClass}, {"S", dstSubject}};
            // An Update that matches no row raises no error, so without this count a teacher with
            // no target row would be logged as a success. A null subject skips the query, as SQL's
            // = never matches NULL.
            const bool rowThere =
                !dstSubject.isNull() &&
                dst.scalar(QStringLiteral("Select Count(*) From CTeachers where ExamID=:E and ClassID=:K and SubjectID=:S"),
                           key).toInt() > 0;
            if (!rowThere) {
                log(where + QStringLiteral("]在目标考试中没有对应的任课教师记录，未转入！"), 2);
                ++counts.teachersSkipped;
            } else {
                QVariantMap p = key;
                p[QStringLiteral("N")] = teacher;
                // A teacher without a code stores NULL, which also replaces a code the target row
                // had before.
                p[QStringLiteral("C")] = code.isEmpty() ? QVariant() : QVariant(code);
                try {
                    dst.beginTransaction();
                    dst.execute(QStringLiteral("Update CTeachers set TeacherName=:N, TeacherCode=:C "
                                               "where ExamID=:E and ClassID=:K and SubjectID=:S"),
                                p);
                    dst.commit();
                    log(where + QStringLiteral("]任课教师转入成功！"), 1);
                    ++counts.teachersMerged;
                } catch (const db::Error& e) {
                    if (dst.inTransaction())
                        dst.rollback();
                    log(where + QStringLiteral("]任课教师转入失败：") + e.userMessage(), 2);
                    // Teachers have no counter for failures: a failed update is told apart from
                    // other skipped rows only by its log line.
                    ++counts.teachersSkipped;
                }
            }
        }
        stepOn();
    }
    log(QStringLiteral("  "), -1);
    log(QStringLiteral("任课教师数据转入完成！"), 0);
    return counts;
}

} // namespace markvane
