#pragma once
#include "platform/ui/WidgetsFwd.h"

#include <QDialog>
#include <QList>

// The account fields shared by the self-registration and the account dialog: name, password and
// confirmation, user class, certificate kind and number, two questions with their answers.
class TUserForm : public QDialog {
    Q_OBJECT
public:
    QLineEdit* Edit1 = nullptr;     // user name
    QLineEdit* Edit2 = nullptr;     // password
    QLineEdit* Edit3 = nullptr;     // confirmation
    QComboBox* ComboBox1 = nullptr; // "系统操作员" (0), "系统管理员" (1)
    QComboBox* ComboBox2 = nullptr; // certificate kind, also free text
    QLineEdit* Edit4 = nullptr;     // certificate number
    QLineEdit* Edit5 = nullptr;     // question one
    QLineEdit* Edit6 = nullptr;     // answer one
    QLineEdit* Edit7 = nullptr;     // question two
    QLineEdit* Edit8 = nullptr;     // answer two
    QPushButton* BitBtn1 = nullptr; // create / register / save
    QPushButton* BitBtn2 = nullptr; // "返回(&R)"
    QPushButton* BitBtn3 = nullptr; // help (does nothing)
    QLabel* Label1 = nullptr;       // note on the basic fields
    QLabel* Label2 = nullptr;       // note on the protection fields

protected:
    TUserForm(const QString& objectName, const QString& caption, const QString& okCaption, const QString& basicNote,
              QWidget* parent);

    // Every protection field holds something after trimming; an empty answer box counts when its flag says so.
    bool protectionComplete(bool answer1Kept = false, bool answer2Kept = false) const;
    // Empties every box, the certificate kind and the class choice, and focuses the name.
    void clearFields();
    void updateOk();
    virtual void okClicked() = 0;

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QWidget*> order_; // Enter moves along these
};
