#pragma once
#include "grade/transfer/GradeTransfer.h"
#include "platform/db/Connection.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>

class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeWidget;

namespace markvane {

class TLDataInMsgF;

// Merges a grade transfer file into one exam of this installation through an editable subject map.
class TLDataInF : public QDialog {
    Q_OBJECT
public:
    explicit TLDataInF(QWidget* parent = nullptr);
    ~TLDataInF() override;

    QLabel* Banner = nullptr;
    QLineEdit* Edit1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QTreeWidget* ListView1 = nullptr; // "源科目", "->", "目标科目"
    QMenu* PopupMenu1 = nullptr;
    QPushButton* Button1 = nullptr; // "转入(&I)"
    QPushButton* Button2 = nullptr; // "取消(&C)"
    QPushButton* Button3 = nullptr; // "帮助(&H)"

    db::Connection ADOConnIn;
    QString SourceTable;
    QStringList ExamIDs; // parallel to ComboBox1
    QPointer<TLDataInMsgF> LastLog;

    SubjectMap subjectMap() const;
    // Sets the target of the selected map rows; an empty target is "不转入".
    void NO1Click(const QString& target);
    void SpeedButton1Click();
    // False when the file was refused (the message was shown).
    bool OpenSourceFile();
    void ComboBox1Change();
    void Button1Click();
};

} // namespace markvane
