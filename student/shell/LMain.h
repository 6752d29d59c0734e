#pragma once
#include "framework/shell/MainShell.h"

#include <QDialog>

namespace rolvane {

class TLMainF;
extern TLMainF* LMainF;

// The student program's main window: the menu hub with tool bar, tiled background and a status
// bar that shows the hint of the control under the mouse.
// The first row of its tiles starts one pixel left of the edge.
class TLMainF : public fw::TProgramShell<TLMainF, -1> {
    Q_OBJECT
public:
    explicit TLMainF(QWidget* parent = nullptr);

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
};

// The hidden data-configuration window.
class TLDataCfgF : public QDialog {
    Q_OBJECT
public:
    explicit TLDataCfgF(QWidget* parent = nullptr);
};

} // namespace rolvane
