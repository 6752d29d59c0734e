#pragma once
#include "grade/transfer/GradeTransfer.h"
#include "grade/transfer/TransferWindow.h"
#include "platform/db/Connection.h"

#include <QPointer>
#include <QStringList>

class QMenu;
class QTreeWidget;

namespace markvane {

class TLDataInMsgF;

// Merges a grade transfer file into one exam of this installation through an editable subject map.
// Button1 is "转入(&I)".
class TLDataInF : public TransferWindow {
    Q_OBJECT
public:
    explicit TLDataInF(QWidget* parent = nullptr);
    ~TLDataInF() override;

    QTreeWidget* ListView1 = nullptr; // "源科目", "->", "目标科目"
    QMenu* PopupMenu1 = nullptr;

    db::Connection ADOConnIn;
    QString SourceTable;
    QPointer<TLDataInMsgF> LastLog;

    SubjectMap subjectMap() const;
    // Sets the target of the selected map rows; an empty target is "不转入".
    void NO1Click(const QString& target);
    void SpeedButton1Click() override;
    // False when the file was refused (the message was shown).
    bool OpenSourceFile();
    void ComboBox1Change() override;
    void Button1Click() override;
};

} // namespace markvane
