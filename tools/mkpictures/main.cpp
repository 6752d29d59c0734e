// mkpictures: draws the pictures of the program folder into the folder given as argument:
//   System/XJStart.bmp, System/CJStart.bmp   splash pictures of the two programs
//   System/Background.bmp                    tile of the main windows' background
//   Image/ZoomIn.ico, Image/ZoomOut.Ico      magnifier cursors of the print preview
// Everything is drawn here; no picture comes from elsewhere.

#include <QDir>
#include <QFileInfo>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTextStream>

#include <cstdio>

namespace {

const QColor kDeep(0x0B, 0x3D, 0x91);
const QColor kBlue(0x31, 0x6A, 0xC5);
const QColor kAmber(0xF5, 0xB6, 0x3A);

QFont chineseFont(int pixelSize, bool bold)
{
    // The build machine and the test machines carry WenQuanYi Micro Hei; fall back on whatever sans
    // family offers Chinese glyphs.
    QFont f;
    const QStringList families = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
    for (const QString& wanted : {QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Noto Sans CJK SC")}) {
        if (families.contains(wanted)) {
            f.setFamily(wanted);
            break;
        }
    }
    if (f.family().isEmpty() && !families.isEmpty())
        f.setFamily(families.first());
    f.setPixelSize(pixelSize);
    f.setBold(bold);
    return f;
}

// An open book with a graduation cap's tassel: the suite's emblem on both splashes.
void drawEmblem(QPainter& p, const QRectF& r, const QColor& accent)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal w = r.width(), h = r.height();
    const QPointF c(r.center().x(), r.top() + h * 0.62);
    QPainterPath left, right;
    left.moveTo(c);
    left.cubicTo(c + QPointF(-w * 0.18, -h * 0.16), c + QPointF(-w * 0.36, -h * 0.14), c + QPointF(-w * 0.48, -h * 0.04));
    left.lineTo(c + QPointF(-w * 0.48, h * 0.30));
    left.cubicTo(c + QPointF(-w * 0.36, h * 0.20), c + QPointF(-w * 0.18, h * 0.20), c + QPointF(0, h * 0.34));
    left.closeSubpath();
    QTransform mirror;
    mirror.translate(c.x(), 0);
    mirror.scale(-1, 1);
    mirror.translate(-c.x(), 0);
    right = mirror.map(left);
    p.setPen(QPen(QColor(255, 255, 255, 230), 2));
    p.setBrush(QColor(255, 255, 255, 60));
    p.drawPath(left);
    p.drawPath(right);
    // Page lines.
    p.setPen(QPen(QColor(255, 255, 255, 140), 1.2));
    for (int i = 1; i <= 3; ++i) {
        const qreal y = c.y() + h * 0.05 * i;
        p.drawLine(QPointF(c.x() - w * 0.40, y - h * 0.02), QPointF(c.x() - w * 0.08, y + h * 0.03));
        p.drawLine(QPointF(c.x() + w * 0.40, y - h * 0.02), QPointF(c.x() + w * 0.08, y + h * 0.03));
    }
    // Cap above the book.
    const QPointF top(c.x(), r.top() + h * 0.10);
    QPolygonF board;
    board << top << top + QPointF(w * 0.30, h * 0.12) << top + QPointF(0, h * 0.24) << top + QPointF(-w * 0.30, h * 0.12);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawPolygon(board);
    p.setPen(QPen(accent, 2.4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(top + QPointF(0, h * 0.12), top + QPointF(w * 0.24, h * 0.20));
    p.drawLine(top + QPointF(w * 0.24, h * 0.20), top + QPointF(w * 0.24, h * 0.34));
    p.setPen(Qt::NoPen);
    p.setBrush(accent);
    p.drawEllipse(top + QPointF(w * 0.24, h * 0.36), w * 0.03, w * 0.03);
    p.restore();
}

// A splash picture: blue gradient, light arcs, the emblem, the program's title, the series and version.
QImage splash(const QString& title, const QString& subtitle, const QColor& accent)
{
    const QSize size(480, 300);
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    QLinearGradient bg(0, 0, size.width(), size.height());
    bg.setColorAt(0.0, kDeep);
    bg.setColorAt(0.55, kBlue);
    bg.setColorAt(1.0, QColor(0x5B, 0x9B, 0xE6));
    p.fillRect(img.rect(), bg);

    // Soft arcs across the lower right, like light on glass.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 4; ++i) {
        QRadialGradient glow(QPointF(size.width() * 0.95, size.height() * 1.25), 260 - i * 45);
        glow.setColorAt(0.0, QColor(255, 255, 255, 0));
        glow.setColorAt(0.92, QColor(255, 255, 255, 18 + i * 6));
        glow.setColorAt(1.0, QColor(255, 255, 255, 0));
        p.setBrush(glow);
        p.drawEllipse(QPointF(size.width() * 0.95, size.height() * 1.25), 260 - i * 45, 260 - i * 45);
    }

    // Accent band at the bottom.
    QLinearGradient band(0, 0, size.width(), 0);
    band.setColorAt(0.0, accent);
    band.setColorAt(1.0, accent.lighter(140));
    p.fillRect(QRect(0, size.height() - 8, size.width(), 8), band);

    drawEmblem(p, QRectF(28, 40, 120, 120), accent);

    // The title takes the largest size up to 30 pixels that fits beside the emblem.
    const QRect titleBox(160, 70, size.width() - 180, 48);
    int px = 30;
    while (px > 12 && QFontMetrics(chineseFont(px, true)).horizontalAdvance(title) > titleBox.width())
        --px;
    p.setPen(Qt::white);
    p.setFont(chineseFont(px, true));
    p.drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, title);
    p.setPen(QColor(255, 255, 255, 200));
    p.setFont(chineseFont(15, false));
    p.drawText(QRect(162, 120, size.width() - 174, 26), Qt::AlignLeft | Qt::AlignVCenter, subtitle);

    p.setPen(QPen(QColor(255, 255, 255, 90), 1));
    p.drawLine(QPointF(162, 156), QPointF(size.width() - 28, 156));

    p.setPen(QColor(255, 255, 255, 220));
    p.setFont(chineseFont(13, false));
    p.drawText(QRect(28, size.height() - 52, 300, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Halvern软件系列"));
    p.drawText(QRect(size.width() - 228, size.height() - 52, 200, 24), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("正在启动，请稍候……"));
    p.end();
    return img;
}

// A quiet tile: pale blue with a faint diagonal weave, seamless when repeated.
QImage backgroundTile()
{
    const int n = 128;
    QImage img(n, n, QImage::Format_RGB32);
    img.fill(QColor(0xE9, 0xF0, 0xFA));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor line(0xDD, 0xE7, 0xF5);
    const QColor dot(0xD2, 0xDF, 0xF1);
    p.setPen(line);
    // Diagonals with a period that divides the tile, so the edges meet.
    for (int k = -n; k < n; k += 16) {
        p.drawLine(k, 0, k + n, n);
        p.drawLine(k + n, 0, k, n);
    }
    p.setPen(Qt::NoPen);
    p.setBrush(dot);
    for (int y = 0; y < n; y += 16)
        for (int x = 0; x < n; x += 16)
            p.drawRect(x + 7, y + 7, 2, 2);
    p.end();
    return img;
}

// A 32x32 magnifier cursor with "+" or "-" in the lens, transparent around it.
QImage magnifier(bool zoomIn)
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF lens(12.5, 12.5);
    const qreal radius = 9;
    // Handle.
    p.setPen(QPen(QColor(0x33, 0x33, 0x33), 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(19.5, 19.5), QPointF(28, 28));
    p.setPen(QPen(kAmber.darker(115), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(20.5, 20.5), QPointF(27.5, 27.5));
    // Glass and rim.
    QRadialGradient glass(lens - QPointF(3, 3), radius * 1.4);
    glass.setColorAt(0.0, QColor(255, 255, 255, 245));
    glass.setColorAt(1.0, QColor(0xC9, 0xDC, 0xF5, 235));
    p.setBrush(glass);
    p.setPen(QPen(QColor(0x1B, 0x2A, 0x41), 2.2));
    p.drawEllipse(lens, radius, radius);
    // Sign.
    p.setPen(QPen(kDeep, 2.4, Qt::SolidLine, Qt::FlatCap));
    p.drawLine(lens - QPointF(4.5, 0), lens + QPointF(4.5, 0));
    if (zoomIn)
        p.drawLine(lens - QPointF(0, 4.5), lens + QPointF(0, 4.5));
    p.end();
    return img;
}

bool save(const QImage& img, const QString& path, const char* format, QTextStream& err)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        err << "cannot create the folder of " << path << Qt::endl;
        return false;
    }
    if (!img.save(path, format)) {
        err << "cannot write " << path << Qt::endl;
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        err << "usage: mkpictures <program folder>" << Qt::endl;
        return 2;
    }
    const QDir root(args.at(1));
    const QColor gradeAccent(0x4C, 0xC2, 0x8A);
    bool ok = true;
    ok &= save(splash(QStringLiteral("Halvern学籍信息管理系统"), QStringLiteral("学籍 · 异动 · 卡片 · 统计"), kAmber),
               root.filePath(QStringLiteral("System/XJStart.bmp")), "BMP", err);
    ok &= save(splash(QStringLiteral("Halvern成绩管理系统"), QStringLiteral("考试 · 成绩 · 统计 · 报名"), gradeAccent),
               root.filePath(QStringLiteral("System/CJStart.bmp")), "BMP", err);
    ok &= save(backgroundTile(), root.filePath(QStringLiteral("System/Background.bmp")), "BMP", err);
    ok &= save(magnifier(true), root.filePath(QStringLiteral("Image/ZoomIn.ico")), "ICO", err);
    ok &= save(magnifier(false), root.filePath(QStringLiteral("Image/ZoomOut.Ico")), "ICO", err);
    return ok ? 0 : 1;
}
