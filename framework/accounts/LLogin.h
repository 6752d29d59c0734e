#pragma once
#include "platform/ui/WidgetsFwd.h"

#include <QComboBox>
#include <QDialog>
#include <functional>

// The user-name box of the login: a plain edit line while it offers fewer than two names, a combo
// box with a drop-down list (that also takes typing) otherwise.
class TLoginNameBox : public QComboBox {
    Q_OBJECT
public:
    explicit TLoginNameBox(QWidget* parent = nullptr);
    void setDropDown(bool on);
    bool dropDown() const { return dropDown_; }
    void showPopup() override;

private:
    bool dropDown_ = true;
};

// The login dialog of both programs. It works on the data module's qyUsers, which it opens when
// created and closes when it closes. A program with a main window passes what enables its
// user-management command; it is called with whether the user is an administrator.
class TLLoginF : public QDialog {
    Q_OBJECT
public:
    explicit TLLoginF(std::function<void(bool isSuperUser)> enableUserManagement = {}, QWidget* parent = nullptr);
    ~TLLoginF() override;

    int LoginSucceeded = 0;

    TLoginNameBox* Edit1 = nullptr; // user name
    QLineEdit* Edit2 = nullptr;     // password
    QPushButton* BitBtn1 = nullptr; // "确定(&O)"
    QPushButton* BitBtn2 = nullptr; // "取消(&C)"
    QPushButton* BitBtn3 = nullptr; // fold-out "高级&>>>"
    QWidget* Panel2 = nullptr;      // the fold-out part
    QPushButton* NewUserLink = nullptr; // "新用户注册"
    QPushButton* GetPwdLink = nullptr;  // "取回密码"

    void okClicked();
    void toggleFoldOut();
    void fitHeight();
    void newUser();
    void getPassword();

    void done(int r) override;

private:
    void fillUserNames();
    void rememberName(const QString& name);
    void closeUsers();
    // Hidden while self-registration or the recovery wizard runs, without ending a running exec().
    void hideForChild();
    void showAfterChild();

    std::function<void(bool)> enableUserManagement_;
    bool folded_ = false;
    bool hiddenForChild_ = false;
};
