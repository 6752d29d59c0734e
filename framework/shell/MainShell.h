#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "framework/shell/CommandTable.h"
#include "framework/startup/AppInfo.h"

#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPoint>
#include <QSize>
#include <QString>

class QEvent;

namespace fw {

class TTilePaintBox;

// What both programs' main windows are around their command tables: a scroll box holding the paint
// box that tiles the background picture, a status bar with one panel for hints, and the commands
// that work on the installation as a whole.

// Where the tiles of a picture go in a paint box: the first row starts at firstRowX, every later
// row at 0, until a row would start below the box.
QList<QPoint> tilePositions(const QSize& bitmap, const QSize& box, int firstRowX);

// The installation's "Background.bmp"; null when there is none or it does not load.
QImage loadBackground();

// A hint event shows in the panel (an empty one too); true when e was one.
bool showStatusTip(QEvent* e, QLabel* statusPanel);

// Compacts the school database with the wait window shown; the connection is closed meanwhile.
void compactSharedDatabase(QWidget* parent, bool hourglass);

// The help file, when the installation has one.
void showHelpFile(QWidget* parent);

// The part of a program's main window that both programs share: the background picture, the hint
// panel, finding commands by name and the rights a login grants.
class TMainShell : public QMainWindow {
    Q_OBJECT
public:
    const QImage& BackgroundBmp() const { return background_; }
    void setBackgroundBmp(const QImage& bmp);

    // Menu item or tool button by name (tool buttons are named "ToolButtonN", their actions too).
    QAction* command(const QString& name) const;
    QToolButton* toolButton(const QString& name) const;

    // What the login calls: user management and its tool button only for administrators.
    void enableUserManagement(bool superUser);

    QAction* U1 = nullptr; // "用户管理(&U)"
    QToolButton* ToolButton1 = nullptr;
    QLabel* StatusBar1 = nullptr; // the status bar's one panel
    QScrollArea* ScrollBox1 = nullptr;
    TTilePaintBox* PaintBox1 = nullptr;

protected:
    using QMainWindow::QMainWindow;
    // The program's main window: its name and title, the scroll box around the paint box whose
    // first row of tiles starts at firstRowX, the hint panel with its first text, the menus and
    // tool bar of the command table, and the installation's background.
    template <class W>
    void setUpShell(W& window, Program program, int firstRowX, const QString& status,
                    const std::vector<CommandMenu<W>>& menus, std::span<const char* const> toolOrder)
    {
        setUpMainArea(program, firstRowX, status);
        buildCommandTable(window, menus, toolOrder);
        findUserCommands();
        showInstalledBackground();
    }
    bool event(QEvent* e) override;

private:
    // The installation's background, when it has one.
    void showInstalledBackground();
    void setUpMainArea(Program program, int firstRowX, const QString& status);
    // After the command table is built.
    void findUserCommands();
    QImage background_;
};

// A program's main window W: its command table's vocabulary, the program's pointer to the window
// (cleared when that window goes), and the tiles' first row starting at FirstRowX.
template <class W, int FirstRowX>
class TProgramShell : public TMainShell {
public:
    using Command = MenuCommand<W>;
    using Menu = CommandMenu<W>;
    static inline const Command& Sep = CommandSeparator<W>;

    // Where the tiles of a picture go in a paint box (fw::tilePositions from FirstRowX).
    static QList<QPoint> tilePositions(const QSize& bitmap, const QSize& box)
    {
        return fw::tilePositions(bitmap, box, FirstRowX);
    }

    ~TProgramShell() override
    {
        if (current_ == this)
            current_ = nullptr;
    }

protected:
    TProgramShell(QWidget* parent, W*& current) : TMainShell(parent), current_(current) {}
    // Called by W's constructor: from then on `current` is this window.
    void setUpShell(Program program, const QString& status, const std::vector<Menu>& menus,
                    std::span<const char* const> toolOrder)
    {
        W& window = static_cast<W&>(*this);
        current_ = &window;
        TMainShell::setUpShell(window, program, FirstRowX, status, menus, toolOrder);
    }

private:
    W*& current_;
};

// The paint box that tiles its main window's background picture.
class TTilePaintBox : public QWidget {
    Q_OBJECT
public:
    TTilePaintBox(TMainShell* owner, int firstRowX);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TMainShell* owner_;
    int firstRowX_;
};

} // namespace fw
