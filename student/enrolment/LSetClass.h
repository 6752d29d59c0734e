#pragma once
#include "student/enrolment/Enrolment.h"
#include "student/enrolment/LToShl.h"

#include <QDialog>
#include <vector>

class QRadioButton;
class QStackedWidget;

namespace rolvane {

// The automatic assignment dialog "自动分班处理": the user picks target classes and their quotas,
// then the students without class are dealt out by score, or by sex and score. Opened by the
// enrolment window, whose list it reads and whose items of assigned students it removes.
class TLSetClassF : public QDialog {
    Q_OBJECT
public:
    explicit TLSetClassF(TLToShlF* owner);

    int Unassigned = 0; // students without class when the dialog opened

    QStackedWidget* Pages = nullptr;
    QLabel* Label1 = nullptr;  // the explanation
    QLabel* Label2 = nullptr;  // 未分班学生总数：
    ui::ListView* SourceClassView = nullptr;
    ui::ListView* ClassListView = nullptr;
    QPushButton* AddButton = nullptr;    // >
    QPushButton* AddAllButton = nullptr; // >>
    QRadioButton* RadioButton1 = nullptr; // by score
    QRadioButton* RadioButton2 = nullptr; // by sex and score
    QPushButton* StartButton = nullptr;  // 开始分班(&S)
    QPushButton* CancelButton = nullptr; // 取消分班(&C)
    QMenu* PopupMenu1 = nullptr;
    QAction *N_SetQuota = nullptr, *N_Delete = nullptr, *N_Clear = nullptr;
    QLabel* Label3 = nullptr; // the run page's text
    ui::ListView* InfoListView = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* CloseButton = nullptr; // 关闭(&C)

    void addSelected();
    void addAll();
    void removeSelected();
    void clearTargets();
    void editQuota();
    // A finished edit of a target's quota; false restores the previous one.
    bool acceptQuota(int row, QString& text);
    // Enter in the target list.
    void enterPressed();
    void start();
    std::vector<TClassInfo> targets() const;
    bool hasTargets() const;
    void updateButtons();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void addTarget(const QString& id, const QString& name);
    void emptyTargets(const QString& hint);
    void addInfo(const QString& text, int image);
    TLToShlF* owner_;
    bool quotaAccepted_ = false;
};

} // namespace rolvane
