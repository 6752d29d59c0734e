/*
 * Converts text to and from GBK, measures and cuts it by GBK width, and writes it to files. Both
 * directions of conversion run through convert and differ in the replacement and in how many bytes
 * a bad sequence costs. gbkLength and cutToGbkBytes convert nothing; they share one width rule and
 * have to change together.
 */
#include "platform/text/Gbk.h"

#include <QList>
#include <QSaveFile>

#include <iconv.h>
#include <cerrno>
#include <vector>

namespace text {
namespace {

// One conversion through iconv; on an invalid or unmappable input sequence it emits `bad` and
// skips `skip` input bytes, so the rest of the text survives.
QByteArray convert(const char* to, const char* from, const QByteArray& in, const QByteArray& bad, int skip)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out;
    std::vector<char> buf(in.size() * 4 + 16);
    char* src = const_cast<char*>(in.constData());
    size_t srcLeft = size_t(in.size());
    while (srcLeft > 0) {
        char* dst = buf.data();
        size_t dstLeft = buf.size();
        size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        // iconv advances src past whatever it converted before stopping, so that output is kept
        // before the error is handled.
        out.append(buf.data(), int(dst - buf.data()));
        if (r == size_t(-1)) {
            // A full buffer is no error in the text: the next round goes on from src with the
            // buffer empty again.
            if (errno == E2BIG)
                continue;
            out.append(bad);
            // The cap keeps srcLeft from wrapping below zero when a sequence is cut off at the
            // end.
            size_t n = std::min(srcLeft, size_t(skip));
            src += n;
            srcLeft -= n;
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

QByteArray toGbk(const QString& s)
{
    // UTF-32 input lets one bad character be skipped exactly (4 bytes).
    QByteArray u32;
    const auto ucs4 = s.toUcs4();
    u32.reserve(ucs4.size() * 4);
    // Shifting puts the low byte first on any host, as UTF-32LE requires.
    for (char32_t c : ucs4)
        for (int i = 0; i < 4; ++i)
            u32.append(char((c >> (8 * i)) & 0xFF));
    return convert("GBK", "UTF-32LE", u32, "?", 4);
}

QString fromGbk(const QByteArray& bytes)
{
    return QString::fromUtf8(convert("UTF-8", "GBK", bytes, "\xEF\xBF\xBD", 1));
}

int gbkLength(const QString& s)
{
    int n = 0;
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.unicode() < 0x80) {
            n += 1;
        } else {
            n += 2;
            // A surrogate pair is one character, so its second half adds nothing.
            if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate())
                ++i;
        }
    }
    return n;
}

QString cutToGbkBytes(const QString& s, int maxBytes)
{
    int n = 0;
    int i = 0;
    while (i < s.size()) {
        const QChar c = s.at(i);
        int w = c.unicode() < 0x80 ? 1 : 2;
        int step = (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) ? 2 : 1;
        // With maxBytes 4, one ASCII letter and two Chinese characters stop at 3 bytes, since the
        // next would make 5.
        if (n + w > maxBytes)
            break;
        n += w;
        i += step;
    }
    return s.left(i);
}

bool writeGbkLines(const QString& path, const QStringList& lines)
{
    QByteArray bytes;
    for (const QString& line : lines)
        bytes += toGbk(line) + "\r\n";
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    if (f.write(bytes) != bytes.size()) {
        f.cancelWriting();
        return false;
    }
    return f.commit();
}

} // namespace text
