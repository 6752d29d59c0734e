/*
 * Imports student grades from an Excel sheet into an exam's grade table by way of an in-memory
 * trial table. The dialog's first page picks the workbook; the second picks the exam and pairs its
 * fields with sheet columns. Choosing an exam shapes the trial table through BuildTrialTable, the
 * trial import fills it through ReadTrialRows, and ImportTrialRows then writes it row by row,
 * taking finished rows out. The dialog and these functions share the trial table, whose record
 * count drives the buttons. An exam must be chosen before rows can be read, and rows read before
 * they can be written.
 */
#include "grade/transfer/DDataFromExcel.h"
#include "grade/exams/ExamGrades.h"
#include "grade/exams/ExamTables.h"
#include "framework/helpers/BusyBatch.h"
#include "grade/shell/GradeHelpers.h"
#include "grade/transfer/LDataInMsg.h"

#include "framework/helpers/Helpers.h"
#include "framework/startup/LDml.h"
#include "platform/db/UnitOfWork.h"
#include "platform/db/Error.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/excel/Error.h"
#include "platform/excel/SheetView.h"
#include "platform/excel/Worksheet.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/FolderTree.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WaitCursor.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace markvane {

namespace {

const QString Title = QStringLiteral("提示");

// These captions describe the student rather than a grade, so ImportTrialRows leaves them out of
// its update. The match is exact.
bool isFixedField(const QString& caption)
{
    return caption == QStringLiteral("姓名") || caption == QStringLiteral("学号") || caption == QStringLiteral("考号");
}

// Empty text empties the column; otherwise the text as the column's type takes it.
QVariant cellText(const QString& text) { return text.isEmpty() ? QVariant() : QVariant(text); }

} // namespace

// Gives the trial table the columns of the grade table. Only the field definitions are taken from
// the query, and rows from an earlier trial are lost.
void BuildTrialTable(db::Connection& connection, const QString& gradeTable, ds::MemTable& trial)
{
    db::Query q(&connection);
    q.setSql(QStringLiteral("Select * From ") + db::quoteName(gradeTable) + QStringLiteral(" Where ID=-1"));
    q.open();
    // The definitions are replaced below, so a table still open with the old ones is closed first.
    if (trial.active())
        trial.close();
    trial.clearFieldDefs();
    trial.clearIndexes();
    for (int i = 0; i < q.fieldCount(); ++i) {
        db::FieldDef def = q.field(i).def();
        // A sheet fills just the paired columns; a required column among the others would
        // otherwise hold up post().
        def.required = false;
        trial.addFieldDef(def);
    }
    // Grade tables may lack some of these columns, so an index is added only where the field was
    // found.
    for (const char* f : {"StudentNo", "StudentID", "ClassID", "State"})
        if (q.findField(QString::fromLatin1(f)))
            trial.addIndex(QString::fromLatin1(f), QString::fromLatin1(f));
    q.close();
    trial.createDataset();
}

// Appends sheet rows first to last, both included, one record each. It is all or nothing: an
// exception empties the trial table, along with rows that were there before the call, and returns
// false. The reason is not passed on, so the caller can only report a general failure.
bool ReadTrialRows(const excel::Worksheet& sheet, int first, int last, const QList<TExcelColumnPair>& pairs,
                   ds::MemTable& trial, const std::function<void(int)>& step)
{
    try {
        if (!trial.active())
            trial.open();
        for (int r = first; r <= last; ++r) {
            // Steps count from 1 whatever the first row is: rows 5 to 7 report 1, 2 and 3.
            if (step)
                step(r - first + 1);
            trial.append();
            for (const TExcelColumnPair& p : pairs) {
                // Worksheet rows and columns count from 1, as the spreadsheet program's Cells do.
                if (r < 1 || p.Column < 1)
                    throw excel::Error(QStringLiteral("单元格超出范围"));
                trial.fieldByName(p.FieldName).setValue(cellText(sheet.text(r, p.Column)));
            }
            trial.post();
        }
        return true;
    } catch (const std::exception&) {
        if (trial.active()) {
            // A failure while a cell is being read leaves an appended record unposted, which has
            // to be cancelled before the table is emptied.
            if (trial.state() != db::Dataset::State::Browse)
                trial.cancel();
            trial.emptyDataset();
        }
        return false;
    }
}

// Writes the trial rows to the grade table, finding each student by StudentNo, and returns how
// many rows counted as imported. Written rows and rows of unknown students are removed from the
// trial table; rows that failed with an exception stay. Both callbacks may be empty. Exceptions
// from the preparation before the loop reach the caller.
int ImportTrialRows(db::Connection& connection, const QString& gradeTable, const QString& examName,
                    const QList<TExcelColumnPair>& pairs, ds::MemTable& trial,
                    const std::function<void(const TImportLogLine&)>& log, const std::function<void(int)>& step)
{
    // The number given with a line sorts it: 0 for the opening and closing lines, 1 for a success,
    // 2 for a failure or a grade left out, -1 for a spacer.
    auto say = [&](const QString& text, int image) {
        if (log)
            log({text, image});
    };
    // With pairs for 姓名, 学号, 语文 and 数学, only the last two remain to be written.
    QList<TExcelColumnPair> subjects;
    for (const TExcelColumnPair& p : pairs)
        if (!isFixedField(p.FieldCaption))
            subjects << p;
    const QString table = db::quoteName(gradeTable);
    // The bounds of each subject, so that a grade no grid would take stays out.
    const QVariant examId = connection.scalar(QStringLiteral("Select Min(ID) From CExam Where GradeTableName=:T"),
                                              {{QStringLiteral("T"), gradeTable}});
    // A grade table that no exam names has no bounds, and its grades are then written without the
    // check below.
    const QList<TSubjectInfo> bounds = examId.isNull() ? QList<TSubjectInfo>() : ReadGradeSubjects(connection, examId.toInt());
    auto subjectOf = [&](const QString& column) -> const TSubjectInfo* {
        // Upper and lower case are ignored, so a caption that differs from the subject name only
        // in case still gets its bounds.
        for (const TSubjectInfo& s : bounds)
            if (s.SubjectName_c.compare(column, Qt::CaseInsensitive) == 0)
                return &s;
        return nullptr;
    };
    {
        // Grades go in 四舍五入 also where the table still carries an older installation's rule.
        db::UnitOfWork work(&connection);
        EnsureGradeRounding(connection, gradeTable);
        // Committed on its own, before the loop opens a transaction for each student.
        work.commit();
    }

    say(QStringLiteral("开始转入学生成绩数据……"), 0);
    say(QStringLiteral("  "), -1);
    if (!trial.active())
        trial.open();
    int written = 0, count = 0;
    fw::BusyBatch busy;
    trial.first();
    // There is no plain step forward here: a kept row is passed with next(), while after remove()
    // the loop counts on the cursor standing on the following row. Calling next() in both cases
    // would skip students.
    while (!trial.eof()) {
        const QString no = trial.fieldByName(QStringLiteral("StudentNo")).asString();
        const QString name = trial.fieldByName(QStringLiteral("Name")).asString();
        bool keep = false;
        // One transaction per student, so that a failure undoes that student alone and those
        // already committed stay.
        connection.beginTransaction();
        try {
            const QVariant id = connection.scalar(QStringLiteral("Select Min(ID) From ") + table +
                                                      QStringLiteral(" Where StudentNo=:No"),
                                                  {{QStringLiteral("No"), no}});
            // An unknown student is not an error: the line is logged, keep stays false, and the
            // row leaves the trial table like a written one.
            if (id.isNull()) {
                connection.rollback();
                say(QStringLiteral("学生 [") + name + QStringLiteral("] 没有参加[") + examName +
                        QStringLiteral("]，转入失败！"),
                    2);
            } else {
                // A grade no grid would take stays out with a line of its own; the rest of the row goes in.
                QVariantMap params{{QStringLiteral("ID"), id}};
                // With 语文 and 数学 paired, sets holds the quoted names with =:V0 and =:V1. The index
                // stands in for the name because a column name may not do as a parameter name.
                QStringList sets, leftOut;
                for (int i = 0; i < subjects.size(); ++i) {
                    const QVariant value = trial.fieldByName(subjects[i].FieldName).value();
                    if (const TSubjectInfo* subject = subjectOf(subjects[i].FieldCaption)) {
                        const QString fault = GradeValueFault(*subject, value);
                        if (!fault.isEmpty()) {
                            leftOut << GradeLeftOutLine(name, no, subjects[i].FieldCaption, value, fault);
                            // Skips the assignment, so the stored grade stays as it was instead of
                            // being emptied. Later subjects keep their own index: with V0 left
                            // out, the next is still V1.
                            continue;
                        }
                    }
                    const QString key = QStringLiteral("V") + QString::number(i);
                    sets << db::quoteName(subjects[i].FieldCaption) + QStringLiteral("=:") + key;
                    params.insert(key, value);
                }
                // With no grade to write, the statement would have an empty Set list.
                if (!sets.isEmpty())
                    connection.execute(QStringLiteral("Update ") + table + QStringLiteral(" Set ") +
                                           sets.join(QStringLiteral(", ")) + QStringLiteral(" Where ID=:ID"),
                                       params);
                connection.commit();
                // Logged after the commit, so that a row which fails in the update gets its
                // failure line and not these as well.
                for (const QString& line : leftOut)
                    say(line, 2);
                // A row whose grades were all left out is not counted as a success. A row with no
                // subjects paired at all is, although nothing was updated.
                if (!sets.isEmpty() || leftOut.isEmpty()) {
                    ++written;
                    say(QStringLiteral("学生 [") + name + QStringLiteral("] 的成绩转入成功！"), 1);
                }
            }
        } catch (const std::exception& e) {
            connection.rollback();
            keep = true;
            say(QStringLiteral("学生 [") + name + QStringLiteral("] 的成绩转入失败：") + QString::fromUtf8(e.what()), 2);
            // The user's wish to stop leaves the current row and those after it in place; the
            // closing lines and the count of written rows still follow.
            if (!busy.goOn(e, name))
                break; // the rest stays in the trial table for another try
        }
        ++count;
        if (step)
            step(count);
        if (keep)
            trial.next(); // kept for another try; nothing of it was written
        else
            trial.remove();
    }
    say(QStringLiteral("  "), -1);
    say(QStringLiteral("学生成绩数据转入完成！"), 0);
    return written;
}

// --- the window ---------------------------------------------------------------------------------

TDDataFromExcelF::TDDataFromExcelF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DDataFromExcelF"));
    setWindowTitle(QStringLiteral("从Excel导入数据"));
    ui::fillScreen(*this);
    auto* root = new QVBoxLayout(this);
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    root->addWidget(Notebook1, 1);

    // First page: the workbook.
    auto* p1 = new QWidget;
    auto* v1 = new QVBoxLayout(p1);
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("选择导入成绩的Excel文件："), p1));
    Label12 = new QLabel(p1);
    Label12->setObjectName(QStringLiteral("Label12"));
    Label13 = new QLabel(p1);
    Label13->setObjectName(QStringLiteral("Label13"));
    Label13->setStyleSheet(QStringLiteral("color: blue; font-weight: bold"));
    Label12->hide(); // the white shadow of Label13 in the old layout; kept for the path
    head->addWidget(Label13, 1);
    v1->addLayout(head);
    auto* split = new QSplitter(p1);
    split->setObjectName(QStringLiteral("Splitter1"));
    auto* left = new QWidget(split);
    auto* lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    DirectoryListBox1 = new ui::FolderTree(left);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DriveComboBox1 = DirectoryListBox1->driveBox();
    FileListBox1 = new QListWidget(left);
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    lv->addWidget(DriveComboBox1);
    lv->addWidget(DirectoryListBox1, 1);
    lv->addWidget(FileListBox1, 1);
    OleContainer1 = new excel::SheetView(split);
    OleContainer1->setObjectName(QStringLiteral("OleContainer1"));
    // Stays disabled until FileListBox1DblClick picks a workbook.
    OleContainer1->setEnabled(false);
    OleContainer1->setToolTip(QStringLiteral("双击本浏览器将打开选中文件的Excel文档"));
    split->setStretchFactor(1, 1);
    v1->addWidget(split, 1);
    Notebook1->addWidget(p1);

    // Second page: fields, columns and the trial table.
    auto* p2 = new QWidget;
    auto* v2 = new QVBoxLayout(p2);
    auto* top = new QHBoxLayout;
    auto* fieldsBox = new QVBoxLayout;
    fieldsBox->addWidget(new QLabel(QStringLiteral("选择考试："), p2));
    ComboBox1 = new QComboBox(p2);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    fieldsBox->addWidget(ComboBox1);
    ListView1 = new ui::ListView(p2);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewStyle(ui::ListView::ViewStyle::Report);
    ListView1->setColumns({QStringLiteral("字段名称"), QStringLiteral("类型")}, {96, 36});
    fieldsBox->addWidget(ListView1, 1);
    Label1 = new QLabel(QStringLiteral("当前字段： []"), p2);
    Label1->setObjectName(QStringLiteral("Label1"));
    fieldsBox->addWidget(Label1);
    top->addLayout(fieldsBox);

    auto* mid = new QVBoxLayout;
    mid->addWidget(new QLabel(QStringLiteral("对应Excel列："), p2));
    SpinEdit1 = new QSpinBox(p2);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    // Zero can be chosen, but ReadTrialRows refuses a column below 1 and the trial import then
    // fails.
    SpinEdit1->setRange(0, 50);
    SpinEdit1->setValue(1);
    mid->addWidget(SpinEdit1);
    auto* rows = new QGroupBox(QStringLiteral("从Excel列取值："), p2);
    auto* rl = new QVBoxLayout(rows);
    rl->addWidget(new QLabel(QStringLiteral("起始行："), rows));
    SpinEdit2 = new QSpinBox(rows);
    SpinEdit2->setObjectName(QStringLiteral("SpinEdit2"));
    // Both row boxes start at 0, which Button2Click takes as a range not yet chosen.
    SpinEdit2->setRange(0, 10000);
    rl->addWidget(SpinEdit2);
    rl->addWidget(new QLabel(QStringLiteral("截止行："), rows));
    SpinEdit3 = new QSpinBox(rows);
    SpinEdit3->setObjectName(QStringLiteral("SpinEdit3"));
    SpinEdit3->setRange(0, 10000);
    rl->addWidget(SpinEdit3);
    mid->addWidget(rows);
    Button1 = new QPushButton(QStringLiteral(">>"), p2);
    Button1->setObjectName(QStringLiteral("Button1"));
    mid->addWidget(Button1);
    mid->addStretch();
    top->addLayout(mid);
    Gauge1 = new QProgressBar(p2);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setOrientation(Qt::Vertical);
    Gauge1->hide();
    top->addWidget(Gauge1);

    auto* pairsBox = new QVBoxLayout;
    pairsBox->addWidget(new QLabel(QStringLiteral("字段与Excel对照表："), p2));
    ListView2 = new ui::ListView(p2);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ListView2->setViewStyle(ui::ListView::ViewStyle::Report);
    ListView2->setColumns({QStringLiteral("Excel列"), QStringLiteral("→"), QStringLiteral("字段名称"), QStringLiteral("类型")},
                          {60, 24, 68, 36});
    // Lets A1Click remove several pairs in one go.
    ListView2->setMultiSelect(true);
    pairsBox->addWidget(ListView2, 1);
    top->addLayout(pairsBox, 1);
    v2->addLayout(top, 1);

    Label11 = new QLabel(QStringLiteral("临时数据库导入查看："), p2);
    Label11->setObjectName(QStringLiteral("Label11"));
    v2->addWidget(Label11);
    DBGrid1 = new ui::DBGrid(p2);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setValueFittedColumns({QStringLiteral("StudentNo"), QStringLiteral("Name"), QStringLiteral("ExamNumber")});
    v2->addWidget(DBGrid1, 2);
    auto* gb = new QHBoxLayout;
    Button2 = new QPushButton(QStringLiteral("尝试导入(&J)"), p2);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button7 = new QPushButton(QStringLiteral("导入(&O)"), p2);
    Button7->setObjectName(QStringLiteral("Button7"));
    Button6 = new QPushButton(QStringLiteral("删除(&D)"), p2);
    Button6->setObjectName(QStringLiteral("Button6"));
    Button5 = new QPushButton(QStringLiteral("清空数据(&A)"), p2);
    Button5->setObjectName(QStringLiteral("Button5"));
    // There is nothing to work on yet; ListView2Change and DataSource1DataChange switch these on
    // as pairs and trial rows appear.
    for (QPushButton* b : {Button2, Button7, Button6, Button5}) {
        b->setEnabled(false);
        gb->addWidget(b);
    }
    gb->addStretch();
    v2->addLayout(gb);
    Notebook1->addWidget(p2);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    Button3 = new QPushButton(QStringLiteral("下一步>&>"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button4 = new QPushButton(QStringLiteral("关闭(&C)"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    bottom->addWidget(Button3);
    bottom->addWidget(Button4);
    root->addLayout(bottom);

    // Pop-up menu of the pairs, shown only while there are pairs.
    auto* menu = new QMenu(this);
    QAction* A1 = menu->addAction(QStringLiteral("全清(&A)"));
    A1->setObjectName(QStringLiteral("A1"));
    QAction* D1 = menu->addAction(QStringLiteral("删除(&D)"));
    D1->setObjectName(QStringLiteral("D1"));
    ListView2->view()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView2->view(), &QWidget::customContextMenuRequested, this, [this, menu](const QPoint& pos) {
        if (!ListView2->isEmpty())
            menu->exec(ListView2->view()->viewport()->mapToGlobal(pos));
    });
    connect(A1, &QAction::triggered, this, [this] { A1Click(true); });
    connect(D1, &QAction::triggered, this, [this] { A1Click(false); });

    connect(Button3, &QPushButton::clicked, this, &TDDataFromExcelF::Button3Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::close);
    connect(DirectoryListBox1, &ui::FolderTree::folderChanged, this, &TDDataFromExcelF::fillFiles);
    connect(FileListBox1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* it) { FileListBox1DblClick(FileListBox1->row(it)); });
    // activated comes only from a choice by the user, so setting the index in code does not
    // trigger it; that is why the end of this constructor calls ComboBox1Change itself.
    connect(ComboBox1, &QComboBox::activated, this, &TDDataFromExcelF::ComboBox1Change);
    // A row of -1 means no current field, and the label then keeps the last one shown.
    connect(ListView1, &ui::ListView::currentChanged, this, [this](int row) {
        if (row >= 0)
            Label1->setText(QStringLiteral("当前字段： [") + ListView1->item(row).caption + QStringLiteral("]"));
    });
    connect(ListView2, &ui::ListView::selectionChanged, this, &TDDataFromExcelF::ListView2Change);
    connect(Button1, &QPushButton::clicked, this, &TDDataFromExcelF::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TDDataFromExcelF::Button2Click);
    connect(Button7, &QPushButton::clicked, this, &TDDataFromExcelF::Button7Click);
    connect(Button6, &QPushButton::clicked, this, [this] {
        if (ClientDataSet1.active() && !ClientDataSet1.isEmpty())
            ClientDataSet1.remove();
        DataSource1DataChange();
    });
    connect(Button5, &QPushButton::clicked, this, [this] {
        if (ClientDataSet1.active())
            ClientDataSet1.emptyDataset();
        DataSource1DataChange();
    });

    // The empty path disables Button3, which holds the user on the first page until a workbook is
    // picked.
    SetWorkbookFile(QString());
    Notebook1->setCurrentIndex(0);
    fillFiles();
    DBGrid1->setDataset(&ClientDataSet1);
    // Rows edited or deleted in the grid keep the count and the buttons current.
    ClientDataSet1.afterPost = [this](db::Dataset&) { DataSource1DataChange(); };
    ClientDataSet1.afterDelete = [this](db::Dataset&) { DataSource1DataChange(); };
    // Without the data module the list stays empty, and the message about missing exams below is
    // what the user sees.
    if (LDmlF)
        FillExamList(&LDmlF->ADOConnShared, ComboBox1, examIds_, tableNames_);
    if (ComboBox1->count() > 0) {
        ComboBox1->setCurrentIndex(0);
        ComboBox1Change();
    } else {
        ui::info(QStringLiteral("没有提供统计分析的考试，请先建立考试后再进行数据转入！"), Title);
    }
}

TDDataFromExcelF::~TDDataFromExcelF()
{
    // Members are destroyed before the child widgets, so a grid still attached would be left
    // pointing at a dataset that is gone.
    DBGrid1->setDataset(nullptr);
    if (ClientDataSet1.active())
        ClientDataSet1.close();
}

void TDDataFromExcelF::fillFiles()
{
    FileListBox1->clear();
    FileListBox1->addItems(
        ui::FolderTree::filesOf(DirectoryListBox1->folder(), {QStringLiteral("*.xls"), QStringLiteral("*.xlsx")}));
}

// Path and button change together here, so the second page can be reached only while a workbook is
// set.
void TDDataFromExcelF::SetWorkbookFile(const QString& path)
{
    fileName_ = path;
    Button3->setEnabled(!path.isEmpty());
}

void TDDataFromExcelF::Button3Click()
{
    // There are two pages, so one button serves both ways. Its caption is chosen after the switch
    // and names the move that the next click makes.
    Notebook1->setCurrentIndex(Notebook1->currentIndex() == 0 ? 1 : 0);
    Button3->setText(Notebook1->currentIndex() == 0 ? QStringLiteral("下一步>&>") : QStringLiteral("&<<上一步"));
}

// Takes the file as the import source and shows it in the preview. The path is set before loading,
// so a preview that fails reports its reason but leaves the workbook chosen.
void TDDataFromExcelF::FileListBox1DblClick(int row)
{
    if (row < 0 || row >= FileListBox1->count())
        return;
    ui::WaitCursor wait;
    SetWorkbookFile(QDir(DirectoryListBox1->folder()).filePath(FileListBox1->item(row)->text()));
    if (fileName_.isEmpty())
        return;
    const QString shown = QStringLiteral("【") + QDir::toNativeSeparators(fileName_) + QStringLiteral("】");
    Label12->setText(shown);
    Label13->setText(shown);
    OleContainer1->setEnabled(true);
    const QString failure = OleContainer1->loadFile(fileName_);
    if (!failure.isEmpty())
        ui::info(failure, Title);
}

// Makes the chosen exam current: its fields, the grid columns and a fresh, empty trial table.
// Trial rows of the exam before are dropped, while the pairs in ListView2 stay.
void TDDataFromExcelF::ComboBox1Change()
{
    const int i = ComboBox1->currentIndex();
    if (i < 0 || !LDmlF)
        return;
    examId_ = examIds_.value(i);
    gradeTable_ = tableNames_.value(i);
    examName_ = ComboBox1->currentText();
    ListView1->clear();
    DBGrid1->setColumns({});
    // Comes after both lists were cleared, so the fields of the previous exam do not remain beside
    // the new ones.
    FillExamFieldList(&LDmlF->ADOConnShared, DBGrid1, ListView1, -1, -1, examId_.toInt());
    try {
        BuildTrialTable(LDmlF->ADOConnShared, gradeTable_, ClientDataSet1);
    } catch (const db::Error& e) {
        ui::error(e.userMessage());
    }
    AutoFitGridColumns(DBGrid1);
    if (!ListView2->isEmpty()) {
        ListView2->clearSelection();
        ListView2->setSelected(0, true);
    }
    DataSource1DataChange();
}

// Rebuilds the pairs from the visible list, which is the only place they are kept. Sub-item 0 is
// the arrow, so the field caption is sub-item 1.
QList<TExcelColumnPair> TDDataFromExcelF::pairs() const
{
    QList<TExcelColumnPair> out;
    for (int i = 0; i < ListView2->count(); ++i) {
        const ui::ListItem& it = ListView2->item(i);
        QString c = it.caption;
        // Drops the first and last character: "第12列" has four, so mid(1, 2) leaves "12". The
        // caption written in Button1Click must keep this form, or the column would read as 0.
        c = c.mid(1, c.size() - 2); // "第" n "列"
        // The data pointer is followed without a check, so each pair has to carry the field name
        // that Button1Click copies from ListView1.
        out.push_back({c.toInt(), it.subItem(1), *it.dataAs<QString>()});
    }
    return out;
}

// Pairs the current field with the column in SpinEdit1. A field and a column may each be used
// once; either repeat is refused with a message and the list stays unchanged.
void TDDataFromExcelF::Button1Click()
{
    if (ListView1->isEmpty())
        return;
    int cur = ListView1->currentRow();
    // With no current field the first one is taken, so repeated clicks can work down the list from
    // the top.
    if (cur < 0) {
        cur = 0;
        ListView1->setCurrentRow(0);
    }
    const ui::ListItem field = ListView1->item(cur);
    const QString column = SpinEdit1->text();
    for (const TExcelColumnPair& p : pairs()) {
        if (p.FieldCaption == field.caption) {
            ui::info(QStringLiteral("你已经选择了字段【") + field.caption + QStringLiteral("】的对应Excel列!"), Title);
            return;
        }
        if (QString::number(p.Column) == column) {
            ui::info(QStringLiteral("你已经选择了Excel的第【") + column + QStringLiteral("】列!"), Title);
            return;
        }
    }
    ui::ListItem pair;
    pair.caption = QStringLiteral("第") + column + QStringLiteral("列");
    pair.subItems = {QStringLiteral("→"), field.caption, field.subItem(0)};
    pair.data = field.data;
    ListView2->addItem(std::move(pair));
    // Moves on for the next click: after field 2 with column 3 come field 3 and column 4. At the
    // last field both stay. The spin box stops at its maximum of 50, where a further click reports
    // the column as taken.
    if (cur + 1 < ListView1->count()) {
        ListView1->clearSelection();
        ListView1->setCurrentRow(cur + 1);
        ListView1->setSelected(cur + 1, true);
        SpinEdit1->setValue(SpinEdit1->value() + 1);
    }
    // Called directly, since adding a pair need not change the selection that normally triggers
    // it.
    ListView2Change();
}

void TDDataFromExcelF::ListView2Change()
{
    Button2->setEnabled(!ListView2->isEmpty() && ComboBox1->count() > 0);
}

// Serves both menu items: true clears the list by selecting everything first, false removes just
// the selected pairs.
void TDDataFromExcelF::A1Click(bool all)
{
    if (all)
        ListView2->selectAll();
    const QList<int> rows = ListView2->selectedRows();
    // Goes from the back so that the remaining indexes stay valid. With rows 1 and 3 selected,
    // removing 1 first would move row 3 to 2. This relies on selectedRows() being in ascending
    // order.
    for (int i = rows.size() - 1; i >= 0; --i)
        ListView2->removeItem(rows[i]);
    ListView2Change();
}

// Brings the label and the buttons in line with the record count; a closed trial table counts as
// empty. Button2 needs an empty table here, so a second trial does not append to the rows of the
// first.
void TDDataFromExcelF::DataSource1DataChange()
{
    const int n = ClientDataSet1.active() ? ClientDataSet1.recordCount() : 0;
    Label11->setText(n == 0 ? QStringLiteral("临时数据库导入查看：")
                            : QStringLiteral("临时数据库导入查看：记录数【:") + QString::number(n) + QStringLiteral("】"));
    Button2->setEnabled(n == 0 && !ListView2->isEmpty() && ComboBox1->count() > 0);
    Button5->setEnabled(n > 0);
    Button6->setEnabled(n > 0);
    Button7->setEnabled(n > 0);
}

// Reads the chosen sheet rows into the trial table; the grade table is not touched. Equal start
// and end rows are accepted and give one record.
void TDDataFromExcelF::Button2Click()
{
    const int s = SpinEdit2->value(), e = SpinEdit3->value();
    // Only 0 and 0 together count as not chosen. A range such as 0 to 10 passes here and is
    // refused later by ReadTrialRows, since sheet rows count from 1.
    if (s == 0 && e == 0) {
        ui::info(QStringLiteral("请选择要转入EXCEL表中的起止行,以便正确导入数据！"), Title);
        return;
    }
    if (s > e) {
        ui::info(QStringLiteral("选择错误，起始行必须比截止行小！"), Title);
        return;
    }
    ui::WaitCursor wait;
    std::unique_ptr<excel::Workbook> book;
    try {
        // Whatever stops the workbook from opening gives this one message, and the trial table is
        // left as it was.
        book = excel::Workbook::open(fileName_);
    } catch (const std::exception&) {
        ui::info(QStringLiteral("不能连接MicroSoft Excel或MicroSoft Excel没有被正确安装,请检查后重试！"), Title);
        return;
    }
    // Keeps the grid from following each appended row. ReadTrialRows turns exceptions into false,
    // so the matching enableControls() below is reached on failure too.
    ClientDataSet1.disableControls();
    Gauge1->setRange(0, e - s);
    Gauge1->setValue(0);
    Gauge1->show();
    const bool ok = ReadTrialRows(*book->activeSheet(), s, e, pairs(), ClientDataSet1,
                                  [this](int n) { Gauge1->setValue(n); });
    Gauge1->hide();
    ClientDataSet1.enableControls();
    DataSource1DataChange();
    if (ok)
        ui::info(QStringLiteral("尝试导入成功!"), Title);
    else
        ui::info(QStringLiteral("尝试导入失败!请检查数据系统字段与Excel列是否对应。"), Title);
    // The columns are fitted once the values are in, as their widths depend on them.
    AutoFitGridColumns(DBGrid1);
}

// Writes the trial rows to the grade table with a progress bar and a log window. Rows that could
// not be written are still in the grid afterwards and can be tried again.
void TDDataFromExcelF::Button7Click()
{
    if (!LDmlF || !ClientDataSet1.active())
        return;
    ui::WaitCursor wait;
    ClientDataSet1.disableControls();
    // Taken before the import, because ImportTrialRows removes rows as it goes and the count would
    // shrink.
    const int n = ClientDataSet1.recordCount();
    Gauge1->setRange(0, std::max(0, n - 1));
    Gauge1->show();
    log_ = new TLDataInMsgF(this);
    log_->ProgressBar1->setRange(0, std::max(0, n - 1));
    log_->show();
    // Paints the window at once instead of waiting for the event loop, which the import below
    // holds up.
    log_->repaint();
    // Becomes null if the log window is destroyed during the import; the callbacks test it and
    // carry on without a log.
    QPointer<TLDataInMsgF> log = log_;
    try {
        // The pairs are read again from the list as it stands now, so a pair removed since the
        // trial read is not written.
        ImportTrialRows(
            LDmlF->ADOConnShared, gradeTable_, examName_, pairs(), ClientDataSet1,
            [log](const TImportLogLine& l) {
                if (log)
                    log->addLine(l.Text, l.Image);
            },
            [this, log](int k) {
                Gauge1->setValue(k);
                if (log)
                    log->ProgressBar1->setValue(k);
            });
    } catch (const std::exception&) {
        // The same clean-up as at the normal end, done before the message so that the grid already
        // shows which rows are left.
        Gauge1->hide();
        ClientDataSet1.enableControls();
        DataSource1DataChange();
        ui::info(QStringLiteral("导入数据失败!请重试"), Title);
        return;
    }
    Gauge1->hide();
    ClientDataSet1.enableControls();
    DataSource1DataChange();
}

} // namespace markvane
