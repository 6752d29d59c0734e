#pragma once
#include "grade/transfer/GradeTransfer.h"
#include "grade/transfer/TransferWindow.h"

#include <QStringList>

class QMenu;
class QTreeWidget;

namespace markvane {

// Merges a grade transfer file into one exam of this installation through an editable subject map.
// Button1 is "转入(&I)".
class TLDataInF : public TransferInWindow {
    Q_OBJECT
public:
    explicit TLDataInF(QWidget* parent = nullptr);

    QTreeWidget* ListView1 = nullptr; // "源科目", "->", "目标科目"
    QMenu* PopupMenu1 = nullptr;

    QString SourceTable;

    SubjectMap subjectMap() const;
    // Sets the target of the selected map rows; an empty target is "不转入".
    void NO1Click(const QString& target);
    void ComboBox1Change() override;
    void Button1Click() override;

protected:
    void openSource() override;
};

} // namespace markvane
