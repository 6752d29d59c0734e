/*
 * Holds the shared frame of the passing and failing lists, the grade test both use, and the
 * passing list itself. A derived ListStudents prepares ClientDataSet1, reads the pass points
 * through readCounted and hands listRows a function that judges the current student and may append
 * a result row. The grid, the printout and the export all work from ClientDataSet1, which is kept
 * in memory. DTempQuery is shared by the subject reads, so each of them closes it when done.
 */
#include "grade/exams/DSetIfPassExam.h"

#include "framework/export/DDataToExcel.h"
#include "framework/helpers/Helpers.h"
#include "framework/startup/LDml.h"
#include "framework/reports/LRepGrid.h"
#include "framework/reports/LRepInfo.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/text/Numbers.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WaitCursor.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace markvane {

namespace {
const QString Title = QStringLiteral("提示");
const QColor KeyColour(228, 230, 204);
}

// Works through the caller's query, replacing its SQL and leaving it closed on success and on
// failure alike. Computed subjects (InputKind 1) are left out, so the pass tests never look at
// them.
QList<CountedSubject> ReadCountedSubjects(db::Query& temp, int examId)
{
    QList<CountedSubject> out;
    temp.close();
    temp.setSql(QStringLiteral("Select * from CSubjects Where (ExamID=") + QString::number(examId) +
                QStringLiteral(") and (SubjectKind = 0) and (InputKind <> 1) Order By SubjectIndex, ID"));
    temp.open();
    try {
        for (temp.first(); !temp.eof(); temp.next()) {
            // Surrounding blanks are tolerated, so " 60 " reads as 60, but "60.5" and an empty
            // text both fail toInt and end the whole read.
            const QString point = temp.fieldByName(QStringLiteral("PassPoint")).asString().trimmed();
            bool ok = false;
            const int value = point.toInt(&ok);
            if (!ok)
                throw db::Error(QStringLiteral("'") + point + QStringLiteral("' 不是有效的整数。"));
            out.push_back({temp.fieldByName(QStringLiteral("SubjectName_c")).asString(), value});
        }
    } catch (...) {
        // Closed before rethrowing, so the next user of the query does not find it open on a
        // half-read result.
        temp.close();
        throw;
    }
    temp.close();
    return out;
}

qint64 GradeReading(const db::Field& grade)
{
    return grade.isNull() ? 0 : text::roundHalfEven(grade.asFloat());
}

// The rounded grade is compared, not the stored one. With a pass point of 60, 59.5 becomes 60 and
// passes while 59.4 becomes 59 and fails; with 61, 60.5 goes to the even 60 and fails. An empty
// grade passes only when the pass point is 0 or less.
bool GradePasses(const db::Field& grade, int passPoint) { return GradeReading(grade) >= passPoint; }

TDSetIfExamListF::TDSetIfExamListF(const char* name, QWidget* owner) : QDialog(owner)
{
    setObjectName(QString::fromLatin1(name));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    ui::fillScreen(*this);
    DTempQuery = std::make_unique<db::Query>(&LDmlF->ADOConnShared);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    // Builds one tool button and ties it to a member function. The handler captures h by value
    // because it runs long after this local lambda is gone.
    auto tool = [this](const char* n, QStyle::StandardPixmap icon, void (TDSetIfExamListF::*h)()) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(n));
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
        ToolBar1->addWidget(b);
        connect(b, &QToolButton::clicked, this, ui::guarded([this, h] { (this->*h)(); }));
        return b;
    };
    ToolButton1 = tool("ToolButton1", QStyle::SP_DriveFDIcon, &TDSetIfExamListF::ToolButton1Click);
    ToolButton2 = tool("ToolButton2", QStyle::SP_ArrowForward, &TDSetIfExamListF::ToolButton2Click);
    ToolButton3 = tool("ToolButton3", QStyle::SP_DialogHelpButton, &TDSetIfExamListF::ToolButton3Click);
    ToolButton4 = tool("ToolButton4", QStyle::SP_DialogCloseButton, &TDSetIfExamListF::ToolButton4Click);

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid shows a computed list, and nothing here writes ClientDataSet1 back to the database,
    // so editing, inserting and deleting are all turned off.
    DBGrid1->setReadOnly(true);
    DBGrid1->setValueFittedColumns({QStringLiteral("StudentNo"), QStringLiteral("ExamNumber")});
    DBGrid1->setIndicator(false);
    DBGrid1->setAllowInsert(false);
    DBGrid1->setAllowDelete(false);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusPanel0 = new QLabel(StatusBar1);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setFixedWidth(250);
    StatusPanel1 = new QLabel(StatusBar1);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setFixedWidth(400);
    StatusBar1->addWidget(StatusPanel0);
    StatusBar1->addWidget(StatusPanel1);

    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(ToolBar1);
    l->addWidget(DBGrid1, 1);
    l->addWidget(StatusBar1);
}

TDSetIfExamListF::~TDSetIfExamListF()
{
    // The grid is a child widget and is deleted by the QWidget base destructor, after the member
    // ClientDataSet1 is already destroyed. Detaching it first keeps it from holding a pointer to a
    // dead dataset.
    DBGrid1->setDataset(nullptr);
    ClientDataSet1.close();
    DTempQuery->close();
}

// Starts the table definition over, dropping earlier fields and rows. The caller adds its own
// fields after these three and then calls createDataset. Sizes count GBK bytes, in which a Chinese
// character takes two, so the 12 of Name holds six of them.
void TDSetIfExamListF::addTextFields(ds::MemTable& t)
{
    t.close();
    t.clearFieldDefs();
    t.setSizesInGbkBytes(true);
    t.addFieldDef(QStringLiteral("Name"), db::FieldType::String, 12);
    t.addFieldDef(QStringLiteral("StudentNo"), db::FieldType::String, 15);
    t.addFieldDef(QStringLiteral("ExamNumber"), db::FieldType::String, 15);
}

void TDSetIfExamListF::readCounted(int examId, QList<CountedSubject>& out)
{
    // If the read throws, SubjectNames and PassPoints keep their former contents, since they are
    // cleared only afterwards. Once filled, the two lists run in parallel: the same index means
    // the same subject.
    out = ReadCountedSubjects(*DTempQuery, examId);
    SubjectNames.clear();
    PassPoints.clear();
    for (const CountedSubject& s : out) {
        SubjectNames << s.name;
        PassPoints << QString::number(s.passPoint);
    }
}

ui::GridColumn TDSetIfExamListF::plainColumn(const QString& field, int width)
{
    ui::GridColumn c;
    c.fieldName = field;
    c.title = field;
    c.width = width;
    return c;
}

void TDSetIfExamListF::showColumns(const std::vector<ui::GridColumn>& more)
{
    std::vector<ui::GridColumn> cols;
    const std::pair<const char*, const char*> keys[] = {{"StudentNo", "学号"}, {"Name", "姓名"}, {"ExamNumber", "考号"}};
    for (const auto& [f, t] : keys) {
        ui::GridColumn c;
        c.fieldName = QString::fromLatin1(f);
        c.title = QString::fromUtf8(t);
        c.width = 60;
        c.color = KeyColour;
        cols.push_back(c);
    }
    // The key columns come first, so the caller's columns follow in the order given.
    cols.insert(cols.end(), more.begin(), more.end());
    DBGrid1->setDataset(&ClientDataSet1);
    DBGrid1->setColumns(cols);
}

// The row function must leave the cursor of dataset where it is, because the loop here advances
// it. Afterwards dataset stands at its end and ClientDataSet1 at its first row.
void TDSetIfExamListF::listRows(db::Dataset& dataset, const std::function<void()>& row, const QString& resultText)
{
    dataset.disableControls();
    ClientDataSet1.disableControls();
    // Enables the controls from a destructor, so they come back even when row throws halfway. The
    // order is the reverse of the disabling above.
    struct Resume {
        db::Dataset& a;
        db::Dataset& b;
        ~Resume()
        {
            b.enableControls();
            a.enableControls();
        }
    } resume{dataset, ClientDataSet1};
    for (dataset.first(); !dataset.eof(); dataset.next())
        row();
    ClientDataSet1.first();
    showCounts(dataset, resultText);
}

// resultText has to begin with the closing bracket, because the opening one and the count are put
// in front of it: 3 rows give "[3" followed by the text.
void TDSetIfExamListF::showCounts(const db::Dataset& dataset, const QString& resultText)
{
    StatusPanel0->setText(QStringLiteral("[当前单位] 有 [") + QString::number(dataset.recordCount()) +
                          QStringLiteral("] 个学生参加考试。"));
    StatusPanel1->setText(QStringLiteral("[") + QString::number(ClientDataSet1.recordCount()) + resultText);
}

void TDSetIfExamListF::ToolButton1Click()
{
    if (!ClientDataSet1.active() || ClientDataSet1.recordCount() == 0) {
        ui::info(QStringLiteral("没有可打印的数据！"), Title);
        return;
    }
    PrintGridReport(nullptr, DBGrid1, &ClientDataSet1, QStringLiteral("Totals.rep"),
                    QStringLiteral("报表管理器 -- ") + windowTitle(), windowTitle());
}

void TDSetIfExamListF::ToolButton2Click()
{
    ExportGridRows(this, DBGrid1, ClientDataSet1, Title);
}

void TDSetIfExamListF::ToolButton3Click()
{
    // With no help file set, or none on disk, the button does nothing.
    if (!LDmlF->HelpFile.isEmpty() && QFileInfo::exists(LDmlF->HelpFile))
        ShowHtmlHelp(this, LDmlF->HelpFile, 0, 0);
}

void TDSetIfExamListF::ToolButton4Click() { close(); }

TDSetIfPassExamF::TDSetIfPassExamF(QWidget* owner) : TDSetIfExamListF("DSetIfPassExamF", owner) {}

void TDSetIfPassExamF::ListStudents(db::Dataset& dataset, int examId)
{
    // The result shows every numeric subject, typed or computed.
    DBGrid1->setDataset(nullptr);
    // The columns depend on the exam, so the table is rebuilt on each call. The grid was detached
    // above and is attached again by showColumns once the new table exists.
    addTextFields(ClientDataSet1);
    QStringList numeric;
    DTempQuery->close();
    // Unlike ReadCountedSubjects, this sets no condition on InputKind, so computed subjects get a
    // column although they are not tested.
    DTempQuery->setSql(QStringLiteral("Select * from CSubjects Where (ExamID=") + QString::number(examId) +
                       QStringLiteral(") and (SubjectKind = 0) Order By SubjectIndex, ID"));
    DTempQuery->open();
    for (DTempQuery->first(); !DTempQuery->eof(); DTempQuery->next())
        numeric << DTempQuery->fieldByName(QStringLiteral("SubjectName_c")).asString();
    DTempQuery->close();
    for (const QString& n : numeric)
        ClientDataSet1.addFieldDef(n, db::FieldType::Float);
    ClientDataSet1.createDataset();
    std::vector<ui::GridColumn> cols;
    for (const QString& n : numeric)
        cols.push_back(plainColumn(n, 45));
    showColumns(cols);

    QList<CountedSubject> counted;
    readCounted(examId, counted);
    // Looks each grade field up once, before the walk; the pointers are then read again at every
    // row. They stay usable only while dataset keeps its fields.
    std::vector<std::pair<db::Field*, int>> tests;
    for (const CountedSubject& s : counted)
        tests.push_back({&dataset.fieldByName(s.name), s.passPoint});
    listRows(
        dataset,
        [&] {
            // One failed subject is enough to drop the student. With no counted subjects the loop
            // has nothing to reject, and every student is listed.
            for (const auto& [f, point] : tests)
                if (!GradePasses(*f, point))
                    return;
            ClientDataSet1.append();
            // Copies by field name, so the keys and all numeric grades come over unrounded: a 59.5
            // that passed as 60 is shown as 59.5. A field dataset does not have stays empty.
            for (int i = 0; i < ClientDataSet1.fieldCount(); ++i) {
                db::Field& to = ClientDataSet1.field(i);
                if (const db::Field* from = dataset.findField(to.fieldName()))
                    to.setValue(from->value());
            }
            ClientDataSet1.post();
        },
        QStringLiteral("] 个学生所有科目均及格。"));
}

} // namespace markvane
