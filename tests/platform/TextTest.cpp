/*
 * Checks the text helpers for INI files, GBK bytes, dates and numbers. Most tests are tables of
 * input and expected result run through one loop, with the input printed on failure, so a new case
 * is a new row. The INI tests work on real files in a temporary folder and reopen them, so that
 * what is compared has been on disk. The number tests pin down three different roundings, which
 * disagree on halves and must not be exchanged for one another.
 */
#include "platform/text/Dates.h"
#include "platform/text/Gbk.h"
#include "platform/text/IniFile.h"
#include "platform/text/Numbers.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace text;

TEST(IniFile, RoundTripKeepsKeysWithSpacesAndChinese)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("DBInfo.Ini"));
    {
        // The inner scope ends this object before the file is opened again, so the later reads
        // cannot be served from its memory.
        IniFile ini(path);
        EXPECT_EQ(ini.readString(QStringLiteral("Database Info"), QStringLiteral("Server Name"), QStringLiteral("d")),
                  QStringLiteral("d")); // missing file reads as empty
        ASSERT_TRUE(ini.writeString(QStringLiteral("Database Info"), QStringLiteral("Server Name"), QStringLiteral("本机")));
        ASSERT_TRUE(ini.writeString(QStringLiteral("Database Info"), QStringLiteral("Database Name"), QStringLiteral("HVShared.mdb")));
        ASSERT_TRUE(ini.writeInteger(QStringLiteral("LMainF"), QStringLiteral("Left"), -8));
        // The same key in other letter case replaces the value. The first spelling and position
        // are kept, as the key list and the raw text below show.
        ASSERT_TRUE(ini.writeString(QStringLiteral("Database Info"), QStringLiteral("server name"), QStringLiteral("学校服务器")));
    }
    IniFile again(path);
    EXPECT_EQ(again.readString(QStringLiteral("database info"), QStringLiteral("Server Name")), QStringLiteral("学校服务器"));
    EXPECT_EQ(again.readString(QStringLiteral("Database Info"), QStringLiteral("Database Name")), QStringLiteral("HVShared.mdb"));
    EXPECT_EQ(again.readInteger(QStringLiteral("LMainF"), QStringLiteral("Left")), -8);
    // The key Top was never written, so the caller's default comes back.
    EXPECT_EQ(again.readInteger(QStringLiteral("LMainF"), QStringLiteral("Top"), 7), 7);
    EXPECT_EQ(again.keys(QStringLiteral("Database Info")),
              (QStringList{QStringLiteral("Server Name"), QStringLiteral("Database Name")}));

    // Opened without the Text flag, so the bytes arrive untranslated: this checks UTF-8, plain
    // "\n" line ends and no spaces around "=".
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString raw = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(raw.contains(QStringLiteral("[Database Info]\nServer Name=学校服务器\n"))) << raw.toStdString();
}

TEST(IniFile, ReadsHandWrittenAndGbkFiles)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("System.Ini"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Has what a hand-edited file may contain: a comment, CR LF line ends and spaces around key
    // and value, which the reader must strip.
    f.write("; comment\r\n[UserNames]\r\n User1 = admin \r\nUser2=");
    // These GBK bytes are not valid UTF-8, so reading the file as UTF-8 alone could not give the
    // name back.
    f.write(toGbk(QStringLiteral("张三")));
    f.write("\r\n\r\n[CurUserName]\r\nUserName=admin\r\n");
    // Closing flushes the buffered bytes; before that the reader might find an incomplete file.
    f.close();
    IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("UserNames"), QStringLiteral("User1")), QStringLiteral("admin"));
    EXPECT_EQ(ini.readString(QStringLiteral("UserNames"), QStringLiteral("User2")), QStringLiteral("张三"));
    EXPECT_TRUE(ini.sectionExists(QStringLiteral("curusername")));
    ASSERT_TRUE(ini.eraseSection(QStringLiteral("UserNames")));
    // A fresh IniFile reads from disk, which proves that the erased section is gone from the file
    // and not just from memory.
    EXPECT_EQ(IniFile(path).sections(), QStringList{QStringLiteral("CurUserName")});
}

TEST(IniFile, FailedWriteLeavesFileAndValuesAlone)
{
    // The folder does not exist, so the file cannot be created and the write has to fail.
    IniFile ini(QStringLiteral("/nonexistent-folder/x.ini"));
    EXPECT_FALSE(ini.writeString(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")));
    // The refused value must not linger in memory, or the program would go on with a setting that
    // was never saved.
    EXPECT_FALSE(ini.valueExists(QStringLiteral("A"), QStringLiteral("B")));
}

TEST(Gbk, LengthsAndCutting)
{
    // Lengths are in GBK bytes, one for ASCII and two for a Chinese character. Cutting "a张b" to 2
    // bytes leaves "a", since 张 would bring it to 3; a limit of 3 lets it in. The emoji is two
    // QChars in a QString and must not be split either.
    struct Case { QString s; int bytes; int cut; QString cutTo; };
    const Case cases[] = {
        {QStringLiteral(""), 0, 3, QStringLiteral("")},
        {QStringLiteral("abc"), 3, 2, QStringLiteral("ab")},
        {QStringLiteral("张三"), 4, 3, QStringLiteral("张")},      // never half a character
        {QStringLiteral("a张b"), 4, 2, QStringLiteral("a")},
        {QStringLiteral("a张b"), 4, 3, QStringLiteral("a张")},
        {QStringLiteral("😀x"), 3, 2, QStringLiteral("😀")},       // GBK lacks it: counts 2
        {QStringLiteral("学生状态"), 8, 8, QStringLiteral("学生状态")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gbkLength(c.s), c.bytes) << c.s.toStdString();
        EXPECT_EQ(cutToGbkBytes(c.s, c.cut), c.cutTo) << c.s.toStdString();
    }
}

TEST(Gbk, ConvertsBothWays)
{
    const QString s = QStringLiteral("Halvern学籍 abc");
    const QByteArray g = toGbk(s);
    // 11 ASCII characters and 2 Chinese ones make 15 bytes. The equality holds for text GBK can
    // express: an emoji counts 2 in gbkLength() but becomes a single "?" in toGbk().
    EXPECT_EQ(g.size(), gbkLength(s));
    EXPECT_EQ(fromGbk(g), s);
    EXPECT_EQ(toGbk(QStringLiteral("a😀b")), QByteArray("a?b"));
    // The literal is split because "b" is a hex digit and would be read as part of the \xFF
    // escape. The bad byte becomes one replacement character and the letter after it survives.
    EXPECT_EQ(fromGbk(QByteArray("a\xFF") + "b"), QStringLiteral("a\uFFFDb"));
}

TEST(Dates, ParserAcceptsTheThreeFormsOnly)
{
    // A null QDate in the table means the text must be refused.
    struct Case { const char* typed; QDate want; };
    const Case cases[] = {
        {"2024-3-5", QDate(2024, 3, 5)},
        {"2024-03-05", QDate(2024, 3, 5)},
        {"2024/3/5", QDate(2024, 3, 5)},
        {" 2024-12-31 ", QDate(2024, 12, 31)},
        {"2024-2-29", QDate(2024, 2, 29)},
        {"2023-2-29", QDate()},
        {"2024-13-1", QDate()},
        {"2024-1-32", QDate()},
        {"2024-1", QDate()},
        {"2024/3-5", QDate()},
        {"24-3-5", QDate()},
        {"abcd-e-f", QDate()},
        {"", QDate()},
    };
    for (const auto& c : cases) {
        // value_or() turns a missing result into a null date, so refusals and successes are
        // compared in the same way.
        const auto d = parseDate(QString::fromLatin1(c.typed));
        EXPECT_EQ(d.value_or(QDate()), c.want) << c.typed;
    }
    EXPECT_EQ(shortDate(QDate(2024, 3, 5)), QStringLiteral("2024-3-5"));
    EXPECT_EQ(isoDate(QDate(2024, 3, 5)), QStringLiteral("2024-03-05"));
    EXPECT_EQ(dateFromStorage(QStringLiteral("2024-03-05 00:00:00")), QDate(2024, 3, 5));
    EXPECT_EQ(dateTimeFromStorage(QStringLiteral("2024-03-05 13:04:09")), QDateTime(QDate(2024, 3, 5), QTime(13, 4, 9)));
    // Stored forms read directly and through the general pattern agree.
    const struct { const char* stored; QDate want; } stored[] = {
        {"2024-03-05", QDate(2024, 3, 5)}, {" 2024-03-05 ", QDate(2024, 3, 5)}, {"2024-3-5", QDate(2024, 3, 5)},
        {"2023-02-29", QDate()},           {"2024-02-29", QDate(2024, 2, 29)}, {"2024-00-10", QDate()},
        {"2024-03-05 24:00:00", QDate()},  {"2024/03/05", QDate(2024, 3, 5)}, {"2024-03-0x", QDate()},
    };
    for (const auto& c : stored) {
        EXPECT_EQ(dateFromStorage(QString::fromLatin1(c.stored)), c.want) << c.stored;
        EXPECT_EQ(dateTimeFromStorage(QString::fromLatin1(c.stored)).date(), c.want) << c.stored;
    }
}

TEST(Numbers, FormatFloatRoundsLikeTheOldPlatform)
{
    // Rounds the stored binary value, with ties going away from zero. 3.125 is exact in binary, a
    // true tie, and gives 3.13, while 2.675 is stored slightly low and gives 2.67. Digits are
    // grouped after rounding, as 999.999 shows by gaining a comma in 1,000.00. A "#" after the
    // point drops out when its digit is zero, and the point goes with the last of them.
    struct Case { const char* mask; double v; const char* want; };
    const Case cases[] = {
        {"0.00", 3.125, "3.13"},
        {"0.00", 2.675, "2.67"},     // 18 digits: 2.67499999999999982
        {"0.000", -0.0004, "0.000"}, // no minus on zero
        {"0.00", -3.125, "-3.13"},   // half away from zero
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0.0", 0.05, "0.1"},
        {"0.00", 0, "0.00"},
        {"0.00", 99.995, "100.00"},
        {"#,##0.00", 1234567.891, "1,234,567.89"},
        {"#,##0.00", 999.999, "1,000.00"},
        {"#,##0.00", -1234.5, "-1,234.50"},
        {"0.##", 85.5, "85.5"},
        {"0.##", 90, "90"},
        {"0.00", 1e-20, "0.00"},
        {"0.00", 123456789012.345, "123456789012.35"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatFloat(QString::fromLatin1(c.mask), c.v), QString::fromLatin1(c.want)) << c.mask << " " << c.v;
    EXPECT_EQ(formatScore(85.50), QStringLiteral("85.5"));
    EXPECT_EQ(formatScore(90.0), QStringLiteral("90"));
}

TEST(Numbers, RoundHalfEven)
{
    // A tie goes to the even neighbour: 2.5 gives 2 but 3.5 gives 4.
    const std::pair<double, qint64> cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {2.4999, 2}, {2.5001, 3}, {0, 0}};
    for (auto [v, want] : cases)
        EXPECT_EQ(roundHalfEven(v), want) << v;
    // A damaged value beyond the 64-bit range ends at its nearest end, not anywhere.
    const qint64 top = std::numeric_limits<qint64>::max(), bottom = std::numeric_limits<qint64>::min();
    // Converting an out-of-range double to an integer is undefined in C++, so the limits must be
    // caught before the cast. 9223372036854775808.0 is 2^63, one above the largest qint64, while
    // -2^63 just fits. NaN gives 0. The last literal is 2^53 + 1, which a double cannot hold, so
    // it is already ...992 when it is passed in.
    const std::pair<double, qint64> far[] = {{1e300, top}, {-1e300, bottom}, {9223372036854775808.0, top},
                                             {std::numeric_limits<double>::infinity(), top},
                                             {-std::numeric_limits<double>::infinity(), bottom},
                                             {std::numeric_limits<double>::quiet_NaN(), 0},
                                             {-9223372036854775808.0, bottom}, {9007199254740993.0, 9007199254740992}};
    for (auto [v, want] : far)
        EXPECT_EQ(roundHalfEven(v), want) << v;
}

// 四舍五入 on the decimal the value was written as: halves that binary stores a little below
// (1.005, 2.675, 0.15) go up all the same.
TEST(Numbers, RoundHalfAway)
{
    // 2.675 gives 2.68 here, against 2.67 from formatFloat(). Small errors of arithmetic are
    // absorbed too: 1.015 - 0.01 counts as 1.005 and gives 1.01. A negative number of decimals
    // works as 0, since 2.5 at -1 gives 3, and 1e300 must come through without overflowing.
    const struct {
        double v;
        int decimals;
        double want;
    } cases[] = {
        {84.5, 0, 85},      {85.5, 0, 86},     {84.49, 0, 84},     {0.5, 0, 1},        {-2.5, 0, -3},
        {60.25, 1, 60.3},   {60.35, 1, 60.4},  {0.15, 1, 0.2},     {0.05, 1, 0.1},     {0.04, 1, 0},
        {1.005, 2, 1.01},   {2.675, 2, 2.68},  {8.345, 2, 8.35},   {0.125, 2, 0.13},   {1.0049, 2, 1},
        {99.995, 2, 100},   {-1.005, 2, -1.01}, {0.1 + 0.2, 1, 0.3}, {1.015 - 0.01, 2, 1.01}, {123.4, 3, 123.4},
        {0.004, 1, 0},      {1e300, 2, 1e300}, {9.5, 15, 9.5},     {2.5, -1, 3},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(roundHalfAway(c.v, c.decimals), c.want) << c.v << " at " << c.decimals;
    // -0.0 compares equal to 0.0, so the table cannot catch it; the sign bit has to be tested, or
    // a minus could show up before a zero.
    EXPECT_FALSE(std::signbit(roundHalfAway(-0.4, 0)));
    EXPECT_TRUE(std::isinf(roundHalfAway(std::numeric_limits<double>::infinity(), 1)));
}
