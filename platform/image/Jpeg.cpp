#include "platform/image/Image.h"

#include <cstdio>
#include <csetjmp>
#include <cstring>
#include <memory>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

namespace image {
namespace {

// libjpeg reports a fatal error by calling error_exit, which must not return; the default one
// ends the program. Ours jumps back into decodeJpeg with the library's message.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void errorExit(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}

// Warnings stay quiet, except that data ending early is a damaged file: libjpeg would fill the
// missing rows with grey and call the result a success.
void emitMessage(j_common_ptr cinfo, int level)
{
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF) {
        (*cinfo->err->format_message)(cinfo, err->message);
        std::longjmp(err->jump, 1);
    }
    if (level < 0)
        ++cinfo->err->num_warnings;
}

void outputMessage(j_common_ptr) {}

// Everything the decoder touches after setjmp lives here, behind a pointer that does not change,
// so nothing is left indeterminate by the jump.
struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    QImage img;
    std::unique_ptr<JSAMPLE[]> row;
};

void fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

bool looksLikeJpeg(const QByteArray& bytes)
{
    return bytes.size() >= 3 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8 && uchar(bytes[2]) == 0xFF;
}

QImage decodeJpeg(const QByteArray& bytes, QString* error)
{
    if (!looksLikeJpeg(bytes)) {
        fail(error, QStringLiteral("不是 JPEG 图像文件。"));
        return {};
    }
    auto d = std::make_unique<Decoder>();
    Decoder* const p = d.get();
    p->cinfo.err = jpeg_std_error(&p->err.pub);
    p->err.pub.error_exit = errorExit;
    p->err.pub.emit_message = emitMessage;
    p->err.pub.output_message = outputMessage;
    p->err.message[0] = 0;

    if (setjmp(p->err.jump)) {
        jpeg_destroy_decompress(&p->cinfo);
        fail(error, QStringLiteral("JPEG 图像已损坏，不能解码（%1）。").arg(QString::fromLocal8Bit(p->err.message)));
        return {};
    }

    jpeg_create_decompress(&p->cinfo);
    jpeg_mem_src(&p->cinfo, reinterpret_cast<const unsigned char*>(bytes.constData()), (unsigned long)bytes.size());
    jpeg_read_header(&p->cinfo, TRUE);

    const J_COLOR_SPACE in = p->cinfo.jpeg_color_space;
    if (in == JCS_GRAYSCALE)
        p->cinfo.out_color_space = JCS_GRAYSCALE;
    else if (in == JCS_CMYK || in == JCS_YCCK)
        p->cinfo.out_color_space = JCS_CMYK;
    else
        p->cinfo.out_color_space = JCS_RGB;

    if (qint64(p->cinfo.image_width) * p->cinfo.image_height > maxPixels) {
        jpeg_destroy_decompress(&p->cinfo);
        fail(error, QStringLiteral("JPEG 图像太大（%1×%2）。").arg(p->cinfo.image_width).arg(p->cinfo.image_height));
        return {};
    }

    jpeg_start_decompress(&p->cinfo);
    const int w = int(p->cinfo.output_width);
    const int h = int(p->cinfo.output_height);
    const int comps = p->cinfo.output_components;
    p->img = QImage(w, h, QImage::Format_RGB32);
    if (p->img.isNull()) {
        jpeg_destroy_decompress(&p->cinfo);
        fail(error, QStringLiteral("JPEG 图像太大，内存不足。"));
        return {};
    }
    p->row.reset(new JSAMPLE[size_t(w) * comps]);
    // Photoshop writes CMYK JPEGs with inverted values and says so in its Adobe marker.
    const bool inverted = p->cinfo.saw_Adobe_marker;

    while (p->cinfo.output_scanline < p->cinfo.output_height) {
        JSAMPROW rows[1] = {p->row.get()};
        const int y = int(p->cinfo.output_scanline);
        if (jpeg_read_scanlines(&p->cinfo, rows, 1) != 1)
            break;
        auto* out = reinterpret_cast<QRgb*>(p->img.scanLine(y));
        const JSAMPLE* s = p->row.get();
        if (comps == 1) {
            for (int x = 0; x < w; ++x)
                out[x] = qRgb(s[x], s[x], s[x]);
        } else if (comps == 3) {
            for (int x = 0; x < w; ++x, s += 3)
                out[x] = qRgb(s[0], s[1], s[2]);
        } else {
            for (int x = 0; x < w; ++x, s += 4) {
                int c = s[0], m = s[1], yy = s[2], k = s[3];
                if (!inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    yy = 255 - yy;
                    k = 255 - k;
                }
                out[x] = qRgb(c * k / 255, m * k / 255, yy * k / 255);
            }
        }
    }
    jpeg_finish_decompress(&p->cinfo);
    jpeg_destroy_decompress(&p->cinfo);
    return std::move(p->img);
}

} // namespace image
