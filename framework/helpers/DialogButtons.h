#pragma once

class QDialog;
class QHBoxLayout;
class QPushButton;

// The buttons along a dialog's foot: Button1 "确定(&O)", Button2 "取消(&C)" closing the dialog and, with
// `help`, Button3 "帮助(&H)", disabled since there is no help to show. `row` holds them on the right;
// what Button1 does is the dialog's own.
struct DialogButtons {
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* help = nullptr;
    QHBoxLayout* row = nullptr;
};
DialogButtons MakeDialogButtons(QDialog* owner, bool help = false);
