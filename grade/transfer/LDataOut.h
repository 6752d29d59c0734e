#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "grade/transfer/GradeTransfer.h"
#include "grade/transfer/TransferWindow.h"

#include <QStringList>

class QTreeWidget;

namespace db { class Query; }

namespace markvane {

// What a transfer-out window writes: its texts, the list of what it can write and the export itself.
struct TransferOutKind {
    QString objectName, caption, banner, listLabel;
    db::Query* list = nullptr; // its rows fill ComboBox1 (nameField) and ExamIDs (ID)
    QString nameField;
    QString filePrefix; // the default file name: DBOutPath + prefix + today's short date + ".MDB"
    QString question;
    ExportResult (*exportFile)(db::Connection& shared, const QString& target, int id, const QStringList& unitCodes,
                               const QString& compactTemp) = nullptr;
};

// Writes one exam's grades for chosen units into a grade transfer file.
// Button1 is "转出(&O)"; ExamIDs are the IDs of what can be written.
class TLDataOutF : public TransferWindow {
    Q_OBJECT
public:
    explicit TLDataOutF(QWidget* parent = nullptr);

    ui::TreeView* TreeView1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QTreeWidget* ListView1 = nullptr; // "确定要转出数据的班级单位"; item data: the unit's code

    QStringList unitCodes() const;
    void AddSelectedUnit();
    void D1Click();
    void A1Click();
    void SpeedButton1Click() override;
    void ComboBox1Change() override;
    void Button1Click() override;

protected:
    TLDataOutF(const TransferOutKind& kind, QWidget* parent);

private:
    TransferOutKind kind_;
};

} // namespace markvane
