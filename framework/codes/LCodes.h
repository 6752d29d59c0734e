#pragma once
#include "platform/ui/WidgetsFwd.h"

#include <QDialog>

// The code-table window "代码数据管理": code types (marker rows "#Keep Kind#" of XCodeData) on the
// left, the codes of the selected type in a grid on the right. Works on the data module's
// ADOQyCodeKind and ADOQyCodes and closes both when it closes.
class TLCodesF : public QDialog {
    Q_OBJECT
public:
    explicit TLCodesF(QWidget* parent = nullptr);
    ~TLCodesF() override;

    ui::ListView* ListView1 = nullptr; // code types
    QLabel* Panel3 = nullptr;          // names the selected type above the grid
    ui::DBGrid* DBGrid1 = nullptr;     // codes of the selected type
    QLabel* StatusBar1 = nullptr;
    QToolBar* ToolBar1 = nullptr;
    QSplitter* Splitter1 = nullptr;
    QAction *ToolButton1 = nullptr, *ToolButton2 = nullptr, *ToolButton3 = nullptr, *ToolButton4 = nullptr,
            *ToolButton5 = nullptr, *ToolButton6 = nullptr;
    QMenu* PopupMenu1 = nullptr; // the list's: new type, delete type
    QMenu* PopupMenu2 = nullptr; // the grid's: add, change, delete code
    QAction *N_NewKind = nullptr, *N_DelKind = nullptr, *N_AddCode = nullptr, *N_EditCode = nullptr,
            *N_DelCode = nullptr;

    // The commands.
    void newCodeKind();
    void deleteCodeKind();
    void newCode();
    void editCode();
    void deleteCode();
    void showHelp();
    // Selecting a type (also what a click in the list does); -1 selects none.
    void selectCodeKind(int row);
    QString selectedKindName() const { return kindName_; }
    bool kindSelected() const { return kindSelected_; }

protected:
    void done(int r) override;

private:
    bool CodeValueExists(const QString& tableName, const QString& fieldName, const QString& value);
    void loadKinds();
    void updateCommands();
    void updateStatus();
    bool askText(const QString& caption, const QString& initial, int maxLength, QString& text);
    bool finishRename(int row, QString& text);
    void guarded(void (TLCodesF::*command)());

    QString kindName_;
    bool kindSelected_ = false;
};
