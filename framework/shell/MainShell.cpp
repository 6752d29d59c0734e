/*
 * Implements the common main window: a tiled background, a hint panel, and the compacting and help
 * commands. Setup creates the paint box, scroll area and panel, then the command table is built,
 * its user-management entries are looked up by name, and the background is loaded. The paint box
 * keeps no picture of its own but reads the window's at each paint. Database and file paths come
 * from the global data module, and the functions using it do nothing without it.
 */
#include "framework/shell/MainShell.h"

#include "framework/helpers/Helpers.h"
#include "framework/shell/CommandTable.h"
#include "framework/backup/LCompactDB.h"
#include "framework/startup/LDml.h"
#include "platform/db/Files.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"

#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QPainter>
#include <QScrollArea>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolButton>

#include <optional>

namespace fw {

QList<QPoint> tilePositions(const QSize& bitmap, const QSize& box, int firstRowX)
{
    QList<QPoint> out;
    // A zero-width picture would never advance x, and the loop would not end.
    if (bitmap.width() <= 0 || bitmap.height() <= 0)
        return out;
    int x = firstRowX, y = 0;
    do {
        out << QPoint(x, y);
        x += bitmap.width();
        // A 100x50 picture in a 250x60 box with firstRowX 20 gives x = 20, 120, 220 at y 0, then
        // 0, 100, 200 at y 50; the next row, at 100, is below the box.
        if (x > box.width()) {
            x = 0;
            y += bitmap.height();
        }
    } while (y <= box.height());
    return out;
}

QImage loadBackground()
{
    QImage img;
    if (!LDmlF)
        return img;
    const QString bg = LDmlF->SystemPath + QStringLiteral("Background.bmp");
    if (QFileInfo(bg).isFile() && img.load(bg))
        return img;
    return QImage();
}

bool showStatusTip(QEvent* e, QLabel* statusPanel)
{
    if (e->type() != QEvent::StatusTip)
        return false;
    // Every new hint replaces the panel's text.
    statusPanel->setText(static_cast<QStatusTipEvent*>(e)->tip());
    return true;
}

void compactSharedDatabase(QWidget* parent, bool hourglass)
{
    if (!LDmlF)
        return;
    TLCompactDBF wait(parent);
    // The wait window stays until this function returns, as it is a local object.
    wait.showAndPaint();
    // Closing the connection closes every dataset open on it.
    LDmlF->ADOConnShared.close();
    bool done;
    QString why;
    {
        // The optional makes the cursor depend on hourglass, and the block destroys it before a
        // failure message appears.
        std::optional<ui::WaitCursor> cursor;
        if (hourglass)
            cursor.emplace();
        done = db::CompactDatabase(LDmlF->DatasPath + QStringLiteral("HVShared.mdb"),
                                   LDmlF->DatasPath + QStringLiteral("HVCompact.MDB"), &why);
    }
    if (!done)
        ui::info(QStringLiteral("未能成功压缩数据！") + (why.isEmpty() ? QString() : QStringLiteral("\n") + why));
    // Reopened whether or not compacting succeeded, because the program goes on using this
    // connection.
    LDmlF->ADOConnShared.open();
}

void showHelpFile(QWidget* parent)
{
    if (LDmlF && !LDmlF->HelpFile.isEmpty() && QFileInfo(LDmlF->HelpFile).isFile())
        ShowHtmlHelp(parent, LDmlF->HelpFile, 0, 0);
}

void TMainShell::setBackgroundBmp(const QImage& bmp)
{
    // Before the main area exists the picture is only stored; the paint box picks it up when it
    // first paints.
    background_ = bmp;
    if (PaintBox1)
        PaintBox1->update();
}

QAction* TMainShell::command(const QString& name) const { return findChild<QAction*>(name); }

QToolButton* TMainShell::toolButton(const QString& name) const { return findChild<QToolButton*>(name); }

void TMainShell::enableUserManagement(bool superUser) { fw::enableUserManagement(*this, superUser); }

void TMainShell::setUpMainArea(Program program, int firstRowX, const QString& status)
{
    setObjectName(QStringLiteral("LMainF"));
    setWindowTitle(programTitle(program));
    PaintBox1 = new TTilePaintBox(this, firstRowX);
    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    // Lets the paint box grow with the scroll area, so the tiles cover the whole visible area.
    ScrollBox1->setWidgetResizable(true);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setWidget(PaintBox1);
    setCentralWidget(ScrollBox1);

    StatusBar1 = new QLabel(status, this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setMinimumWidth(100);
    statusBar()->addWidget(StatusBar1, 1);
}

void TMainShell::findUserCommands()
{
    U1 = command(QStringLiteral("U1"));
    ToolButton1 = toolButton(QStringLiteral("ToolButton1"));
}

void TMainShell::showInstalledBackground()
{
    const QImage bg = loadBackground();
    // Without a loadable picture the current background stays as it is.
    if (!bg.isNull())
        setBackgroundBmp(bg);
}

bool TMainShell::event(QEvent* e)
{
    // Consuming the hint keeps QMainWindow from showing it as a temporary status bar message,
    // which would cover the panel.
    if (showStatusTip(e, StatusBar1))
        return true;
    return QMainWindow::event(e);
}

TTilePaintBox::TTilePaintBox(TMainShell* owner, int firstRowX) : QWidget(owner), owner_(owner), firstRowX_(firstRowX)
{
    setObjectName(QStringLiteral("PaintBox1"));
}

void TTilePaintBox::paintEvent(QPaintEvent*)
{
    const QImage& bmp = owner_->BackgroundBmp();
    if (bmp.isNull())
        return;
    QPainter p(this);
    for (const QPoint& pt : tilePositions(bmp.size(), size(), firstRowX_))
        p.drawImage(pt, bmp);
}

} // namespace fw
