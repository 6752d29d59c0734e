/*
 * Builds the start-up picture window in one pass: a bitmap chosen by program fills it, or a drawn
 * gradient with the program's title when the bitmap is absent or unreadable, and the version label
 * lies on top.
 */
#include "framework/startup/LStart.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>

namespace {

// The picture the splash carries itself, used when the System folder has none.
QPixmap builtInPicture(fw::Program program)
{
    QPixmap pm(340, 227);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, 227);
    g.setColorAt(0, QColor(0x3a, 0x6e, 0xc6));
    g.setColorAt(1, QColor(0x0b, 0x2f, 0x7a));
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::white);
    QFont f = p.font();
    f.setPointSize(16);
    f.setBold(true);
    p.setFont(f);
    p.drawText(pm.rect().adjusted(0, 0, 0, -30), Qt::AlignCenter, fw::programTitle(program));
    return pm;
}

} // namespace

TLStartF::TLStartF(fw::Program program, QWidget* parent)
    : QWidget(parent, Qt::SplashScreen | Qt::FramelessWindowHint)
{
    // The data module's splashStatus finds the splash by this object name; with another name its
    // waiting messages would not appear.
    setObjectName(QStringLiteral("LStartF"));
    setFixedSize(340, 227);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(0, 0, 340, 227);
    Image1->setScaledContents(true);
    Image1->setCursor(Qt::WaitCursor);
    const QString file = program == fw::Program::Student ? QStringLiteral("XJStart.bmp") : QStringLiteral("CJStart.bmp");
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("System/") + file);
    QPixmap pm;
    // A file that exists but fails to load also leaves loaded_ false, so the drawn picture is
    // used.
    loaded_ = QFile::exists(path) && pm.load(path);
    Image1->setPixmap(loaded_ ? pm : builtInPicture(program));
    Label1 = new QLabel(QStringLiteral("V2.0"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont bf = Label1->font();
    bf.setBold(true);
    Label1->setFont(bf);
    Label1->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    Label1->adjustSize();
    // Needs the size set by adjustSize; the label ends 12 pixels from the right edge and 10 from
    // the bottom.
    Label1->move(340 - Label1->width() - 12, 227 - Label1->height() - 10);
    // On a 1920x1080 screen at the origin this is (959,539) - (169,113), so the window goes to
    // (790,426).
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}
