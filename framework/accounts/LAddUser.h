#pragma once
#include "framework/accounts/UserForm.h"

// The account dialog of the user manager: creates an enabled account, or (edit mode) saves the class
// and the recovery data of one. Works on qyUsers while the user manager holds it open.
class TLAddUserF : public TUserForm {
    Q_OBJECT
public:
    explicit TLAddUserF(QWidget* parent = nullptr);

    int IsNewUser = 1;
    QString EditUserID;

    // Edit mode for the account with this UserID: fills the boxes from its row (answers and passwords
    // stay empty) and makes name and passwords read-only. False when the row is gone.
    bool loadAccount(const QString& userID);

protected:
    void okClicked() override;
};
