#pragma once
#include "grade/transfer/TransferWindow.h"
#include "platform/db/Connection.h"

#include <QPointer>
#include <QStringList>

namespace markvane {

class TLDataInMsgF;

// Merges the candidates of a registration transfer file into one registration book of this installation.
// Edit1 is "源数据：", ComboBox1 "转入到：" (ExamIDs holds the books' IDs), Button1 "转入(&I)".
class TLSignDataInF : public TransferWindow {
    Q_OBJECT
public:
    explicit TLSignDataInF(QWidget* parent = nullptr);
    ~TLSignDataInF() override;

    db::Connection ADOConnIn;
    QPointer<TLDataInMsgF> LastLog;

    void SpeedButton1Click() override;
    // False when the file was refused (the message was shown).
    bool OpenSourceFile();
    void ComboBox1Change() override;
    void Button1Click() override;
};

} // namespace markvane
