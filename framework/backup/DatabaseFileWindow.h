#pragma once
#include "platform/ui/WidgetsFwd.h"

#include <QDialog>
#include <QString>

namespace fw {

// The form the backup and restore windows share: two lines of text, a read-only file row with its
// "…" button, and an action and a cancel button; the action is enabled while a file is chosen.
class DatabaseFileWindow : public QDialog {
    Q_OBJECT
public:
    struct Texts {
        QString objectName, caption, intro, prompt, okText, cancelText;
    };

    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;          // the chosen file, read-only
    QToolButton* SpeedButton1 = nullptr; // "…"
    QPushButton* BitBtn1 = nullptr;      // the action
    QPushButton* BitBtn2 = nullptr;      // cancel

    virtual void chooseFile() = 0;
    virtual void okClicked() = 0;

protected:
    DatabaseFileWindow(const Texts& texts, QWidget* parent);

    // The school database's file; empty without the data module.
    static QString liveFile();
    // The chosen file, or empty when none is chosen, there is no data module, or it is the school
    // database itself (`liveFileMessage` is then shown).
    QString chosenFile(const QString& liveFileMessage) const;
    // The action again as far as a file is chosen, after a failure.
    void enableAction();
};

} // namespace fw
