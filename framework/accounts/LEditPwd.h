#pragma once
#include "platform/ui/WidgetsFwd.h"

#include <QDialog>

// Every user changes his own password here. Works on qyUsers, open while the dialog is.
class TLEditPwdF : public QDialog {
    Q_OBJECT
public:
    explicit TLEditPwdF(QWidget* parent = nullptr);
    ~TLEditPwdF() override;

    QLabel* Label1 = nullptr;
    QLineEdit* Edit1 = nullptr; // old password
    QLineEdit* Edit2 = nullptr; // new password
    QLineEdit* Edit3 = nullptr; // confirmation
    QPushButton* BitBtn1 = nullptr; // "确定(&O)"
    QPushButton* BitBtn2 = nullptr; // "取消(&C)"
    QPushButton* BitBtn3 = nullptr; // help (does nothing)

    void okClicked();
    void done(int r) override;

private:
    bool found_ = false; // qyUsers stands on the current user's row
};
