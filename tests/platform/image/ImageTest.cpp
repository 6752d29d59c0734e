/*
 * Checks picture decoding, storing and geometry against inputs built in memory, so no sample files
 * are needed. Small generators paint known RGB pictures, and encodeJpeg and makeBmp turn them into
 * file bytes without using the library's own writer. The tests feed those bytes to the decoders
 * and compare the pixels with the painted source, exactly for lossless layouts and within a
 * tolerance for lossy ones. Further tests patch or cut valid files to check refusals, and compare
 * framing and fitting with worked sizes. Each test builds its own data, so they can run in any
 * order.
 */
#include "platform/image/Image.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

using namespace image;

namespace {

// Red changes with x and green with y, so swapped axes, flipped rows or shifted columns show up as
// wrong colours. Values wrap at 256: in row 0, x = 7 gives red 280 & 0xFF = 24.
QImage sample(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 40 + y) & 0xFF, (y * 60) & 0xFF, (x * y * 13) & 0xFF));
    return img;
}

// A picture of four flat quadrants, so that JPEG's loss stays small and comparisons mean something.
QImage quadrants(int w, int h, QRgb a, QRgb b, QRgb c, QRgb d)
{
    // The seams lie at w / 2 and h / 2, rounded down, so an odd size gives the extra column to the
    // right half and the extra row to the lower one. The colours go top left, top right, bottom
    // left, bottom right.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, y < h / 2 ? (x < w / 2 ? a : b) : (x < w / 2 ? c : d));
    return img;
}

// The tolerance is inclusive and applies to each channel separately; alpha is not looked at. A
// tolerance of 0 demands equal colours, which the lossless cases rely on.
bool near(QRgb p, QRgb q, int tol = 12)
{
    return std::abs(qRed(p) - qRed(q)) <= tol && std::abs(qGreen(p) - qGreen(q)) <= tol &&
           std::abs(qBlue(p) - qBlue(q)) <= tol;
}

// A failed ASSERT leaves only this helper, not the test that called it, so the caller runs on. The
// mask drops alpha, which may differ between image formats without changing the visible colour.
void expectSame(const QImage& got, const QImage& want)
{
    // Sizes must agree before the loop, because it takes its bounds from want and would otherwise
    // read outside got.
    ASSERT_EQ(got.size(), want.size());
    for (int y = 0; y < want.height(); ++y)
        for (int x = 0; x < want.width(); ++x)
            ASSERT_EQ(got.pixel(x, y) & 0xFFFFFF, want.pixel(x, y) & 0xFFFFFF) << x << "," << y;
}

// --- JPEG made through libjpeg's own compressor -------------------------------------------------

enum class JpegKind { Rgb, Gray, CmykAdobe, CmykPlain };

// For the CMYK kinds the picture may hold only colours whose channels are 0 or 255; the conversion
// below is not a general one. Errors go to libjpeg's standard handler, which ends the process
// instead of returning.
QByteArray encodeJpeg(const QImage& img, JpegKind kind, int quality = 95)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    // The error manager has to be in place before the compressor is created, since creation itself
    // can report errors through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    // With a null pointer and zero size, libjpeg allocates the output buffer itself, and the
    // caller has to free it afterwards.
    jpeg_mem_dest(&c, &mem, &memSize);
    c.image_width = JDIMENSION(img.width());
    c.image_height = JDIMENSION(img.height());
    const int comps = kind == JpegKind::Gray ? 1 : kind == JpegKind::Rgb ? 3 : 4;
    c.input_components = comps;
    c.in_color_space = kind == JpegKind::Gray ? JCS_GRAYSCALE : kind == JpegKind::Rgb ? JCS_RGB : JCS_CMYK;
    // The defaults are derived from in_color_space, so that must be set first. Quality and colour
    // space changes come after, or this call would overwrite them.
    jpeg_set_defaults(&c);
    if (comps == 4) {
        jpeg_set_colorspace(&c, JCS_CMYK);
        // jpeg_set_colorspace turns the Adobe marker on for CMYK, so the flag must be set after
        // that call. The marker is what tells the two CMYK kinds apart for a reader.
        c.write_Adobe_marker = kind == JpegKind::CmykAdobe;
    }
    jpeg_set_quality(&c, quality, TRUE);
    jpeg_start_compress(&c, TRUE);
    std::vector<JSAMPLE> row(size_t(img.width()) * comps);
    // jpeg_write_scanlines advances next_scanline, which is what ends this loop.
    while (c.next_scanline < c.image_height) {
        const int y = int(c.next_scanline);
        for (int x = 0; x < img.width(); ++x) {
            const QRgb p = img.pixel(x, y);
            JSAMPLE* s = &row[size_t(x) * comps];
            if (comps == 1) {
                s[0] = JSAMPLE(qGray(p));
            } else if (comps == 3) {
                s[0] = JSAMPLE(qRed(p));
                s[1] = JSAMPLE(qGreen(p));
                s[2] = JSAMPLE(qBlue(p));
            } else {
                // Pure colours only: K is 0 (or 255 for black), so C, M, Y are the inverse of R, G, B.
                const bool black = (p & 0xFFFFFF) == 0;
                int cc = 255 - qRed(p), m = 255 - qGreen(p), yy = 255 - qBlue(p), k = black ? 255 : 0;
                if (black)
                    cc = m = yy = 0;
                // Adobe files store ink inverted, 255 meaning none. Red gives C, M, Y, K = 0, 255,
                // 255, 0, and is stored here as 255, 0, 0, 255.
                if (kind == JpegKind::CmykAdobe) {
                    cc = 255 - cc;
                    m = 255 - m;
                    yy = 255 - yy;
                    k = 255 - k;
                }
                s[0] = JSAMPLE(cc);
                s[1] = JSAMPLE(m);
                s[2] = JSAMPLE(yy);
                s[3] = JSAMPLE(k);
            }
        }
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&c, rows, 1);
    }
    // Finishing flushes the last data and sets mem and memSize to their final values, so neither
    // may be read before this call.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // QByteArray copies the bytes, so the buffer can be freed right after.
    QByteArray out(reinterpret_cast<const char*>(mem), int(memSize));
    free(mem);
    return out;
}

// --- BMP files of every layout we read, written by hand -----------------------------------------

struct BmpSpec {
    int bpp = 24;
    quint32 compression = 0; // 0 RGB, 1 RLE8, 3 bit fields
    bool topDown = false;
    int header = 40;         // 12 for the OS/2 core header
    // These are only written into the header. The pixel packing in makeBmp is fixed, 565 for 16
    // bits and blue, green, red, filler for 32, so the masks given must match it.
    quint32 masks[3] = {0, 0, 0};
};

// Writes the low n bytes of v, least significant first, as BMP wants. A negative number cast to
// quint32 comes out as two's complement, which is how a top-down height is stored.
void le(QByteArray& b, quint32 v, int n)
{
    for (int i = 0; i < n; ++i)
        b.append(char((v >> (8 * i)) & 0xFF));
}

// The picture's distinct colours become the palette of an indexed file.
QByteArray makeBmp(const QImage& img, const BmpSpec& s)
{
    // Colours are kept in order of first appearance with alpha forced to opaque; the lookups below
    // force it too, or indexOf would miss them. The picture must not have more than 1 << bpp
    // colours.
    QList<QRgb> pal;
    if (s.bpp <= 8)
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (!pal.contains(img.pixel(x, y) | 0xFF000000))
                    pal.append(img.pixel(x, y) | 0xFF000000);
    const int w = img.width(), h = img.height();
    QByteArray pixels;
    // Maps the i-th stored row to a picture row. With h = 4, bottom-up storage begins with y = 3.
    auto rowOrder = [&](int i) { return s.topDown ? i : h - 1 - i; };
    if (s.compression == 1) {
        for (int i = 0; i < h; ++i) {
            const int y = rowOrder(i);
            // One run for the first pixel, then the rest in absolute mode when long enough.
            pixels.append(char(1)).append(char(pal.indexOf(img.pixel(0, y) | 0xFF000000)));
            const int rest = w - 1;
            // After a zero byte, the counts 0, 1 and 2 are escape codes in RLE8, so absolute mode
            // needs at least three pixels. At width 3 the remaining two go out as runs of one.
            if (rest >= 3) {
                pixels.append(char(0)).append(char(rest));
                for (int x = 1; x < w; ++x)
                    pixels.append(char(pal.indexOf(img.pixel(x, y) | 0xFF000000)));
                // An absolute run has to fill whole 16-bit words, so an odd count takes one
                // padding byte.
                if (rest & 1)
                    pixels.append(char(0));
            } else {
                for (int x = 1; x < w; ++x)
                    pixels.append(char(1)).append(char(pal.indexOf(img.pixel(x, y) | 0xFF000000)));
            }
            // Zero, zero ends a row; zero, one after the last row ends the bitmap.
            pixels.append(char(0)).append(char(0));
        }
        pixels.append(char(0)).append(char(1));
    } else {
        // Rows are padded to a multiple of four bytes. Nine 1-bit pixels need (9 + 31) / 32 = 1
        // word, so 4 bytes; three 24-bit pixels need 103 / 32 = 3 words, so 12.
        const int stride = ((w * s.bpp + 31) / 32) * 4;
        for (int i = 0; i < h; ++i) {
            const int y = rowOrder(i);
            QByteArray row(stride, '\0');
            for (int x = 0; x < w; ++x) {
                const QRgb p = img.pixel(x, y);
                if (s.bpp <= 8) {
                    const int idx = int(pal.indexOf(p | 0xFF000000));
                    const int per = 8 / s.bpp;
                    // The leftmost pixel takes the highest bits. At 4 bits x = 0 shifts by 4 and x
                    // = 1 by 0; at 1 bit x = 2 shifts by 5. The OR works because the row starts
                    // out zeroed.
                    row[x / per] = char(uchar(row[x / per]) | idx << (8 - s.bpp * (x % per + 1)));
                } else if (s.bpp == 16) {
                    quint32 v;
                    if (s.compression == 3) // 565
                        v = (qRed(p) >> 3) << 11 | (qGreen(p) >> 2) << 5 | qBlue(p) >> 3;
                    else
                        v = (qRed(p) >> 3) << 10 | (qGreen(p) >> 3) << 5 | qBlue(p) >> 3;
                    row[2 * x] = char(v & 0xFF);
                    row[2 * x + 1] = char(v >> 8);
                } else if (s.bpp == 24) {
                    row[3 * x] = char(qBlue(p));
                    row[3 * x + 1] = char(qGreen(p));
                    row[3 * x + 2] = char(qRed(p));
                } else {
                    row[4 * x] = char(qBlue(p));
                    row[4 * x + 1] = char(qGreen(p));
                    row[4 * x + 2] = char(qRed(p));
                    row[4 * x + 3] = char(0x7F); // an alpha byte that Windows ignores
                }
            }
            pixels.append(row);
        }
    }
    QByteArray info;
    le(info, quint32(s.header), 4);
    if (s.header == 12) {
        le(info, quint32(w), 2);
        le(info, quint32(h), 2);
        le(info, 1, 2);
        le(info, quint32(s.bpp), 2);
    } else {
        le(info, quint32(w), 4);
        le(info, quint32(s.topDown ? -h : h), 4);
        le(info, 1, 2);
        le(info, quint32(s.bpp), 2);
        le(info, s.compression, 4);
        le(info, quint32(pixels.size()), 4);
        le(info, 0, 4);
        le(info, 0, 4);
        le(info, quint32(pal.size()), 4);
        le(info, 0, 4);
        if (s.compression == 3)
            for (quint32 m : s.masks)
                le(info, m, 4);
    }
    // The core header has no colour count, so its palette must be full: 256 entries of 3 bytes at
    // 8 bits, with unused ones black. The 40-byte header uses 4-byte entries and stops after the
    // colours present.
    for (int i = 0; s.bpp <= 8 && i < (1 << s.bpp); ++i) {
        const QRgb p = i < pal.size() ? pal[i] : 0;
        info.append(char(qBlue(p))).append(char(qGreen(p))).append(char(qRed(p)));
        if (s.header != 12)
            info.append('\0');
        if (s.header != 12 && i + 1 == pal.size())
            break; // biClrUsed tells how many entries follow
    }
    QByteArray file("BM");
    le(file, quint32(14 + info.size() + pixels.size()), 4);
    le(file, 0, 4);
    // The pixel offset must count the masks and palette, which is why info is complete before
    // this. Eight colours at 8 bits give 14 + 40 + 32 = 86.
    le(file, quint32(14 + info.size()), 4);
    return file + info + pixels;
}

// Neighbours in a row differ and each row starts three colours further on, so misplaced indices
// are noticed. The colours argument must lie between 1 and the table's 8 entries.
QImage fewColours(int w, int h, int colours)
{
    static const QRgb cs[] = {qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(200, 16, 32), qRgb(8, 160, 40),
                              qRgb(24, 48, 248), qRgb(248, 200, 0), qRgb(120, 120, 120), qRgb(64, 0, 128)};
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, cs[(x + 3 * y) % colours]);
    return img;
}

} // namespace

TEST(Bmp, WrittenFileIsAPlainWindowsBitmapThatOthersRead)
{
    // These widths need 1, 2, 3, 1 and 0 padding bytes per row, which covers every possible
    // amount.
    for (int w : {1, 2, 3, 5, 8}) {
        const QImage img = sample(w, 3);
        const QByteArray b = toBmpBytes(img);
        const auto* d = reinterpret_cast<const uchar*>(b.constData());
        const int stride = ((w * 3 + 3) / 4) * 4;
        ASSERT_EQ(b.size(), 54 + stride * 3);
        EXPECT_EQ(b.left(2), "BM");
        EXPECT_EQ(d[2] | d[3] << 8 | d[4] << 16, b.size());
        EXPECT_EQ(d[10], 54);
        EXPECT_EQ(d[14], 40);
        EXPECT_EQ(d[22], 3) << "positive height: bottom-up";
        EXPECT_EQ(d[28], 24);
        EXPECT_EQ(d[30], 0) << "uncompressed";
        // Bottom-up: the first stored row is the picture's last, in blue-green-red order.
        const QRgb last = img.pixel(0, 2);
        // For sample, the pixel at 0, 2 has red 2, green 120 and blue 0, so d[54] must be 0 and
        // d[56] must be 2.
        EXPECT_EQ(d[54], qBlue(last));
        EXPECT_EQ(d[56], qRed(last));
        expectSame(fromBmpBytes(b), img);
        // Reading with Qt as well catches a mistake that writer and reader share and that would
        // cancel out in the round trip above.
        expectSame(QImage::fromData(b, "BMP"), img);
    }
    EXPECT_TRUE(toBmpBytes(QImage()).isEmpty());
    QString err;
    EXPECT_TRUE(fromBmpBytes(QByteArray(), &err).isNull());
    EXPECT_TRUE(err.isEmpty()) << "an empty photo is no error";
}

TEST(Bmp, ReadsEveryLayout)
{
    struct Case {
        const char* name;
        BmpSpec spec;
        int colours; // distinct colours of the picture
        bool exact;  // 16-bit layouts lose low bits
    };
    const Case cases[] = {
        {"1-bit", {1, 0, false, 40, {}}, 2, true},
        {"4-bit", {4, 0, false, 40, {}}, 7, true},
        {"8-bit", {8, 0, false, 40, {}}, 8, true},
        {"8-bit top-down", {8, 0, true, 40, {}}, 8, true},
        {"8-bit RLE", {8, 1, false, 40, {}}, 8, true},
        {"8-bit OS/2 core header", {8, 0, false, 12, {}}, 8, true},
        {"16-bit 555", {16, 0, false, 40, {}}, 8, false},
        {"16-bit 565 bit fields", {16, 3, false, 40, {0xF800, 0x07E0, 0x001F}}, 8, false},
        {"24-bit top-down", {24, 0, true, 40, {}}, 8, true},
        {"32-bit", {32, 0, false, 40, {}}, 8, true},
        {"32-bit bit fields", {32, 3, false, 40, {0xFF0000, 0xFF00, 0xFF}}, 8, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // None is a multiple of 8, so packed rows end in a partly filled byte, and 9 spills into a
        // second byte at 1 bit. For RLE, 3 stays below the absolute-mode minimum while 7 and 9
        // exceed it.
        for (int w : {1, 3, 7, 9}) {
            const QImage want = fewColours(w, 4, c.colours);
            QString err;
            // Dropping the low three bits costs at most 7, as when 255 becomes 248, so the
            // tolerance of 8 below admits the 16-bit layouts however the decoder widens them.
            const QImage got = decodeBmp(makeBmp(want, c.spec), &err);
            ASSERT_FALSE(got.isNull()) << err.toStdString();
            ASSERT_EQ(got.size(), want.size());
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < w; ++x)
                    ASSERT_TRUE(c.exact ? (got.pixel(x, y) & 0xFFFFFF) == (want.pixel(x, y) & 0xFFFFFF)
                                        : near(got.pixel(x, y), want.pixel(x, y), 8))
                        << "w " << w << " at " << x << "," << y;
        }
    }
}

TEST(Jpeg, DecodesColourGreyAndBothCmykConventions)
{
    const QRgb red = qRgb(255, 0, 0), green = qRgb(0, 255, 0), blue = qRgb(0, 0, 255), black = qRgb(0, 0, 0);
    // Only pure colours and black, as encodeJpeg's CMYK conversion requires.
    const QImage colour = quadrants(32, 16, red, green, blue, black);
    struct Case {
        const char* name;
        JpegKind kind;
    };
    for (const Case& c : {Case{"rgb", JpegKind::Rgb}, Case{"gray", JpegKind::Gray},
                          Case{"cmyk adobe", JpegKind::CmykAdobe}, Case{"cmyk plain", JpegKind::CmykPlain}}) {
        SCOPED_TRACE(c.name);
        QString err;
        const QImage got = decodeJpeg(encodeJpeg(colour, c.kind), &err);
        ASSERT_FALSE(got.isNull()) << err.toStdString();
        EXPECT_EQ(got.format(), QImage::Format_RGB32);
        ASSERT_EQ(got.size(), colour.size());
        // One point in each quadrant, at least four pixels from a seam, where compression blurs
        // the colours least.
        for (QPoint p : {QPoint(4, 4), QPoint(28, 4), QPoint(4, 12), QPoint(28, 12)}) {
            QRgb want = colour.pixel(p);
            // The encoder used qGray too, so the expectation follows the same weights: pure red
            // becomes 2805 / 32 = 87 in all three channels.
            if (c.kind == JpegKind::Gray)
                want = qRgb(qGray(want), qGray(want), qGray(want));
            EXPECT_TRUE(near(got.pixel(p), want, 20))
                << p.x() << "," << p.y() << " got " << std::hex << got.pixel(p) << " want " << want;
        }
    }
}

TEST(Picture, LoadChoosesByContentAndStoresAsBmp)
{
    QTemporaryDir dir;
    const QImage img = quadrants(16, 16, qRgb(250, 250, 250), qRgb(10, 10, 10), qRgb(200, 30, 30), qRgb(30, 30, 200));
    auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        // The file is closed, and so flushed, when f goes out of scope here, before loadPicture
        // opens it.
        return f.fileName();
    };
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    struct Case {
        const char* file;
        QByteArray bytes;
        int tolerance;
    };
    // A JPEG named .bmp and a BMP named .jpg load all the same.
    for (const Case& c : {Case{"a.jpg", encodeJpeg(img, JpegKind::Rgb), 16}, Case{"b.bmp", toBmpBytes(img), 0},
                          Case{"c.bmp", encodeJpeg(img, JpegKind::Rgb), 16}, Case{"d.jpg", toBmpBytes(img), 0},
                          Case{"e.png", png, 0}}) {
        SCOPED_TRACE(c.file);
        QString err;
        const QImage got = loadPicture(write(c.file, c.bytes), &err);
        ASSERT_FALSE(got.isNull()) << err.toStdString();
        for (QPoint p : {QPoint(3, 3), QPoint(12, 3), QPoint(3, 12), QPoint(12, 12)})
            EXPECT_TRUE(near(got.pixel(p), img.pixel(p), c.tolerance));
        // What is stored reads back exactly.
        expectSame(fromBmpBytes(toBmpBytes(got)), got);
    }
    QString err;
    EXPECT_TRUE(loadPicture(dir.filePath("none.jpg"), &err).isNull());
    EXPECT_TRUE(err.contains("不存在"));
    EXPECT_TRUE(saveBmp(img, dir.filePath("out.bmp"), &err));
    expectSame(loadPicture(dir.filePath("out.bmp")), img);
    EXPECT_FALSE(saveBmp(img, dir.filePath("no/such/folder/out.bmp"), &err));
    EXPECT_FALSE(err.isEmpty());
}

TEST(Picture, DamagedInputIsRefusedWithAText)
{
    const QImage img = sample(40, 30);
    const QByteArray bmp = toBmpBytes(img);
    const QByteArray jpg = encodeJpeg(img, JpegKind::Rgb, 80);
    // The array is taken by value, so the valid original stays intact for the next case. Lengths
    // are passed explicitly below because the patches contain zero bytes, which would end a plain
    // string.
    auto patched = [](QByteArray b, int at, QByteArray with) { return b.replace(at, with.size(), with); };
    // Offset 18 holds width and height, four bytes each, low byte first: both become 65535. The
    // next patch makes the width -16.
    QByteArray hugeBmp = patched(bmp, 18, QByteArray("\xff\xff\x00\x00\xff\xff\x00\x00", 8));
    QByteArray negativeWidth = patched(bmp, 18, QByteArray("\xf0\xff\xff\xff", 4));
    QByteArray badOffset = patched(bmp, 10, QByteArray("\xff\xff\xff\x00", 4));
    QByteArray badBpp = patched(bmp, 28, QByteArray("\x07\x00", 2));
    QByteArray badHeader = patched(bmp, 14, QByteArray("\x11\x00\x00\x00", 4));
    // Sets 8 bits per pixel and RLE8 in one go, while the pixel offset still points right behind
    // the header, leaving no room for a palette.
    QByteArray rleNoPalette = patched(bmp, 28, QByteArray("\x08\x00\x01\x00\x00\x00", 6));
    QByteArray jpgGarbage = jpg.left(3) + QByteArray(200, '\x5a');
    QByteArray jpgHuge = jpg;
    // Width and height in the frame header (after SOF0's marker, length and precision).
    const int sof = int(jpg.indexOf("\xff\xc0"));
    // Marker, length and precision take 2 + 2 + 1 bytes, so height starts at sof + 5 and width at
    // sof + 7; both become 65535.
    jpgHuge[sof + 5] = jpgHuge[sof + 6] = jpgHuge[sof + 7] = jpgHuge[sof + 8] = '\xff';
    struct Case {
        const char* name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"bmp magic only", "BM"},
        {"bmp header only", bmp.left(54)},
        {"bmp truncated pixels", bmp.left(bmp.size() / 2)},
        {"bmp huge size", hugeBmp},
        {"bmp negative width", negativeWidth},
        {"bmp pixels offset past the end", badOffset},
        {"bmp 7 bits", badBpp},
        {"bmp unknown header", badHeader},
        {"bmp rle without palette", rleNoPalette},
        {"jpeg truncated", jpg.left(jpg.size() / 2)},
        {"jpeg header only", jpg.left(sof + 4)},
        {"jpeg garbage after SOI", jpgGarbage},
        {"jpeg huge size", jpgHuge},
        {"text", "hello, this is no picture"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString err;
        EXPECT_TRUE(fromBmpBytes(c.bytes, &err).isNull());
        // Unlike empty input, which gives a null image without a message, damaged input must also
        // give a reason.
        EXPECT_FALSE(err.isEmpty());
    }
}

TEST(Picture, FramedAreaAndFitting)
{
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::white);
    // The frame's lines at x 5 and 15, y 5 and 13: inside are x 6..13 and y 6..11 (8 by 6).
    for (int y = 6; y <= 11; ++y)
        for (int x = 6; x <= 13; ++x)
            img.setPixel(x, y, qRgb(x * 10, y * 10, 0));
    // The expected size is the difference of the corners, 10 by 8, although only 8 by 6 pixels lie
    // inside the lines. The inside must fill it, so the result's corner pixels equal those at 6, 6
    // and 13, 11.
    const QImage a = framedArea(img, {5, 5}, {15, 13});
    // The corners may come in either order, as when a frame is drawn from bottom right to top
    // left.
    const QImage b = framedArea(img, {15, 13}, {5, 5});
    ASSERT_EQ(a.size(), QSize(10, 8));
    expectSame(b, a);
    EXPECT_EQ(a.pixel(0, 0) & 0xFFFFFF, img.pixel(6, 6) & 0xFFFFFF);
    EXPECT_EQ(a.pixel(9, 7) & 0xFFFFFF, img.pixel(13, 11) & 0xFFFFFF);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 10; ++x)
            ASSERT_NE(a.pixel(x, y) & 0xFFFFFF, 0xFFFFFFu) << "a frame line or outside pixel got in";
    EXPECT_TRUE(framedArea(img, {5, 5}, {5, 5}).isNull());
    // One side of zero length is enough to leave no area.
    EXPECT_TRUE(framedArea(img, {5, 5}, {15, 5}).isNull());

    struct Fit {
        QSizeF picture, box, want;
    };
    // The smaller of the two ratios decides: 100 by 200 in 50 by 50 scales by 0.25 to 25 by 50.
    // Small pictures are enlarged, 30 by 40 doubling to 60 by 80. A zero width expects a default
    // QSizeF, which is -1 by -1 and not 0 by 0.
    for (const Fit& f : {Fit{{100, 200}, {50, 50}, {25, 50}}, Fit{{200, 100}, {50, 50}, {50, 25}},
                         Fit{{30, 40}, {60, 80}, {60, 80}}, Fit{{0, 40}, {60, 80}, {}}}) {
        const QSizeF got = fitInto(f.picture, f.box);
        EXPECT_DOUBLE_EQ(got.width(), f.want.width());
        EXPECT_DOUBLE_EQ(got.height(), f.want.height());
    }
}
