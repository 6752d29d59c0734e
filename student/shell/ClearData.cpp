/*
 * Empties the school database after two questions: ClearAllData asks them, clearAllData does the
 * work, and clearStatement decides table by table what is deleted or skipped. The statements share
 * one transaction, so the outcome is everything, nothing or, when the rollback fails too, some
 * part; ClearResult carries it to the closing message. The command must work on the same
 * connection as the transaction, or its statements would fall outside it.
 */
#include "student/shell/ClearData.h"

#include "framework/startup/LDml.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"

namespace rolvane {

QString clearStatement(const QString& name, bool keepTree)
{
    // These prefixes match only in the case written here, while the full names below are compared
    // in upper case.
    if (name.startsWith(QLatin1Char('V')) || name.startsWith(QLatin1String("B9")))
        return QString();
    const QString upper = name.toUpper();
    if (upper == QLatin1String("XDATADICT") || upper == QLatin1String("XCODEDATA") || upper == QLatin1String("XSTATESET"))
        return QString();
    if (upper == QLatin1String("CSUBJECTS"))
        return QStringLiteral("Delete From CSubjects where ExamID<>-1");
    if (upper == QLatin1String("ZSIGN"))
        return QStringLiteral("Delete From ZSIGN");
    if (upper == QLatin1String("ZSIGNTABLE"))
        return QStringLiteral("Delete From ZSIGNTABLE");
    if (upper == QLatin1String("XSTUDENTNOROLE") && keepTree)
        return QString();
    // XStudentNoRole and XClassStru are both kept under keepTree. Without it, a row here with
    // CodeKind 0 goes and one with -1 stays.
    if (upper == QLatin1String("XCLASSSTRU"))
        return keepTree ? QString() : QStringLiteral("Delete From XClassStru where CodeKind>-1");
    return QStringLiteral("Delete From ") + db::quoteName(name);
}

ClearResult clearAllData(db::Connection& shared, db::Query& exams, db::Command& command, bool keepTree, QString* error)
{
    const bool examsWereOpen = exams.active();
    auto run = [&](const QString& statement) {
        command.setCommandText(statement);
        command.execute();
    };
    ClearResult result = ClearResult::Cleared;
    try {
        // one unit of work: a grade table that cannot be dropped or a table that cannot be emptied
        // leaves every table as it was
        shared.beginTransaction();
        try {
            // read afresh: an exam made since the query was opened must lose its grade table too
            exams.close();
            exams.open();
            exams.first();
            // There is no call to next: remove takes the current row away and the following one
            // becomes current. The table name is read from the row, so the drop has to come before
            // remove.
            while (!exams.eof()) {
                run(QStringLiteral("Drop Table ") + db::quoteName(exams.fieldByName(QStringLiteral("GradeTableName")).asString()));
                exams.remove();
            }
            // The names are read after the drops, so no delete is run on a grade table that is
            // already gone.
            for (const QString& name : shared.tableNames()) {
                const QString statement = clearStatement(name, keepTree);
                if (!statement.isEmpty())
                    run(statement);
            }
            shared.commit();
        } catch (const db::Error& e) {
            if (error)
                *error = e.userMessage();
            result = ClearResult::Undone;
            try {
                shared.rollback();
            } catch (const db::Error&) {
                // The error text stays that of the first failure; the rollback's own is not
                // reported.
                result = ClearResult::Partial;
            }
        }
    } catch (const db::Error& e) { // the unit could not begin: nothing ran
        if (error)
            *error = e.userMessage();
        result = ClearResult::Undone;
    }
    // after a rollback the rows removed from the query are back in the table
    try {
        exams.close();
        // A failure here is swallowed: the clearing has already ended, and result must still tell
        // how.
        if (examsWereOpen)
            exams.open();
    } catch (const db::Error&) {
    }
    return result;
}

void ClearAllData()
{
    if (!LDmlF)
        return;
    if (!ui::ask(QStringLiteral("如果您没有备份数据，数据清空以后将不能恢复！\r\r您真的要清空数据吗？")))
        return;
    const bool keepTree = ui::ask(QStringLiteral("是否保留当前班级及其规则？"));
    QString error;
    ClearResult result;
    {
        ui::WaitCursor wait;
        result = clearAllData(LDmlF->ADOConnShared, LDmlF->LQyExams, LDmlF->LClearData, keepTree, &error);
    }
    switch (result) {
    case ClearResult::Cleared:
        ui::info(QStringLiteral("学籍数据已全部清空！"));
        break;
    case ClearResult::Undone:
        ui::info(QStringLiteral("在清空数据过程中发生错误，数据没有被清空，原有数据保持不变。\r\r") + error);
        break;
    case ClearResult::Partial:
        ui::info(QStringLiteral("在清空数据过程中发生错误，系统有可能不能正常使用，请恢复以前的数据备份！"));
        break;
    }
}

} // namespace rolvane
