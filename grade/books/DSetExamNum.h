#pragma once
#include "platform/ui/WidgetsFwd.h"
#include <QDialog>
#include <QStringList>

namespace markvane {

class TDSignMangF;

// Links the open registration book to an exam and reads its candidates' exam numbers from that
// exam's grade table; the blank item removes the link and the numbers.
class TDSetExamNumF : public QDialog {
    Q_OBJECT
public:
    explicit TDSetExamNumF(TDSignMangF* owner);
    ~TDSetExamNumF() override;

    QLabel* Banner = nullptr;
    QComboBox* ComboBox1 = nullptr; // "招生考试名称："; item 0 is " " (no exam)
    QPushButton* Button1 = nullptr; // "确定(&O)"
    QPushButton* Button2 = nullptr; // "取消(&C)"

    QStringList GradeTableNames; // parallel to ComboBox1
    int InitialExamIndex = -1;
    bool Changed = false; // the book's link or numbers were written

    void SetCurrentExamName(const QString& name);
    void Button1Click();

private:
    TDSignMangF* owner_;
};

} // namespace markvane
