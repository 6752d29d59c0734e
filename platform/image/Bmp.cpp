/*
 * Converts between Windows BMP bytes and RGB32 images, and builds picture loading, saving and
 * scaling on top of that. Decoding goes through header, bit masks, palette and pixel position in
 * this order, each step checking what later reads rely on, and then fills the image from unpacked
 * run-length indices or from plain rows. Bad input is thrown as BmpError inside and turned into a
 * null image with a text by decodeBmp. Loading chooses the decoder by the first bytes: BMP here,
 * JPEG through decodeJpeg, and for files Qt's readers last.
 */
#include "platform/image/Image.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <bit>
#include <cstdlib>

namespace image {
namespace {

// Each byte is widened to unsigned before its shift; as an int, a high byte of 0x80 or more
// shifted by 24 would reach the sign bit.
quint32 u32(const uchar* p) { return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24; }
quint16 u16(const uchar* p) { return quint16(p[0] | p[1] << 8); }

void put16(QByteArray& b, int at, quint16 v)
{
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}

void put32(QByteArray& b, int at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

// One colour channel of a bit-field pixel, widened to 8 bits.
struct Channel {
    quint32 mask = 0;
    int shift = 0;
    int bits = 0;
    explicit Channel(quint32 m = 0) : mask(m)
    {
        if (m) {
            // For the mask 0x7C00 this gives shift 10 and 5 bits.
            shift = std::countr_zero(m);
            bits = std::popcount(m >> shift);
            if (bits > 8) {
                // Of a wider channel only the top 8 bits are kept: the mask 0x3FF00000 has shift
                // 20 and 10 bits, which become shift 22 and 8 bits.
                shift += bits - 8;
                bits = 8;
            }
        }
    }
    int get(quint32 px) const
    {
        if (!bits)
            return 0;
        const quint32 v = (px & mask) >> shift & ((1u << bits) - 1);
        // Scaling by the largest value makes full intensity come out as 255: with 5 bits, 31 gives
        // 255 and 16 gives 131.
        return bits == 8 ? int(v) : int(v * 255 / ((1u << bits) - 1));
    }
};

struct BmpError {
    QString text;
};

[[noreturn]] void damaged(const QString& why) { throw BmpError{QStringLiteral("BMP 图像已损坏：%1。").arg(why)}; }

// RLE8 and RLE4 data into one palette index per pixel (rows as stored, bottom first).
void unpackRle(const uchar* src, qint64 len, int w, int h, bool four, std::vector<uchar>& idx)
{
    // Pixels that the data skips or never reaches keep palette index 0.
    idx.assign(size_t(w) * h, 0);
    qint64 i = 0;
    int x = 0, y = 0;
    auto put = [&](uchar v) {
        // Pixels beyond the picture's edge are dropped, but x still moves on, so an overlong run
        // does not spill into the next row.
        if (x < w && y < h)
            idx[size_t(y) * w + x] = v;
        ++x;
    };
    while (i + 1 < len && y < h) {
        const uchar n = src[i], c = src[i + 1];
        i += 2;
        if (n) {
            // In RLE4 the two halves of the byte alternate, high half first: n = 5 with c = 0x3A
            // gives 3, A, 3, A, 3.
            for (int k = 0; k < n; ++k)
                put(four ? ((k & 1) ? c & 0x0F : c >> 4) : c);
        } else if (c == 0) {
            x = 0;
            ++y;
        } else if (c == 1) {
            return;
        } else if (c == 2) {
            if (i + 1 >= len)
                damaged(QStringLiteral("压缩数据不完整"));
            x += src[i];
            y += src[i + 1];
            i += 2;
        } else {
            // Here c is at least 3 and counts pixels that follow literally. Five RLE4 pixels take
            // 3 bytes, and the source then moves on by 4 because such blocks are padded to an even
            // length.
            const qint64 bytes = four ? (c + 1) / 2 : c;
            if (i + bytes > len)
                damaged(QStringLiteral("压缩数据不完整"));
            for (int k = 0; k < c; ++k)
                put(four ? ((k & 1) ? src[i + k / 2] & 0x0F : src[i + k / 2] >> 4) : src[i + k]);
            i += (bytes + 1) & ~qint64(1);
        }
    }
}

QImage readBmp(const QByteArray& bytes)
{
    const auto* d = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 size = bytes.size();
    // 26 bytes are the file header and the shortest info header, so every field of the 12-byte
    // form can be read after this test.
    if (size < 14 + 12 || d[0] != 'B' || d[1] != 'M')
        throw BmpError{QStringLiteral("不是 BMP 图像文件。")};
    const quint32 offBits = u32(d + 10);
    const quint32 hdr = u32(d + 14);
    if (hdr != 12 && hdr != 40 && hdr != 52 && hdr != 56 && hdr != 64 && hdr != 108 && hdr != 124)
        damaged(QStringLiteral("信息头长度 %1 不认识").arg(hdr));
    if (14 + qint64(hdr) > size)
        damaged(QStringLiteral("文件头不完整"));

    // Held in 64 bits so that neither the absolute value of the lowest 32-bit height nor the
    // product w * h overflows.
    qint64 w, h;
    int bpp;
    quint32 compression = 0, colorsUsed = 0;
    int paletteEntry = 4;
    if (hdr == 12) {
        w = u16(d + 18);
        h = qint16(u16(d + 20));
        bpp = u16(d + 24);
        paletteEntry = 3;
    } else {
        w = qint32(u32(d + 18));
        h = qint32(u32(d + 22));
        bpp = u16(d + 28);
        compression = u32(d + 30);
        colorsUsed = u32(d + 46);
    }
    // The sign of the height gives the row order and must be read before abs removes it.
    const bool topDown = h < 0;
    h = std::abs(h);
    if (w <= 0 || h <= 0)
        damaged(QStringLiteral("宽度或高度不正确"));
    if (w * h > maxPixels)
        damaged(QStringLiteral("图像太大（%1×%2）").arg(w).arg(h));

    // Bit fields follow a 40-byte header, or sit inside the longer ones.
    quint32 masks[4] = {0, 0, 0, 0};
    qint64 paletteAt = 14 + hdr;
    if (compression == 3 || compression == 6) {
        if (bpp != 16 && bpp != 32)
            damaged(QStringLiteral("位域只用于 16 位和 32 位图像"));
        const int n = compression == 6 ? 4 : 3;
        const qint64 at = 14 + 40;
        if (at + 4 * n > size)
            damaged(QStringLiteral("位域不完整"));
        for (int i = 0; i < n; ++i)
            masks[i] = u32(d + at + 4 * i);
        // With the 40-byte header the masks stand between header and palette and push the palette
        // back by 12 or 16 bytes. Longer headers contain them, so nothing moves.
        if (hdr == 40)
            paletteAt += 4 * n;
    } else if (bpp == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else if (bpp == 32) {
        masks[0] = 0xFF0000;
        masks[1] = 0x00FF00;
        masks[2] = 0x0000FF;
    }

    const bool rle8 = compression == 1, rle4 = compression == 2;
    if (compression > 3 && compression != 6)
        damaged(QStringLiteral("不支持的压缩方式 %1").arg(compression));
    if ((rle8 && bpp != 8) || (rle4 && bpp != 4))
        damaged(QStringLiteral("压缩方式与位数不符"));
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        damaged(QStringLiteral("不支持每像素 %1 位").arg(bpp));
    if ((rle8 || rle4) && topDown)
        damaged(QStringLiteral("压缩图像不能自上而下存放"));

    QList<QRgb> palette;
    if (bpp <= 8) {
        qint64 n = colorsUsed ? colorsUsed : (1 << bpp);
        n = std::min<qint64>(n, 1 << bpp);
        // The palette can only fill the room before the pixel data. With a 12-byte header and
        // pixels at 794, (794 - 26) / 3 leaves 256 entries.
        const qint64 avail = (std::min<qint64>(offBits ? offBits : size, size) - paletteAt) / paletteEntry;
        n = std::min(n, avail);
        if (n <= 0)
            damaged(QStringLiteral("缺少调色板"));
        for (qint64 i = 0; i < n; ++i) {
            const uchar* e = d + paletteAt + i * paletteEntry;
            palette.append(qRgb(e[2], e[1], e[0]));
        }
        // Filling up with black gives every index that bpp bits can express an entry, so the pixel
        // loops need no range check.
        while (palette.size() < (1 << bpp))
            palette.append(qRgb(0, 0, 0));
    }

    if (offBits < 14 + hdr || offBits >= size)
        damaged(QStringLiteral("像素数据位置不正确"));
    const uchar* px = d + offBits;
    const qint64 avail = size - offBits;

    QImage img(int(w), int(h), QImage::Format_RGB32);
    if (img.isNull())
        damaged(QStringLiteral("内存不足"));

    if (rle8 || rle4) {
        std::vector<uchar> idx;
        unpackRle(px, avail, int(w), int(h), rle4, idx);
        for (int y = 0; y < h; ++y) {
            // Stored row 0 is the bottom of the picture and goes to the last scan line.
            auto* out = reinterpret_cast<QRgb*>(img.scanLine(int(h - 1 - y)));
            for (int x = 0; x < w; ++x)
                out[x] = palette[idx[size_t(y) * w + x]];
        }
        return img;
    }

    // Rows are padded to whole groups of 32 bits: 10 pixels of 24 bits are 240 bits, giving 8
    // groups or 32 bytes.
    const qint64 stride = ((w * bpp + 31) / 32) * 4;
    // The last row need not carry its padding; some writers leave it off.
    if (stride * (h - 1) + (w * bpp + 7) / 8 > avail)
        damaged(QStringLiteral("像素数据不完整"));
    const Channel r(masks[0]), g(masks[1]), b(masks[2]);
    for (qint64 row = 0; row < h; ++row) {
        const uchar* s = px + row * stride;
        auto* out = reinterpret_cast<QRgb*>(img.scanLine(int(topDown ? row : h - 1 - row)));
        switch (bpp) {
        case 1:
        case 4:
        case 8: {
            const int per = 8 / bpp;
            const int mask = (1 << bpp) - 1;
            for (int x = 0; x < w; ++x) {
                // The leftmost pixel sits in the highest bits: with 4 bits, pixel 0 is shifted by
                // 4 and pixel 1 by 0.
                const int shift = 8 - bpp * (x % per + 1);
                out[x] = palette[(s[x / per] >> shift) & mask];
            }
            break;
        }
        case 16:
            for (int x = 0; x < w; ++x) {
                const quint32 v = u16(s + 2 * x);
                out[x] = qRgb(r.get(v), g.get(v), b.get(v));
            }
            break;
        case 24:
            for (int x = 0; x < w; ++x)
                out[x] = qRgb(s[3 * x + 2], s[3 * x + 1], s[3 * x]);
            break;
        case 32:
            for (int x = 0; x < w; ++x) {
                const quint32 v = u32(s + 4 * x);
                out[x] = qRgb(r.get(v), g.get(v), b.get(v));
            }
            break;
        }
    }
    return img;
}

} // namespace

bool looksLikeBmp(const QByteArray& bytes)
{
    // This needs fewer bytes than readBmp does, so a BMP cut off within its header still goes to
    // decodeBmp and gets its error text.
    return bytes.size() >= 18 && bytes[0] == 'B' && bytes[1] == 'M';
}

QImage decodeBmp(const QByteArray& bytes, QString* error)
{
    try {
        return readBmp(bytes);
    } catch (const BmpError& e) {
        if (error)
            *error = e.text;
        return {};
    }
}

QByteArray toBmpBytes(const QImage& source)
{
    if (source.isNull())
        return {};
    const QImage img = source.convertToFormat(QImage::Format_RGB32);
    const int w = img.width(), h = img.height();
    const int stride = ((w * 3 + 3) / 4) * 4;
    const int headers = 14 + 40;
    const qint64 total = headers + qint64(stride) * h;
    // The zero fill also supplies the row padding and the header fields that are not set below,
    // such as the reserved and colour count fields.
    QByteArray out(int(total), '\0');
    out[0] = 'B';
    out[1] = 'M';
    put32(out, 2, quint32(total));
    put32(out, 10, headers);
    put32(out, 14, 40);
    put32(out, 18, quint32(w));
    put32(out, 22, quint32(h));
    put16(out, 26, 1);
    put16(out, 28, 24);
    put32(out, 30, 0);
    put32(out, 34, quint32(stride * h));
    put32(out, 38, 3780); // 96 dots per inch
    put32(out, 42, 3780);
    char* p = out.data() + headers;
    // The positive height written above announces bottom-up rows, so the last image row is written
    // first.
    for (int y = h - 1; y >= 0; --y, p += stride) {
        const auto* in = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < w; ++x) {
            p[3 * x] = char(qBlue(in[x]));
            p[3 * x + 1] = char(qGreen(in[x]));
            p[3 * x + 2] = char(qRed(in[x]));
        }
    }
    return out;
}

QImage fromBmpBytes(const QByteArray& bytes, QString* error)
{
    if (bytes.isEmpty())
        return {};
    if (looksLikeJpeg(bytes))
        return decodeJpeg(bytes, error);
    return decodeBmp(bytes, error);
}

bool saveBmp(const QImage& img, const QString& path, QString* error)
{
    QSaveFile f(path);
    // The tests run from left to right, so a null image never opens the file. QSaveFile replaces
    // the target only in commit(); if an earlier step fails, an existing file stays as it was.
    if (img.isNull() || !f.open(QIODevice::WriteOnly) || f.write(toBmpBytes(img)) < 0 || !f.commit()) {
        if (error)
            *error = img.isNull() ? QStringLiteral("没有图像可保存。")
                                  : QStringLiteral("不能写入文件“%1”：%2").arg(path, f.errorString());
        return false;
    }
    return true;
}

QImage loadPicture(const QString& path, QString* error)
{
    QFile f(path);
    if (!f.exists()) {
        if (error)
            *error = QStringLiteral("图像文件“%1”不存在。").arg(path);
        return {};
    }
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("不能打开图像文件“%1”：%2").arg(path, f.errorString());
        return {};
    }
    // The size is tested before readAll, so an oversized file is not brought into memory.
    if (f.size() > 512LL * 1024 * 1024) {
        if (error)
            *error = QStringLiteral("图像文件“%1”太大。").arg(path);
        return {};
    }
    const QByteArray bytes = f.readAll();
    // The choice is final: a file that starts like a BMP but is damaged reports that error and is
    // not tried with the other readers.
    if (looksLikeBmp(bytes))
        return decodeBmp(bytes, error);
    if (looksLikeJpeg(bytes))
        return decodeJpeg(bytes, error);
    QImage other;
    if (!bytes.isEmpty() && other.loadFromData(bytes))
        return other.convertToFormat(QImage::Format_RGB32);
    if (error)
        *error = QStringLiteral("“%1”不是能识别的图像文件。").arg(path);
    return {};
}

QImage framedArea(const QImage& img, QPoint a, QPoint b)
{
    const int w = std::abs(a.x() - b.x()), h = std::abs(a.y() - b.y());
    if (img.isNull() || w == 0 || h == 0)
        return {};
    // The inner area starts one pixel inside the frame: corners (20, 30) and (10, 22) give left
    // 11, top 23 and an inside of 8 by 6.
    const int left = std::min(a.x(), b.x()) + 1, top = std::min(a.y(), b.y()) + 1;
    const int iw = w - 2, ih = h - 2;
    QImage result(w, h, QImage::Format_RGB32);
    result.fill(Qt::white);
    if (iw <= 0 || ih <= 0)
        return result;
    // Nearest-pixel stretching, as a stretch blit does; pixels outside the picture stay white.
    const QImage src = img.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        // The result stays below top + ih, so the lower frame line is not sampled: with h = 8 and
        // ih = 6, the last row 7 maps to top + 5.
        const int sy = top + int(qint64(y) * ih / h);
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        if (sy < 0 || sy >= src.height())
            continue;
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
        for (int x = 0; x < w; ++x) {
            const int sx = left + int(qint64(x) * iw / w);
            if (sx >= 0 && sx < src.width())
                out[x] = in[sx];
        }
    }
    return result;
}

QSizeF fitInto(QSizeF picture, QSizeF box)
{
    // This also keeps the divisions below away from zero. The result is then an invalid QSizeF of
    // -1 by -1, not an empty one of 0 by 0.
    if (picture.width() <= 0 || picture.height() <= 0 || box.width() <= 0 || box.height() <= 0)
        return {};
    // A 300 by 400 picture in a 100 by 100 box has the ratio 1.33 against 1, so it takes the full
    // height and becomes 75 by 100.
    if (picture.height() / picture.width() > box.height() / box.width())
        return {box.height() / picture.height() * picture.width(), box.height()};
    return {box.width(), picture.height() / picture.width() * box.width()};
}

} // namespace image
