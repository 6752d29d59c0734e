#pragma once
#include "platform/db/Connection.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace markvane {

class TLDataInMsgF;

// Merges the candidates of a registration transfer file into one registration book of this installation.
class TLSignDataInF : public QDialog {
    Q_OBJECT
public:
    explicit TLSignDataInF(QWidget* parent = nullptr);
    ~TLSignDataInF() override;

    QLabel* Banner = nullptr;
    QLineEdit* Edit1 = nullptr; // "源数据："
    QToolButton* SpeedButton1 = nullptr;
    QComboBox* ComboBox1 = nullptr; // "转入到："
    QPushButton* Button1 = nullptr; // "转入(&I)"
    QPushButton* Button2 = nullptr; // "取消(&C)"

    db::Connection ADOConnIn;
    QStringList SignIDs; // parallel to ComboBox1
    QPointer<TLDataInMsgF> LastLog;

    void SpeedButton1Click();
    // False when the file was refused (the message was shown).
    bool OpenSourceFile();
    void ComboBox1Change();
    void Button1Click();
};

} // namespace markvane
