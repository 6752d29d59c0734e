#pragma once
#include "platform/ui/WidgetsFwd.h"
#include <QDialog>
#include <QList>

namespace markvane {

class TLOpenExamF;
extern TLOpenExamF* LOpenExamF;

// The way into the workbench: every exam, the request for a new one ("新建考试…", ID -1), and deleting
// an exam that is not open. openExams: the IDs of the workbench's open tabs.
class TLOpenExamF : public QDialog {
    Q_OBJECT
public:
    explicit TLOpenExamF(QWidget* parent = nullptr, QList<int> openExams = {});

    int SelectedExamID = -2; // -1 a new exam

    ui::ListView* ListView1 = nullptr;
    QLabel* Label2 = nullptr; // "删除考试…"
    QPushButton* Button1 = nullptr; // "确定(&O)"
    QPushButton* Button2 = nullptr; // "取消(&C)"

    void OKClick();
    void DeleteClick();

private:
    void loadList();
    QList<int> openExams_;
};

} // namespace markvane
