/*
 * Writes one registration book to a transfer file, checks such a file on opening, and merges its
 * candidates into a book of another database. Row IDs differ between databases, so the import
 * translates them: a class is found by its unit code, and a candidate by student number within the
 * target book. OpenSignTransferFile has to succeed before ImportSignData runs, since the import
 * reads the columns checked there by name. Each candidate is updated in a transaction of its own,
 * so rows already merged stay when a later one fails.
 */
#include "grade/books/SignTransfer.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"

#include <QDebug>

#include <cmath>
#include <limits>
#include <vector>

namespace markvane {

namespace {
// Null becomes an empty string, so a class without a name appears as "[]" in the log.
QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }

// Why a value cannot stand in an integer column of the type (as the book's grid and batch input take
// one: a whole number within the column), as the end of its log line; empty when it can.
QString integerFault(db::FieldType type, const QVariant& v)
{
    // An empty value has no fault and is carried over, which empties the column in the target row.
    if (!v.isValid() || v.isNull())
        return {};
    // The 32-bit range applies to each integer type that has no branch of its own below.
    qint64 lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
    if (type == db::FieldType::SmallInt) {
        lo = -32768;
        hi = 32767;
    } else if (type == db::FieldType::Word) {
        lo = 0;
        hi = 65535;
    } else if (type == db::FieldType::LargeInt) {
        lo = std::numeric_limits<qint64>::min();
        hi = std::numeric_limits<qint64>::max();
    }
    bool ok = false;
    qint64 n = 0;
    if (v.typeId() == QMetaType::Double) {
        const double d = v.toDouble();
        // The limit is 2^63. It is tested before the cast below, because converting a larger
        // double to qint64 is undefined. So 3.0 gives 3, while 3.5, 1e19 and NaN are reported as
        // not whole.
        ok = std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9223372036854775808.0;
        n = ok ? qint64(d) : 0;
    } else if (v.typeId() == QMetaType::QString) {
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            return {};
        // The whole text has to be an integer: " 12 " passes after trimming, "12.0" and "12a" do
        // not.
        n = t.toLongLong(&ok);
    } else {
        n = v.toLongLong(&ok);
    }
    if (!ok)
        return QStringLiteral("不是整数");
    // For a SmallInt column 40000 is above 32767, so the log line ends with the range -32768 to
    // 32767.
    if (n < lo || n > hi)
        return QStringLiteral("超出范围（") + QString::number(lo) + QStringLiteral(" 至 ") + QString::number(hi) +
               QStringLiteral("）");
    return {};
}

QString captionOf(const QString& column)
{
    return column.compare(QLatin1String("GradNumber"), Qt::CaseInsensitive) == 0 ? QStringLiteral("毕业班次") : column;
}
} // namespace

QStringList SignTransferTables()
{
    return {QStringLiteral("ZSIGN"), QStringLiteral("ZSIGNTABLE"), QStringLiteral("XCLASSSTRU")};
}

ExportResult ExportSignData(db::Connection& shared, const QString& target, int signId, const QStringList& unitCodes,
                            const QString& compactTemp)
{
    // Checked first because the export conditions would simply match no book row for a missing ID,
    // and the user would get a file without a book.
    if (shared.scalar(QStringLiteral("Select Count(*) From ZSign where ID=:N"), {{"N", signId}}).toInt() == 0)
        throw db::Error(QStringLiteral("招生报名登记册不存在！"));
    const QVariantMap n{{"N", signId}};
    // Both conditions bind the same :N, as the book's ID in ZSign and as SignID in ZSignTable.
    // Rows where that column is Null match too.
    return ExportTransferFile(
        shared, target,
        {{QStringLiteral("ZSignTable"),
          QStringLiteral("SignID Is Null Or (SignID=:N And ") + db::keptByKey(QStringLiteral("ClassID"), QStringLiteral("XClassStru")) +
              QLatin1Char(')'),
          n, {}},
         {QStringLiteral("ZSign"), QStringLiteral("(ID=:N Or ID Is Null)"), n, {}}},
        unitCodes, compactTemp);
}

void OpenSignTransferFile(db::Connection& in, const QString& path)
{
    // Closing first lets the same connection be used for one file after another, and an earlier
    // file cannot stay open when this one is refused.
    in.close();
    try {
        in.open(path);
    } catch (const db::Error&) {
        throw db::Error(QStringLiteral("所选文件不是数据库文件或已损坏，不能转入数据！"));
    }
    // These are the columns ImportSignData reads by name. Checking them here refuses a foreign
    // database before any candidate is touched; other columns may be missing, as the import takes
    // only what both sides have.
    const std::pair<const char*, const char*> needed[] = {
        {"ZSignTable", "ID"}, {"ZSignTable", "ClassID"}, {"ZSignTable", "StudentNo"}, {"ZSignTable", "Name"},
        {"XClassStru", "ID"}, {"XClassStru", "UnitCode"}, {"XClassStru", "UnitCode_c"}};
    for (const auto& [table, field] : needed)
        if (!in.fieldExists(QLatin1String(table), QLatin1String(field))) {
            in.close();
            throw db::Error(QStringLiteral("所选文件不是招考数据转出文件，不能转入数据！"));
        }
    // No copy of the program writes such a number: the file was damaged on the way.
    if (HoldsFarIntegers(in, {QStringLiteral("ZSignTable"), QStringLiteral("XClassStru")})) {
        in.close();
        throw db::Error(QStringLiteral("所选文件不是数据库文件或已损坏，不能转入数据！"));
    }
}

SignImportCounts ImportSignData(db::Connection& dst, db::Connection& in, int targetSignId, const QString& bookName,
                                const ImportLog& log, const ImportProgress& progress)
{
    // Each source row raises exactly one of merged, notInBook, classMissing and failed.
    // valuesLeftOut counts single values instead, so a merged row can add several to it.
    SignImportCounts counts;
    // The columns both tables have, in the file's order; the row's own key stays.
    QStringList columns;
    const QStringList here = dst.fieldNames(QStringLiteral("ZSignTable"));
    for (const QString& name : in.fieldNames(QStringLiteral("ZSignTable"))) {
        // SignID and ClassID are IDs of the source database and mean nothing here. The update sets
        // both from the target book and the mapped class.
        if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("SignID"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("ClassID"), Qt::CaseInsensitive) == 0)
            continue;
        for (const QString& h : here)
            if (h.compare(name, Qt::CaseInsensitive) == 0) {
                // The spelling of this database is kept, since the name goes into the update
                // statement. A column that exists only in the file is dropped.
                columns << h;
                break;
            }
    }
    // The integer columns here (GradNumber), whose values are checked as the book's grid checks them.
    std::vector<db::FieldType> types;
    {
        db::Query q(&dst);
        // The condition matches no row; the query is opened only for its column types. types[i]
        // belongs to columns[i], so both lists must keep the same order and length.
        q.setSql(QStringLiteral("Select * From ZSignTable Where 1=0"));
        q.open();
        for (const QString& c : columns)
            types.push_back(q.fieldByName(c).dataType());
    }

    db::Query src(&in);
    // Sorting by ClassID puts the candidates of a class next to each other, so the lookup below
    // runs once per class and not once per candidate.
    src.setSql(QStringLiteral("Select * From ZSignTable Order by ClassID ASC, ID ASC"));
    src.open();
    if (progress.restart)
        progress.restart(src.recordCount());
    log(QStringLiteral("开始转入学生招考数据……"), 0);
    log(QStringLiteral("  "), -1);

    QVariant previousClass;
    bool first = true;
    QString className;
    QVariant targetClass; // null: no namesake here
    for (src.first(); !src.eof(); src.next()) {
        const QVariant sourceClass = src.fieldByName(QStringLiteral("ClassID")).value();
        // The flag forces a lookup for the first row, even if its ClassID compares equal to the
        // still unset previousClass.
        if (first || sourceClass != previousClass) {
            first = false;
            previousClass = sourceClass;
            const QVariantMap k{{"I", sourceClass}};
            const QVariant code = in.scalar(QStringLiteral("Select UnitCode From XClassStru where ID=:I"), k);
            className = textOf(in.scalar(QStringLiteral("Select UnitCode_c From XClassStru where ID=:I"), k));
            // Min gives Null when no class has the code, which marks the whole class as missing,
            // and the lowest ID when several have it.
            targetClass = code.isNull() ? QVariant()
                                        : dst.scalar(QStringLiteral("Select Min(ID) From XClassStru where UnitCode=:C"),
                                                     {{"C", code.toString()}});
        }
        const QString name = src.fieldByName(QStringLiteral("Name")).asString();
        if (targetClass.isNull()) {
            log(QStringLiteral("源招考学生[") + name + QStringLiteral("]所在班级[") + className +
                    QStringLiteral("]在目标数据库不存在，不能转入其招考信息！"),
                2);
            ++counts.classMissing;
        } else {
            // The match ignores the class: a candidate listed under another class in this book is
            // still found and then moved to the mapped class. If the number occurs twice in the
            // book, only the row with the lowest ID is updated.
            const QVariant rowId =
                dst.scalar(QStringLiteral("Select Min(ID) From ZSignTable where SignID=:S and StudentNo=:N"),
                           {{"S", targetSignId}, {"N", src.fieldByName(QStringLiteral("StudentNo")).asString()}});
            if (rowId.isNull()) {
                log(QStringLiteral("学生 [") + name + QStringLiteral("] 没有参加[") + bookName +
                        QStringLiteral("]，转入失败！"),
                    2);
                ++counts.notInBook;
            } else {
                // A value no grid would take stays out with a line of its own; the rest of the row goes in.
                QVariantMap p{{"RowID", rowId}, {"TargetSign", targetSignId}, {"TargetClass", targetClass}};
                QString update = QStringLiteral("Update ZSignTable set SignID=:TargetSign, ClassID=:TargetClass");
                for (int i = 0; i < columns.size(); ++i) {
                    const QVariant value = src.fieldByName(columns[i]).value();
                    if (db::isIntegerType(types[size_t(i)])) {
                        const QString fault = integerFault(types[size_t(i)], value);
                        if (!fault.isEmpty()) {
                            const QString shown = value.typeId() == QMetaType::Double
                                                      ? QString::number(value.toDouble(), 'g', 15)
                                                      : value.toString();
                            log(QStringLiteral("学生 [") + name + QStringLiteral("]（") +
                                    src.fieldByName(QStringLiteral("StudentNo")).asString() + QStringLiteral("）的 [") +
                                    captionOf(columns[i]) + QStringLiteral("]“") + shown + QStringLiteral("”") + fault +
                                    QStringLiteral("，未转入该项！"),
                                2);
                            ++counts.valuesLeftOut;
                            continue;
                        }
                    }
                    // Parameters are named by column position, so a value left out only leaves a
                    // gap. With three columns and the second one refused, the statement holds :V0
                    // and :V2, and p has the same two keys.
                    const QString key = QStringLiteral("V") + QString::number(i);
                    update += QStringLiteral(", ") + db::quoteName(columns[i]) + QStringLiteral("=:") + key;
                    p[key] = value;
                }
                update += QStringLiteral(" where ID=:RowID");
                try {
                    dst.beginTransaction();
                    dst.execute(update, p);
                    dst.commit();
                    log(QStringLiteral("学生 [") + name + QStringLiteral("] 的招考数据转入成功！"), 1);
                    ++counts.merged;
                } catch (const db::Error& e) {
                    // The error may come from beginTransaction itself, when there is nothing to
                    // roll back. An open transaction has to end here, before the next candidate
                    // begins its own.
                    if (dst.inTransaction())
                        dst.rollback();
                    qWarning().noquote() << e.message() << e.statement();
                    log(QStringLiteral("学生 [") + name +
                            QStringLiteral("] 的招考数据转入失败：数据不符合本系统的要求（如内容超长）！"),
                        2);
                    ++counts.failed;
                }
            }
        }
        // Skipped and failed rows step as well, so the bar reaches the record count given to
        // restart.
        if (progress.step)
            progress.step();
    }
    log(QStringLiteral("  "), -1);
    log(QStringLiteral("招考学生数据转入完成！"), 0);
    return counts;
}

} // namespace markvane
