#pragma once
#include "platform/ui/WidgetsFwd.h"

#include <QDialog>

// The one-line input box "输入数据": OK is enabled exactly while the line holds text.
class TLIptBoxF : public QDialog {
    Q_OBJECT
public:
    explicit TLIptBoxF(QWidget* parent = nullptr);

    // Caption, initial text, the line's maximum length in GBK bytes (a Chinese character takes two)
    // and the help context.
    void InitBox(const QString& caption, const QString& text, int maxLength, int helpContext);
    QString GetInputText() const;
    // OK: refuses a changed text longer than the width, with a message, and keeps the box open.
    void accept() override;
    int helpContext() const { return helpContext_; }
    int maxLength() const { return maxBytes_; }

    QLineEdit* Edit1 = nullptr;
    QPushButton* Button1 = nullptr; // 确定(&O)
    QPushButton* Button2 = nullptr; // 取消(&C)

private:
    void updateButtons();
    int maxBytes_ = 32767;
    QString initial_;
    class Validator;
    Validator* validator_ = nullptr;
    int helpContext_ = 0;
};
