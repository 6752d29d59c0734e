#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "grade/transfer/LDataInMsg.h"
#include "platform/dataset/MemTable.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QListWidget;
namespace db { class Connection; }
namespace excel { class SheetView; class Worksheet; }
namespace ui { class DBGrid; class FolderTree; class ListView; }

// Grades typed in an Excel workbook brought into an exam's saved grade table: worksheet columns are
// paired with fields of the exam, a range of rows is read into a trial table, then each trial row
// is matched to a student of the grade table by student number.
namespace markvane {

// One worksheet column paired with a field of the exam.
struct TExcelColumnPair {
    int Column = 0;        // 1-based worksheet column
    QString FieldCaption;  // "学号", "姓名", "考号" or the subject's name
    QString FieldName;     // the grade-table column
};

// The trial table takes the field definitions of the grade table, empty.
void BuildTrialTable(db::Connection& connection, const QString& gradeTable, ds::MemTable& trial);

// Appends worksheet rows first..last to the trial table, each pair's cell as text into its column.
// False when anything fails (a row or column 0, a text the column's type rejects, a column the
// table lacks): the whole trial table is emptied then.
bool ReadTrialRows(const excel::Worksheet& sheet, int first, int last, const QList<TExcelColumnPair>& pairs,
                   ds::MemTable& trial, const std::function<void(int)>& step = {});

// One line of an import log: its text and picture (0 heading, 1 taken, 2 refused, -1 none).
struct TImportLogLine {
    QString Text;
    int Image = -1;
};

// Writes the subject columns of each trial row into the grade-table row with its student number;
// student number, name and exam number are never written. Each row is a unit of work: a row that
// fails is rolled back, logged and kept in the trial table; the others leave it, matched or not.
// Answers the rows written.
int ImportTrialRows(db::Connection& connection, const QString& gradeTable, const QString& examName,
                    const QList<TExcelColumnPair>& pairs, ds::MemTable& trial,
                    const std::function<void(const TImportLogLine&)>& log,
                    const std::function<void(int)>& step = {});

class TDDataFromExcelF : public QDialog {
    Q_OBJECT
public:
    explicit TDDataFromExcelF(QWidget* parent = nullptr);
    ~TDDataFromExcelF() override;

    void SetWorkbookFile(const QString& path);
    QString workbookFile() const { return fileName_; }
    QList<TExcelColumnPair> pairs() const;
    ds::MemTable& trialTable() { return ClientDataSet1; }
    TLDataInMsgF* lastLog() const { return log_; }

    // First page
    QComboBox* DriveComboBox1 = nullptr;
    ui::FolderTree* DirectoryListBox1 = nullptr;
    QListWidget* FileListBox1 = nullptr;
    excel::SheetView* OleContainer1 = nullptr;
    QLabel* Label12 = nullptr;
    QLabel* Label13 = nullptr;
    // Second page
    QComboBox* ComboBox1 = nullptr;
    ui::ListView* ListView1 = nullptr;
    QLabel* Label1 = nullptr;
    QSpinBox* SpinEdit1 = nullptr;
    QSpinBox* SpinEdit2 = nullptr;
    QSpinBox* SpinEdit3 = nullptr;
    QPushButton* Button1 = nullptr;
    QProgressBar* Gauge1 = nullptr;
    ui::ListView* ListView2 = nullptr;
    ui::DBGrid* DBGrid1 = nullptr;
    QLabel* Label11 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button6 = nullptr;
    QPushButton* Button5 = nullptr;
    // Bottom bar
    QStackedWidget* Notebook1 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;

    void FileListBox1DblClick(int row);
    void ComboBox1Change();
    void Button1Click();
    void A1Click(bool all);
    void Button2Click();
    void Button7Click();
    void Button3Click();

private:
    void fillFiles();
    void ListView2Change();
    void DataSource1DataChange();

    QString fileName_;
    QStringList examIds_, tableNames_;
    QString examId_, examName_, gradeTable_;
    ds::MemTable ClientDataSet1;
    QPointer<TLDataInMsgF> log_; // the import log, which frees itself when closed
};

inline TDDataFromExcelF* DDataFromExcelF = nullptr;

} // namespace markvane
