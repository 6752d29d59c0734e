#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "grade/transfer/GradeTransfer.h"

#include <QDialog>

class QTreeWidget;

namespace markvane {

class TLDataInMsgF;
// The log window most recently created; AddLogLine writes to it.
extern TLDataInMsgF* LDataInMsgF;

// The import log: one line with a picture per step, a progress bar, and saving the lines as text.
// Modeless; frees itself when closed.
class TLDataInMsgF : public QDialog {
    Q_OBJECT
public:
    explicit TLDataInMsgF(QWidget* owner);
    ~TLDataInMsgF() override;

    QLabel* Label1 = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QTreeWidget* InfoListView = nullptr; // one column "处理信息"
    QPushButton* Button1 = nullptr;      // "保存信息(&S)"
    QPushButton* Button4 = nullptr;      // "关闭(&C)"
    QPushButton* Button5 = nullptr;      // "帮助(&H)"

    // image: 0 heading, 1 success, 2 failure, -1 none (blank line).
    static void AddLogLine(const QString& text, int image);
    void addLine(const QString& text, int image);
    QStringList lines() const;
    // Writes the lines to `path` in the system code page; false when the file cannot be written.
    bool saveLines(const QString& path) const;
    // An import's log lines and its progress, shown here.
    ImportLog logger();
    ImportProgress progress();

    void Button1Click();
};

} // namespace markvane
