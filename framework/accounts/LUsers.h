#pragma once
#include "platform/ui/WidgetsFwd.h"

#include <QDialog>
#include <QString>

// What each item of the user manager's list holds.
struct TUserInfo {
    QString UserID;
    QString LoginState;  // "已登录" / "未登录"
    QString UserClass;   // "系统管理员" / "系统操作员"
    QString UserKind;    // "系统用户" / "自定义用户"
    QString EnableState; // "已启用" / "禁用"

    static QString className(int superUser);
};

// The user manager, for administrators: lists the accounts of LUsers and creates, edits, deletes,
// enables and disables them. Works on the data module's qyUsers, open while the window is.
class TLUsersF : public QDialog {
    Q_OBJECT
public:
    explicit TLUsersF(QWidget* parent = nullptr);
    ~TLUsersF() override;

    ui::ListView* ListView1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* Panels[4] = {};          // user state, class, kind, enable state
    QToolBar* ToolBar1 = nullptr;    // ToolButton1..ToolButton6
    QMenu* PopupMenu1 = nullptr;     // N1..N4

    void newUser();
    void properties();
    void deleteUsers();
    void enableUser(bool enable);
    void help();

    // For the account dialog: a created account joins the list; the selected one was saved.
    void addUserItem(const QString& name, int picture, const TUserInfo& info);
    void selectedUserSaved(int userClass);

    void done(int r) override;

private:
    void loadUsers();
    void selectionChanged();
    int selectedRow() const; // the first selected item with data, -1 when none
    TUserInfo* info(int row) const;
};

// The user manager while it exists.
extern TLUsersF* LUsersF;
