#pragma once
#include "platform/ui/WidgetsFwd.h"
#include <QDialog>

namespace markvane {

// Opens a registration book, asks for a new one (first item, ID -1) or deletes a book that is not open.
// openSignId: the workbench's open book (-2 none).
class TDOpenSignF : public QDialog {
    Q_OBJECT
public:
    explicit TDOpenSignF(QWidget* parent = nullptr, int openSignId = -2);

    int SelectedSignID = -2;

    ui::ListView* ListView1 = nullptr;
    QPushButton* Button1 = nullptr; // "确定(&O)"
    QPushButton* Button2 = nullptr; // "取消(&C)"
    QPushButton* Button3 = nullptr; // "帮助(&H)"
    QLabel* Label1 = nullptr;       // "删除招生报名登记…"

    void Button1Click();
    void Label1Click();

private:
    int openSignId_;
};

} // namespace markvane
