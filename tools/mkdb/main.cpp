// mkdb: builds the shipped databases from the installation sources.
//   mkdb <install folder> <output folder>
// writes <output>/System/HVSystem.mdb, <output>/Datas/HVShared.mdb and <output>/System/System.Ini.
// Each database is built in a temporary file and moved into place only when every statement ran.

#include "framework/accounts/Password.h"
#include "platform/db/Connection.h"
#include "platform/text/IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <cstdio>
#include <stdexcept>

namespace {

// Throws instead of exiting, so the handler in main prints the message and returns 1.
[[noreturn]] void fail(const QString& what)
{
    throw std::runtime_error(what.toStdString());
}

// Statements of a SQL file: comment lines start with "--", a statement ends with ";" at a line's end.
QStringList statements(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail(QStringLiteral("cannot read %1").arg(path));
    QStringList out;
    QString cur;
    const QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        // Blank and comment lines are dropped inside a statement too. A comment behind code on the
        // same line is kept as part of the statement.
        if (line.isEmpty() || line.startsWith(QLatin1String("--")))
            continue;
        if (!cur.isEmpty())
            cur += QLatin1Char('\n');
        cur += line;
        // Only a semicolon that ends the trimmed line closes a statement: "x; y;" on one line
        // stays a single entry, and "x; -- note" runs on into the next line. The semicolon itself
        // is cut off.
        if (line.endsWith(QLatin1Char(';'))) {
            cur.chop(1);
            out << cur;
            cur.clear();
        }
    }
    // Leftover text means the file ended in mid-statement, so it is refused rather than losing its
    // last statement silently.
    if (!cur.trimmed().isEmpty())
        fail(QStringLiteral("%1: the last statement has no closing semicolon").arg(path));
    return out;
}

// Stops at the first failing statement and puts the file's path before the database's message. The
// exception passes through build, which then neither commits nor replaces the target.
void runFile(db::Connection& c, const QString& path)
{
    for (const QString& s : statements(path)) {
        try {
            c.execute(s);
        } catch (const std::exception& e) {
            fail(QStringLiteral("%1: %2").arg(path, QString::fromUtf8(e.what())));
        }
    }
}

// Runs fill in one transaction on "<target>.building" and swaps that file in at the end. If fill
// throws, the existing target is untouched and the unfinished file stays until the next run.
template <class Fill>
void build(const QString& target, Fill fill)
{
    const QString tmp = target + QStringLiteral(".building");
    // Clears what a failed earlier run may have left, so that the schema meets an empty database.
    QFile::remove(tmp);
    db::Connection::createDatabase(tmp);
    {
        // The inner block ends the connection's life before the file is renamed.
        db::Connection c(tmp);
        c.open();
        c.beginTransaction();
        fill(c);
        c.commit();
        // SQLite refuses VACUUM inside a transaction, so it has to follow the commit.
        c.execute(QStringLiteral("VACUUM"));
        c.close();
    }
    // QFile::rename does not overwrite, so the old target must go first.
    QFile::remove(target);
    if (!QFile::rename(tmp, target))
        fail(QStringLiteral("cannot move %1 into place").arg(target));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkdb <install folder> <output folder>\n");
        return 2;
    }
    const QDir src(QString::fromLocal8Bit(argv[1]));
    const QDir out(QString::fromLocal8Bit(argv[2]));
    try {
        const text::IniFile setup(src.filePath(QStringLiteral("setup.ini")));
        const QString adminName = setup.readString(QStringLiteral("Administrator"), QStringLiteral("Name"));
        const QString adminPassword = setup.readString(QStringLiteral("Administrator"), QStringLiteral("Password"));
        const QString schoolCode = setup.readString(QStringLiteral("School"), QStringLiteral("Code"));
        const QString schoolName = setup.readString(QStringLiteral("School"), QStringLiteral("Name"));
        const QString transferPassword = setup.readString(QStringLiteral("Transfer"), QStringLiteral("Password"));
        // Settings are checked before any folder or database is made, so a bad setup.ini leaves
        // the output as it was.
        if (adminName.isEmpty() || adminPassword.isEmpty())
            fail(QStringLiteral("setup.ini: [Administrator] needs Name and Password"));
        if (!QRegularExpression(QStringLiteral("^\\d{1,6}$")).match(schoolCode).hasMatch() || schoolName.isEmpty())
            fail(QStringLiteral("setup.ini: [School] needs a Code of 1 to 6 digits and a Name"));

        for (const char* folder : {"System", "Datas"})
            if (!out.mkpath(QString::fromLatin1(folder)))
                fail(QStringLiteral("cannot make %1").arg(out.filePath(QString::fromLatin1(folder))));

        // The schema must run before the seed, and both before the administrator's row. That row
        // takes the result of hashSecret, not the password as read from setup.ini.
        build(out.filePath(QStringLiteral("System/HVSystem.mdb")), [&](db::Connection& c) {
            runFile(c, src.filePath(QStringLiteral("schema/system.sql")));
            runFile(c, src.filePath(QStringLiteral("seed/system.sql")));
            c.execute(QStringLiteral("Insert Into LUsers (UserName, PassWord, SuperUser, SysUser, CanLogin, OnLine) "
                                     "Values (:AName, :APassword, 1, 1, 1, 0)"),
                      QVariantMap{{QStringLiteral("AName"), adminName},
                                  {QStringLiteral("APassword"), fw::hashSecret(adminPassword)}});
        });
        // Built separately from the system database: a failure here leaves the new HVSystem.mdb in
        // place. The school becomes the top unit, with parent '0', level 1 and CodeKind -1;
        // mkscale finds it by that kind.
        build(out.filePath(QStringLiteral("Datas/HVShared.mdb")), [&](db::Connection& c) {
            runFile(c, src.filePath(QStringLiteral("schema/shared.sql")));
            runFile(c, src.filePath(QStringLiteral("seed/shared.sql")));
            c.execute(QStringLiteral("Insert Into XClassStru (UnitCode, UnitCode_c, ParentCode, CodeLevel, CodeKind) "
                                     "Values (:ACode, :AName, '0', 1, -1)"),
                      QVariantMap{{QStringLiteral("ACode"), schoolCode}, {QStringLiteral("AName"), schoolName}});
        });

        const QString ini = out.filePath(QStringLiteral("System/System.Ini"));
        // Starting without the old file keeps a transfer password from an earlier run out of the
        // result when setup.ini no longer has one.
        QFile::remove(ini);
        text::IniFile sys(ini);
        if (!transferPassword.isEmpty()
            && !sys.writeString(QStringLiteral("Transfer"), QStringLiteral("Password"), transferPassword))
            fail(QStringLiteral("cannot write %1").arg(ini));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mkdb: %s\n", e.what());
        return 1;
    }
    return 0;
}
