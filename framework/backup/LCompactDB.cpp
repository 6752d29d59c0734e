/*
 * Shows a fixed-size wait window and keeps it drawn while the thread is busy compacting.
 * showAndPaint waits for the window to appear, paints it and registers keepPainted as the
 * compaction ticker, which repaints on each call; the destructor takes the ticker away again.
 */
#include "framework/backup/LCompactDB.h"

#include "platform/db/Files.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

TLCompactDBF::TLCompactDBF(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("LCompactDBF"));
    setWindowTitle(QStringLiteral("压缩数据库"));
    auto* l = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("为使系统达到最佳性能，Halvern正在压缩您的数据，请稍候……"), this);
    text->setObjectName(QStringLiteral("Label1"));
    l->addWidget(text);
    l->setContentsMargins(24, 20, 24, 20);
    setFixedSize(sizeHint());
}

namespace {

// Paint and window-system events only: no input, and no timer starts other work meanwhile.
constexpr QEventLoop::ProcessEventsFlags PaintOnly = QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers;

} // namespace

// The ticker captures this window, so it must be removed before the window goes.
TLCompactDBF::~TLCompactDBF() { db::setCompactionTicker({}); }

void TLCompactDBF::showAndPaint()
{
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    show();
    // The window system maps the window a moment later; painted before that, it stays blank.
    QElapsedTimer mapped;
    // The wait ends once the window is exposed or after a second, so a window that never gets
    // exposed cannot hold up the compaction.
    mapped.start();
    while (windowHandle() && !windowHandle()->isExposed() && mapped.elapsed() < 1000)
        QApplication::processEvents(PaintOnly, 20);
    repaint();
    QApplication::processEvents(PaintOnly);
    db::setCompactionTicker([this] { keepPainted(); });
}

void TLCompactDBF::keepPainted()
{
    if (!isVisible())
        return;
    repaint();
    QApplication::processEvents(PaintOnly);
}
