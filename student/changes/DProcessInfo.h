#pragma once
#include "platform/ui/WidgetsFwd.h"
#include <QDialog>
#include <QString>
#include <QStringList>

namespace rolvane {

// "处理结果": the lines of a batch run, one per student between a header and a footer, each with
// the picture of its kind (0 header, 1 success, 2 refused or error, -1 the blank separator).
class TDProcessInfoF : public QDialog {
    Q_OBJECT
public:
    explicit TDProcessInfoF(QWidget* owner = nullptr);
    ~TDProcessInfoF() override;

    void AddLine(const QString& text, int imageIndex);
    QStringList lines() const;
    QList<int> imageIndexes() const;

    // "保存信息(&S)": asks for a file in the Temp folder and writes the lines to it.
    void SaveInfo();

    ui::ListView* InfoListView;
    QLabel* Label1;
    QPushButton* Button1; // 保存信息(&S), hidden unless the creator shows it
    QPushButton* Button4; // 关闭(&C)
    QPushButton* Button3; // 帮助(&H)
};

// The result list of the running batch, while one exists.
extern TDProcessInfoF* DProcessInfoF;

// Appends a line to the current result list; nothing when there is none.
void AddInfoLine(const QString& text, int imageIndex);

// Writes the lines to the file in the system code page, one a line with CRLF ends, replacing it.
// False (and a message) when the file cannot be written.
bool SaveInfoLines(const QStringList& lines, const QString& fileName);

} // namespace rolvane
