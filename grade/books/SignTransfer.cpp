#include "grade/books/SignTransfer.h"

#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"

#include <QDebug>

namespace markvane {

namespace {
QString textOf(const QVariant& v) { return v.isNull() ? QString() : v.toString(); }
} // namespace

QStringList SignTransferTables()
{
    return {QStringLiteral("ZSIGN"), QStringLiteral("ZSIGNTABLE"), QStringLiteral("XCLASSSTRU")};
}

ExportResult ExportSignData(db::Connection& shared, const QString& target, int signId, const QStringList& unitCodes,
                            const QString& compactTemp)
{
    if (shared.scalar(QStringLiteral("Select Count(*) From ZSign where ID=:N"), {{"N", signId}}).toInt() == 0)
        throw db::Error(QStringLiteral("招生报名登记册不存在！"));
    const QVariantMap n{{"N", signId}};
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
    in.close();
    try {
        in.open(path);
    } catch (const db::Error&) {
        throw db::Error(QStringLiteral("所选文件不是数据库文件或已损坏，不能转入数据！"));
    }
    const std::pair<const char*, const char*> needed[] = {
        {"ZSignTable", "ID"}, {"ZSignTable", "ClassID"}, {"ZSignTable", "StudentNo"}, {"ZSignTable", "Name"},
        {"XClassStru", "ID"}, {"XClassStru", "UnitCode"}, {"XClassStru", "UnitCode_c"}};
    for (const auto& [table, field] : needed)
        if (!in.fieldExists(QLatin1String(table), QLatin1String(field))) {
            in.close();
            throw db::Error(QStringLiteral("所选文件不是招考数据转出文件，不能转入数据！"));
        }
}

SignImportCounts ImportSignData(db::Connection& dst, db::Connection& in, int targetSignId, const QString& bookName,
                                const ImportLog& log, const ImportProgress& progress)
{
    SignImportCounts counts;
    // The columns both tables have, in the file's order; the row's own key stays.
    QStringList columns;
    const QStringList here = dst.fieldNames(QStringLiteral("ZSignTable"));
    for (const QString& name : in.fieldNames(QStringLiteral("ZSignTable"))) {
        if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("SignID"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("ClassID"), Qt::CaseInsensitive) == 0)
            continue;
        for (const QString& h : here)
            if (h.compare(name, Qt::CaseInsensitive) == 0) {
                columns << h;
                break;
            }
    }
    QString update = QStringLiteral("Update ZSignTable set SignID=:TargetSign, ClassID=:TargetClass");
    for (int i = 0; i < columns.size(); ++i)
        update += QStringLiteral(", ") + db::quoteName(columns[i]) + QStringLiteral("=:V") + QString::number(i);
    update += QStringLiteral(" where ID=:RowID");

    db::Query src(&in);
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
        if (first || sourceClass != previousClass) {
            first = false;
            previousClass = sourceClass;
            const QVariantMap k{{"I", sourceClass}};
            const QVariant code = in.scalar(QStringLiteral("Select UnitCode From XClassStru where ID=:I"), k);
            className = textOf(in.scalar(QStringLiteral("Select UnitCode_c From XClassStru where ID=:I"), k));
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
            const QVariant rowId =
                dst.scalar(QStringLiteral("Select Min(ID) From ZSignTable where SignID=:S and StudentNo=:N"),
                           {{"S", targetSignId}, {"N", src.fieldByName(QStringLiteral("StudentNo")).asString()}});
            if (rowId.isNull()) {
                log(QStringLiteral("学生 [") + name + QStringLiteral("] 没有参加[") + bookName +
                        QStringLiteral("]，转入失败！"),
                    2);
                ++counts.notInBook;
            } else {
                QVariantMap p{{"RowID", rowId}, {"TargetSign", targetSignId}, {"TargetClass", targetClass}};
                for (int i = 0; i < columns.size(); ++i)
                    p[QStringLiteral("V") + QString::number(i)] = src.fieldByName(columns[i]).value();
                try {
                    dst.beginTransaction();
                    dst.execute(update, p);
                    dst.commit();
                    log(QStringLiteral("学生 [") + name + QStringLiteral("] 的招考数据转入成功！"), 1);
                    ++counts.merged;
                } catch (const db::Error& e) {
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
        if (progress.step)
            progress.step();
    }
    log(QStringLiteral("  "), -1);
    log(QStringLiteral("招考学生数据转入完成！"), 0);
    return counts;
}

} // namespace markvane
