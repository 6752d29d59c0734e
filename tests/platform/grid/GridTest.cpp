/*
 * Exercises the database grid, its model and the list view's column widths with real key events.
 * Most tests share a fixture that puts a grid over an in-memory table of three records; grid and
 * dataset have one cursor, so moving in either moves the other. Text goes from an editor through
 * the model into the current record and is posted when the grid leaves the row. Messages go to a
 * scripted prompter, where tests queue answers and read what was said. Rows and columns of the
 * grid count from 0, record numbers from 1.
 */
#include "platform/dataset/MemTable.h"
#include "platform/db/Connection.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/ListView.h"
#include "support/ScratchDb.h"
#include "support/Seams.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTreeView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using db::FieldType;
using ui::DBGrid;
using ui::GridColumn;

namespace {

// A grade grid: two fixed key columns, then the exam number and two subjects.
struct GradeGrid : ::testing::Test {
    // Members are destroyed in reverse order: the grid goes before its table, and the prompter
    // outlives both.
    testsupport::Seams seams;
    ds::MemTable t;
    DBGrid grid;

    void SetUp() override
    {
        t.addFieldDef("StudentNo", FieldType::String, 10);
        t.addFieldDef("Name", FieldType::String, 8).sizeInGbkBytes = true;
        t.addFieldDef("ExamNumber", FieldType::String, 10);
        t.addFieldDef("语文", FieldType::Float);
        t.addFieldDef("数学", FieldType::Integer);
        t.createDataset();
        t.appendRecord({"001", "张三", "A1", 90.0, 80});
        t.appendRecord({"002", "李四", "A2", 85.5, 70});
        // The third record has no score, which lets the tests see that a null is shown as empty
        // text.
        t.appendRecord({"003", "王五", "A3", QVariant(), 60});
        // Takes the three appended records as the starting state, so that a test's change count
        // covers its own edits alone.
        t.mergeChangeLog();
        t.first();
        std::vector<GridColumn> cols;
        // An empty title stands for the field's own label.
        for (auto [f, title] : {std::pair{"StudentNo", "学号"}, {"Name", "姓名"}, {"ExamNumber", "考号"}, {"语文", ""}, {"数学", ""}}) {
            GridColumn c;
            c.fieldName = f;
            c.title = title;
            cols.push_back(c);
        }
        // Makes ExamNumber, column 2, the first editable one. The Enter tests depend on this.
        cols[0].readOnly = cols[1].readOnly = true;
        cols[0].color = ui::colorFromWin(13428452);
        cols[4].keyFilter = [](QChar ch) { return ch.isDigit() || ch == '.'; };
        grid.setColumns(cols);
        grid.setDataset(&t);
        grid.resize(500, 300);
        // The grid must be shown, or editors and key events would not work as they do for a user.
        grid.show();
    }

    QModelIndex cell(int row, int col) { return grid.model()->index(row, col); }

    // Types into a cell through its editor and presses Enter.
    void type(int row, int col, const QString& text)
    {
        // Changing the current cell also moves the dataset, so calling this for another row posts
        // an edit that is still open.
        grid.setCurrentIndex(cell(row, col));
        grid.edit(cell(row, col));
        // Item views create their editors as children of the viewport, so the open one is found
        // there.
        auto* ed = grid.viewport()->findChild<QLineEdit*>();
        ASSERT_NE(ed, nullptr) << "no editor opened";
        // Selects the old text so that typing replaces it instead of adding to it.
        ed->selectAll();
        QTest::keyClicks(ed, text);
        QTest::keyClick(ed, Qt::Key_Return);
    }
};

} // namespace

TEST(GridColours, WindowsColourNumbers)
{
    // The lowest byte is red: 13428452 is 0xCCE6E4, which gives red 0xE4 = 228, green 0xE6 = 230
    // and blue 0xCC = 204.
    const QColor c = ui::colorFromWin(13428452);
    EXPECT_EQ(c, QColor(228, 230, 204));
    EXPECT_EQ(ui::colorToWin(c), 13428452);
    // With the high bit set the number is an index into the system colours and has to come from
    // the palette. The same 32 bits read as a signed number are -2147483624, and both forms must
    // be understood.
    EXPECT_EQ(ui::colorFromWin(qint64(0x80000018)), QApplication::palette().color(QPalette::ToolTipBase));
    EXPECT_EQ(ui::colorFromWin(-2147483624), QApplication::palette().color(QPalette::ToolTipBase)) << "as a signed number";
}

TEST_F(GradeGrid, ModelShowsColumnsAndFollowsTheDataset)
{
    const QAbstractItemModel* m = grid.model();
    ASSERT_EQ(m->rowCount(), 3);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "学号");
    EXPECT_EQ(m->headerData(3, Qt::Horizontal).toString(), "语文") << "a title left empty is the field's label";
    EXPECT_EQ(m->data(cell(1, 3)).toString(), "85.5");
    EXPECT_EQ(m->data(cell(2, 3)).toString(), "");
    EXPECT_EQ(m->data(cell(0, 0), Qt::BackgroundRole).value<QBrush>().color(), QColor(228, 230, 204));
    EXPECT_FALSE(m->flags(cell(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(m->flags(cell(0, 2)) & Qt::ItemIsEditable);

    // Keeps the records with 80 and 70. Sorting by the same field then puts 李四, who has 70, first.
    t.setFilter("数学 >= 70");
    t.setFiltered(true);
    EXPECT_EQ(m->rowCount(), 2);
    t.setIndexFieldNames("数学");
    EXPECT_EQ(m->data(cell(0, 1)).toString(), "李四");
    // A record being appended already has a row in the grid, and cancelling has to take that row
    // away again.
    t.append();
    EXPECT_EQ(m->rowCount(), 3);
    t.cancel();
    EXPECT_EQ(m->rowCount(), 2);
    // Record 2 is grid row 1.
    t.setRecNo(2);
    EXPECT_EQ(grid.currentIndex().row(), 1) << "the grid's cursor is the dataset's";
    t.close();
    EXPECT_EQ(m->rowCount(), 0);
}

TEST_F(GradeGrid, AnEditPostsWhenTheRowChanges)
{
    type(0, 2, "B7");
    // Enter commits the editor and stays in the same record here, so nothing is posted yet.
    EXPECT_EQ(t.state(), db::Dataset::State::Edit) << "Enter takes the text into the row";
    EXPECT_EQ(t.fieldByName("ExamNumber").asString(), "B7");
    // Leaving the row is what posts it. The new cell's row becomes the current record.
    grid.setCurrentIndex(cell(1, 2));
    EXPECT_EQ(t.state(), db::Dataset::State::Browse);
    EXPECT_EQ(t.recNo(), 2);
    EXPECT_EQ(t.valueAt(0, 2).toString(), "B7");
    EXPECT_EQ(t.changeCount(), 1);
    EXPECT_TRUE(seams.prompter.messages().isEmpty());
}

TEST_F(GradeGrid, ARefusedValueKeepsTheOldOneAndSaysWhy)
{
    auto* model = grid.datasetModel();
    // Each text breaks a rule of its field: a word in a float column, and 11 characters where the
    // field takes 10.
    struct Case {
        int col;
        QString text;
        const char* says;
    } cases[] = {
        {3, "八十", "需要数值"},
        {2, "ABCDEFGHIJK", "太长"},
    };
    for (const auto& c : cases) {
        seams.prompter.clear();
        const QString before = model->data(cell(1, c.col)).toString();
        // A refusal is reported by the return value and by exactly one message. It does not leave
        // the model as an exception.
        EXPECT_FALSE(model->setCellText(1, c.col, c.text));
        ASSERT_EQ(seams.prompter.messages().size(), 1) << c.says;
        EXPECT_TRUE(seams.prompter.last().contains(QString::fromUtf8(c.says))) << seams.prompter.last().toStdString();
        EXPECT_EQ(seams.prompter.shown().back().icon, ui::Icon::Error);
        EXPECT_EQ(model->data(cell(1, c.col)).toString(), before);
    }
    // a set-text handler may refuse as well
    GridColumn c = grid.column(2);
    // The handler takes the place of the normal assignment, and the text of the error it throws is
    // what the user sees.
    c.setText = [](db::Field&, const QString& s) { throw db::Error(QStringLiteral("考号“%1”不对").arg(s)); };
    grid.setColumn(2, c);
    seams.prompter.clear();
    EXPECT_FALSE(model->setCellText(0, 2, "X"));
    EXPECT_TRUE(seams.prompter.saw("考号“X”不对"));
    EXPECT_EQ(t.valueAt(0, 2).toString(), "A1");
    // Posting after the refusals must find nothing to write, so the change count stays 0.
    grid.postEdit();
    EXPECT_EQ(t.changeCount(), 0);

    // a row the dataset refuses to post keeps the grid on it, still being edited
    t.beforePost = [](db::Dataset&) { throw db::Error(QStringLiteral("成绩不能保存")); };
    seams.prompter.clear();
    type(0, 3, "99");
    // Moving to row 2 has to post row 0 first. The post is refused, so the cursor returns and the
    // typed 99 stays pending in the record.
    grid.setCurrentIndex(cell(2, 3));
    EXPECT_TRUE(seams.prompter.saw("成绩不能保存"));
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(t.currentRow(), 0);
    EXPECT_EQ(t.state(), db::Dataset::State::Edit);
    t.beforePost = nullptr;
    // Drops the pending 99, and the stored 90 shows again.
    t.cancel();
    EXPECT_EQ(t.valueAt(0, 3).toDouble(), 90.0);
}

TEST_F(GradeGrid, KeyFilterDropsRefusedCharacters)
{
    grid.setCurrentIndex(cell(0, 4));
    // The key goes to the grid itself while no editor is open, so the filter has to act before an
    // editor is created.
    QTest::keyClicks(&grid, "a");
    EXPECT_FALSE(grid.isEditing()) << "a refused key opens no editor";
    QTest::keyClicks(&grid, "7");
    auto* ed = grid.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(ed, nullptr);
    // These keys go to the open editor: "x" is dropped and "5" joins the "7" that opened it.
    QTest::keyClicks(ed, "x5");
    EXPECT_EQ(ed->text(), "75");
}

TEST_F(GradeGrid, EnterModes)
{
    // The wrap column is where Enter lands when it runs past the end; FirstEditable has the grid
    // look for it, which gives column 2 here. With a fixed wrap column of 1 the cursor may land on
    // a read-only column.
    struct Case {
        const char* what;
        DBGrid::EnterMode mode;
        int wrap;
        bool stopAtReadOnly;
        int row, col, wantRow, wantCol;
    } cases[] = {
        {"right", DBGrid::EnterMode::Right, 1, false, 0, 2, 0, 3},
        {"right, last column: next row, second column", DBGrid::EnterMode::Right, 1, false, 0, 4, 1, 1},
        {"right, last cell: first row", DBGrid::EnterMode::Right, 1, false, 2, 4, 0, 1},
        {"right, first editable", DBGrid::EnterMode::Right, DBGrid::FirstEditable, false, 1, 4, 2, 2},
        {"down", DBGrid::EnterMode::Down, DBGrid::FirstEditable, false, 0, 3, 1, 3},
        {"down, last row: first row, next column", DBGrid::EnterMode::Down, DBGrid::FirstEditable, false, 2, 3, 0, 4},
        {"down, last cell: first editable column", DBGrid::EnterMode::Down, DBGrid::FirstEditable, false, 2, 4, 0, 2},
        {"down, wrap column 2", DBGrid::EnterMode::Down, 2, true, 2, 4, 0, 2},
    };
    for (const auto& c : cases) {
        grid.setEnterMode(c.mode);
        grid.setEnterWrapColumn(c.wrap);
        grid.setEnterStopsAtReadOnly(c.stopAtReadOnly);
        grid.setCurrentIndex(cell(c.row, c.col));
        QTest::keyClick(&grid, Qt::Key_Return);
        EXPECT_EQ(grid.currentIndex().row(), c.wantRow) << c.what;
        EXPECT_EQ(grid.selectedIndex(), c.wantCol) << c.what;
        // The dataset has to follow each move, not just the highlighted cell.
        EXPECT_EQ(t.currentRow(), c.wantRow) << c.what;
    }
    // with the key column moved to the right, right-moving stops before it
    grid.moveColumn(0, 4);
    // The order is now Name, ExamNumber, 语文, 数学, StudentNo.
    grid.setEnterMode(DBGrid::EnterMode::Right);
    grid.setEnterWrapColumn(1);
    grid.setCurrentIndex(cell(0, 4)); // 数学, now at display position 3
    // selectedIndex gives the display position, while the index passed to the grid uses the
    // model's column. The two differ once a column has been moved.
    ASSERT_EQ(grid.selectedIndex(), 3);
    QTest::keyClick(&grid, Qt::Key_Return);
    // Enter does not go on to StudentNo at position 4 but wraps to position 1 of the next row.
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(grid.selectedIndex(), 1);
}

TEST_F(GradeGrid, EnterSkipsAReadOnlyTailAndWrapsToTheFirstEditableColumn)
{
    // an address-like read-only column after the subjects
    grid.setColumnReadOnly(4, true);
    // The read-only column 4 now ends the row, so column 3 is the last stop. From (0, 3) Enter
    // goes to (1, 2), and from (2, 3) back to (0, 2).
    grid.setEnterStopsAtReadOnly(true);
    grid.setEnterWrapColumn(DBGrid::FirstEditable);
    struct Case {
        const char* what;
        DBGrid::EnterMode mode;
        int row, col, wantRow, wantCol;
    } cases[] = {
        {"right, before the read-only tail: next row, first editable", DBGrid::EnterMode::Right, 0, 3, 1, 2},
        {"right, last row: first row, first editable", DBGrid::EnterMode::Right, 2, 3, 0, 2},
        {"down, last row before the tail: first editable", DBGrid::EnterMode::Down, 2, 3, 0, 2},
    };
    for (const auto& c : cases) {
        grid.setEnterMode(c.mode);
        grid.setCurrentIndex(cell(c.row, c.col));
        QTest::keyClick(&grid, Qt::Key_Return);
        EXPECT_EQ(grid.currentIndex().row(), c.wantRow) << c.what;
        EXPECT_EQ(grid.selectedIndex(), c.wantCol) << c.what;
    }
}

namespace {

// A prompter whose messages are real windows: they take the keyboard while shown, as a message box
// does, and are closed with Enter.
struct WindowPrompter : testsupport::Seams {
    struct P : ui::ScriptedPrompter {
        void message(const QString& text, ui::Icon icon, const QString& title) override
        {
            // The base class records the text, which is what lets the test ask afterwards what was
            // said.
            ui::ScriptedPrompter::message(text, icon, title);
            // The owner is looked up before the box is shown, because afterwards the box itself is
            // the active window.
            QWidget* owner = QApplication::activeWindow();
            QDialog box(owner);
            auto* ok = new QPushButton(QStringLiteral("确定"), &box);
            ok->setDefault(true);
            QObject::connect(ok, &QPushButton::clicked, &box, &QDialog::accept);
            box.show();
            box.activateWindow();
            // Waits until the box really has the activation, so that the grid has lost the
            // keyboard as it would to a real message.
            EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
            ok->setFocus();
            QTest::keyClick(ok, Qt::Key_Return);
            box.hide();
            // on a desktop no window is active for a moment after the box closed, then the
            // owner gets its activation back
            QApplication::setActiveWindow(nullptr);
            // Runs once control is back in the event loop. The owner is the timer's context, so
            // nothing happens if it is destroyed first.
            if (owner)
                QTimer::singleShot(0, owner, [owner] { owner->activateWindow(); });
        }
    } windows;
};

// Types at the keyboard: each key goes where the keyboard focus is (the active window when nothing
// has it).
void typeAtKeyboard(const QString& keys)
{
    for (const QChar ch : keys) {
        (void)QTest::qWaitFor([] { return QApplication::activeWindow() != nullptr; }, 2000);
        QWidget* w = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_NE(w, nullptr);
        if (ch == QLatin1Char('\r'))
            QTest::keyClick(w, Qt::Key_Return);
        else
            QTest::keyClick(w, ch.toLatin1());
        // Lets pending timers and focus changes run before the next key, as they would between two
        // key presses of a user.
        QCoreApplication::processEvents();
    }
}

} // namespace

TEST(GridFocus, AfterARefusalTheNextKeysLandInTheRefusedCell)
{
    WindowPrompter seams;
    ds::MemTable t;
    t.addFieldDef("StudentNo", FieldType::String, 10);
    t.addFieldDef("语文", FieldType::Float);
    t.addFieldDef("数学", FieldType::Float);
    t.createDataset();
    t.appendRecord({"001", QVariant(), QVariant()});
    t.appendRecord({"002", QVariant(), QVariant()});
    t.mergeChangeLog();
    t.first();
    // a unit tree before the grid, as in the workbench: the first stop of the window's tab chain
    QWidget window;
    // If the refusal lost the focus, the next keys could end up in this tree instead of the grid.
    auto* tree = new QTreeView(&window);
    auto* grid = new DBGrid(&window);
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(tree);
    layout->addWidget(grid);
    std::vector<GridColumn> cols(3);
    cols[0].fieldName = "StudentNo";
    cols[0].readOnly = true;
    cols[1].fieldName = "语文";
    cols[2].fieldName = "数学";
    // Both subjects refuse a score above 100. The handler shows the message itself and then throws
    // CellRefused, which carries no text of its own.
    for (int i : {1, 2})
        cols[size_t(i)].setText = [](db::Field& f, const QString& text) {
            if (text.toDouble() > 100) {
                ui::info(QStringLiteral("录入的成绩分数大于科目满分！"));
                throw ui::CellRefused();
            }
            f.setAsString(text);
        };
    grid->setColumns(cols);
    grid->setDataset(&t);
    window.resize(500, 300);
    window.show();
    window.activateWindow();
    // Key focus needs an active window, so the test goes no further without one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    for (const auto mode : {DBGrid::EnterMode::Right, DBGrid::EnterMode::Down}) {
        SCOPED_TRACE(mode == DBGrid::EnterMode::Right ? "right" : "down");
        grid->setEnterMode(mode);
        grid->setCurrentIndex(grid->model()->index(0, 1));
        grid->setFocus();
        seams.windows.clear();
        // The first digit opens the editor and Enter commits 101, which the handler refuses with a
        // message.
        typeAtKeyboard(QStringLiteral("101\r"));
        EXPECT_TRUE(seams.windows.saw(QStringLiteral("大于科目满分")));
        EXPECT_EQ(QApplication::focusWidget(), grid) << "the keyboard is back in the grid";
        // Typed without choosing a cell again: the digits must replace the refused value in (0,
        // 1), after which Enter moves on as usual.
        typeAtKeyboard(QStringLiteral("95\r"));
        EXPECT_EQ(t.valueAt(0, 1).toDouble(), 95.0);
        // Moving right leads to (0, 2) and moving down to (1, 1), and the 88 typed next has to
        // arrive there.
        EXPECT_EQ(grid->currentIndex().row(), mode == DBGrid::EnterMode::Right ? 0 : 1);
        EXPECT_EQ(grid->currentIndex().column(), mode == DBGrid::EnterMode::Right ? 2 : 1);
        typeAtKeyboard(QStringLiteral("88\r"));
        EXPECT_EQ(t.valueAt(mode == DBGrid::EnterMode::Right ? 0 : 1, mode == DBGrid::EnterMode::Right ? 2 : 1).toDouble(), 88.0);
        // Posts the record so that the second mode starts without an open edit.
        grid->postEdit();
    }
    // leaving the refused cell with the mouse brings cursor and keyboard back to it
    grid->setCurrentIndex(grid->model()->index(1, 2));
    grid->setFocus();
    // No Enter this time, so the editor is still open with 120 in it.
    typeAtKeyboard(QStringLiteral("120"));
    // Stands in for a mouse click elsewhere. Leaving the cell commits the 120, which is refused.
    grid->setCurrentIndex(grid->model()->index(0, 2));
    // The events have to run before cursor and focus are checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    typeAtKeyboard(QStringLiteral("70\r"));
    EXPECT_EQ(t.valueAt(1, 2).toDouble(), 70.0);
}

TEST_F(GradeGrid, CodeColumnsFitTheirLongestValueAndTitlesAreNeverCut)
{
    // narrow widths as the data dictionary gives them, and a long title
    grid.setColumnWidth(0, 20);
    grid.setColumnWidth(2, 20);
    t.first();
    t.edit();
    // Ten digits, far wider than the 20 given as the column's width.
    t.fieldByName("StudentNo").setAsString("0350110203");
    t.post();
    const QFontMetrics fm(grid.font());
    // A text fits when the column has 8 pixels to spare beside it.
    auto fits = [&](int col, const QString& text) {
        return grid.columnPixelWidth(col) >= fm.horizontalAdvance(text) + 8;
    };
    EXPECT_FALSE(fits(0, "0350110203")) << "not asked for: the width as given";
    // Turns on fitting to the values for these two fields, and it applies at once to the data
    // already there.
    grid.setValueFittedColumns({"StudentNo", "ExamNumber"});
    EXPECT_TRUE(fits(0, "0350110203"));
    // a value written later widens its column too
    t.setRecNo(2);
    t.edit();
    t.fieldByName("ExamNumber").setAsString("QM20250012");
    t.post();
    EXPECT_TRUE(fits(2, "QM20250012"));
    // pixel widths measured elsewhere never cut the title
    GridColumn c = grid.column(3);
    c.title = QStringLiteral("未及格科目数");
    grid.setColumn(3, c);
    // Asks for far less than the title needs. The result has to be at least the header's own size
    // hint.
    grid.setColumnPixelWidth(3, 10);
    EXPECT_GE(grid.columnPixelWidth(3), grid.horizontalHeader()->sectionSizeHint(3));
    EXPECT_GE(grid.columnPixelWidth(3), grid.horizontalHeader()->fontMetrics().horizontalAdvance(QStringLiteral("未及格科目数")));
}

TEST_F(GradeGrid, InsertsAndDeletesCanBeSuppressed)
{
    grid.setAllowInsert(false);
    grid.setAllowDelete(false);
    // The cursor is on the last record, where Down would append a new one if that were allowed.
    grid.setCurrentIndex(cell(2, 2));
    QTest::keyClick(&grid, Qt::Key_Down);
    QTest::keyClick(&grid, Qt::Key_Insert);
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_EQ(t.state(), db::Dataset::State::Browse);

    grid.setAllowInsert(true);
    // The same key now opens a new record, which shows as a fourth row before anything is posted.
    QTest::keyClick(&grid, Qt::Key_Down);
    EXPECT_EQ(t.state(), db::Dataset::State::Insert);
    EXPECT_EQ(grid.model()->rowCount(), 4);
    grid.setCurrentIndex(cell(0, 2)); // leaving the untouched new row drops it
    EXPECT_EQ(t.rowCount(), 3);
    EXPECT_EQ(grid.currentIndex().row(), 0);
    EXPECT_EQ(t.currentRow(), 0);

    grid.setAllowDelete(true);
    // Queues the answer to the confirmation before the key is pressed, because the question is
    // asked while the key is being handled.
    seams.prompter.yes();
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(t.rowCount(), 2);
    EXPECT_TRUE(seams.prompter.saw("删除"));
}

TEST_F(GradeGrid, SelectedRowsAsBookmarksAndColumnsReportedBack)
{
    grid.setMultiSelect(true);
    grid.setRowSelect(true);
    grid.selectionModel()->select(cell(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    grid.selectionModel()->select(cell(2, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Puts the cursor on a record that is not selected, so a change of position while the
    // bookmarks are collected would show.
    t.setRecNo(2);
    const auto marks = grid.selectedBookmarks();
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(t.recNo(), 2) << "the cursor stays";
    // The bookmarks come in row order, so the second one leads to the third record.
    t.gotoBookmark(marks[1]);
    EXPECT_EQ(t.fieldByName("Name").asString(), "王五");

    QSignalSpy moved(&grid, &DBGrid::columnMoved);
    QSignalSpy resized(&grid, &DBGrid::columnResized);
    grid.horizontalHeader()->moveSection(3, 0); // as the user drags
    // After the move StudentNo is at display position 1. The header wants its logical index, while
    // the grid is asked by display position below.
    grid.horizontalHeader()->resizeSection(grid.horizontalHeader()->logicalIndex(1), 120);
    EXPECT_EQ(moved.count(), 1);
    // One resize may be reported more than once, so the test asks for at least one signal.
    ASSERT_GE(resized.count(), 1);
    EXPECT_EQ(grid.visualFieldOrder(), (QStringList{"语文", "StudentNo", "Name", "ExamNumber", "数学"}));
    EXPECT_EQ(grid.columnPixelWidth(1), 120);
    const int old = qRound(120 / grid.widthScale()); // widths are given and read in the old font's pixels
    EXPECT_EQ(grid.columnWidths()[1], old);
    EXPECT_EQ(grid.column(1).width, old);
    // The last column was never given a width, and 64 is what it reports while hidden.
    grid.setColumnVisible(4, false);
    EXPECT_EQ(grid.columnWidth(4), 64) << "a hidden column keeps its width";
    EXPECT_EQ(grid.columnTitle(0), "语文");
    EXPECT_EQ(grid.titleFontMetrics().horizontalAdvance("学号"), QFontMetrics(grid.titleFont()).horizontalAdvance("学号"));
}

TEST(GridModel, OverAQuery)
{
    testsupport::ScratchDb scratch(QStringLiteral("s.mdb"));
    db::Connection& conn = scratch.conn;
    conn.execute("Create Table T (ID IDENTITY(1,1) PRIMARY KEY, Name Text(10), Born Date)");
    conn.execute("Insert Into T (Name, Born) Values ('甲', #2010-01-02#)");
    // The missing date must come out as empty text and not as some default day.
    conn.execute("Insert Into T (Name, Born) Values ('乙', Null)");
    db::Query q(&conn);
    q.setSql("Select * From T Order By ID");
    q.open();
    // The model is used without a grid, so it has to make its own columns from the query's fields.
    ui::DatasetModel m;
    m.setDataset(&q);
    ASSERT_EQ(m.columnCount(), 3) << "default columns: one per field";
    ASSERT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.headerData(1, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), "甲");
    EXPECT_FALSE(m.data(m.index(0, 2)).toString().isEmpty());
    EXPECT_TRUE(m.data(m.index(1, 2)).toString().isEmpty());
    // Writes into the second row, so the query must be moved to that record. The database sees the
    // change after the post, which the separate query below confirms.
    ASSERT_TRUE(m.setCellText(1, 1, "丙"));
    q.post();
    EXPECT_EQ(conn.scalar("Select Name From T Where ID = 2").toString(), "丙");
    q.close();
    EXPECT_EQ(m.rowCount(), 0);
}

TEST_F(GradeGrid, HandlersMayPutColumnsBackAndTakeBackDeletes)
{
    // the fixed head of three columns never changes
    QObject::connect(&grid, &DBGrid::columnMoved, &grid, [this](int from, int to) {
        // Positions 0 to 2 are fixed. A column taken from there is moved back to where it was; one
        // dropped there goes to position 3, the first free place.
        if (from <= 2)
            grid.moveColumn(to, from);
        else if (to <= 2)
            grid.moveColumn(to, 3);
    });
    // Name is dragged to the end, and the handler moves it from 4 back to 1, so the order is
    // unchanged.
    grid.horizontalHeader()->moveSection(1, 4);
    EXPECT_EQ(grid.visualFieldOrder(), (QStringList{"StudentNo", "Name", "ExamNumber", "语文", "数学"}));
    // 数学 is dragged to the front and sent on to position 3, which leaves 语文 last.
    grid.horizontalHeader()->moveSection(4, 0);
    EXPECT_EQ(grid.visualFieldOrder(), (QStringList{"StudentNo", "Name", "ExamNumber", "数学", "语文"}));

    // a window whose grid never deletes rows takes the delete back at once
    t.afterDelete = [](db::Dataset& d) { static_cast<ds::MemTable&>(d).undoLastChange(); };
    grid.setCurrentIndex(cell(1, 2));
    seams.prompter.yes();
    QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
    // The undo runs while the grid is still handling the delete. Record, row and change log must
    // all be as before.
    EXPECT_EQ(t.recordCount(), 3);
    EXPECT_EQ(grid.model()->rowCount(), 3);
    EXPECT_EQ(t.changeCount(), 0);
    EXPECT_EQ(grid.model()->data(cell(1, 1)).toString(), "李四");
    t.afterDelete = nullptr;
}

TEST(DBGridLifetime, ADatasetDestroyedBeforeItsGridIsForgotten)
{
    // A window's query member dies before the window's child grid.
    auto grid = std::make_unique<ui::DBGrid>();
    {
        // The table lives in this block alone, so it is destroyed while the grid still refers to
        // it.
        ds::MemTable t;
        t.addFieldDef(QStringLiteral("A"), db::FieldType::Integer);
        t.createDataset();
        t.appendRecord({1});
        grid->setDataset(&t);
        EXPECT_EQ(grid->datasetModel()->rowCount(), 1);
    }
    EXPECT_EQ(grid->dataset(), nullptr);
    EXPECT_EQ(grid->datasetModel()->rowCount(), 0);
    grid.reset(); // must not touch the dead dataset
}

// Widths come in pixels of the old, narrower font: what fitted there fits here, titles included.
TEST(GridWidths, OldFontWidthsFitTheirTitlesAndValues)
{
    struct Case { int width; const char* title; const char* value; };
    const Case cases[] = {
        {76, "学号", "03524100001"}, // 11 digits of 6 pixels and a margin
        {36, "平均分", "85.5"},      // the title is wider than the width given
        {60, "邮政编码", "210008"},
        {90, "休学结束时间", "2011-3-15"},
    };
    // One field serves all the columns and the table has no records. The widths have to come from
    // the settings and titles, not from data.
    ds::MemTable t;
    t.addFieldDef("A", FieldType::String, 20);
    t.createDataset();
    DBGrid grid;
    grid.setDataset(&t);
    std::vector<GridColumn> cols;
    for (const Case& c : cases) {
        GridColumn col;
        col.fieldName = "A";
        col.title = QString::fromUtf8(c.title);
        col.width = c.width;
        cols.push_back(col);
    }
    grid.setColumns(cols);
    ui::ListView list;
    QStringList captions;
    QList<int> widths;
    for (const Case& c : cases) {
        captions << QString::fromUtf8(c.title);
        widths << c.width;
    }
    // The list view gets the same titles and widths, since it has to widen them by the same rule.
    list.setColumns(captions, widths);
    const QFontMetrics cells = grid.canvasFontMetrics(), titles = grid.titleFontMetrics();
    for (int i = 0; i < int(std::size(cases)); ++i) {
        const Case& c = cases[i];
        // The margins are what each kind of text needs beside it: 6 pixels for a value and 8 for a
        // title. The wider of the two sums is the least a column may have.
        const int value = cells.horizontalAdvance(QString::fromUtf8(c.value)) + 6;
        const int title = titles.horizontalAdvance(QString::fromUtf8(c.title)) + 8;
        EXPECT_GE(grid.columnPixelWidth(i), std::max(value, title)) << c.title;
        EXPECT_GE(list.reportView()->columnWidth(i), std::max(value, title)) << c.title;
        if (title < c.width) { // given back as given, so saving a layout does not widen it
            EXPECT_EQ(grid.columnWidth(i), c.width) << c.title;
        }
    }
}

TEST_F(GradeGrid, APickListDropsDownWideEnoughForItsLongestItem)
{
    GridColumn c = grid.column(2);
    c.pickList = {"等于", "大于", "小于", "大于等于", "小于等于（含本数）"};
    // Makes the column much narrower than the longest item, so the closed box cannot show it
    // whole.
    c.width = 30;
    grid.setColumn(2, c);
    grid.setCurrentIndex(cell(0, 2));
    grid.edit(cell(0, 2));
    // A column with a pick list opens a combo box instead of a line edit.
    auto* combo = grid.viewport()->findChild<QComboBox*>();
    ASSERT_NE(combo, nullptr);
    EXPECT_LT(combo->width(), combo->fontMetrics().horizontalAdvance(c.pickList.last()));
    // The box keeps the cell's width, so the list has to be wider than the box, with 10 pixels
    // beyond the longest item.
    EXPECT_GE(combo->view()->minimumWidth(), combo->fontMetrics().horizontalAdvance(c.pickList.last()) + 10);
}
