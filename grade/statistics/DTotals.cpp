/*
 * Runs the grade statistics and shows each result as a table in a new tab. NewStatistic asks for
 * the kind and the student states, RunStatistic picks the matching method, and that method opens a
 * settings dialog through runSettings. After confirmation the columns are defined, the dataset is
 * created and the rows are added while a progress bar advances. StateFilter, derived from the
 * chosen states, restricts the data of all these statistics. Static loaders fill the dialogs'
 * exam, subject and unit lists, and the last methods sort the current table by one or several
 * columns.
 */
#include "grade/statistics/DTotals.h"

#include "framework/helpers/ClassTree.h"
#include "framework/helpers/Helpers.h"
#include "framework/startup/LDml.h"
#include "framework/totals/TotalsFrame.h"
#include "grade/shell/GradeHelpers.h"
#include "grade/statistics/DSelProject.h"
#include "grade/statistics/DSelSubject.h"
#include "grade/statistics/DSelUnits.h"
#include "grade/statistics/ScoreBands.h"
#include "grade/statistics/GradeStats.h"
#include "platform/dataset/MemTable.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WaitCursor.h"

#include <QActionGroup>
#include <QComboBox>
#include <QMenu>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

namespace markvane {

// Cleared by the destructor when it points to the frame being destroyed, so it does not dangle.
TDTotalsF* DTotalsF = nullptr;

namespace {

// The position in this table is the kind number: KindAvailable and the switch in RunStatistic use
// the same 0 to 5, so a change of order here must be made there too.
const char* const Kinds[][2] = {
    {"学生单科成绩排名", "选择班级单位，进行学生单科成绩排名。"},
    {"科目分数段统计", "统计科目成绩的分数段人数。"},
    {"科目成绩指标统计", "统计科目的优秀、及格、差分、标准差等指标人数。"},
    {"班级单科分数段统计", "统计班级单位的单科成绩分数段人数。"},
    {"班级单科成绩指标统计", "统计单科成绩的优秀、及格、差分、标准差等指标人数。"},
    {"学生成绩综合分析", "统计班级单位均及格、均不及格、标准差、标准分等指标。"},
};

// Passing -1 for kind or computed drops that condition; any other computed value adds the same
// InputKind test. Exam 7 with kind 0, computed 1 and the word "and" gives: Select * From CSubjects
// Where ExamId=7 and SubjectKind=0 and (InputKind <> 1).
QString subjectStatement(int examId, int kind, int computed, const char* andWord)
{
    QString sql = kind == -1 ? QStringLiteral("Select * From CSubjects Where ExamID=") + QString::number(examId)
                             : QStringLiteral("Select * From CSubjects Where ExamId=") + QString::number(examId) +
                                   QStringLiteral(" and SubjectKind=") + QString::number(kind);
    if (computed != -1)
        sql += QLatin1Char(' ') + QLatin1String(andWord) + QStringLiteral(" (InputKind <> 1)");
    return sql;
}

// The rows of sql into a choice control: without rows it keeps what it showed; with rows, `clear`
// empties it and `add` takes each row. False when there were none.
bool refillFrom(db::Connection* connection, const QString& sql, const std::function<void()>& clear,
                const std::function<void(db::Query&)>& add)
{
    // A null or closed connection counts as no rows, so callers can pass null when there is no
    // data module.
    if (!connection || !connection->connected())
        return false;
    db::Query q(connection);
    q.setSql(sql);
    q.open();
    if (q.isEmpty())
        return false;
    // Clearing waits until rows are known to exist; this is what keeps the old content after an
    // empty result.
    clear();
    for (q.first(); !q.eof(); q.next())
        add(q);
    return true;
}

// Common part of the two public subject loaders; points decides whether the level points become
// sub items.
void loadSubjects(db::Connection* connection, ui::ListView* list, int examId, int kind, int computed, bool points)
{
    if (!list)
        return;
    auto add = [list, points](db::Query& q) {
        ui::ListItem it;
        it.caption = q.fieldByName(QStringLiteral("SubjectName_c")).asString();
        it.imageIndex = 0;
        // The ID and data type travel with the row as shared data, since the list shows only the
        // name and the points.
        auto info = std::make_shared<TSubjectListInfo>();
        info->ID = q.fieldByName(QStringLiteral("ID")).asString();
        info->SubjectName_c = it.caption;
        info->SubjectDataType = q.fieldByName(QStringLiteral("SubjectDataType")).asString();
        it.data = info;
        // The field order fixes the sub item positions 0 to 5 that the list columns and
        // PointsOfItem rely on.
        if (points)
            for (const char* f : {"MaxValue", "ExcellencePoint", "GoodPoint", "MiddlingPoint", "PassPoint", "FailPoint"})
                it.subItems << q.fieldByName(QLatin1String(f)).asString();
        list->addItem(it);
    };
    const QString sql = subjectStatement(examId, kind, computed, points ? "And" : "and");
    // The first row is selected only when the refill brought at least two subjects; a single one
    // stays unselected here, and dialogs that need a selection make it themselves.
    if (refillFrom(connection, sql, [list] { list->clear(); }, add) && list->count() >= 2)
        list->setSelected(0, true);
}

} // namespace

// ---------------------------------------------------------------- TDNewTolalF

TDNewTolalF::TDNewTolalF(QWidget* owner) : TNewTotalBase(owner, Kinds, int(std::size(Kinds)), 250, 350, 620, 170)
{
    setObjectName(QStringLiteral("DNewTolalF"));
    ListView2 = new ui::ListView(this);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ListView2->setViewStyle(ui::ListView::ViewStyle::Report);
    ListView2->setCheckBoxes(true);
    ListView2->setColumns({QStringLiteral("选择参加统计的学生状态类型")}, {600});
    ListView2->setMinimumSize(620, 150);
    // The cast relies on the base class having installed a QVBoxLayout. The list is added before
    // addButtons(), so it stands above the buttons.
    static_cast<QVBoxLayout*>(layout())->addWidget(ListView2, 1);
    PopupMenu1 = AddCheckActions(this, ListView2);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const QList<QAction*> checks = PopupMenu1->actions();
    // AddCheckActions creates its actions in the order 全选, 全清, 反向选择, and these positions follow
    // it.
    MenuItem4 = checks.at(0);
    MenuItem5 = checks.at(1);
    MenuItem6 = checks.at(2);

    if (LDmlF && LDmlF->ADOConnShared.connected()) {
        db::Query StuStateQuery(&LDmlF->ADOConnShared);
        StuStateQuery.setSql(QStringLiteral(
            "Select ID,CodeValue From XCodeData Where (CodeTypeName='学生状态') and (CodeValue <> '#Keep Kind#')"));
        StuStateQuery.open();
        for (StuStateQuery.first(); !StuStateQuery.eof(); StuStateQuery.next()) {
            ui::ListItem it;
            it.caption = StuStateQuery.fieldByName(QStringLiteral("CodeValue")).asString();
            it.imageIndex = 0;
            // The state's ID is stored as an int because PresetStates and acceptChoices read it
            // back with dataAs<int>.
            it.data = std::make_shared<int>(StuStateQuery.fieldByName(QStringLiteral("ID")).value().toInt());
            ListView2->addItem(it);
        }
        StuStateQuery.close();
    }

    addButtons();
}

// Ticks the states named in text. An empty text ticks them all, so a first run without saved
// states includes every state.
void TDNewTolalF::PresetStates(const QString& text)
{
    StateText = text;
    for (int i = 0; i < ListView2->count(); ++i) {
        ui::ListItem& it = ListView2->item(i);
        const int* id = it.dataAs<int>();
        it.checked = text.isEmpty() || (id && StateListed(text, *id));
        ListView2->itemChanged(i);
    }
}

// Statistics not built yet stay listed but cannot be chosen.
bool TDNewTolalF::kindAvailable(int kind) const { return TDTotalsF::KindAvailable(kind); }

// Collects the ticked IDs into a text with a comma before and after each one: states 3 and 5 give
// ,3,5, with both outer commas. Without a tick the dialog stays open.
bool TDNewTolalF::acceptChoices()
{
    QString s;
    for (int i = 0; i < ListView2->count(); ++i) {
        const ui::ListItem& it = ListView2->item(i);
        if (it.checked && it.dataAs<int>())
            s += QLatin1Char(',') + QString::number(*it.dataAs<int>());
    }
    // Has to be tested before the closing comma is added, since afterwards the text is no longer
    // empty.
    if (s.isEmpty()) {
        ui::info(QStringLiteral("你没有选择要参加统计的学生状态类型！请选择。"), QStringLiteral("提示"));
        return false;
    }
    s += QLatin1Char(',');
    StateText = s;
    // Saved for the next session when the system database is connected; otherwise the choice still
    // reaches the caller through StateText.
    if (LDmlF && LDmlF->ADOConnSys.connected())
        SaveTotalStates(LDmlF->ADOConnSys, s);
    return true;
}

// ---------------------------------------------------------------- TDTotalsF

TDTotalsF::TDTotalsF(QWidget* owner) : TTotalsFrameF(fw::Program::Grade, owner)
{
    setObjectName(QStringLiteral("DTotalsF"));
    N6 = new QMenu(QStringLiteral("单列排序"), this);
    N6->setObjectName(QStringLiteral("N6"));
    N5 = new QMenu(QStringLiteral("组合排序"), this);
    N5->setObjectName(QStringLiteral("N5"));
    const QList<QAction*> items = PopupMenu1->actions();
    const int n1 = int(items.indexOf(N1));
    // Both submenus are inserted before the action that follows N1, so the order becomes N1, N6,
    // N5. When N1 is the last action, the null pointer makes insertMenu append them.
    QAction* after = n1 + 1 < items.size() ? items.at(n1 + 1) : nullptr;
    PopupMenu1->insertMenu(after, N6);
    PopupMenu1->insertMenu(after, N5);
    if (LDmlF && LDmlF->ADOConnSys.connected())
        TotalStates = ReadTotalStates(LDmlF->ADOConnSys);
    // StateFilter is always derived from TotalStates; wherever one is set, the other must be
    // renewed too.
    StateFilter = StateFilterOf(TotalStates);
}

TDTotalsF::~TDTotalsF()
{
    if (DTotalsF == this)
        DTotalsF = nullptr;
}

bool TDTotalsF::KindAvailable(int kind) { return kind >= 0 && kind <= 5; }

void TDTotalsF::NewStatistic()
{
    // The inner block destroys the kind dialog before RunStatistic opens the settings dialog.
    int kind = -1;
    {
        TDNewTolalF dialog(this);
        dialog.PresetStates(TotalStates);
        ui::showModal(dialog);
        kind = dialog.SelectedKind;
        // Taken over without asking how the dialog ended: PresetStates has put the old text into
        // StateText, so it is unchanged unless acceptChoices replaced it.
        TotalStates = dialog.StateText;
        StateFilter = StateFilterOf(TotalStates);
    }
    RunStatistic(kind);
}

void TDTotalsF::RunStatistic(int kind)
{
    switch (kind) {
    case 0: RunRanking(); break;
    case 1: RunSubjectBandStatistic(); break;
    case 2: RunSubjectIndicatorStatistic(); break;
    case 3: RunClassBandStatistic(); break;
    case 4: RunClassIndicatorStatistic(); break;
    case 5: RunComprehensiveAnalysis(); break;
    default: break; // the other statistics have no window yet
    }
}

namespace {
// The tinted columns, and every column from alignedFrom on right-aligned with its title.
void styleGrid(ui::DBGrid* grid, std::initializer_list<int> tinted, int alignedFrom)
{
    if (!grid)
        return;
    for (int i = 0; i < grid->columnCount(); ++i) {
        // The column is a copy, so the changes take effect only through setColumn below.
        ui::GridColumn c = grid->column(i);
        if (std::find(tinted.begin(), tinted.end(), i) != tinted.end())
            c.color = QColor(209, 223, 224);
        if (i >= alignedFrom) {
            c.alignment = Qt::AlignRight | Qt::AlignVCenter;
            c.titleAlignment = Qt::AlignRight | Qt::AlignVCenter;
        }
        grid->setColumn(i, c);
    }
}
// The ranking's look: the rank and the subject tinted, the subject's columns right-aligned.
void styleRankingGrid(ui::DBGrid* grid) { styleGrid(grid, {0, 6}, 5); }
// The band tables' look: the first column tinted, every other one right-aligned.
void styleBandGrid(ui::DBGrid* grid) { styleGrid(grid, {0}, 1); }
} // namespace

// Shows a settings dialog and calls run only if it was confirmed and LDmlF exists. The dialog
// belongs to the caller and outlives the call, so run can still read the choices from it. The wait
// cursor lasts until run returns.
void TDTotalsF::runSettings(TDSelUnitsBase& dialog, const QString& title,
                            const std::function<void(db::Connection&)>& run)
{
    dialog.setWindowTitle(title);
    ui::showModal(dialog);
    if (!dialog.Confirmed || !LDmlF)
        return;
    ui::WaitCursor wait;
    run(LDmlF->ADOConnShared);
}

// Has its own sequence instead of FillStatisticTab because the number of rows is not known until
// FillRanking has started and reports it.
void TDTotalsF::RunRanking()
{
    TDSelProjectF dialog(this);
    runSettings(dialog, QStringLiteral("学生单科成绩排名设置"), [&](db::Connection& shared) {
        RankSettings s;
        s.GradeTableName = dialog.GradeTableName;
        s.ExamID = dialog.ExamID;
        s.RankSubject = dialog.RankSubject;
        s.RankSubjectID = dialog.RankSubjectID;
        s.DisplaySubjects = dialog.DisplaySubjects();
        s.StateFilter = StateFilter;
        s.SkipTies = dialog.SkipTies;
        NewStatisticTab(QStringLiteral("学生【") + s.RankSubject + QStringLiteral("】成绩排名统计表"), true);
        try {
            // The columns must be defined before createDataset, which builds the dataset from
            // them; their count also scales the progress bar.
            const int columns = DefineRankColumns(*CurrentDataSet, s);
            CurrentDataSet->createDataset();
            ShowProgress(true);
            SetProgressMax(columns);
            styleRankingGrid(CurrentGrid);
            s.ClassSet = BuildClassSet(shared, dialog.UnitCodes);
            // Lives until the end of the try block, so it is gone before the bar is hidden, also
            // when filling throws.
            Filling fill(*this);
            FillRanking(
                shared, *CurrentDataSet, s,
                [&](int rows) {
                    // One step stands for one column of one row: 8 columns and 300 rows make 2400
                    // steps. The maximum set earlier only serves until the row count is known.
                    SetProgressMax(columns * rows);
                    SetProgressPosition(0);
                },
                [this] { StepProgress(); });
        } catch (const std::exception& e) {
            ui::error(QString::fromUtf8(e.what()));
        }
        // Placed after the catch, so the bar disappears and the tab is shown after an error as
        // well.
        ShowProgress(false);
        ShowActiveTab(true);
        AutoFitGridColumns(CurrentGrid);
        LTQyTemp.close();
    });
}

// A reopened file holds the table only: it is shown as the statistic that made it showed it (a
// ranking by its first column "名次", a band table otherwise), every column as wide as its contents.
void TDTotalsF::StatisticOpened()
{
    ui::DBGrid* grid = CurrentGrid;
    if (!grid || grid->columnCount() == 0)
        return;
    // The opened table carries no kind number, so its first field name is the only sign that it is
    // a ranking.
    if (grid->columnFieldName(0) == QStringLiteral("名次"))
        styleRankingGrid(grid);
    else
        styleBandGrid(grid);
    AutoFitGridColumns(grid);
    CurrentDataSet->first();
}

void TDTotalsF::RunSubjectBandStatistic()
{
    TDSelSubjectF dialog(this);
    runSettings(dialog, QStringLiteral("科目分数段统计设置"), [&](db::Connection& shared) {
        // Declared outside both callbacks because the first fills it and the second reads it;
        // FillStatisticTab calls them in that order, so the columns and the rows use the same
        // bands.
        QList<ScoreBand> bands;
        FillStatisticTab(
            QStringLiteral("科目分数段统计表"),
            [&] {
                bands = dialog.Bands();
                return DefineSubjectBandColumns(*CurrentDataSet, bands);
            },
            dialog.CheckedCount,
            [&](const std::function<void()>& step) {
                // All chosen units are merged into one class set, and each ticked subject becomes
                // one row over that set.
                const BandScope scope{dialog.GradeTableName, BuildClassSet(shared, dialog.UnitCodes), StateFilter, bands};
                for (const QString& subject : dialog.CheckedSubjects())
                    AddSubjectBandRow(shared, *CurrentDataSet, scope, subject, step);
            });
    });
}

void TDTotalsF::RunClassBandStatistic()
{
    TDSelProjectMarkF dialog(this);
    runSettings(dialog, QStringLiteral("班级单科分数段统计设置"), [&](db::Connection& shared) {
        QList<ScoreBand> bands;
        FillStatisticTab(
            QStringLiteral("【") + dialog.ChosenSubject + QStringLiteral("】成绩分数段统计表"),
            [&] {
                bands = dialog.Bands();
                return DefineClassBandColumns(*CurrentDataSet, bands);
            },
            int(dialog.UnitCodes.size()),
            [&](const std::function<void()>& step) {
                // Loaded once before the loop and shared by the rows, since the subject and the
                // exam are the same for each unit.
                const ClassScores scores = LoadClassScores(shared, dialog.GradeTableName, StateFilter, dialog.ChosenSubject,
                                                           dialog.ExamID);
                const UnitDirectory tree(shared);
                // UnitCodes and UnitNames were filled in step by the dialog, so index i gives the
                // code and the name of the same unit.
                for (int i = 0; i < dialog.UnitCodes.size(); ++i) {
                    const QString code = dialog.UnitCodes.at(i);
                    const QString unitId = tree.unitId(code);
                    // Here the scope is built per unit, unlike the statistic by subject, because
                    // each row covers the classes of one unit.
                    const BandScope scope{dialog.GradeTableName, tree.classSet(code), StateFilter, bands};
                    AddClassBandRow(shared, *CurrentDataSet, scope, dialog.UnitNames.at(i), dialog.ExamID, unitId,
                                    dialog.ChosenSubject, dialog.ChosenSubjectID, scores, step);
                }
            });
    });
}

// Common course of the table statistics: open a tab, define the columns, create the dataset, then
// let addRows fill it. rowCount is needed only for the progress bar, and addRows receives step to
// advance it. Exceptions of type std::exception end in a message here and do not reach the caller.
void TDTotalsF::FillStatisticTab(const QString& title, const std::function<int()>& defineColumns, int rowCount,
                                 const std::function<void(const std::function<void()>& step)>& addRows)
{
    NewStatisticTab(title, true);
    try {
        const int columns = defineColumns();
        CurrentDataSet->createDataset();
        ShowProgress(true);
        // With 10 columns and 6 rows the bar expects 60 steps, one for each cell.
        SetProgressMax(columns * rowCount);
        styleBandGrid(CurrentGrid);
        SetProgressPosition(0);
        {
            // The extra block ends the filling state before the bar is hidden and the finished tab
            // is shown.
            Filling fill(*this);
            addRows([this] { StepProgress(); });
        }
        ShowProgress(false);
        ShowActiveTab(true);
    } catch (const std::exception& e) {
        ShowProgress(false);
        ui::error(QString::fromUtf8(e.what()));
    }
    AutoFitGridColumns(CurrentGrid);
}

// Returns true when a unit was added, which tells the caller to refresh its OK button. With all
// set the list is rebuilt from the whole tree; otherwise only the current node is added.
bool TDTotalsF::AddUnitsFromTree(ui::TreeView* tree, ui::ListView* units, bool all)
{
    if (!tree || !units)
        return false;
    auto add = [&](ui::TreeNode* node) {
        auto* info = ui::TreeView::nodeData<TClassTreeNodeInfo>(node);
        ui::ListItem it;
        it.caption = node->text(0);
        it.imageIndex = tree->imageIndex(node);
        // The unit code is kept with the item, empty if the node has no data. The duplicate test
        // below and the dialog's final unit list both read it.
        it.data = std::make_shared<QString>(info ? info->UnitCode : QString());
        units->addItem(it);
    };
    if (all) {
        // Clearing first means that taking all units needs no duplicate test.
        units->clear();
        ui::TreeNode* last = nullptr;
        for (ui::TreeNode* node : tree->allNodes()) {
            add(node);
            last = node;
        }
        if (last)
            tree->setCurrentItem(last);
        return last != nullptr;
    }
    ui::TreeNode* node = tree->currentNode();
    if (!node)
        return false;
    auto* info = ui::TreeView::nodeData<TClassTreeNodeInfo>(node);
    const QString code = info ? info->UnitCode : QString();
    for (int i = 0; i < units->count(); ++i) {
        const QString* listed = units->item(i).dataAs<QString>();
        // Units are compared by code, not by name, so two units with the same caption can both be
        // listed if their codes differ.
        if (listed && *listed == code) {
            ui::info(QStringLiteral("不能加入已在列表中的班级单位！"), QStringLiteral("提示"));
            return false;
        }
    }
    add(node);
    return true;
}

void TDTotalsF::LoadSubjectItems(db::Connection* connection, ui::ListView* list, int examId, int kind, int computed)
{
    loadSubjects(connection, list, examId, kind, computed, false);
}

void TDTotalsF::LoadSubjectItemsWithPoints(db::Connection* connection, ui::ListView* list, int examId, int kind,
                                           int computed)
{
    loadSubjects(connection, list, examId, kind, computed, true);
}

void TDTotalsF::LoadExamChoices(db::Connection* connection, QComboBox* exams, QStringList& tableNames, QStringList& ids)
{
    if (!exams)
        return;
    // Adds to the box and both lists in one go, so an index in the box finds its ID and table
    // name. Only the box is cleared before a refill, so callers pass the two lists empty.
    auto add = [&](db::Query& q) {
        exams->addItem(q.fieldByName(QStringLiteral("ExamName")).asString());
        ids << q.fieldByName(QStringLiteral("ID")).asString();
        tableNames << q.fieldByName(QStringLiteral("GradeTableName")).asString();
    };
    if (refillFrom(connection, QStringLiteral("Select * From CExam"), [exams] { exams->clear(); }, add))
        exams->setCurrentIndex(0);
}

void TDTotalsF::LoadNumericSubjectNames(db::Connection* connection, QComboBox* names, int examId, int computed)
{
    if (!names)
        return;
    auto add = [names](db::Query& q) { names->addItem(q.fieldByName(QStringLiteral("SubjectName_c")).asString()); };
    // Kind 0 restricts the names to one SubjectKind, the same value the statistics dialogs pass
    // for their subject lists.
    if (refillFrom(connection, subjectStatement(examId, 0, computed, "And"), [names] { names->clear(); }, add))
        names->setCurrentIndex(-1);
}

QString TDTotalsF::GetSubjectID(const QString& examId, const QString& name)
{
    if (!LDmlF)
        return {};
    // The qualifier is needed: inside the class the plain name finds this member, which hides the
    // free function.
    return markvane::GetSubjectID(LDmlF->ADOConnShared, examId, name);
}

// Rebuilds both sort menus from the visible columns of the current grid, one entry per column in
// each. Without a grid they stay empty.
void TDTotalsF::BuildSortMenus()
{
    N5->clear();
    N6->clear();
    // The group belongs to the frame, not to a menu, so clearing the menus does not remove it; it
    // is found by its object name and deleted before a new one is made.
    for (QActionGroup* g : findChildren<QActionGroup*>(QStringLiteral("SortGroup100")))
        delete g;
    if (!CurrentGrid)
        return;
    auto* group = new QActionGroup(this);
    group->setObjectName(QStringLiteral("SortGroup100"));
    // This policy also permits no ticked entry, the state AddSortColumn leaves the group in.
    group->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    for (int i = 0; i < CurrentGrid->columnCount(); ++i) {
        if (!CurrentGrid->columnVisible(i))
            continue;
        const QString title = CurrentGrid->columnTitle(i);
        // Left out of the group on purpose of the combined sort: several of these entries can be
        // ticked at once.
        QAction* combined = N5->addAction(title);
        combined->setCheckable(true);
        combined->setData(QVariantList{title, i});
        connect(combined, &QAction::triggered, this, [this, combined] { AddSortColumn(combined); });
        QAction* single = N6->addAction(title);
        single->setCheckable(true);
        single->setActionGroup(group);
        single->setData(QVariantList{title, i});
        connect(single, &QAction::triggered, this, [this, single] { SortBySingleColumn(single); });
    }
}

// Looks the column up by its title at the moment of the click. Returns -1 without a grid or a
// match; with equal titles the first column wins.
int TDTotalsF::sortColumn(QAction* item) const
{
    if (!CurrentGrid || !item)
        return -1;
    const QString title = item->data().toList().value(0).toString();
    for (int i = 0; i < CurrentGrid->columnCount(); ++i)
        if (CurrentGrid->columnTitle(i) == title)
            return i;
    return -1;
}

void TDTotalsF::SortBySingleColumn(QAction* item)
{
    // Ticks the same column in N5 and clears the others there, because a combined sort started
    // next continues from this column.
    const int index = item->data().toList().value(1).toInt();
    for (QAction* a : N5->actions())
        a->setChecked(a->data().toList().value(1).toInt() == index);
    const int column = sortColumn(item);
    if (column < 0 || !CurrentDataSet)
        return;
    // Replaces the whole index, so an earlier combined sort is dropped.
    CurrentDataSet->setIndexFieldNames(CurrentGrid->columnFieldName(column));
    // A click on an entry that is already ticked toggles it off, so the tick is set again to match
    // the active sort.
    item->setChecked(true);
}

void TDTotalsF::AddSortColumn(QAction* item)
{
    // A combined sort is no longer a single one, so the ticks in N6 are removed.
    for (QAction* a : N6->actions())
        a->setChecked(false);
    const int column = sortColumn(item);
    if (column < 0 || !CurrentDataSet)
        return;
    const QString field = CurrentGrid->columnFieldName(column);
    const QString old = CurrentDataSet->indexFieldNames();
    // Appends to the current order instead of replacing it: after sorting by A, choosing B gives
    // A;B, which sorts by B within equal values of A.
    CurrentDataSet->setIndexFieldNames(old.isEmpty() ? field : old + QLatin1Char(';') + field);
    item->setChecked(true);
}

} // namespace markvane
