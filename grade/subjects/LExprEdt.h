#pragma once
#include "platform/ui/WidgetsFwd.h"
#include <QDialog>
#include <QList>

class QPlainTextEdit;

namespace markvane {

class TLSubjSetF;

// The formula and condition editor of the subject settings' current computed subject.
class TLExprEdtF : public QDialog {
    Q_OBJECT
public:
    explicit TLExprEdtF(TLSubjSetF* owner);

    ui::ListView* ListView1 = nullptr;
    QList<QToolButton*> SpeedButtons; // SpeedButton1 .. SpeedButton26
    QLabel* Panel4 = nullptr;
    QLabel* Panel5 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPlainTextEdit* Memo2 = nullptr;
    QPushButton* Button1 = nullptr; // "确定(&O)"
    QPushButton* Button2 = nullptr; // "取消(&C)"

    QPlainTextEdit* target() const { return target_; }
    void setTarget(QPlainTextEdit* edit);
    // Puts text at the target's caret (a selection stays) and moves the caret behind it.
    void insertText(const QString& text);
    void OKClick();

protected:
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    TLSubjSetF* owner_;
    QPlainTextEdit* target_ = nullptr;
};

} // namespace markvane
