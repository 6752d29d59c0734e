#include "student/admission/DToSchl.h"

#include "framework/export/DDataToExcel.h"
#include "framework/filter/LFilter.h"
#include "framework/helpers/DataDict.h"
#include "framework/helpers/Helpers.h"
#include "framework/startup/LDml.h"
#include "framework/startup/RunWindow.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WaitCursor.h"
#include "student/admission/DBatchDel.h"
#include "student/admission/DCommentSet.h"
#include "student/admission/DDBFromExcel.h"
#include "student/admission/DDBFromOtherDB.h"
#include "student/admission/DNewMdiStu.h"
#include "student/shell/QueryWindowParts.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace rolvane {

TDToSchlF* DToSchlF = nullptr;

namespace {

const QString ListStatement = QStringLiteral("Select * From XToSchool");
const QString FilterFile = QStringLiteral("StudtnesRS.Flt");

db::Query& list() { return LDmlF->ADOQyToSchl; }

} // namespace

// The data-change event of the list's data source.
class TDToSchlF::Watch : public db::DatasetObserver {
public:
    explicit Watch(TDToSchlF* w) : w_(w) { list().addObserver(this); }
    ~Watch() override
    {
        if (ds_)
            ds_->removeObserver(this);
    }
    void datasetReset(db::Dataset&) override { w_->listChanged(); }
    void rowChanged(db::Dataset&, int) override { w_->listChanged(); }
    void rowInserted(db::Dataset&, int) override { w_->listChanged(); }
    void rowRemoved(db::Dataset&, int) override { w_->listChanged(); }
    void datasetDestroyed(db::Dataset&) override { ds_ = nullptr; }

private:
    TDToSchlF* w_;
    db::Dataset* ds_ = &list();
};

TDToSchlF::TDToSchlF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DToSchlF"));
    setWindowTitle(QStringLiteral("学生入学管理"));
    auto* l = NewBareLayout(this);

    ToolBar1 = NewToolBar(this);
    fw::addHintActions(ToolBar1, {
        {&ToolButton1, "ToolButton1", QStringLiteral("新增入学学生"), QStyle::SP_FileDialogNewFolder},
        {&ToolButton2, "ToolButton2", QStringLiteral("修改学生数据"), QStyle::SP_FileDialogDetailedView},
        {&ToolButton3, "ToolButton3", QStringLiteral("删除入学学生"), QStyle::SP_TrashIcon},
        {},
        {&ToolButton4, "ToolButton4", QStringLiteral("批量删除入学学生"), QStyle::SP_DialogDiscardButton},
        {&ToolButton5, "ToolButton5", QStringLiteral("批量录入数据"), QStyle::SP_FileDialogListView},
        {},
        {&ToolButton6, "ToolButton6", QStringLiteral("过滤"), QStyle::SP_FileDialogContentsView},
        {&ToolButton7, "ToolButton7", QStringLiteral("撤消数据过滤"), QStyle::SP_BrowserReload},
        {},
        {&ToolButton8, "ToolButton8", QStringLiteral("从Excel导入数据"), QStyle::SP_ArrowDown},
        {&ToolButton9, "ToolButton9", QStringLiteral("从其他数据库中导入数据"), QStyle::SP_DriveHDIcon},
        {&ToolButton10, "ToolButton10", QStringLiteral("导出到Excel"), QStyle::SP_ArrowUp},
    });
    AddHelpExit(ToolBar1, ToolButton11, "ToolButton11", ToolButton12, "ToolButton12");
    l->addWidget(ToolBar1);

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    DBGrid1->setAllowInsert(false);
    DBGrid1->setAllowDelete(false);
    const QString gridHint = QStringLiteral("双击你要修改的学生，你可以在修改栏进行修改");
    DBGrid1->setToolTip(gridHint);
    DBGrid1->setStatusTip(gridHint);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    l->addWidget(DBGrid1, 1);

    StatusBar1 = AddTwoPanelStatus(l, StatusPanel1, "StatusPanel1", 150, StatusPanel2, "StatusPanel2");

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N_New = PopupMenu1->addAction(QStringLiteral("新增(&N)"));
    N_New->setObjectName(QStringLiteral("N_New"));
    N_Modify = PopupMenu1->addAction(QStringLiteral("修改(&M)"));
    N_Modify->setObjectName(QStringLiteral("N_Modify"));
    N_Delete = PopupMenu1->addAction(QStringLiteral("删除(&D)"));
    N_Delete->setObjectName(QStringLiteral("N_Delete"));
    DBGrid1->installEventFilter(this); // the Delete key

    auto run = [this](QAction* a, void (TDToSchlF::*command)()) {
        connect(a, &QAction::triggered, this, [this, command] { guarded(command); });
    };
    run(ToolButton1, &TDToSchlF::addStudent);
    run(N_New, &TDToSchlF::addStudent);
    run(ToolButton2, &TDToSchlF::modifyStudent);
    run(N_Modify, &TDToSchlF::modifyStudent);
    run(ToolButton3, &TDToSchlF::deleteStudent);
    run(N_Delete, &TDToSchlF::deleteStudent);
    run(ToolButton6, &TDToSchlF::filterList);
    run(ToolButton7, &TDToSchlF::undoFilter);
    run(ToolButton10, &TDToSchlF::exportToExcel);
    run(ToolButton11, &TDToSchlF::showHelp);
    connect(ToolButton12, &QAction::triggered, this, &QDialog::reject);
    // A double click counts on a cell or a title, not on the empty space below the rows.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { guarded(&TDToSchlF::modifyStudent); });
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this] { guarded(&TDToSchlF::modifyStudent); });
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(DBGrid1->viewport()->mapToGlobal(p)); });

    run(ToolButton4, &TDToSchlF::batchDelete);
    run(ToolButton5, &TDToSchlF::batchInput);
    run(ToolButton8, &TDToSchlF::importFromExcel);
    run(ToolButton9, &TDToSchlF::importFromOtherDB);

    ui::fillScreen(*this);

    BaseSQL = ListStatement;
    db::Query& q = list();
    // The list always opens on the whole table, whatever statement it was left with.
    if (q.sql().text() != BaseSQL)
        q.setSql(BaseSQL);
    if (!q.active())
        q.open();
    DBGrid1->setDataset(&q);
    OpenDataDict(LDmlF->LQyDataDict_TblInfo, QStringLiteral("XToSchool"));
    BuildGridColumns(DBGrid1, LDmlF->LQyDataDict_TblInfo, TDictGridRules{});
    for (int i = 0; i < DBGrid1->columnCount(); ++i)
        ColumnFields << DBGrid1->columnFieldName(i);
    watch_ = std::make_unique<Watch>(this);
    listChanged();
}

TDToSchlF::~TDToSchlF()
{
    watch_.reset();
    DBGrid1->setDataset(nullptr);
    if (LDmlF) {
        LDmlF->LQyDataDict_TblInfo.close();
        // The next opening shows the whole table, whatever filter was in force.
        db::Query& q = list();
        q.close();
        q.setSql(BaseSQL.isEmpty() ? ListStatement : BaseSQL);
    }
    if (DToSchlF == this)
        DToSchlF = nullptr;
}

bool TDToSchlF::event(QEvent* e)
{
    if (e->type() == QEvent::StatusTip) {
        StatusPanel2->setText(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QDialog::event(e);
}

bool TDToSchlF::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == DBGrid1 && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        if (k->key() == Qt::Key_Delete && k->modifiers() == Qt::NoModifier) {
            guarded(&TDToSchlF::deleteStudent);
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

void TDToSchlF::guarded(void (TDToSchlF::*command)())
{
    try {
        (this->*command)();
    } catch (const std::exception& e) {
        ui::Application::showException(e);
    }
}

void TDToSchlF::listChanged()
{
    const db::Query& q = list();
    const int count = q.active() ? q.recordCount() : 0;
    StatusPanel1->setText(QStringLiteral("[学生人数]:") + QString::number(count));
    for (QAction* a : {ToolButton2, ToolButton3, ToolButton4, ToolButton10, N_Modify, N_Delete})
        a->setEnabled(count > 0);
}

void TDToSchlF::runDialog(bool addMode)
{
    AddMode = addMode;
    fw::runWindow<TDNewMdiStuF>(static_cast<QWidget*>(nullptr));
}

void TDToSchlF::addStudent()
{
    // A refused filter leaves the list closed; new rows go to the whole table.
    if (!list().active())
        reopen(BaseSQL);
    runDialog(true);
}

void TDToSchlF::modifyStudent()
{
    const db::Query& q = list();
    if (!q.active() || q.isEmpty())
        return;
    runDialog(false);
}

void TDToSchlF::deleteStudent()
{
    db::Query& q = list();
    if (!q.active() || q.isEmpty())
        return;
    const QString name = q.fieldByName(QStringLiteral("Name")).asString();
    if (ui::ask(QStringLiteral("你真的要删除学生【") + name + QStringLiteral("】吗？")))
        q.remove();
}

void TDToSchlF::reopen(const QString& statement)
{
    db::Query& q = list();
    q.close();
    q.setSql(statement);
    q.open(); // a refused condition leaves the list closed until the filter is undone
}

void TDToSchlF::filterList()
{
    const auto condition = RunFilterDialog(this, LDmlF->TempPath + FilterFile,
                                           [this](TLFilterF& f) { f.AddGridFields(DBGrid1); });
    if (condition)
        reopen(JoinCondition(BaseSQL, *condition, QStringLiteral(" Where ")));
}

void TDToSchlF::undoFilter() { reopen(BaseSQL); }

void TDToSchlF::exportToExcel()
{
    const db::Query& q = list();
    if (!q.active() || q.isEmpty()) {
        ui::info(QStringLiteral("当前记录数为零！不能导出数据。"));
        return;
    }
    if (!ui::ask(QStringLiteral("您真的要把这些数据导出到Excel文件中吗？")))
        return;
    ui::WaitCursor wait;
    TDDataToExcelF exporter(this);
    exporter.SourceGrid = DBGrid1;
    ui::showModal(exporter);
}

void TDToSchlF::batchDelete()
{
    db::Query& q = list();
    if (!q.active() || q.isEmpty())
        return;
    {
        ui::WaitCursor wait;
        if (q.recordCount() > TDBatchDelF::MaxListed &&
            ui::ask(QStringLiteral("当前记录数据过多，你是否先过滤后再进行批量删除！")))
            return;
    }
    TDBatchDelF dialog;
    dialog.InitDeleteList(&q, QStringLiteral("XToSchool"), QStringLiteral("StudentNo"), QStringLiteral("Name"),
                          QStringLiteral("ID"));
    ui::showModal(dialog);
}

void TDToSchlF::batchInput()
{
    db::Query& q = list();
    if (!q.active() || q.isEmpty()) {
        ui::info(QStringLiteral("没有学生，不能进行批量录入！"));
        return;
    }
    TDCommentSetF wizard(DBGrid1, &q, this);
    ui::showModal(wizard);
}

void TDToSchlF::importFromExcel()
{
    TDDBFromExcelF window(this);
    ui::showModal(window);
}

void TDToSchlF::importFromOtherDB()
{
    TDDBFromOtherDBF window(this);
    ui::showModal(window);
}

void TDToSchlF::showHelp()
{
    if (LDmlF && !LDmlF->HelpFile.isEmpty() && QFileInfo(LDmlF->HelpFile).isFile())
        ShowHtmlHelp(this, LDmlF->HelpFile, 0, 0);
}

} // namespace rolvane
