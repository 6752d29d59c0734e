// The build-time template writer refuses a faulty description with its line, without crashing or
// running out of memory.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// AddressSanitizer reserves terabytes of address space, so under it the bound is time alone.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressLimit = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressLimit = false;
#else
constexpr bool kAddressLimit = true;
#endif
#else
constexpr bool kAddressLimit = true;
#endif

struct ToolRun {
    int exitCode = -1;
    bool crashed = false;
    QString err;
};

ToolRun runTool(const QString& description)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("in"));
    QFile f(dir.filePath(QStringLiteral("in/t.txt")));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(description.toUtf8());
    f.close();
    // Bounded, so a runaway is a failed run instead of a machine out of memory.
    QProcess p;
    p.start(QStringLiteral("/bin/sh"),
            {QStringLiteral("-c"), QString::fromLatin1(kAddressLimit ? "ulimit -v 1000000; exec \"$0\" \"$1\" \"$2\""
                                                                  : "exec \"$0\" \"$1\" \"$2\""),
             QStringLiteral(HV_BINARY_DIR "/mktemplates"), dir.filePath(QStringLiteral("in")), dir.path()});
    if (!p.waitForFinished(60000))
        p.kill();
    p.waitForFinished();
    ToolRun r;
    r.exitCode = p.exitCode();
    r.crashed = p.exitStatus() != QProcess::NormalExit || p.exitCode() > 1;
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

TEST(TemplateTool, RefusesFaultyLinesWithTheirNumber)
{
    const struct {
        const char* line;
        const char* why;
    } cases[] = {
        {"| 只有文字", "text without an instruction"},
        {"cell A1:XFD1048576 | 全表", "range too large"},
        {"grid A1:XFD1048576", "range too large"},
        {"height 1-99999999 20", "bad row or column"},
    };
    for (const auto& c : cases) {
        const ToolRun r = runTool(QStringLiteral("file t.xlsx\nsheet S\n") + QString::fromUtf8(c.line) + '\n');
        EXPECT_FALSE(r.crashed) << c.line << ": " << r.err.toStdString();
        EXPECT_EQ(r.exitCode, 1) << c.line;
        EXPECT_TRUE(r.err.contains(QStringLiteral("t.txt:3: ") + QString::fromUtf8(c.why))) << c.line << ": " << r.err.toStdString();
    }
    const ToolRun ok = runTool(QStringLiteral("file t.xlsx\nsheet S\ncell A1:D2 b c | 学籍卡\n"));
    EXPECT_EQ(ok.exitCode, 0) << ok.err.toStdString();
}

} // namespace
