#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "platform/dataset/MemTable.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace db { class Connection; class Dataset; class Field; class Query; }
namespace ui { class DBGrid; struct GridColumn; }

namespace markvane {

// A typed numeric subject of an exam, with its pass point as a whole number.
struct CountedSubject {
    QString name; // SubjectName_c, the grade column
    int passPoint = 0;
};

// The exam's typed numeric subjects in the order the database returns them. A pass point that is
// empty or not a whole number raises db::Error.
QList<CountedSubject> ReadCountedSubjects(db::Query& temp, int examId);

// A grade as a whole number: rounded half to even, an empty grade reading as 0.
qint64 GradeReading(const db::Field& grade);
bool GradePasses(const db::Field& grade, int passPoint);

// The common frame of the passing and failing lists: full screen, print, Excel export, help, close.
class TDSetIfExamListF : public QDialog {
    Q_OBJECT
public:
    ~TDSetIfExamListF() override;

    // Fills the list from the workbench's rows (which must hold at least one row).
    virtual void ListStudents(db::Dataset& dataset, int examId) = 0;

    void ToolButton1Click(); // print
    void ToolButton2Click(); // Excel export
    void ToolButton3Click(); // help
    void ToolButton4Click(); // close

    QToolBar* ToolBar1;
    QToolButton* ToolButton1;
    QToolButton* ToolButton2;
    QToolButton* ToolButton3;
    QToolButton* ToolButton4;
    ui::DBGrid* DBGrid1;
    QStatusBar* StatusBar1;
    QLabel* StatusPanel0;
    QLabel* StatusPanel1;
    ds::MemTable ClientDataSet1;
    std::unique_ptr<db::Query> DTempQuery;
    QStringList SubjectNames;
    QStringList PassPoints;

protected:
    TDSetIfExamListF(const char* name, QWidget* owner);
    void readCounted(int examId, QList<CountedSubject>& out);
    void showCounts(const db::Dataset& dataset, const QString& resultText);
    static void addTextFields(ds::MemTable& t);
    // A column titled with its field's name.
    static ui::GridColumn plainColumn(const QString& field, int width);
    // DBGrid1 shows ClientDataSet1: 学号, 姓名 and 考号 in the key colour, then `more`.
    void showColumns(const std::vector<ui::GridColumn>& more);
    // Runs `row` at each row of `dataset` with the controls of both datasets held, then shows the
    // first result and the counts.
    void listRows(db::Dataset& dataset, const std::function<void()>& row, const QString& resultText);
};

// "各科目均及格学生名单": the students who passed every typed numeric subject, with all numeric grades.
class TDSetIfPassExamF : public TDSetIfExamListF {
    Q_OBJECT
public:
    explicit TDSetIfPassExamF(QWidget* owner = nullptr);
    void ListStudents(db::Dataset& dataset, int examId) override;
};

} // namespace markvane
