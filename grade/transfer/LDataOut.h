#pragma once
#include "grade/transfer/GradeTransfer.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace db { class Query; }
namespace ui { class TreeView; }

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
class TLDataOutF : public QDialog {
    Q_OBJECT
public:
    explicit TLDataOutF(QWidget* parent = nullptr);
    ~TLDataOutF() override;

    QLabel* Banner = nullptr;
    ui::TreeView* TreeView1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QTreeWidget* ListView1 = nullptr; // "确定要转出数据的班级单位"; item data: the unit's code
    QComboBox* ComboBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QPushButton* Button1 = nullptr; // "转出(&O)"
    QPushButton* Button2 = nullptr; // "取消(&C)"
    QPushButton* Button3 = nullptr; // "帮助(&H)"

    QStringList ExamIDs; // parallel to ComboBox1: the IDs of what can be written

    QStringList unitCodes() const;
    void AddSelectedUnit();
    void D1Click();
    void A1Click();
    void SpeedButton1Click();
    void ComboBox1Change();
    void Button1Click();

protected:
    TLDataOutF(const TransferOutKind& kind, QWidget* parent);

private:
    TransferOutKind kind_;
};

} // namespace markvane
