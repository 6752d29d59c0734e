#pragma once
#include "platform/ui/WidgetsFwd.h"
#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

#include <functional>

class QPlainTextEdit;
namespace db { class Connection; }

namespace rolvane {

// A class whose graduation date has come.
struct TOverClass {
    int ID = 0;
    QString name; // UnitCode_c
};

// Current classes (CodeKind 1) whose OverDate is `today` or earlier, in table order.
QList<TOverClass> DueClasses(db::Connection& shared, const QDate& today);

// Graduates one class as one unit of work: every student row is copied into XOverStudents with
// OverDate `today`, the attending students leave XStudents (those not attending, StudentKind 2,
// stay), and the class becomes CodeKind 2. All or nothing; raises (and writes nothing) on failure.
// `progress` gets the number of copied rows and the total. Returns the number of copied rows.
int GraduateClass(db::Connection& shared, int classId, const QDate& today,
                  const std::function<void(int done, int total)>& progress = {});

// "班级毕业管理": picks the classes due and graduates them.
class TLClsOverF : public QDialog {
    Q_OBJECT
public:
    explicit TLClsOverF(QWidget* owner = nullptr);

    // Moves the selected items of one list to the other; nothing when the source holds the placeholder.
    void MoveSelectedItems(ui::ListView* source, ui::ListView* target);
    void graduate(); // 确定毕业(&O)

    QStackedWidget* Notebook1;
    QWidget *Step1, *Step2;
    QLabel *Label1, *Label2, *Label3;
    ui::ListView* ListView1; // 当前可以毕业的班级
    ui::ListView* ListView2; // 确定要毕业的班级
    QPushButton *BtnRight, *BtnAllRight, *BtnLeft, *BtnAllLeft;
    QPushButton* BtnOk;     // 确定毕业(&O)
    QPushButton* BtnCancel; // 取消(&C)
    QPushButton* BtnClose;  // 关闭(&C)
    QPushButton* BtnHelp;   // 帮助(&H)
    QPlainTextEdit* Memo1;
    QProgressBar* ProgressBar1;

private:
    void loadClasses();
    void appendToLastLine(const QString& text);
};

} // namespace rolvane
