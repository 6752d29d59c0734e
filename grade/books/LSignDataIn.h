#pragma once
#include "grade/transfer/TransferWindow.h"

namespace markvane {

// Merges the candidates of a registration transfer file into one registration book of this installation.
// Edit1 is "源数据：", ComboBox1 "转入到：" (ExamIDs holds the books' IDs), Button1 "转入(&I)".
class TLSignDataInF : public TransferInWindow {
    Q_OBJECT
public:
    explicit TLSignDataInF(QWidget* parent = nullptr);

    void SpeedButton1Click() override;
    void ComboBox1Change() override;
    void Button1Click() override;

protected:
    void openSource() override;
};

} // namespace markvane
