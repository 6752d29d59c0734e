#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "platform/db/Connection.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QGridLayout;

namespace db { class Query; }

namespace markvane {

class TLDataInMsgF;

// What the transfer-out and transfer-in windows share: the banner, the file row, the list of exams
// (or books) to write or merge into, and the button row. Each part is made when the window lays it
// out, so that the focus order follows its own layout.
class TransferWindow : public QDialog {
    Q_OBJECT
public:
    ~TransferWindow() override;

    QLabel* Banner = nullptr;
    QLineEdit* Edit1 = nullptr;          // the transfer file, read-only
    QToolButton* SpeedButton1 = nullptr; // "…"
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button1 = nullptr; // the transfer itself
    QPushButton* Button2 = nullptr; // "取消(&C)"
    QPushButton* Button3 = nullptr; // "帮助(&H)", when the window has one

    QStringList ExamIDs; // parallel to ComboBox1: the IDs of its rows

    virtual void SpeedButton1Click() = 0;
    virtual void ComboBox1Change() = 0;
    virtual void Button1Click() = 0;

protected:
    TransferWindow(const QString& objectName, const QString& caption, const QString& banner, QWidget* parent);

    // The window's column, the banner at its top.
    QVBoxLayout* body() const { return body_; }
    void addFileRow(QGridLayout* grid, int row, const QString& label);
    void addListRow(QGridLayout* grid, int row, const QString& label);
    // Button3 (help) only when `help`.
    void addButtons(const QString& transferText, bool help = true);
    // Fills ComboBox1 (nameField) and ExamIDs (ID) from `list`, opened if need be and closed with the
    // window; nothing is chosen.
    void fillList(db::Query& list, const QString& nameField);

private:
    QVBoxLayout* body_ = nullptr;
    db::Query* list_ = nullptr;
};

// What the transfer-in windows share: the transfer file (Edit1, opened on ADOConnIn) and the log window
// of the last import.
class TransferInWindow : public TransferWindow {
    Q_OBJECT
public:
    ~TransferInWindow() override;

    db::Connection ADOConnIn;
    QPointer<TLDataInMsgF> LastLog;

    // Asks for the transfer file (see pickSource).
    void SpeedButton1Click() override;
    // False when the file was refused (the message was shown).
    bool OpenSourceFile();

protected:
    using TransferWindow::TransferWindow;

    // The rows "源数据：" (the file) and "转入到：" (the list) at the foot of the window's column.
    QGridLayout* addSourceRows();

    // Opens ADOConnIn on Edit1's file; a refusal raises db::Error with a message for users.
    virtual void openSource() = 0;
    // Asks for the transfer file; a file picked is shown in Edit1. False when none was picked.
    bool pickSource();
    // A list chosen before the file is refused with "请先选择源数据！" and unchosen again.
    bool sourceChosen();
    // Button1 off and a new log window shown, kept as LastLog.
    TLDataInMsgF* startLog();
};

} // namespace markvane
