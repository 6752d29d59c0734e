/*
 * Builds a fresh school database in a temporary folder and gives a test an open connection to it.
 * The constructor creates the file, opens it and fills it with two classes, four students and two
 * code rows, so a test starts from known keys and counts. Tests reach the data through conn,
 * through query(), or by opening further connections on file. Members are destroyed in reverse
 * order, so the connection goes before the folder is removed.
 */
#pragma once
#include "platform/db/Db.h"
#include "platform/text/Dates.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

namespace dbtest {

// A small school database in a temporary folder, built through the Jet dialect as the programs do.
struct SchoolDb {
    QTemporaryDir dir;
    QString file;
    std::unique_ptr<db::Connection> conn;

    SchoolDb()
    {
        file = dir.filePath(QStringLiteral("HVShared.mdb"));
        db::Connection::createDatabase(file);
        conn = std::make_unique<db::Connection>(connectionString(file));
        conn->open();
        for (const char* s : {
                 "CREATE TABLE XClassStru (ID IDENTITY(1,1) PRIMARY KEY, UnitCode Text(20) Null, UnitCode_c Text(50) Null, "
                 "ParentCode Text(20) Null, CodeLevel Int Default 1, CodeKind Int Default 0, OverDate DateTime)",
                 "CREATE TABLE XStudents (ID IDENTITY(1,1) PRIMARY KEY, ClassID Int, StudentNo Text(15) Null, Name Text(12) Null, "
                 "Sex Text(2) Null, BornDate DateTime, Score Float, Paid Currency, Mark Numeric(8,2), Active YesNo, "
                 "NoteText Memo, Photo Image, State Int, StudentKind Int Default -0)",
                 "CREATE TABLE XCodeData (ID Counter, CodeTypeName Text(20), CodeValue Text(50), CodeKind Int)",
                 "CREATE INDEX StudentNo ON XStudents (StudentNo)",
             })
            conn->execute(QString::fromUtf8(s));
        // The identity column counts from 1, so this class gets ID 1 and the next one ID 2, which
        // is the ClassID the students below carry.
        conn->execute(QStringLiteral("Insert Into XClassStru (UnitCode, UnitCode_c, ParentCode, CodeLevel, CodeKind) "
                                     "Values ('01', '一中', '0', 1, -1)"));
        conn->execute(QStringLiteral("Insert Into XClassStru (UnitCode, UnitCode_c, ParentCode, CodeLevel, CodeKind, OverDate) "
                                     "Values ('0101', '一年级一班', '01', 2, 1, #2027-7-1#)"));
        const char* students[][4] = {{"2026001", "张三", "男", "2010-3-5"}, {"2026002", "李四", "女", "2011-1-20"},
                                     {"2026003", "王五", "男", "2010-12-1"}, {"2026004", "Anna", "女", "2010-6-30"}};
        int i = 0;
        // IDs run from 1 to 4 in this order, and i++ steps the score: 60.5, 70.5, 80.5, 90.5. The
        // dates lack leading zeros, so 2010-3-5 is parsed and bound as the ISO text 2010-03-05.
        for (auto& s : students) {
            conn->execute(QStringLiteral("Insert Into XStudents (ClassID, StudentNo, Name, Sex, BornDate, Score, State) "
                                         "Values (2, :No, :Name, :Sex, :Born, :Score, 1)"),
                          {{"No", QString::fromUtf8(s[0])}, {"Name", QString::fromUtf8(s[1])}, {"Sex", QString::fromUtf8(s[2])},
                           {"Born", text::parseDate(QString::fromUtf8(s[3]))->toString(Qt::ISODate)}, {"Score", 60.5 + 10 * i++}});
        }
        conn->execute(QStringLiteral("Insert Into XCodeData (CodeTypeName, CodeValue) Values ('学生状态', '#Keep Kind#')"));
        conn->execute(QStringLiteral("Insert Into XCodeData (CodeTypeName, CodeValue) Values ('学生状态', '在读')"));
    }

    // An empty password leaves the password part out altogether, so one call serves plain and
    // protected files.
    static QString connectionString(const QString& file, const QString& password = {})
    {
        QString cs = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=") + file;
        if (!password.isEmpty())
            cs += QStringLiteral(";Jet OLEDB:Database Password=") + password;
        return cs + QStringLiteral(";Persist Security Info=False");
    }

    // The query is given conn as a raw pointer and the caller owns it; let it go before the
    // fixture.
    std::unique_ptr<db::Query> query(const QString& sql)
    {
        auto q = std::make_unique<db::Query>(conn.get());
        q->sql().setText(sql);
        return q;
    }
};

} // namespace dbtest
