/*
 * Checks that report settings survive being written to a file and read back, and pins down the
 * byte format in between. The tests work at two levels: SaveRepInfo and LoadRepInfo for whole
 * files, and writeRepInfoStream and readRepInfoStream for the bytes alone, which are compared with
 * sequences assembled by hand. Two helpers serve them: unusual() fills the settings with values
 * that are hard to store, and name() builds a length-prefixed string. Failed loads must throw
 * RepInfoError and leave the target object as it was.
 */
#include "framework/reports/LRepInfo.h"
#include "platform/text/Gbk.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Every value away from zero and from the defaults, with the awkward ones: an empty text, an empty
// list, a text over 255 bytes, a system colour, a large integer, styles and a character set.
TRepInfoData unusual()
{
    // Several values sit past a size limit: 40000 does not fit a signed 16-bit integer, 123456
    // does not fit 16 bits at all, and 300 characters are more than a one-byte length can count.
    // The empty strings inside TotalFields and Columns must survive as entries, unlike an empty
    // text property.
    TRepInfoData d;
    d.PaperSize = 27;
    d.LeftMargin = 1;
    d.RightMargin = 200;
    d.TopMargin = 40000;
    d.BottomMargin = -5;
    d.CustomLength = 123456;
    d.CustomWidth = 99;
    d.Orientation = 1;
    d.PageHeaderText = QStringLiteral("某某中学 2026 年");
    d.PageHeaderFont = {QStringLiteral("黑体"), -16, GB2312_CHARSET, TColor(0x0000FF), fsBold | fsItalic};
    d.PageHeaderLocation = 2;
    d.TitleText = QString(300, QLatin1Char('T'));
    d.TitleFont = {QStringLiteral("Arial"), 20, 0, clWindowText, fsUnderline | fsStrikeOut};
    d.GridColor = TColor(0x123456);
    d.ColumnFont = {QStringLiteral("宋体"), -12, GB2312_CHARSET, TColor(0x80000012), 0};
    d.GridFont = {QStringLiteral("楷体_GB2312"), -14, 134, clBlack, fsBold};
    d.TotalKind = tkAvrige;
    d.TotalFields = {QString(), QStringLiteral("Score"), QStringLiteral("Mark")};
    d.TotalValueReset = true;
    d.TotalFieldsChecked = {QStringLiteral("-1"), QStringLiteral("0"), QStringLiteral("1")};
    d.PageFooterText = QString(); // empty texts are not written and come back empty
    d.PageFooterFont = {QStringLiteral("仿宋"), -10, 1, TColor(0x00FF00), 0};
    d.PageFooterLocation = 0;
    d.DateLblBand = dbTitle;
    d.DateLblLocation = 1;
    d.DateLblFont = {QStringLiteral("宋体"), -9, 134, clWindowText, fsItalic};
    d.PrintDateLbl = false;
    d.PageNoBand = dbFooter;
    d.PageNoLocation = 2;
    d.PageNoFont = {QStringLiteral("宋体"), -11, 134, clWindowText, 0};
    d.PrintPageNo = true;
    d.Columns = {QStringLiteral("姓名"), QStringLiteral("成绩"), QString()};
    d.ColumnWidths = {}; // empty lists are not written
    return d;
}

// Puts one length byte before the text, so "TRepInfo" becomes the byte 8 and eight letters. One
// byte holds no more than 255, which is enough for the names used here.
QByteArray name(const char* n)
{
    return QByteArray(1, char(qstrlen(n))) + n;
}

} // namespace

TEST(RepInfo, RoundTripThroughAFileKeepsEveryValue)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("HortPunish.rep"));
    TRepInfo out;
    static_cast<TRepInfoData&>(out) = unusual();
    SaveRepInfo(file, &out);
    TRepInfo in;
    // The target starts from defaults, not from blank values. Empty texts and lists are missing
    // from the file, so the load has to clear them itself rather than leave what was there.
    in.setDefaults();
    LoadRepInfo(file, &in);
    EXPECT_TRUE(static_cast<const TRepInfoData&>(in) == static_cast<const TRepInfoData&>(out));
    EXPECT_EQ(in.TitleText, out.TitleText);
    EXPECT_EQ(in.PageHeaderFont.Name, QStringLiteral("黑体"));
    EXPECT_TRUE(in.PageFooterText.isEmpty());
    EXPECT_TRUE(in.ColumnWidths.isEmpty());
    EXPECT_EQ(in.Columns.last(), QString());

    // The defaults survive too, and a second save replaces the file as a whole.
    TRepInfo defaults;
    defaults.setDefaults();
    SaveRepInfo(file, &defaults);
    LoadRepInfo(file, &in);
    EXPECT_TRUE(static_cast<const TRepInfoData&>(in) == static_cast<const TRepInfoData&>(defaults));
}

TEST(RepInfo, StreamLayout)
{
    TRepInfo info;
    info.setDefaults();
    info.TitleText.clear();
    info.Columns = {QStringLiteral("A")};
    const QByteArray s = writeRepInfoStream(info);
    // After the signature come the class name, an empty component name as a single zero byte, and
    // the first property. Type byte 2 marks a one-byte integer, here 9.
    EXPECT_TRUE(s.startsWith(QByteArray("TPF0") + name("TRepInfo") + QByteArray(1, '\0') + name("PaperSize") + "\x02\x09"));
    // One zero ends the property list and the other the list of child components.
    EXPECT_TRUE(s.endsWith(QByteArray("\0\0", 2)));
    // In declaration order; fonts as their own properties; enumerations, colours and character sets
    // by name; booleans as values of their own.
    const char* order[] = {"PaperSize", "LeftMargin", "RightMargin", "TopMargin", "BottomMargin", "CustomLength",
                           "CustomWidth", "Orientation", "PageHeaderText", "PageHeaderFont.Charset",
                           "PageHeaderFont.Color", "PageHeaderFont.Height", "PageHeaderFont.Name",
                           "PageHeaderFont.Style", "PageHeaderLocation", "TitleFont.Charset", "GridColor",
                           "ColumnFont.Charset", "GridFont.Charset", "TotalKind", "TotalValueReset",
                           "PageFooterText", "PageFooterFont.Charset", "PageFooterLocation", "DateLblBand",
                           "DateLblLocation", "DateLblFont.Charset", "PrintDateLbl", "PageNoBand", "PageNoLocation",
                           "PageNoFont.Charset", "PrintPageNo", "Columns.Strings"};
    qsizetype at = 0;
    for (const char* p : order) {
        const qsizetype next = s.indexOf(name(p), at);
        EXPECT_GT(next, at) << p;
        // A missing name gives -1, which fails the check, and max() keeps the search position from
        // falling back, so the names after it are still checked in order.
        at = std::max(at, next);
    }
    EXPECT_TRUE(s.contains(name("CustomLength") + "\x03\x5e\x01")); // 350 as a 16-bit integer
    EXPECT_TRUE(s.contains(name("PageHeaderFont.Charset") + "\x07" + name("GB2312_CHARSET")));
    EXPECT_TRUE(s.contains(name("PageHeaderFont.Color") + "\x07" + name("clWindowText")));
    // The byte f4 is a signed one-byte integer: 244 - 256 = -12.
    EXPECT_TRUE(s.contains(name("PageHeaderFont.Height") + "\x02\xf4"));
    // A set is a list of names closed by an empty one, so no styles means the type byte and a
    // zero. The explicit length is needed because a C string would end at that zero.
    EXPECT_TRUE(s.contains(name("PageHeaderFont.Style") + QByteArray("\x0b\x00", 2)));
    EXPECT_TRUE(s.contains(name("GridColor") + "\x07" + name("clBlack")));
    EXPECT_TRUE(s.contains(name("TotalKind") + "\x07" + name("tkSum")));
    EXPECT_TRUE(s.contains(name("TotalValueReset") + "\x08"));
    EXPECT_TRUE(s.contains(name("PrintPageNo") + "\x09"));
    // The list holds one short string of length 1 and ends with a zero. The literal is split
    // before A because "\x01A" would be read as the single byte 1a.
    EXPECT_TRUE(s.contains(name("Columns.Strings") + QByteArray("\x01\x06\x01" "A\x00", 5)));
    // Texts beyond ASCII as UTF-8; empty texts and empty lists are left out.
    const QByteArray header = QStringLiteral("报表页眉").toUtf8();
    // The length is a four-byte count of bytes, not characters: four characters of three bytes
    // each make 12.
    EXPECT_TRUE(s.contains(name("PageHeaderText") + "\x14" + QByteArray("\x0c\0\0\0", 4) + header));
    EXPECT_FALSE(s.contains(name("TitleText")));
    EXPECT_FALSE(s.contains(name("TotalFields.Strings")));
}

TEST(RepInfo, ReadsOldSingleByteTextsAsGbk)
{
    // "页眉" in GBK is also valid UTF-8 ("ҳü"): a single-byte string is GBK all the same.
    for (const QString& title : {QStringLiteral("成绩表"), QStringLiteral("页眉")}) {
        SCOPED_TRACE(title.toStdString());
        const QByteArray gbk = text::toGbk(title);
        // Three string types are read in one stream: 6 has a one-byte length, 0c a four-byte
        // length, and 12 is UTF-16 with its length in characters, so 2 stands before four bytes.
        // For 成绩表 the GBK length is 6. The UTF-16 bytes are copied from memory, which matches the
        // stream on a little-endian machine.
        const QByteArray s = QByteArray("TPF0") + name("TRepInfo") + QByteArray(1, '\0') + name("TitleText") + "\x06"
            + QByteArray(1, char(gbk.size())) + gbk + name("PageHeaderText") + "\x0c" + QByteArray(1, char(gbk.size()))
            + QByteArray(3, '\0') + gbk + name("PageFooterText") + "\x12" + QByteArray("\x02\0\0\0", 4)
            + QByteArray(reinterpret_cast<const char*>(u"页脚"), 4) + QByteArray("\0\0", 2);
        const TRepInfoData d = readRepInfoStream(s);
        EXPECT_EQ(d.TitleText, title);
        EXPECT_EQ(d.PageHeaderText, title);
        EXPECT_EQ(d.PageFooterText, QStringLiteral("页脚"));
        EXPECT_EQ(d.PaperSize, 0); // what the stream does not hold starts at zero
    }
}

TEST(RepInfo, ForeignAndDamagedFilesAreRefusedAndChangeNothing)
{
    TRepInfo good;
    good.setDefaults();
    const QByteArray valid = writeRepInfoStream(good);
    const QByteArray head = QByteArray("TPF0") + name("TRepInfo") + QByteArray(1, '\0');
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    std::vector<Case> cases = {
        {"empty file", QByteArray()},
        {"text file", QByteArray("[Report]\r\nPaperSize=9\r\n")},
        {"another component", QByteArray("TPF0") + name("TLFilterF") + QByteArray(1, '\0') + QByteArray("\0\0", 2)},
        {"unknown property", head + name("Paper") + "\x02\x09" + QByteArray("\0\0", 2)},
        {"integer given as text", head + name("PaperSize") + "\x06\x01" "9" + QByteArray("\0\0", 2)},
        {"word out of range", head + name("Orientation") + "\x04\xff\xff\xff\xff" + QByteArray("\0\0", 2)},
        {"unknown enumeration", head + name("TotalKind") + "\x07" + name("tkMax") + QByteArray("\0\0", 2)},
        {"unknown value type", head + name("PaperSize") + "\x05" + QByteArray(10, '\0') + QByteArray("\0\0", 2)},
        {"string longer than the file", head + name("TitleText") + "\x0c\xff\xff\xff\x7f" "abc"},
        {"child component", head + QByteArray(1, '\0') + "TPF0"},
    };
    QByteArray flipped = valid;
    // After the header come one length byte and the nine letters of PaperSize, so offset 10 is the
    // type byte.
    flipped[head.size() + 10] = char(0x55); // PaperSize's value type
    cases.push_back({"damaged value type", flipped});
    // Cuts at every seventh byte land in the middle of names and values as well as between them.
    // Each such stream lacks its end marks and must be refused.
    for (qsizetype n = 0; n < valid.size(); n += 7)
        cases.push_back({"truncated", valid.left(n)});
    cases.push_back({"last byte missing", valid.chopped(1)});

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bad.rep"));
    TRepInfo info;
    static_cast<TRepInfoData&>(info) = unusual();
    // The target holds unusual values before the loads, so a property taken over before the error
    // was found would show against this snapshot.
    const TRepInfoData before = info;
    for (const Case& c : cases) {
        QFile f(file);
        // The same file serves all cases. Truncate drops the bytes of a longer case before it, and
        // closing the file writes the data out before the load opens it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.bytes);
        f.close();
        try {
            LoadRepInfo(file, &info);
            ADD_FAILURE() << c.what << " was read";
        } catch (const RepInfoError& e) {
            EXPECT_FALSE(e.message().isEmpty()) << c.what;
        }
        EXPECT_TRUE(static_cast<const TRepInfoData&>(info) == before) << c.what;
    }
    EXPECT_THROW(LoadRepInfo(dir.filePath(QStringLiteral("none.rep")), &info), RepInfoError);
    // Saving does not create missing folders; it reports the failure with the same exception as
    // loading.
    EXPECT_THROW(SaveRepInfo(dir.filePath(QStringLiteral("no/such/folder/x.rep")), &info), RepInfoError);
}

TEST(RepInfo, AssignCopiesEverythingAndRefusesOtherObjects)
{
    TRepInfo a, b;
    static_cast<TRepInfoData&>(a) = unusual();
    b.Assign(&a);
    EXPECT_TRUE(static_cast<const TRepInfoData&>(b) == static_cast<const TRepInfoData&>(a));
    QObject other;
    // Any QObject can be passed as the source, so a wrong type is caught at run time with an
    // exception.
    EXPECT_THROW(b.Assign(&other), std::invalid_argument);
}
