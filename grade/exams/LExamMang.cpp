/*
 * Runs the exam workbench: each opened exam gets a tab with a class tree and a grade grid over a
 * working copy of its grade table. OpenExam builds the copy, creates the page and fills the tree;
 * selecting a node then loads that unit's rows through unitChanged. Posted rows land in the copy
 * and mark the page as changed, and saveActive writes them back to the grade table. Pages live in
 * pages_ by exam ID, while the Cur members point at the front tab's dataset, tree and grid, so
 * PageControl1Change must run after a tab switch. Closing goes through closeActive, which asks
 * about unsaved grades before destroyPage drops the copy.
 */
#include "grade/exams/LExamMang.h"
#include "grade/exams/LExamNum.h"
#include "grade/exams/DSetIfNoPassExam.h"
#include "grade/exams/DSetIfPassExam.h"
#include "grade/exams/ExamWork.h"
#include "grade/exams/LMultIpt.h"
#include "grade/exams/ExamGrades.h"
#include "grade/exams/ExamWork.h"
#include "grade/shell/GradeHelpers.h"
#include "grade/exams/LNewExam.h"
#include "grade/exams/LOpenExam.h"
#include "grade/subjects/LSubjSet.h"
#include "grade/teachers/LTeachers.h"

#include "framework/helpers/ClassTree.h"
#include "framework/export/DDataToExcel.h"
#include "framework/filter/LFilter.h"
#include "framework/reports/LRepGrid.h"
#include "framework/reports/LRepInfo.h"
#include "framework/helpers/Helpers.h"
#include "framework/startup/LDml.h"
#include "framework/startup/RunWindow.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QActionGroup>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace markvane {

TLExamMangF* LExamMangF = nullptr;

// One open exam. The dataset belongs to this struct, but the tab is a plain pointer that
// destroyPage deletes by hand; splitter, tree and grid are its children and go with it. changed is
// 0 when nothing needs saving and becomes 1 after a posted row, a calculation or a new numbering.
struct TLExamMangF::Page {
    TExamInfo exam;
    QWidget* tab = nullptr;
    std::unique_ptr<db::Query> dataSet;
    ui::TreeView* tree = nullptr;
    QSplitter* splitter = nullptr;
    ui::DBGrid* grid = nullptr;
    int changed = 0;
};

namespace {

const QString Title = QStringLiteral("提示");

// A tool button of the workbench. Those whose windows are not part of this program yet stay disabled.
struct Tool {
    const char* name;
    const char* hint;
    const char* popup;     // name|caption of the popup item doing the same, or nullptr
    QStyle::StandardPixmap icon;
    bool needsExam;
    bool built;
};

// A row with a null name stands for no command, so code that looks commands up by name has to test
// for it first. The part of popup before the bar becomes the menu item's object name and the rest
// its caption; N5 is looked up by that name later.
const Tool Tools[] = {
    {"ToolButton1", "新考试…", "N1|新建考试…(&N)", QStyle::SP_FileIcon, false, true},
    {"ToolButton2", "打开考试…", "N2|打开考试…(&O)", QStyle::SP_DialogOpenButton, false, true},
    {"ToolButton3", "关闭考试", "N3|关闭考试(&C)", QStyle::SP_DialogCloseButton, true, true},
    {"ToolButton4", "关闭所有考试", "N4|关闭所有考试(&A)", QStyle::SP_DialogDiscardButton, true, true},
    {nullptr, nullptr, nullptr, QStyle::SP_CustomBase, false, false},
    {"ToolButton6", "考试科目设置", nullptr, QStyle::SP_FileDialogContentsView, true, true},
    {"ToolButton7", "任课教师设置", nullptr, QStyle::SP_DirHomeIcon, true, true},
    {"ToolButton8", "学生考号设置", nullptr, QStyle::SP_FileDialogListView, true, true},
    {nullptr, nullptr, nullptr, QStyle::SP_CustomBase, false, false},
    {"ToolButton10", "成绩批量录入", nullptr, QStyle::SP_FileDialogDetailedView, true, true},
    {"ToolButton11", "成绩计算", nullptr, QStyle::SP_ComputerIcon, true, true},
    {"ToolButton13", "保存数据", "N5|保存数据(&S)", QStyle::SP_DialogSaveButton, true, true},
    {nullptr, nullptr, nullptr, QStyle::SP_CustomBase, false, false},
    {"ToolButton15", "数据过滤", nullptr, QStyle::SP_FileDialogContentsView, true, true},
    {"ToolButton16", "撤消数据过滤", nullptr, QStyle::SP_BrowserReload, true, true},
    {nullptr, nullptr, nullptr, QStyle::SP_CustomBase, false, false},
    {"ToolButton18", "回车右移", nullptr, QStyle::SP_ArrowRight, false, true},
    {"ToolButton19", "回车下移", nullptr, QStyle::SP_ArrowDown, false, true},
    {nullptr, nullptr, nullptr, QStyle::SP_CustomBase, false, false},
    {"ToolButton26", "及格学生", nullptr, QStyle::SP_DialogYesButton, true, true},
    {"ToolButton28", "未及格学生", nullptr, QStyle::SP_DialogNoButton, true, true},
    {nullptr, nullptr, nullptr, QStyle::SP_CustomBase, false, false},
    {"ToolButton21", "打印成绩表", nullptr, QStyle::SP_DriveFDIcon, true, true},
    {"ToolButton24", "把成绩表导出到Excel中", nullptr, QStyle::SP_ArrowForward, true, true},
    {nullptr, nullptr, nullptr, QStyle::SP_CustomBase, false, false},
    {"ToolButton22", "帮助", nullptr, QStyle::SP_DialogHelpButton, false, true},
    {"ToolButton23", "退出", nullptr, QStyle::SP_DialogCancelButton, false, true},
};

// Node pictures of a tab's tree: a top node 0; grouping nodes 1, schools 0, classes 2.
int examNodeImage(ui::TreeNode* node)
{
    if (!node->parent())
        return 0;
    const auto* info = node->dataAs<TClassTreeNodeInfo>();
    // A node without data counts as CodeKind 0 and therefore gets the picture of a grouping node.
    const int kind = info ? info->CodeKind : 0;
    return kind == 0 ? 1 : kind == -1 ? 0 : 2;
}

// The plain grid: keys and the class stay out of sight; the student's name and number are not typed.
void setupFields(db::Query& q)
{
    // These settings are applied again after each open of a page's dataset. Fields that a grade
    // table lacks, such as HomeAddress in some exams, are passed over through the null test.
    for (const char* name : {"ID", "StudentID", "ClassID", "State"})
        if (db::Field* f = q.findField(QLatin1String(name)))
            f->setVisible(false);
    for (const char* name : {"StudentNo", "Name", "HomeAddress"})
        if (db::Field* f = q.findField(QLatin1String(name)))
            f->setReadOnly(true);
    const std::pair<const char*, const char*> labels[] = {
        {"StudentNo", "学号"}, {"Name", "姓名"}, {"HomeAddress", "家庭地址"}, {"ExamNumber", "考号"}};
    for (const auto& [name, label] : labels)
        if (db::Field* f = q.findField(QLatin1String(name)))
            f->setDisplayLabel(QString::fromUtf8(label));
}

} // namespace

TLExamMangF::TLExamMangF(QWidget* parent) : TWorkbenchF(parent)
{
    setObjectName(QStringLiteral("LExamMangF"));
    setWindowTitle(QStringLiteral("考试管理中心"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    ui::fillScreen(*this);

    LQyTemp = std::make_unique<db::Query>(&LDmlF->ADOConnShared);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    auto* enterGroup = new QActionGroup(this);
    for (const Tool& t : Tools) {
        QAction* a = AddWorkbenchTool(ToolBar1, t.name, t.hint, t.icon);
        if (!a)
            continue;
        a->setEnabled(t.built && !t.needsExam);
        if (t.popup) {
            const QStringList parts = QString::fromUtf8(t.popup).split(QLatin1Char('|'));
            QAction* item = PopupMenu2->addAction(parts.at(1));
            item->setObjectName(parts.at(0));
            item->setEnabled(a->isEnabled());
            // The menu item forwards to the toolbar action and copies its enabled state, so
            // EnableExamCommands needs to switch the toolbar actions only.
            connect(item, &QAction::triggered, a, &QAction::trigger);
            connect(a, &QAction::enabledChanged, item, &QAction::setEnabled);
        }
    }
    QAction* save = command(QStringLiteral("N5"));
    save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    save->setShortcutContext(Qt::WindowShortcut);
    // A window shortcut works only while its action belongs to a widget of that window. The item
    // otherwise sits just in a popup menu, so it is added to the window itself to make Ctrl+S work
    // with the menu closed.
    addAction(save);
    PopupMenu2->addSeparator();
    SubjectViewMenu = PopupMenu2->addMenu(QStringLiteral("科目视图"));
    SubjectViewMenu->setObjectName(QStringLiteral("N11"));
    SortMenu = PopupMenu2->addMenu(QStringLiteral("排序方式"));
    SortMenu->setObjectName(QStringLiteral("N12"));
    // Columns differ between exams and can be moved or hidden, so both submenus are made afresh
    // each time the menu is about to open.
    connect(PopupMenu2, &QMenu::aboutToShow, this, [this] { RebuildColumnMenus(); });

    PopupMenu3 = new QMenu(this);
    PopupMenu3->setObjectName(QStringLiteral("PopupMenu3"));
    auto* printGroup = new QActionGroup(this);
    const char* printItems[] = {"学生成绩表打印", "学生成绩单打印"};
    for (int tag = 0; tag < 2; ++tag) {
        QAction* item = PopupMenu3->addAction(QString::fromUtf8(printItems[tag]));
        item->setObjectName(QStringLiteral("N10_%1").arg(tag));
        item->setProperty("tag", tag);
        item->setCheckable(true);
        item->setChecked(tag == 0);
        printGroup->addAction(item);
        connect(item, &QAction::triggered, this, ui::guarded([this, tag] { N10Click(tag); }));
    }
    if (auto* b = qobject_cast<QToolButton*>(ToolBar1->widgetForAction(command(QStringLiteral("ToolButton21"))))) {
        // The split button keeps its main part for printing with the ticked layout, while the
        // arrow opens the choice of layouts.
        b->setMenu(PopupMenu3);
        b->setPopupMode(QToolButton::MenuButtonPopup);
    }

    for (const char* n : {"ToolButton18", "ToolButton19"}) {
        QAction* a = command(QLatin1String(n));
        a->setCheckable(true);
        enterGroup->addAction(a);
    }
    command(QStringLiteral("ToolButton18"))->setChecked(true);

    ConnectCommands(this, {
        {"ToolButton1", &TLExamMangF::ToolButton1Click},
        {"ToolButton2", &TLExamMangF::ToolButton2Click},
        {"ToolButton3", &TLExamMangF::ToolButton3Click},
        {"ToolButton4", &TLExamMangF::ToolButton4Click},
        {"ToolButton6", &TLExamMangF::ToolButton6Click},
        {"ToolButton7", &TLExamMangF::ToolButton7Click},
        {"ToolButton8", &TLExamMangF::ToolButton8Click},
        {"ToolButton10", &TLExamMangF::ToolButton10Click},
        {"ToolButton13", &TLExamMangF::ToolButton13Click},
        {"ToolButton26", &TLExamMangF::ToolButton26Click},
        {"ToolButton28", &TLExamMangF::ToolButton28Click},
        {"ToolButton22", &TLExamMangF::ToolButton22Click},
        {"ToolButton11", &TLExamMangF::ToolButton11Click},
        {"ToolButton15", &TLExamMangF::ToolButton15Click},
        {"ToolButton16", &TLExamMangF::ToolButton16Click},
        {"ToolButton21", &TLExamMangF::ToolButton21Click},
        {"ToolButton24", &TLExamMangF::ToolButton24Click},
    });
    connect(command(QStringLiteral("ToolButton18")), &QAction::triggered, this, [this] { setEnterMode(0); });
    connect(command(QStringLiteral("ToolButton19")), &QAction::triggered, this, [this] { setEnterMode(1); });
    connect(command(QStringLiteral("ToolButton23")), &QAction::triggered, this, [this] { reject(); });

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->hide();
    PageControl1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(PageControl1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu2->exec(PageControl1->mapToGlobal(p)); });
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });

    buildStatus();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ToolBar1);
    layout->addWidget(PageControl1, 1);
    // While the tab control is hidden this spacer takes the free height and keeps the toolbar at
    // the top and the status bar at the bottom. Once tabs show, their stretch factor of 1 wins
    // over the spacer's 0.
    layout->addStretch();
    layout->addWidget(StatusBar1);

    db::Query& exams = LDmlF->LQyExams;
    if (!exams.active())
        exams.open();
    // This query is shared through LDmlF, so it is closed before its parameter changes and closed
    // again once the values are copied. GradeStandards then feeds the pick lists of subjects whose
    // SubjectKind is 1.
    db::Query& codes = LDmlF->ADOQyCodes;
    codes.close();
    codes.paramByName(QStringLiteral("ACodeTypeName")).setValue(QStringLiteral("考查成绩标准"));
    codes.open();
    for (codes.first(); !codes.eof(); codes.next())
        GradeStandards << codes.fieldByName(QStringLiteral("CodeValue")).asString();
    codes.close();
}

TLExamMangF::~TLExamMangF()
{
    // Working copies never outlive the workbench, even when it goes without being closed.
    while (!pages_.empty()) {
        // Nothing is asked at this point, so unsaved grades go with their copies. destroyPage
        // normally erases the entry itself; when it fails before that, the handler erases it, as
        // the loop would otherwise meet the same page for ever.
        Page* p = pages_.begin()->second.get();
        try {
            destroyPage(p);
        } catch (const std::exception&) {
            pages_.erase(pages_.begin());
        }
    }
    LDmlF->LQyExams.close();
}



void TLExamMangF::done(int r)
{
    // An exam whose save failed keeps its tab, and the window stays open with it.
    try {
        // Qt leads accept, reject and the title bar's close button here, so this one test covers
        // every usual way out. Returning without the base call is what keeps the dialog open.
        if (!closeAll())
            return;
    } catch (const std::exception& e) {
        ui::Application::showException(e);
        return;
    }
    QDialog::done(r);
}




void TLExamMangF::EnableExamCommands(bool on)
{
    for (const Tool& t : Tools)
        if (t.name && t.needsExam)
            command(QLatin1String(t.name))->setEnabled(on && t.built);
}

TLExamMangF::Page* TLExamMangF::page(int examId) const
{
    auto it = pages_.find(examId);
    return it == pages_.end() ? nullptr : it->second.get();
}

TLExamMangF::Page* TLExamMangF::activePage() const
{
    QWidget* w = PageControl1->currentWidget();
    // The tag property holds the exam ID and ties a tab to its entry in pages_. Tab indexes would
    // not do, because they shift whenever a tab is removed.
    return w ? page(w->property("tag").toInt()) : nullptr;
}

// An exam that is not open yields -1, which a caller can tell apart from 0 for an open exam
// without changes.
int TLExamMangF::changedFlag(int examId) const
{
    const Page* p = page(examId);
    return p ? p->changed : -1;
}

void TLExamMangF::setChanged(int examId, int flag)
{
    if (Page* p = page(examId))
        p->changed = flag;
}

QList<int> TLExamMangF::openExamIds() const
{
    QList<int> out;
    for (int i = 0; i < PageControl1->count(); ++i)
        out << PageControl1->widget(i)->property("tag").toInt();
    return out;
}

int TLExamMangF::activeExamId() const
{
    const Page* p = activePage();
    return p ? p->exam.ID : NoExamID;
}

void TLExamMangF::ToolButton2Click()
{
    auto w = std::make_unique<TLOpenExamF>(this, openExamIds());
    LOpenExamF = w.get();
    ui::showModal(*w);
    LOpenExamF = nullptr;
    // The choice is copied out before reset destroys the dialog, so that it is gone before another
    // window or page is built. A result of -2 opens nothing, -1 leads on to the new exam window,
    // and other values are taken as exam IDs.
    const int id = w->SelectedExamID;
    w.reset();
    if (id == -2)
        return;
    if (id == -1)
        ToolButton1Click();
    else
        OpenExam(id);
}

void TLExamMangF::ToolButton1Click()
{
    ExamProgress progress;
    // The new exam window reports its progress through these callbacks into this window's status
    // bar. They capture this and serve while the dialog runs; afterwards the bar is hidden however
    // the dialog ended.
    progress.status = [this](const QString& text) {
        ProgressBar1->show();
        setStatusText(text);
    };
    progress.restart = [this](int max) {
        ProgressBar1->setMaximum(max);
        ProgressBar1->setValue(0);
    };
    progress.step = [this](int step) { StepProgress(step); };
    auto w = std::make_unique<TLNewExamF>(this, progress);
    LNewExamF = w.get();
    ui::showModal(*w);
    LNewExamF = nullptr;
    ProgressBar1->hide();
    const int id = w->NewExamID;
    w.reset();
    if (id > -1)
        OpenExam(id);
}

void TLExamMangF::OpenExam(int examId)
{
    // An exam has one page at most, so a second request only brings its tab forward. The explicit
    // PageControl1Change is needed because the tab control sends no signal when that tab is
    // current already.
    if (Page* p = page(examId)) {
        PageControl1->setCurrentWidget(p->tab);
        PageControl1Change();
        return;
    }
    // An unknown ID comes back as NoExamID, and the method leaves before a working copy or a tab
    // exists.
    const TExamInfo exam = LoadExamInfo(LDmlF->LQyExams, examId);
    if (exam.ID == NoExamID)
        return;
    ui::WaitCursor wait;
    // The order matters: the copy must exist before its rows are queried, and createExamPage
    // points the Cur members at the new page, which setupGradeColumns and unitChanged depend on.
    BuildWorkingCopy(LDmlF->ADOConnShared, exam);
    createExamPage(exam);
    Page* p = page(examId);
    LoadExamSubjects(exam.ID);
    HasHomeAddress = TableHasField(&LDmlF->ADOConnShared, exam.GradeTableName, QStringLiteral("HomeAddress"));
    setupGradeColumns();
    // While this flag is set unitChanged returns at once, so selection changes during the filling
    // of the tree do not each start a query.
    BuildingTree = true;
    BuildClassTree(&LDmlF->ADOConnShared, p->tree, 1, false);
    for (ui::TreeNode* n : p->tree->allNodes())
        p->tree->setImageIndex(n, examNodeImage(n));
    if (p->tree->topLevelItemCount() > 0) {
        QTreeWidgetItem* n = p->tree->topLevelItem(0);
        // Following the first child down to a leaf makes the exam open with one small unit's rows
        // instead of those of a whole branch.
        while (n->childCount() > 0)
            n = n->child(0);
        BuildingTree = false;
        for (QTreeWidgetItem* up = n->parent(); up; up = up->parent())
            up->setExpanded(true);
        p->tree->setCurrentItem(n);
        // If the leaf had already become current during the build, setCurrentItem sends no signal
        // and the dataset is still closed. The rows are then loaded by a direct call.
        if (p->tree->currentItem() == n && !p->dataSet->active())
            unitChanged(ui::TreeView::asNode(n));
    }
    p->tab->show();
    PageControl1->setVisible(PageControl1->count() > 0);
    EnableExamCommands(true);
}

void TLExamMangF::createExamPage(const TExamInfo& exam)
{
    const QString id = QString::number(exam.ID);
    auto p = std::make_unique<Page>();
    p->exam = exam;
    p->tab = new QWidget;
    p->tab->setObjectName(QStringLiteral("ExamTabSheet") + id);
    p->tab->setProperty("tag", exam.ID);
    p->dataSet = std::make_unique<db::Query>(&LDmlF->ADOConnShared);
    Page* raw = p.get();
    // The captured pointer stays valid for the handler's whole life: the page owns the dataset
    // that holds the handler, and pages_ stores pages through unique_ptr, so changes to the map do
    // not move them.
    p->dataSet->afterPost = [raw](db::Dataset&) { raw->changed = 1; };
    // The grid never adds a row: the exam's students are fixed when it is created.
    p->dataSet->afterInsert = [](db::Dataset& ds) { ds.cancel(); };
    p->splitter = new QSplitter(Qt::Horizontal, p->tab);
    p->splitter->setObjectName(QStringLiteral("ExamSplitter") + id);
    p->tree = new ui::TreeView(p->splitter);
    p->tree->setObjectName(QStringLiteral("ExamTreeView") + id);
    p->tree->setHeaderHidden(true);
    p->tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    p->tree->setImages(LDmlF->ClassTreeImageList);
    p->grid = new ui::DBGrid(p->splitter);
    p->grid->setObjectName(QStringLiteral("ExamDBGrid") + id);
    p->grid->setIndicator(false);
    p->grid->setAllowInsert(false);
    p->grid->setAllowDelete(false);
    // The grid of a finished exam can be read but not edited.
    p->grid->setReadOnly(exam.ExamOvered);
    p->grid->setEnterMode(EnterMode == 0 ? ui::DBGrid::EnterMode::Right : ui::DBGrid::EnterMode::Down);
    p->grid->setEnterStopsAtReadOnly(true); // the home address after the subjects ends the row
    p->grid->setValueFittedColumns({QStringLiteral("StudentNo"), QStringLiteral("ExamNumber")});
    p->grid->setDataset(p->dataSet.get());
    ui::DBGrid* grid = p->grid;
    // The subject is found by field name and not by column number, since the user may drag subject
    // columns into another order.
    connect(grid, &ui::DBGrid::columnEntered, this, [this, grid](int column) {
        LastColumn = column;
        CurSubject = GetSubjectInfo(grid->columnFieldName(column));
    });
    // The fixed head of three columns never changes.
    connect(grid, &ui::DBGrid::columnMoved, this, [grid](int from, int to) {
        // The column already sits where it was dropped when this runs. If the permitted place
        // differs, it is moved on from there, which is why the second move starts at to and not at
        // from.
        const int target = GradeColumnDropIndex(from, to);
        if (target != to)
            grid->moveColumn(to, target);
    });
    p->splitter->setStretchFactor(1, 1);
    p->splitter->setSizes({250, 800});
    auto* l = new QVBoxLayout(p->tab);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(p->splitter);
    // unitChanged runs database statements that may throw, and an exception must not travel
    // through Qt's signal delivery. The guard stops it here.
    connect(p->tree, &ui::TreeView::nodeChanged, this,
            [this](ui::TreeNode* n) { ui::Application::runGuarded([&] { unitChanged(n); }); });
    // The page is registered before its tab becomes current, because activePage looks the exam up
    // in pages_. Signals are blocked while the tab is added, so PageControl1Change runs once,
    // through the explicit call at the end.
    pages_[exam.ID] = std::move(p);
    {
        const QSignalBlocker block(PageControl1);
        PageControl1->setCurrentIndex(PageControl1->addTab(raw->tab, exam.ExamName));
    }
    raw->tab->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(raw->tab, &QWidget::customContextMenuRequested, this,
            [this, raw](const QPoint& pt) { PopupMenu2->exec(raw->tab->mapToGlobal(pt)); });
    PageControl1Change();
}

void TLExamMangF::setupGradeColumns()
{
    if (!CurGrid)
        return;
    subjects_ = CurExam.ID == NoExamID ? QList<TSubjectInfo>() : ReadGradeSubjects(LDmlF->ADOConnShared, CurExam.ID);
    const QColor fixed(228, 230, 204);
    std::vector<ui::GridColumn> cols;
    // The returned reference points into the vector and is valid only until the next add, which
    // may reallocate the storage. Finish setting up one column before adding another.
    auto add = [&](const QString& field, const QString& title, int width, bool readOnly) -> ui::GridColumn& {
        ui::GridColumn c;
        c.fieldName = field;
        c.title = title;
        c.width = width;
        c.readOnly = readOnly;
        if (readOnly)
            c.color = fixed;
        cols.push_back(c);
        return cols.back();
    };
    add(QStringLiteral("StudentNo"), QStringLiteral("学号"), 60, true);
    add(QStringLiteral("Name"), QStringLiteral("姓名"), 60, true);
    add(QStringLiteral("ExamNumber"), QStringLiteral("考号"), 60, false).keyFilter = NumericGradeKey;
    for (const TSubjectInfo& s : subjects_) {
        ui::GridColumn& c = add(s.SubjectName_c, s.SubjectName_c, 45, false);
        // Subjects of this kind take a value from the list of standards, so the numeric key filter
        // and the bounds check below are skipped for them.
        if (s.SubjectKind == 1) {
            c.pickList = GradeStandards;
            continue;
        }
        c.keyFilter = NumericGradeKey;
        // A grade outside the subject's bounds is refused; the cell keeps what it held.
        c.setText = [s](db::Field& f, const QString& text) {
            // An empty cell clears the field instead of storing a zero. Text such as "8x" fails
            // the conversion and raises an error, and a number must pass the bounds check before
            // it is stored. The subject is captured by value because subjects_ is replaced
            // whenever the columns are set up again.
            if (text.isEmpty()) {
                f.clear();
                return;
            }
            bool ok = false;
            const double v = text.toDouble(&ok);
            if (!ok)
                throw db::Error(QStringLiteral("[") + s.SubjectName_c + QStringLiteral("]的值不是数字！"));
            const GradeBound b = CheckGradeBound(s, v);
            if (b != GradeBound::Inside) {
                ui::info(GradeBoundMessage(b)); // a hint, not a fault
                throw ui::CellRefused();
            }
            f.setAsString(text);
        };
    }
    if (HasHomeAddress)
        add(QStringLiteral("HomeAddress"), QStringLiteral("家庭地址"), 120, true);
    CurGrid->setColumns(std::move(cols));
}

// Returns a copy whose five point values are always zero, so a caller that needs the real ones
// must get them elsewhere. A name that matches no subject, such as StudentNo, gives a record with
// ID NoExamID.
TSubjectInfo TLExamMangF::GetSubjectInfo(const QString& name) const
{
    for (const TSubjectInfo& s : subjects_)
        if (s.SubjectName_c == name) {
            TSubjectInfo out = s;
            out.ExcellencePoint = out.GoodPoint = out.MiddlingPoint = out.PassPoint = out.FailPoint = 0;
            return out;
        }
    TSubjectInfo none;
    none.ID = NoExamID;
    none.DecimalDigits = 0;
    none.MaxValue = none.MinValue = 0;
    none.ExcellencePoint = none.GoodPoint = none.MiddlingPoint = none.PassPoint = none.FailPoint = 0;
    return none;
}

void TLExamMangF::RebuildColumnMenus()
{
    SubjectViewMenu->clear();
    SortMenu->clear();
    QAction* all = SubjectViewMenu->addAction(QStringLiteral("显示所有科目(&S)"));
    all->setObjectName(QStringLiteral("H1"));
    connect(all, &QAction::triggered, this, [this] { H1Click(0); });
    QAction* none = SubjectViewMenu->addAction(QStringLiteral("隐藏所有科目(&H)"));
    none->setObjectName(QStringLiteral("H2"));
    connect(none, &QAction::triggered, this, [this] { H1Click(1); });
    SubjectViewMenu->addSeparator();
    if (!CurGrid || !activePage())
        return;
    // Columns 0 to 2 are the student number, name and exam number, which must stay visible, so
    // only those from 3 on get a switch. The captured indexes hold because the menu is rebuilt
    // before each showing.
    for (int i = 3; i < CurGrid->columnCount(); ++i) {
        QAction* a = SubjectViewMenu->addAction(CurGrid->columnTitle(i));
        a->setCheckable(true);
        a->setChecked(CurGrid->columnVisible(i));
        a->setProperty("tag", i);
        connect(a, &QAction::triggered, this, [this, i] { ToggleColumn(i); });
    }
    // Sorting is offered for the three leading columns too, but not for hidden ones, where the
    // user could not see the effect.
    for (int i = 0; i < CurGrid->columnCount(); ++i) {
        if (!CurGrid->columnVisible(i))
            continue;
        QAction* a = SortMenu->addAction(CurGrid->columnTitle(i));
        a->setProperty("tag", i);
        connect(a, &QAction::triggered, this, ui::guarded([this, i] { SortByColumn(i); }));
    }
}

void TLExamMangF::H1Click(int tag)
{
    if (!CurGrid)
        return;
    for (int i = 3; i < CurGrid->columnCount(); ++i)
        CurGrid->setColumnVisible(i, tag == 0);
}

void TLExamMangF::ToggleColumn(int index)
{
    if (CurGrid && index >= 3 && index < CurGrid->columnCount())
        CurGrid->setColumnVisible(index, !CurGrid->columnVisible(index));
}

void TLExamMangF::SortByColumn(int index)
{
    if (!CurGrid || !CurDataSet || !CurDataSet->active() || index < 0 || index >= CurGrid->columnCount())
        return;
    CurDataSet->setSort(NextGradeSort(CurDataSet->sort(), CurGrid->columnFieldName(index)));
}

void TLExamMangF::ToolButton11Click()
{
    if (!CurDataSet || !CurDataSet->active() || !CurTreeView)
        return;
    if (!ui::ask(QStringLiteral("您真的要对当前考试成绩进行计算吗？"), Title))
        return;
    ui::TreeNode* node = CurTreeView->currentNode();
    const auto* info = node ? node->dataAs<TClassTreeNodeInfo>() : nullptr;
    if (!info)
        return;
    ui::WaitCursor wait;
    // An open edit is settled before the calculation, which works through the connection and not
    // through this dataset. A changed row is posted so that its grade counts; an untouched one is
    // simply cancelled.
    if (CurDataSet->state() != db::Dataset::State::Browse)
        CurDataSet->modified() ? CurDataSet->post() : CurDataSet->cancel();
    LQyTemp->close();
    // The subjects are read from the database again here instead of being taken from subjects_,
    // and the calculation is limited to the unit selected in the tree.
    ComputeExamSubjects(LDmlF->ADOConnShared, CurExam, ReadGradeSubjects(LDmlF->ADOConnShared, CurExam.ID),
                        info->UnitCode);
    reopenCurrent();
}

// Fetches the current rows again after something other than the grid has changed the working copy.
// It needs a current dataset, keeps the statement and therefore any filter, and puts the sort
// order back.
void TLExamMangF::reopenCurrent()
{
    const QString sort = CurDataSet->sort();
    CurDataSet->close();
    CurDataSet->open();
    setupFields(*CurDataSet);
    if (!sort.isEmpty())
        CurDataSet->setSort(sort);
    // The afterPost handler sees only rows posted through the dataset, so changes made by the
    // calculation or the numbering have to be flagged by hand. Otherwise closing the exam would
    // not offer to save them.
    setChanged(CurExam.ID, 1);
}

void TLExamMangF::ToolButton8Click()
{
    if (!activePage() || !CurDataSet)
        return;
    // A pending edit reaches the working copy before the wizard numbers it.
    if (CurDataSet->state() != db::Dataset::State::Browse)
        CurDataSet->modified() ? CurDataSet->post() : CurDataSet->cancel();
    // The result is carried out of the inner block so that the numbering window is destroyed
    // before the rows are fetched again.
    bool numbered = false;
    {
        TLExamNumF w(this);
        ui::showModal(w);
        numbered = w.NumbersGenerated;
    }
    if (!numbered)
        return;
    ui::WaitCursor wait;
    reopenCurrent();
}

namespace {
QString selectedUnitCode(ui::TreeView* tree)
{
    // The code is empty without a tree, a selected node or node data, and the two filter commands
    // take that as nothing to do.
    ui::TreeNode* node = tree ? tree->currentNode() : nullptr;
    const auto* info = node ? node->dataAs<TClassTreeNodeInfo>() : nullptr;
    return info ? info->UnitCode : QString();
}
} // namespace

void TLExamMangF::ToolButton15Click()
{
    const QString unit = selectedUnitCode(CurTreeView);
    if (unit.isEmpty() || !CurDataSet || !CurGrid)
        return;
    // The file name comes from the exam's working copy, which keeps the filter settings of
    // different exams apart.
    const QString file = LDmlF->TempPath + WorkingCopyName(CurExam) + QStringLiteral(".Flt");
    ui::DBGrid* grid = CurGrid;
    const auto condition = RunFilterDialog(this, file, [grid](TLFilterF& f) { f.AddGridFields(grid); });
    if (condition) {
        CurDataSet->close();
        // The condition is joined to a fresh statement for the unit, so a new filter replaces the
        // earlier one instead of narrowing it further. Without a condition from the dialog the
        // rows stay as they are.
        CurDataSet->setSql(JoinCondition(UnitRowsStatement(CurExam, unit), *condition));
        CurDataSet->open();
        setupFields(*CurDataSet);
    }
    ShowStudentCount();
}

void TLExamMangF::ToolButton16Click()
{
    const QString unit = selectedUnitCode(CurTreeView);
    if (unit.isEmpty() || !CurDataSet)
        return;
    ui::WaitCursor wait;
    CurDataSet->close();
    // Setting the plain statement of the unit is what removes the filter, since the condition
    // existed only in the previous SQL text.
    CurDataSet->setSql(UnitRowsStatement(CurExam, unit));
    CurDataSet->open();
    setupFields(*CurDataSet);
    ShowStudentCount();
}

void TLExamMangF::N10Click(int tag)
{
    if (!activePage() || !CurDataSet || !CurGrid)
        return;
    if (!CurDataSet->active() || CurDataSet->recordCount() == 0) {
        ui::info(QStringLiteral("没有可打印的数据！"), Title);
        return;
    }
    for (QAction* a : PopupMenu3->actions())
        a->setChecked(a->property("tag").toInt() == tag);
    PrintGridReport(nullptr, CurGrid, CurDataSet, QStringLiteral("Exams.rep"), QStringLiteral("报表管理器 -- ") + CurExam.ExamName,
                    CurExam.ExamName, [tag](TLRepGridF& g) { SetReportLayout(g, tag); });
}

void TLExamMangF::ToolButton21Click()
{
    // The button prints with whichever layout is ticked; the tag of that item, 0 or 1, ends up in
    // the report's ReportLayout.
    for (QAction* a : PopupMenu3->actions())
        if (a->isChecked() && a->text() != QStringLiteral("-")) {
            N10Click(a->property("tag").toInt());
            return;
        }
}

void TLExamMangF::ToolButton24Click()
{
    if (!activePage() || !CurDataSet || !CurGrid)
        return;
    ExportGridRows(this, CurGrid, *CurDataSet, Title);
}

void TLExamMangF::PageControl1Change()
{
    Page* p = activePage();
    if (!p)
        return;
    CurDataSet = p->dataSet.get();
    CurTreeView = p->tree;
    CurGrid = p->grid;
    CurExam = LoadExamInfo(LDmlF->LQyExams, p->exam.ID);
    // A page that is just being created still has a closed dataset. OpenExam loads its subjects
    // and unitChanged shows the count, so both are left out here.
    if (CurDataSet->active()) {
        ShowStudentCount();
        LoadExamSubjects(CurExam.ID);
    }
}

void TLExamMangF::LoadExamSubjects(int examId)
{
    // Every exam tab shares this one query, so it always holds the subjects of the exam it was
    // last opened for. It must be closed before the parameter changes and opened afterwards.
    db::Query& q = LDmlF->LQySubjects;
    q.close();
    q.paramByName(QStringLiteral("AExamID")).setValue(examId);
    q.open();
}

void TLExamMangF::ShowStudentCount()
{
    if (!CurTreeView || !CurDataSet)
        return;
    QTreeWidgetItem* n = CurTreeView->currentItem();
    // With node "A" and 32 rows the text reads [A] 有 [32] 个学生。 A closed dataset counts as 0 and a
    // missing node leaves the first brackets empty.
    setStatusText(QStringLiteral("[") + (n ? n->text(0) : QString()) + QStringLiteral("] 有 [") +
                  QString::number(CurDataSet->active() ? CurDataSet->recordCount() : 0) + QStringLiteral("] 个学生。"));
}

void TLExamMangF::unitChanged(ui::TreeNode* node)
{
    if (BuildingTree || !node || !CurDataSet)
        return;
    const auto* info = node->dataAs<TClassTreeNodeInfo>();
    if (!info)
        return;
    ui::WaitCursor wait;
    // The order is remembered before the dataset is closed and given a new statement, so moving
    // from class to class keeps the user's sorting. Without one the rows are sorted by StudentNo.
    const QString sort = CurDataSet->sort();
    CurDataSet->close();
    CurDataSet->setSql(UnitRowsStatement(CurExam, info->UnitCode));
    CurDataSet->open();
    setupFields(*CurDataSet);
    setupGradeColumns();
    CurDataSet->setSort(sort.isEmpty() ? QStringLiteral("StudentNo ASC") : sort);
    ShowStudentCount();
}

void TLExamMangF::ToolButton13Click() { saveActive(); }

// True means that nothing stands in the way of closing: there is no page, no change, or the save
// went through. False means a refused cell or a failed save, and callers must then keep the page.
bool TLExamMangF::saveActive()
{
    Page* p = activePage();
    if (!p)
        return true;
    // Posting comes before the look at changed, because the flag is set by the post itself. In the
    // other order a grade still in its cell would be reported as no change.
    if (!p->grid->postEdit())
        return false;
    if (p->changed == 0) {
        setStatusText(QStringLiteral("数据没有更改，不用保存。"));
        return true;
    }
    try {
        ui::WaitCursor wait;
        LQyTemp->close();
        SaveWorkingCopy(LDmlF->ADOConnShared, p->exam);
    } catch (const std::exception& e) {
        // The save is one unit: the grade table is as it was, the working copy keeps every grade.
        ui::error(QStringLiteral("[") + p->exam.ExamName + QStringLiteral("] 的成绩数据没有保存。\r\r") +
                      QString::fromUtf8(e.what()),
                  Title);
        return false;
    }
    // The flag is reset only after a successful save, so after a failure the exam still counts as
    // changed and can be saved again.
    p->changed = 0;
    return true;
}

void TLExamMangF::destroyPage(Page* p)
{
    // The exam is copied because erasing the page below frees p, while DropWorkingCopy still needs
    // the exam.
    const TExamInfo exam = p->exam;
    const int index = PageControl1->indexOf(p->tab);
    {
        // Removing the current tab would make another one current and run PageControl1Change in
        // the middle of the teardown. The caller picks the next tab once the page is gone.
        const QSignalBlocker block(PageControl1);
        if (index >= 0)
            PageControl1->removeTab(index);
    }
    // The Cur members are cleared before their targets are destroyed. The commands test them for
    // null, so none works on a deleted grid or dataset after the last tab has closed.
    if (CurDataSet == p->dataSet.get()) {
        CurDataSet = nullptr;
        CurGrid = nullptr;
        CurTreeView = nullptr;
    }
    // The grid lets go of the dataset before that is closed, and the node data is freed while the
    // tree still exists, since deleting the tab destroys the tree. The dataset itself goes with
    // the page in the erase, ahead of the table it reads.
    p->grid->setDataset(nullptr);
    p->dataSet->close();
    p->tree->freeNodeData();
    delete p->tab;
    pages_.erase(exam.ID);
    LQyTemp->close();
    try {
        DropWorkingCopy(LDmlF->ADOConnShared, exam);
    } catch (const std::exception&) {
        // a working copy left behind is dropped when the exam is opened next
    }
}

void TLExamMangF::ToolButton3Click() { closeActive(); }

// Returns false when the exam stays open, and closeAll and done stop on that answer.
bool TLExamMangF::closeActive()
{
    Page* p = activePage();
    if (!p)
        return true;
    // A grade still in its cell or in its unposted row is a change too; a refused one keeps the exam.
    if (!p->grid->postEdit())
        return false;
    if (p->changed == 1) {
        // Cancel (and Esc) keeps the exam open with its grades; only No drops them.
        const ui::Answer a = ui::askCancel(QStringLiteral("[") + PageControl1->tabText(PageControl1->indexOf(p->tab)) +
                                               QStringLiteral("] 数据已更改，要保存吗？"),
                                           Title);
        // Yes closes the exam only if the save succeeds, while No goes straight on to destroyPage,
        // which drops the working copy with the unsaved grades.
        if (a == ui::Answer::Cancel || (a == ui::Answer::Yes && !saveActive()))
            return false;
    }
    destroyPage(p);
    if (PageControl1->count() > 0) {
        // The removal was silent and index 0 may be current already, in which case no signal
        // follows. The direct call therefore sets the Cur members for the tab now in front.
        PageControl1->setCurrentIndex(0);
        PageControl1Change();
    }
    PageControl1->setVisible(PageControl1->count() > 0);
    EnableExamCommands(PageControl1->count() > 0);
    return true;
}

void TLExamMangF::ToolButton4Click() { closeAll(); }

bool TLExamMangF::closeAll()
{
    // Each pass closes the current tab, so the count taken at the start is enough. The first
    // refusal ends the loop: if the second of three exams is cancelled, the first stays closed and
    // the other two stay open.
    for (int n = PageControl1->count(); n > 0; --n)
        if (!closeActive())
            return false;
    return true;
}

void TLExamMangF::ToolButton6Click()
{
    if (!activePage())
        return;
    bool saved = false;
    {
        auto w = std::make_unique<TLSubjSetF>(this);
        LSubjSetF = w.get();
        w->SetExam(CurExam);
        // Saving the subjects makes the working copy again from the grade table: grades typed since
        // the last save are saved first, dropped, or the subjects are not saved yet.
        const int examId = CurExam.ID;
        // The handler's answer decides whether the subjects may be saved: true lets the dialog go
        // on, false holds it back. The page is looked up by ID on each call, and an exam without
        // changes passes without a question.
        w->BeforeSave = [this, examId] {
            Page* p = page(examId);
            if (!p || p->changed == 0)
                return true;
            switch (ui::askCancel(QStringLiteral("[") + p->exam.ExamName +
                                      QStringLiteral("] 有尚未保存的成绩，修改考试科目后将重新读取成绩表。\r\r"
                                                     "要先保存这些成绩吗？（选“否”放弃这些成绩）"),
                                  Title)) {
            case ui::Answer::Yes:
                return saveActive();
            case ui::Answer::No:
                return true;
            case ui::Answer::Cancel:
                break;
            }
            return false;
        };
        ui::showModal(*w);
        LSubjSetF = nullptr;
        saved = w->SubjectsSaved;
    }
    // After the dialog is gone: it closes the shared subject query when it goes.
    LoadExamSubjects(CurExam.ID);
    // Without a save the table's columns are the same, so the working copy and the grades typed
    // into it are left alone.
    if (!saved)
        return;
    // The grade table has its new columns: the working copy is made again from it.
    ui::WaitCursor wait;
    CurDataSet->disableControls();
    // The destructor turns the controls on again on every way out, also when rebuilding the copy
    // throws. Otherwise the grid would stay cut off from its dataset.
    struct Resume {
        db::Query* q;
        ~Resume() { q->enableControls(); }
    } resume{CurDataSet};
    CurDataSet->close();
    BuildWorkingCopy(LDmlF->ADOConnShared, CurExam);
    LoadExamSubjects(CurExam.ID);
    HasHomeAddress = TableHasField(&LDmlF->ADOConnShared, CurExam.GradeTableName, QStringLiteral("HomeAddress"));
    setupGradeColumns();
    // The dataset was closed for the rebuild, so the selected unit is loaded again by a direct
    // call; the tree selection has not changed and sends no signal.
    unitChanged(CurTreeView->currentNode());
}

void TLExamMangF::ToolButton7Click()
{
    if (!activePage())
        return;
    TLTeachersF w(CurExam.ID, this);
    ui::showModal(w);
}

void TLExamMangF::ToolButton22Click()
{
    if (!LDmlF->HelpFile.isEmpty() && QFileInfo::exists(LDmlF->HelpFile))
        ShowHtmlHelp(this, LDmlF->HelpFile, 0, 0);
}

void TLExamMangF::setEnterMode(int mode)
{
    // The mode is stored as well as applied, because createExamPage reads it for exams opened
    // later. The pages already open are switched here.
    EnterMode = mode;
    for (auto& [id, p] : pages_)
        p->grid->setEnterMode(mode == 0 ? ui::DBGrid::EnterMode::Right : ui::DBGrid::EnterMode::Down);
}

void TLExamMangF::ToolButton10Click()
{
    if (!activePage())
        return;
    auto w = std::make_unique<TLMultIptF>(this);
    ui::showModal(*w);
}

void TLExamMangF::ToolButton26Click() { showPassLists(true); }

void TLExamMangF::ToolButton28Click() { showPassLists(false); }

void TLExamMangF::showPassLists(bool passing)
{
    if (!activePage() || !CurDataSet)
        return;
    if (!CurDataSet->active() || CurDataSet->recordCount() == 0) {
        ui::info(QStringLiteral("当前单位没有学生考试数据，请重新选择！"), Title);
        return;
    }
    std::unique_ptr<TDSetIfExamListF> w;
    if (passing)
        w = std::make_unique<TDSetIfPassExamF>();
    else
        w = std::make_unique<TDSetIfNoPassExamF>();
    QTreeWidgetItem* n = CurTreeView ? CurTreeView->currentItem() : nullptr;
    w->setWindowTitle((n ? n->text(0) : QString()) +
                      (passing ? QStringLiteral("各科目均及格学生名单") : QStringLiteral("未及格学生名单")));
    // The list is drawn from the rows the grid holds now, so the selected unit and an active
    // filter both limit which students can appear.
    w->ListStudents(*CurDataSet, CurExam.ID);
    ui::showModal(*w);
}

} // namespace markvane
