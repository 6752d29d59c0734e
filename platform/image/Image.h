#pragma once
#include <QByteArray>
#include <QImage>
#include <QPoint>
#include <QSizeF>
#include <QString>

// Pictures of students: JPEG decoding through libjpeg, Windows BMP reading and writing of our own.
//
// Failures never throw and never end the program: a reader returns a null QImage and, when the
// caller passes `error`, a Chinese text saying what is wrong with the input.
// Every decoded picture comes back as QImage::Format_RGB32 (photos carry no transparency).
// JPEG EXIF orientation is not applied: pixels come back in stored order, as the old capture
// window showed them.
namespace image {

// Pictures larger than this many pixels are refused (a damaged header must not allocate gigabytes).
inline constexpr qint64 maxPixels = 64LL * 1024 * 1024;

QImage decodeJpeg(const QByteArray& bytes, QString* error = nullptr);
QImage decodeBmp(const QByteArray& bytes, QString* error = nullptr);

// The picture in a file, chosen by its content: BMP, JPEG, otherwise whatever Qt's readers know.
QImage loadPicture(const QString& path, QString* error = nullptr);

// True when the bytes start like a BMP or a JPEG file.
bool looksLikeBmp(const QByteArray& bytes);
bool looksLikeJpeg(const QByteArray& bytes);

// A complete Windows BMP file: BITMAPFILEHEADER + BITMAPINFOHEADER, 24 bits, bottom-up rows
// padded to 4 bytes. This is the form a photo is stored in. A null image gives empty bytes.
QByteArray toBmpBytes(const QImage& img);

// A stored photo back into a picture (BMP bytes; JPEG bytes are accepted as well, since some
// older databases hold those). Empty bytes give a null image without an error text.
QImage fromBmpBytes(const QByteArray& bytes, QString* error = nullptr);

// Writes a picture as a BMP file; false (and `error`) when the file cannot be written.
bool saveBmp(const QImage& img, const QString& path, QString* error = nullptr);

// The area strictly inside a frame drawn between two corners (either order), scaled to the size
// of the frame itself: a frame 10 wide and 8 high gives 10 by 8 pixels made of the 8 by 6
// inside its lines. Null when the corners do not differ in both x and y.
QImage framedArea(const QImage& img, QPoint a, QPoint b);

// A picture of `picture` size fitted into a box keeping its proportions: a picture relatively
// taller than the box takes the box's height, otherwise its width.
QSizeF fitInto(QSizeF picture, QSizeF box);

} // namespace image
