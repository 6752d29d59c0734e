#pragma once
#include "framework/accounts/UserForm.h"

// Self-registration from the login dialog: creates a disabled account that an administrator must
// enable. Works on the data module's qyUsers, which the login dialog holds open.
class TLNewUserf : public TUserForm {
    Q_OBJECT
public:
    explicit TLNewUserf(QWidget* parent = nullptr);

protected:
    void okClicked() override;
};
