#pragma once
#include <QDialog>
#include <QImage>
#include <QList>
#include <QMainWindow>
#include <QPoint>

class QLabel;
class QScrollArea;
class QToolButton;

namespace rolvane {

class TLMainF;
extern TLMainF* LMainF;

// The paint box that tiles the main window's background picture.
class TPaintBox : public QWidget {
    Q_OBJECT
public:
    explicit TPaintBox(TLMainF* owner);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TLMainF* owner_;
};

// The student program's main window: the menu hub with tool bar, tiled background and a status
// bar that shows the hint of the control under the mouse.
class TLMainF : public QMainWindow {
    Q_OBJECT
public:
    explicit TLMainF(QWidget* parent = nullptr);
    ~TLMainF() override;

    const QImage& BackgroundBmp() const { return background_; }
    void setBackgroundBmp(const QImage& bmp);

    // Where the tiles of a picture go in a paint box: the first row starts one pixel left of the
    // edge, every later row at 0, until a row starts below the box.
    static QList<QPoint> tilePositions(const QSize& bitmap, const QSize& box);

    // Menu item or tool button by name (tool buttons are named "ToolButtonN").
    QAction* command(const QString& name) const;
    QToolButton* toolButton(const QString& name) const;

    // What the login calls: user management and its tool button only for administrators.
    void enableUserManagement(bool superUser);

    QAction* U1 = nullptr;          // "用户管理(&U)"
    QToolButton* ToolButton1 = nullptr;
    QLabel* StatusBar1 = nullptr;   // the status bar's one panel
    QScrollArea* ScrollBox1 = nullptr;
    TPaintBox* PaintBox1 = nullptr;

    // The commands of this window.
    void exitProgram() { close(); }
    void showCodes();
    void showUnitSet();
    void showStateCfg();
    void showToSchl();
    void showToShl();
    void showStuMang();
    void showClsOver();
    void showDbOut();
    void showDBentry();
    void showOverStu();
    void showStuMangQy();
    void showTotals();
    void showKpgl();
    void showKpglQy();
    void showHealth();
    void showSign();
    void showSduMlg();
    void showHortPunish();
    void showSurprize();
    void compactDatabase();
    void showHelp();
    void showAbout();
    void showDataCfg();
    void editPassword();
    void manageUsers();
    void showBakDB();
    void showRestoreDB();
    void clearData();

protected:
    void closeEvent(QCloseEvent* e) override;
    bool event(QEvent* e) override;

private:
    void buildMenus();
    QImage background_;
};

// The hidden data-configuration window.
class TLDataCfgF : public QDialog {
    Q_OBJECT
public:
    explicit TLDataCfgF(QWidget* parent = nullptr);
};

} // namespace rolvane
