#pragma once
#include "platform/ui/WidgetsFwd.h"

#include <QDialog>
#include <QString>

// What the recovery wizard carries from step to step. Step: the step to show next (1, 2, 3); -1
// leaves the wizard. The typed answers live here only while the wizard runs.
struct TGetPassWordInfo {
    QString UserName;
    QString CertificateNo;
    QString Answer1;
    QString Answer2;
    qint32 Step = 1;
};

// Shows the step window that info.Step names, modally, with the record copied in and back out.
// Any other Step shows nothing.
void RunPasswordWizard(QWidget* owner, TGetPassWordInfo& info);

// What the three step windows share: caption, the three buttons and the record.
class TGetPwdStep : public QDialog {
    Q_OBJECT
public:
    TGetPassWordInfo PassWordInfo;

    QPushButton* BitBtn1 = nullptr; // "下一步>&>" or "完成(&F)"
    QPushButton* BitBtn2 = nullptr; // "&<<上一步"
    QPushButton* BitBtn3 = nullptr; // "取消(&C)"

    virtual void next() = 0;
    virtual void back() = 0;
    void cancel();

protected:
    TGetPwdStep(const QString& objectName, const QString& nextCaption, const QString& cancelQuestion, QWidget* parent);
    QVBoxLayout* body() const { return body_; }
    // Closes the window with the step to show next.
    void leave(int step, int result);

private:
    QVBoxLayout* body_;
    QString cancelQuestion_;
};

// Step 1: the user name.
class TLGetPwd1F : public TGetPwdStep {
    Q_OBJECT
public:
    explicit TLGetPwd1F(QWidget* parent = nullptr);
    QLineEdit* Edit1 = nullptr;
    void next() override;
    void back() override {}

protected:
    void showEvent(QShowEvent* e) override;
};

// Step 2: the certificate number and the two answers.
class TLGetPwd2F : public TGetPwdStep {
    Q_OBJECT
public:
    explicit TLGetPwd2F(QWidget* parent = nullptr);
    QLabel* Label1 = nullptr; // "您的…号码？"
    QLabel* Label2 = nullptr; // question one
    QLabel* Label3 = nullptr; // question two
    QLineEdit* Edit1 = nullptr; // certificate number
    QLineEdit* Edit2 = nullptr; // answer one
    QLineEdit* Edit3 = nullptr; // answer two
    void next() override;
    void back() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void keepBoxes();
    bool found_ = false;
};

// Step 3: the new password.
class TLGetPwd3F : public TGetPwdStep {
    Q_OBJECT
public:
    explicit TLGetPwd3F(QWidget* parent = nullptr);
    QLineEdit* Edit1 = nullptr; // "新  密  码："
    QLineEdit* Edit2 = nullptr; // "确认新密码："
    void next() override;
    void back() override;
};

// Whether the record passes step 2's checks against qyUsers' row of its user, which it finds
// (letter case counts). Answers that matched as plain values are stored hashed; db::Error when
// that post is refused. 0 when it passes, else the step (1 or 2) whose check failed.
int CheckRecoveryRecord(const TGetPassWordInfo& info);
