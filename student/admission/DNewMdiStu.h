#pragma once
#include "platform/ui/WidgetsFwd.h"
#include <QDialog>
#include <QStringList>

namespace rolvane {

// The admitted-student dialog: adds rows to the admission list (staying open, cleared after each
// save) or corrects its current row (closing after the save). It writes through the data module's
// ADOQyToSchl and reads AddMode and ColumnFields of the admission list window.
class TDNewMdiStuF : public QDialog {
    Q_OBJECT
public:
    explicit TDNewMdiStuF(QWidget* parent = nullptr);

    bool addMode() const { return addMode_; }

    // Inputs, named after the XToSchool columns they serve.
    QLineEdit* Name = nullptr;
    QComboBox* Sex = nullptr;
    QLineEdit* BornDate1 = nullptr; // year
    QLineEdit* BornDate2 = nullptr; // month
    QLineEdit* BornDate3 = nullptr; // day
    QComboBox* Folk = nullptr;
    QComboBox* NativePlace = nullptr;
    QComboBox* PoliticsInfo = nullptr;
    QLineEdit* HouseholderName = nullptr;
    QLineEdit* Tel = nullptr;
    QLineEdit* Postalcode = nullptr;
    QLineEdit* HomeAddress = nullptr;
    QLineEdit* Score = nullptr;
    QPushButton* Button1 = nullptr; // 新增(&N) / 修改(&M)
    QPushButton* Button2 = nullptr; // 取消(&C)

    // The save button.
    void save();
    // What leaving a date part does: its number brought into range.
    void wrapDatePart(QLineEdit* part);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void fillCodes();
    void fillFromRow();
    void clearInputs();
    void nameChanged();
    // The birth date to write ("" for none); false when the save must stop.
    bool birthDateText(QString& text);
    void writeRow();
    void guarded(void (TDNewMdiStuF::*command)());
    QComboBox* comboFor(const QString& field) const;
    QLineEdit* editFor(const QString& field) const;

    bool addMode_ = true;
    QStringList columnFields_;
};

} // namespace rolvane
