/*
 * Inserts one unit row through bound parameters and reads its ID back by unit code.
 */
#include "support/Units.h"

#include "platform/db/Connection.h"

namespace testsupport {

int addUnit(db::Connection& c, const QString& code, const QString& name, const QString& parent, int level, int kind,
            const QDate& over)
{
    QVariantMap p{{"C", code}, {"N", name}, {"P", parent}, {"L", level}, {"K", kind}};
    // An invalid date leaves the column out of the statement, so OverDate is never bound to an
    // empty value.
    if (over.isValid()) {
        p.insert("O", over);
        c.execute(QStringLiteral("Insert Into XClassStru (UnitCode, UnitCode_c, ParentCode, CodeLevel, CodeKind, OverDate) "
                                 "Values (:C, :N, :P, :L, :K, :O)"),
                  p);
    } else {
        c.execute(QStringLiteral("Insert Into XClassStru (UnitCode, UnitCode_c, ParentCode, CodeLevel, CodeKind) "
                                 "Values (:C, :N, :P, :L, :K)"),
                  p);
    }
    // If the code occurs more than once, the row with the highest ID is returned.
    return c.scalar(QStringLiteral("Select Max(ID) From XClassStru Where UnitCode=:C"), {{"C", code}}).toInt();
}

} // namespace testsupport
