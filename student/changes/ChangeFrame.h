#pragma once
#include "platform/dataset/MemTable.h"
#include "student/changes/PropertyTable.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;

namespace rolvane {

// The texts of a change window. X is the change word ("借出", "休学", ...); every text left empty
// is built from it as most windows word it.
struct ChangeTexts {
    QString title;          // "学生休学管理"
    QString word;           // X
    QString instruction;    // Label2
    QString studentsLabel;  // Label1, "休学学生："
    QString captionTitle;   // X + "属性"
    QString valueTitle;     // "录入" + X + "属性值"
    QString dateMessage;    // "您录入的日期型数据有误，请重新录入！"
    QString confirmation;   // "真的要对所选学生进行" + X + "吗？"
    QString headerLine;     // with %1 for n: "开始对 [%1 ] 个学生进行" + X + "处理……"
    QString refusalLine;    // with %1 for the name
    QString successLine;    // with %1 for the name
    QString footerLine;     // with %1 for n
    void complete();        // fills the empty texts from word
};

// The status-change form frame: a head naming the students selected in the hub's list, a
// two-column property grid with a value popup, and "确定(&O)" running the checked batch over the
// selection from the last selected item to the first. A change window is a subclass that adds its
// property rows and implements the unit of work of one student.
class TDChangeFrameF : public QDialog {
    Q_OBJECT
public:
    // students: the hub's list whose selected items the run works on (not owned).
    TDChangeFrameF(ChangeTexts texts, ui::ListView* students, QWidget* owner = nullptr);
    ~TDChangeFrameF() override;

    const ChangeTexts& texts() const { return texts_; }
    QString Placeholder() const; // "[未录入" + X + "属性]"

    // Adds a row (caption, placeholder, column). The caption names the code type of its pick list.
    void AddPropertyRow(const QString& caption, const QString& column);
    // The value of a row by its column; the placeholder when not set.
    QString PropertyValue(const QString& column);
    void SetPropertyValue(const QString& column, const QString& value);

    // The value popup of the current row (rebuilt each time); empty on the caption column.
    QMenu* BuildValuePopup();
    // The popup of the row of that column (makes it the current row); none without the row.
    QMenu* PopupFor(const QString& column);
    // What choosing a popup item does: its caption becomes the current row's value.
    void ChooseValue(const QString& caption);

    // "确定(&O)": the checked batch run. Closes the window when it completed.
    void Execute();

    ds::MemTable ClientDataSet1;
    ui::DBGrid* DBGrid1;
    QMenu* PopupMenu1;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QPushButton* Button1; // 确定(&O)
    QPushButton* Button2; // 取消(&C)

protected:
    // The detail table whose date columns the run checks.
    virtual QString detailTable() const = 0;
    // Whether the popup offers today's date on the row of that column.
    virtual bool offersToday(const QString& column) const = 0;
    // What the window adds to a value popup just built, and again as the popup opens (without adding
    // twice).
    virtual void addPopupEntries() {}
    // After the values were checked and before the confirmation: false stops the run unasked.
    virtual bool checkInput() { return true; }
    // Before the loop (state lookups); false stops the run.
    virtual bool prepareRun() { return true; }
    // One student's unit of work, all or nothing; it adds the student's line. A db error is caught
    // by the frame, which reports the student as failed and goes on.
    virtual void processStudent(int row, ui::ListItem& item, const CollectedValues& values) = 0;
    // After the result list was closed.
    virtual void afterResult() {}

    // The batch over the students selected in the hub's list, each through processStudent, between
    // the texts' header and footer lines; from the first to the last or, with lastFirst, the other way.
    void runSelection(bool lastFirst, const CollectedValues& values, std::optional<ui::WaitCursor>& wait);

    ui::ListView* students() const { return students_; }
    PropertyTable& table() { return *table_; }

private:
    ChangeTexts texts_;
    ui::ListView* students_;
    PropertyTable* table_;
};

} // namespace rolvane
