/*
 * Lets the user pick students of one class and writes their record cards, photo pages or health
 * cards into a copy of an Excel template. TCardBookF holds the class tree, the two student lists
 * and the RunBuild step that settles the file name. The derived windows add the build buttons and
 * the builders. Each builder makes a CardBuild, opens the template copy, repeats its first block
 * of rows for each card or page, fills the blocks and ends with done or failed. Student data comes
 * from the shared query ADOQyStuKp, which listClass opens and leaves open for the builders.
 */
#include "student/records/StuKp.h"

#include "framework/helpers/ClassTree.h"
#include "framework/startup/LDml.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/excel/Application.h"
#include "platform/excel/Error.h"
#include "platform/text/Dates.h"
#include "platform/text/Gbk.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WaitCursor.h"
#include "student/structure/UnitCodes.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>

namespace rolvane {

namespace {

const QString Title = QStringLiteral("提示");

// A build stops with the failure text in force when it is thrown.
struct BuildFailed {};

// A template of SysExcel; a copy named in other letter case serves too ("学籍卡片.XLS").
QString templatePath(const QString& name)
{
    // The exact name is tried first, and the folder is searched without regard to letter case only
    // when that fails. If nothing matches, the plain path is returned, so the caller meets a
    // missing file when it tests or opens it.
    const QString folder = LDmlF->ExePath + QStringLiteral("SysExcel/");
    if (QFileInfo::exists(folder + name))
        return folder + name;
    for (const QString& f : QDir(folder).entryList(QDir::Files))
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return folder + f;
    return folder + name;
}

} // namespace

// ---- Rules ----

QString CardWorkbookPath(const QString& chosen)
{
    // The name is cut at its first dot, not its last: "D:/out/card.v2.xlsx" becomes
    // "D:/out/card.Xls". A dot in first place is not a cut, so ".cards" becomes ".cards.Xls". The
    // folder part is kept exactly as it was typed.
    const QFileInfo fi(chosen);
    QString name = fi.fileName();
    const int dot = name.indexOf(QLatin1Char('.'));
    if (dot > 0)
        name = name.left(dot);
    const QString folder = chosen.left(chosen.size() - fi.fileName().size());
    return folder + name + QStringLiteral(".Xls");
}

QString CardRecordYear(const QString& academicYear, bool firstFourWithoutTwo)
{
    // With a dash the four characters after it count, so "2023-2024" gives "2024", the year in
    // which the school year ends. Without a dash the text is read from its first "2", so "2024"
    // stays "2024". A text with neither, such as "1999学年", gives "1999" when firstFourWithoutTwo
    // is set and otherwise comes back whole. An empty text gives an empty result, which callers
    // skip.
    if (academicYear.isEmpty())
        return {};
    const int dash = academicYear.indexOf(QLatin1Char('-'));
    if (dash >= 0)
        return academicYear.mid(dash + 1, 4);
    const int two = academicYear.indexOf(QLatin1Char('2'));
    if (two >= 0)
        return academicYear.mid(two, 4);
    return firstFourWithoutTwo ? academicYear.left(4) : academicYear;
}

QString CardExamYear(const QString& academicYear)
{
    // Takes the whole rest after the first dash, not just four characters. Words after the year
    // therefore stay in the result, and CardBuild::year would stop the build on them.
    const int dash = academicYear.indexOf(QLatin1Char('-'));
    return dash >= 0 ? academicYear.mid(dash + 1) : academicYear;
}

int CardTermIndex(const QString& term)
{
    // Three spellings mean the second term. Every other text, an empty one included, counts as the
    // first term and gives 0.
    return term == QStringLiteral("第二学期") || term == QStringLiteral("下学期") || term == QStringLiteral("下期") ? 1 : 0;
}

void PlaceCardPhoto(excel::Worksheet& sheet, const QByteArray& photo, int row, int rows, int col, int cols)
{
    // The box is the sum of its row heights and column widths, less 2 points each way. A box of
    // 102 by 82 points leaves h = 100 and w = 80.
    double h = 0, w = 0;
    for (int r = row; r < row + rows; ++r)
        h += sheet.rowHeight(r);
    for (int c = col; c < col + cols; ++c)
        w += sheet.columnWidthPoints(c);
    h = std::round(h - 2);
    w = std::round(w - 2);
    excel::Picture& p = sheet.insertPictureData(photo, QStringLiteral("照片"));
    // The picture must be inserted before its own size can be read. If any size is not positive
    // the ratios below would be meaningless, so the picture stays as inserted.
    if (p.width <= 0 || p.height <= 0 || h <= 0 || w <= 0)
        return;
    // The side that is relatively longer decides the scale, which keeps the proportions. A picture
    // 300 high and 200 wide has a ratio of 1.5 against 100 / 80 = 1.25, so the height becomes 100
    // and the width 66.7.
    if (p.height / p.width > h / w) {
        // The new width must be worked out while p.height still holds the old height; swapping
        // these two lines would leave the width unchanged. The other branch sets the height first
        // for the same reason.
        p.width = h / p.height * p.width;
        p.height = h;
    } else {
        p.height = p.height / p.width * w;
        p.width = w;
    }
    p.left = sheet.cellLeft(col) + 1 + (w + 2 - p.width) / 2;
    p.top = sheet.cellTop(row) + 1 + (h + 2 - p.height) / 2;
}

// ---- The window base ----

TCardBookF::TCardBookF(const char* objectName, const QString& caption, const QString& treeHint,
                       const QString& chosenLabel, QWidget* owner)
    : QDialog(owner), chosenLabel_(chosenLabel)
{
    setObjectName(QString::fromLatin1(objectName));
    setWindowTitle(caption);
    auto* top = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    top->addLayout(body, 1);

    auto* treeSide = new QVBoxLayout;
    Label1 = new QLabel(QStringLiteral("选择学生所在班级："), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    TreeView1 = new ui::TreeView(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setToolTip(treeHint);
    TreeView1->setImages(LDmlF->ClassTreeImageList);
    TreeView1->setMinimumWidth(200);
    treeSide->addWidget(Label1);
    treeSide->addWidget(TreeView1, 1);
    body->addLayout(treeSide, 1);

    // Builds either student list with its label. Both lists get the same columns and icons, so an
    // item can move between them unchanged, with the student number as its first sub-item.
    auto list = [this](ui::ListView*& l, const char* name, QLabel*& label, const char* labelName, const QString& text) {
        auto* col = new QVBoxLayout;
        label = new QLabel(text, this);
        label->setObjectName(QString::fromLatin1(labelName));
        l = new ui::ListView(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setViewStyle(ui::ListView::ViewStyle::Report);
        l->setColumns({QStringLiteral("姓名"), QStringLiteral("学号")}, {90, 90});
        l->setImages({style()->standardIcon(QStyle::SP_FileIcon), style()->standardIcon(QStyle::SP_MessageBoxInformation)});
        l->setMultiSelect(true);
        l->setDragEnabled(true);
        l->setMinimumWidth(200);
        l->setContextMenuPolicy(Qt::CustomContextMenu);
        col->addWidget(label);
        col->addWidget(l, 1);
        return col;
    };
    body->addLayout(list(ListView1, "ListView1", Label2, "Label2", QStringLiteral("所选班级学生：")), 1);
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    SpeedButton1 = button("SpeedButton1", QStringLiteral(">"));
    SpeedButton2 = button("SpeedButton2", QStringLiteral(">>"));
    SpeedButton3 = button("SpeedButton3", QStringLiteral("<"));
    SpeedButton4 = button("SpeedButton4", QStringLiteral("<<"));
    for (QPushButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4}) {
        b->setFixedWidth(40);
        moves->addWidget(b);
    }
    moves->addStretch();
    body->addLayout(moves);
    body->addLayout(list(ListView2, "ListView2", Label3, "Label3", chosenLabel_), 1);

    Gauge = new QWidget(this);
    Gauge->setObjectName(QStringLiteral("Gauge"));
    auto* g = new QVBoxLayout(Gauge);
    Label4 = new QLabel(Gauge);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    Gauge1 = new QProgressBar(Gauge);
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    g->addWidget(Label4);
    g->addWidget(Gauge1);
    Gauge->hide();
    top->addWidget(Gauge);

    auto* buttons = new QHBoxLayout;
    // Derived constructors find this row by its object name in order to add their build buttons,
    // so the name must stay the same here and there.
    buttons->setObjectName(QStringLiteral("Buttons"));
    buttons->addStretch();
    top->addLayout(buttons);
    // The close button is made here but gets its place in the row from the derived constructor,
    // which adds it after its own buttons.
    Button2 = button("Button2", QStringLiteral("关闭(&C)"));
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    auto menu = [this](ui::ListView* l, const char* name, const char* const items[3]) {
        auto* m = new QMenu(this);
        m->setObjectName(QString::fromLatin1(name));
        // The position of an entry is the tag that SelectItems interprets: 0 selects everything, 1
        // clears, 2 inverts. The order of the captions must follow that.
        for (int tag = 0; tag < 3; ++tag) {
            QAction* a = m->addAction(QString::fromUtf8(items[tag]));
            a->setObjectName(QString::fromLatin1(name) + QString::number(tag + 1));
            connect(a, &QAction::triggered, this, [this, l, tag] { SelectItems(l, tag); });
        }
        connect(l, &QWidget::customContextMenuRequested, this, [m, l](const QPoint& p) { m->popup(l->mapToGlobal(p)); });
        return m;
    };
    static const char* const items[3] = {"全    选", "全    清", "反向选择"};
    PopupMenu1 = menu(ListView1, "PopupMenu1", items);
    PopupMenu2 = menu(ListView2, "PopupMenu2", items);
    const QList<QAction*> a1 = PopupMenu1->actions();
    for (int i = 0; i < a1.size(); ++i)
        a1[i]->setObjectName(QStringLiteral("N%1").arg(i + 1));
    const QList<QAction*> a2 = PopupMenu2->actions();
    for (int i = 0; i < a2.size(); ++i)
        a2[i]->setObjectName(QStringLiteral("MenuItem%1").arg(i + 1));

    connect(SpeedButton1, &QPushButton::clicked, this, [this] { Move(ListView1, ListView2); });
    connect(SpeedButton2, &QPushButton::clicked, this, [this] { MoveAll(ListView1, ListView2); });
    connect(SpeedButton3, &QPushButton::clicked, this, [this] { Move(ListView2, ListView1); });
    connect(SpeedButton4, &QPushButton::clicked, this, [this] { MoveAll(ListView2, ListView1); });
    connect(ListView1, &ui::ListView::itemDoubleClicked, this, [this] { Move(ListView1, ListView2); });
    connect(ListView2, &ui::ListView::itemDoubleClicked, this, [this] { Move(ListView2, ListView1); });
    // Each list takes drops from the other one, and a drop goes through Move, so the counts and
    // buttons are refreshed just as with the arrow buttons.
    ListView1->acceptDropsFrom(ListView2);
    ListView2->acceptDropsFrom(ListView1);
    ListView1->onDrop = [this](ui::ListView* source, int) { Move(source, ListView1); };
    ListView2->onDrop = [this](ui::ListView* source, int) { Move(source, ListView2); };

    // The tree: current classes; the first leaf is selected once the tree is whole.
    ready_ = false;
    BuildClassTree(&LDmlF->ADOConnShared, TreeView1, 1);
    if (TreeView1->topLevelItemCount())
        root_ = TreeView1->topLevelItem(0)->text(0);
    QTreeWidgetItem* leaf = TreeView1->topLevelItemCount() ? TreeView1->topLevelItem(0) : nullptr;
    // Follows the first child at each level down to a node without children.
    while (leaf && leaf->childCount())
        leaf = leaf->child(0);
    connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* cur, QTreeWidgetItem*) {
        if (ready_ && cur)
            listClass(ui::TreeView::asNode(cur));
    });
    ready_ = true;
    // Setting the current item fires the handler connected above, so the first class is listed
    // before the constructor ends.
    if (leaf) {
        for (QTreeWidgetItem* up = leaf->parent(); up; up = up->parent())
            up->setExpanded(true);
        TreeView1->setCurrentItem(leaf);
        leaf->setExpanded(true);
    }
    resize(760, 480);
}

TCardBookF::~TCardBookF()
{
    // The node data is freed while the tree still exists, since Qt deletes child widgets after
    // this body. The student query belongs to LDmlF and outlives the window, so it has to be
    // closed explicitly.
    TreeView1->freeNodeData();
    LDmlF->ADOQyStuKp.close();
}

void TCardBookF::selectNode(ui::TreeNode* node)
{
    // Listing happens through the tree's signal. If the node is already current no signal comes
    // and the lists stay as they are.
    if (node)
        TreeView1->setCurrentItem(node);
}

void TCardBookF::listClass(ui::TreeNode* node)
{
    auto* info = node ? node->dataAs<TClassTreeNodeInfo>() : nullptr;
    if (!info)
        return;
    unitCode_ = info->UnitCode;
    // For a node of another kind only unitCode_ moves on. The class ID, class name, both lists and
    // the open query remain those of the class listed last, so they still fit together.
    if (info->CodeKind != 1)
        return;
    classId_ = QString::number(info->ID);
    className_ = node->text(0);
    ui::WaitCursor wait;
    // The query is left open on purpose of the builders: they locate each chosen student in it by
    // ID and read the card fields from that row. Closing it here would leave the cards with just
    // number and name.
    db::Query& q = LDmlF->ADOQyStuKp;
    q.close();
    q.setSql(QStringLiteral("Select * From XStudents Where ClassID IN (Select ID From XClassStru Where ")
             + UnitBranchCondition(unitCode_) + QStringLiteral(") ORDER BY StudentNo ASC"));
    q.open();
    ListView1->clear();
    // The chosen list is emptied too, because a build uses one class ID for the start year and the
    // exams. Students kept from another class would be measured against the wrong year.
    ListView2->clear();
    for (q.first(); !q.eof(); q.next()) {
        ui::ListItem it;
        it.caption = q.fieldByName(QStringLiteral("Name")).asString();
        it.subItems = {q.fieldByName(QStringLiteral("StudentNo")).asString()};
        it.imageIndex = 0;
        // The student ID travels with the item when it moves between the lists, and chosen() reads
        // it back from there.
        it.data = std::make_shared<qint64>(q.fieldByName(QStringLiteral("ID")).asLargeInt());
        ListView1->addItem(std::move(it));
    }
    // Counted before the placeholder row is set, so an empty class shows the plain label without a
    // number.
    const int n = ListView1->count();
    if (n == 0) {
        ListView1->setPlaceholder(QStringLiteral("没有学生"));
        ListView1->item(0).imageIndex = 1;
        ListView1->itemChanged(0);
    }
    Label2->setText(n ? QStringLiteral("所选班级学生：[%1]").arg(n) : QStringLiteral("所选班级学生："));
    chosenChanged();
}

void TCardBookF::Move(ui::ListView* from, ui::ListView* to)
{
    if (!from || !to || from == to)
        return;
    // The placeholder row is not a student, so it must not be moved into the other list.
    if (from->isEmpty() || from->hasPlaceholder())
        return;
    const QList<int> picked = from->selectedRows();
    if (picked.isEmpty())
        return;
    // The target's placeholder goes before real items arrive; otherwise it would stay in the list
    // beside them.
    if (to->hasPlaceholder())
        to->clear();
    from->moveSelectedTo(*to);
    from->clearSelection();
    if (from->count() > 0) {
        // Selects the row that moved up into the first freed place, so repeated clicks walk down
        // the list. With rows 3 and 4 taken from five, three rows remain and min(3, 2) selects the
        // last one, row 2.
        const int at = std::min(picked.first(), from->count() - 1);
        from->setSelected(at, true);
        from->setCurrentRow(at);
    }
    chosenChanged();
}

void TCardBookF::MoveAll(ui::ListView* from, ui::ListView* to)
{
    if (from->hasPlaceholder())
        return;
    from->selectAll();
    Move(from, to);
}

void TCardBookF::moveAllBack() { MoveAll(ListView2, ListView1); }

void TCardBookF::SelectItems(ui::ListView* list, int tag)
{
    if (list->hasPlaceholder())
        return;
    // The old selection is copied first because the loop changes it row by row. Inverting needs to
    // know what was selected before the first change.
    const QList<int> was = list->selectedRows();
    for (int i = 0; i < list->count(); ++i)
        list->setSelected(i, tag == 0 || (tag == 2 && !was.contains(i)));
}

void TCardBookF::chosenChanged()
{
    // Build buttons are usable only while at least one student is chosen, and the builders rely on
    // that. The base constructor already runs this before a derived window has made its buttons,
    // which is why those are created disabled.
    const int n = ListView2->count();
    for (QPushButton* b : buildButtons_)
        b->setEnabled(n > 0);
    Label3->setText(n ? chosenLabel_ + QStringLiteral("[%1]").arg(n) : chosenLabel_);
}

QList<TCardBookF::Chosen> TCardBookF::chosen() const
{
    QList<Chosen> out;
    for (int i = 0; i < ListView2->count(); ++i) {
        const ui::ListItem& it = ListView2->item(i);
        // An item without data gives the ID 0.
        out.push_back({it.caption, it.subItem(0), it.dataAs<qint64>() ? *it.dataAs<qint64>() : 0});
    }
    return out;
}

void TCardBookF::showPhase(const QString& text)
{
    Label4->setText(text);
    // A build runs inside the click handler without returning to the event loop, so the panel is
    // painted at once or the new text would not be seen in time.
    Gauge->repaint();
}

void TCardBookF::hideGauge() { Gauge->hide(); }

void TCardBookF::RunBuild(const QString& defaultName, const std::function<void(const QString&)>& builder)
{
    // An empty result means the user cancelled, and nothing is touched.
    const QString picked = ui::Prompter::current().saveFile(QStringLiteral("保存学籍卡片..."),
                                                            QStringLiteral("Excel文档文件(*.xlsx;*.xls)|*.xlsx;*.xls"),
                                                            LDmlF->ExePath + QStringLiteral("UserExcel/"),
                                                            QStringLiteral("xls"), defaultName);
    if (picked.isEmpty())
        return;
    // The builder receives this path and CardBuild applies xlsxPath to it again. Both places must
    // use the same conversion, or the overwrite question would concern a different file from the
    // one written.
    const QString path = CardWorkbookPath(picked);
    // the question is about the file that is actually written
    const QString written = excel::Workbook::xlsxPath(path);
    if (QFileInfo::exists(written)) {
        if (!ui::ask(QStringLiteral("已经存在你要保存的Excel文件，是否覆盖？"), Title))
            return;
        QFile::remove(written);
    }
    ui::WaitCursor wait;
    builder(path);
}

// ---- The common build steps ----

namespace {

// One build: the workbook opened from the template's copy, the failure text in force and the
// window's progress panel. A failure shows the text and discards the workbook.
class CardBuild {
public:
    CardBuild(TCardBookF& w, const QString& path) : w_(w), path_(excel::Workbook::xlsxPath(path)) {}

    // Builders call this before each step. The text is not shown here; failed() shows whichever
    // one was set last when an exception arrives, so a new step needs its own text in front of it.
    void setFailure(const QString& text) { failure_ = text; }
    const QString& failure() const { return failure_; }
    // Valid only after open has returned true; until then sheet_ is null.
    excel::Worksheet& sheet() { return *sheet_; }
    db::Connection& conn() { return LDmlF->ADOConnShared; }

    // Steps 1 to 5: panel, copy of the template, the workbook opened. False: shown and ended.
    bool open(const QString& templateName, const QString& phase, int count)
    {
        // Qt shows a busy bar when the range is 0 to 0, so the maximum is kept at 1 or more.
        w_.Gauge1->setMaximum(std::max(1, count));
        w_.Gauge->show();
        w_.showPhase(QStringLiteral("正在关闭当前打开的Excel文档……"));
        failure_ = QStringLiteral("关闭已打开的同名Excel文档出错！请检查后重试...");
        w_.showPhase(phase);
        w_.Gauge1->setValue(count);
        const QString tpl = templatePath(templateName);
        // QFile::copy does not overwrite an existing file, so an old file must be gone first or
        // the template would not be copied.
        QFile::remove(path_);
        QFile::copy(tpl, path_); // its outcome shows when the copy is opened
        // The copy takes over the template's permissions. A read-only template would otherwise
        // give a workbook that cannot be saved.
        QFile(path_).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
        failure_ = QStringLiteral("不能连接MicroSoft Excel或MicroSoft Excel没有被正确安装,请检查后重试！");
        try {
            excel::Workbook* book = app_.openWorkbook(path_);
            sheet_ = book->activeSheet();
        } catch (const std::exception& e) {
            qWarning("card workbook: %s", e.what());
            // The panel is hidden and the message shown here, so the builder just returns on false
            // and calls neither done nor failed.
            w_.hideGauge();
            ui::info(failure_, Title);
            return false;
        }
        w_.repaint();
        return true;
    }
    // Steps 9 and 10: the sheet as text, then n blocks of b rows in columns A to lastColumn.
    void blocks(int n, int b, int lastColumn, int perBlock = 1)
    {
        // Text format is a convenience for how values appear, so a failure to set it is ignored
        // and the build goes on.
        try {
            sheet_->setNumberFormat(*excel::parseRange(QStringLiteral("A:IV")), QStringLiteral("@"));
        } catch (const std::exception&) {
        }
        if (n <= 1)
            return;
        // Whatever the first block holds at this moment is repeated, so titles and subject names
        // must be written before this call. For three cards of 65 rows, rows 1 to 65 are copied to
        // rows 66 to 195.
        sheet_->range(1, 1, b, lastColumn).copy(sheet_->range(b + 1, 1, n * b, lastColumn));
        for (int k = 1; k < n; ++k) {
            // The bar counts students. With one student per block it shows k; for photo pages of
            // 24 students, k = 1 gives 24 + 24 = 48.
            w_.Gauge1->setValue(perBlock == 1 ? k : perBlock * k + perBlock);
            for (int r = 1; r <= b; ++r)
                sheet_->setRowHeight(k * b + r, sheet_->rowHeight(r));
        }
    }
    // Step 14, once the workbook is on disk: a failed save is reported and keeps the window.
    void done(const QString& message, int blockRows, int blockCount)
    {
        // With three cards of 65 rows the breaks are set at rows 66 and 131, the first rows of the
        // second and third card. An error here is reported in the same way as a failed save.
        try {
            // each card (or page of photos) starts a printed page
            for (int k = 1; k < blockCount; ++k)
                sheet_->addRowBreak(k * blockRows + 1);
            app_.save();
        } catch (const std::exception& e) {
            qWarning("card workbook: %s", e.what());
            w_.hideGauge();
            ui::info(QStringLiteral("保存Excel文档[") + QDir::toNativeSeparators(path_)
                         + QStringLiteral("]出错,请检查后重试！"),
                     Title);
            app_.quit();
            return;
        }
        w_.hideGauge();
        ui::info(message, Title);
        try {
            // The workbook is already saved by now, so a failure to show it does not undo the
            // success and is ignored.
            app_.show();
        } catch (const std::exception&) {
        }
        // The chosen students return to the class list, which also disables the build buttons
        // through chosenChanged.
        w_.moveAllBack();
        w_.accept();
    }
    void failed()
    {
        w_.hideGauge();
        ui::info(failure_, Title);
        // Alerts are switched off before quitting so that Excel does not stop to ask about the
        // unsaved workbook.
        app_.setDisplayAlerts(false);
        app_.quit();
    }
    // A year text that must be a whole number.
    int year(const QString& text) const
    {
        // Surrounding blanks are allowed and nothing else: " 2024 " gives 2024, while "2024学年" or
        // an empty text throws BuildFailed and ends the whole build, not just the one card.
        bool ok = false;
        const int y = text.trimmed().toInt(&ok);
        if (!ok)
            throw BuildFailed();
        return y;
    }
    // The start year of the class: the text before the first "-" of its ClassStartDate.
    int startYear(const QString& classId)
    {
        const QVariant d = conn().scalar(QStringLiteral("Select ClassStartDate From XClassStru Where ID=:ID"),
                                         {{QStringLiteral("ID"), classId.toLongLong()}});
        // A missing date becomes an empty text, which year() rejects, so no cards are made for a
        // class without a start date. A date shown as "2019-09-01" gives 2019. The other years of
        // a card are counted from this number.
        const QString shown = d.isNull() ? QString() : text::shortDate(text::dateFromStorage(d.toString()));
        return year(shown.section(QLatin1Char('-'), 0, 0));
    }
    void put(int row, int col, const QVariant& v)
    {
        // A null value leaves the cell as it is, with whatever the template put there. Callers
        // that want the cell emptied set an invalid QVariant on the sheet themselves.
        if (v.isNull() || !v.isValid())
            return;
        // Numbers are written as numbers and every other type as its text.
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Double:
            sheet_->setValue(row, col, v.toDouble());
            break;
        default:
            sheet_->setValue(row, col, v.toString());
        }
    }
    void put(int row, int col, db::Field& f)
    {
        if (!f.isNull())
            put(row, col, f.value());
    }
    void putText(int row, int col, db::Field& f)
    {
        // Writes the displayed form instead of the raw value; the builders use it for date fields.
        if (!f.isNull())
            sheet_->setValue(row, col, f.displayText());
    }
    // The photo of the student row when it has one.
    void photo(db::Dataset& student, int row, int rows, int col, int cols)
    {
        // Reads the row the dataset stands on, so the student must have been located before.
        // Without a photo the place stays blank.
        const QByteArray bytes = student.fieldByName(QStringLiteral("Photo")).asBytes();
        if (!bytes.isEmpty())
            PlaceCardPhoto(*sheet_, bytes, row, rows, col, cols);
    }

private:
    TCardBookF& w_;
    QString path_;
    QString failure_;
    excel::Application app_;
    excel::Worksheet* sheet_ = nullptr;
};

void bind(db::Query& q, const QVariantMap& params)
{
    // Runs after setSql and before open, and each key must be the name of a parameter in the
    // statement.
    for (auto it = params.begin(); it != params.end(); ++it)
        q.paramByName(it.key()).setValue(it.value());
}

QString F(db::Dataset& d, const char* name) { return d.fieldByName(QString::fromLatin1(name)).asString(); }

// A change line: date + "因" + the whole note + tail; without a note, the blank form's gap.
QString changeText(db::Dataset& d, const char* dateField, int gap, const QString& tail)
{
    const QString date = d.fieldByName(QString::fromLatin1(dateField)).displayText();
    const QString note = d.fieldByName(QStringLiteral("Note")).asString();
    // With a note the text closes up around it. Without one, gap blanks leave room between "因" and
    // the tail for writing the reason by hand.
    if (note.isEmpty())
        return date + QStringLiteral("因") + QString(gap, QLatin1Char(' ')) + tail;
    return date + QStringLiteral("因") + note + tail;
}

} // namespace

// ---- Record cards and photos ----

TDStuKpF::TDStuKpF(QWidget* owner)
    : TCardBookF("DStuKpF", QStringLiteral("生成学籍卡片"),
                 QStringLiteral("选择你要制作学籍卡片的班级(注：当所选结点不是班级时，将不能生成学籍卡片)!"),
                 QStringLiteral("要生成学籍卡片的学生："), owner)
{
    // The base constructor has already run, so the button row exists and can be found by name.
    auto* row = findChild<QHBoxLayout*>(QStringLiteral("Buttons"));
    auto button = [this, row](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        b->setEnabled(false);
        row->addWidget(b);
        // Registering the button lets chosenChanged enable it once a student is chosen.
        addBuildButton(b);
        return b;
    };
    Button1 = button("Button1", QStringLiteral("小学学籍卡(&M)"));
    Button4 = button("Button4", QStringLiteral("中学学籍卡(&X)"));
    Button3 = button("Button3", QStringLiteral("生成照片(&P)"));
    row->addWidget(Button2);
    connect(Button1, &QPushButton::clicked, this,
            [this] { RunBuild(QStringLiteral("小学学籍卡片"), [this](const QString& p) { BuildPrimaryCards(p); }); });
    connect(Button4, &QPushButton::clicked, this,
            [this] { RunBuild(QStringLiteral("学籍卡片"), [this](const QString& p) { BuildSecondaryCards(p); }); });
    connect(Button3, &QPushButton::clicked, this,
            [this] { RunBuild(QStringLiteral("学生照片"), [this](const QString& p) { BuildPhotoSheet(p); }); });
}

void TDStuKpF::BuildPrimaryCards(const QString& path) { buildCards(path, true); }
void TDStuKpF::BuildSecondaryCards(const QString& path) { buildCards(path, false); }

namespace {

// Where the cells of a record card lie (rows within the block, 1-based).
struct CardLayout {
    // b is the number of rows one card takes and the step between cards, lastColumn is the last
    // column copied, and years is the highest school year that has cells on the card.
    int b, lastColumn, years;
    int numberCol, photoCol, photoCols;
    int sex, born, native, folk, city; // row 4
    int inSchool, politics;            // row 5
    int team, member;                  // row 6
    int address, postal;               // row 7
    // Rows are offsets to be added to the card's start S. Resume and family rows run downwards one
    // per record, while remark and attendance rows take two per school year, one for each term.
    int resumeRow, resumeCols[2];
    int familyRow, familyMax, familyCols[6];
    int remarkRow, remarkCols[4];
    int attendRow, attendCols[5];
    int stopRow, stopCol, resumeClassRow, resumeClassCol, outRow, outCol, leaveRow, leaveCol;
};

// The values are assigned by position, so a field added to or moved in CardLayout needs the same
// change in both tables. The rows must also leave room for years: six years from row 38 reach row
// 49, attendance from row 51 reaches row 62, and the stop line follows at row 63.
const CardLayout Primary = {65, 9, 6, 9, 9, 1, 3, 4, 5, 7, 8, 3, 7, 3, 7, 3, 8,
                            9, {2, 7}, 13, 3, {2, 4, 5, 6, 7, 9}, 38, {3, 7, 8, 9}, 51, {5, 6, 7, 8, 9},
                            63, 5, 64, 5, 65, 5, 65, 5};
// With three years the remarks fill rows 40 to 45 and attendance rows 47 to 52, just above the
// change lines from row 53.
const CardLayout Secondary = {55, 13, 3, 12, 12, 2, 4, 5, 7, 9, 10, 4, 9, 4, 9, 4, 10,
                              9, {2, 9}, 14, 2, {2, 4, 6, 7, 9, 12}, 40, {3, 9, 11, 13}, 47, {6, 8, 10, 11, 13},
                              53, 6, 54, 6, 55, 7, 55, 6};

} // namespace

void TDStuKpF::buildCards(const QString& path, bool primary)
{
    const CardLayout& L = primary ? Primary : Secondary;
    const QList<Chosen> list = chosen();
    CardBuild b(*this, path);
    // The three lists run in parallel, one index being one exam. They are members and the window
    // can build more than once, so leftovers from an earlier build must go.
    examYears.clear();
    examTerms.clear();
    examTables.clear();
    if (!b.open(primary ? QStringLiteral("小学学籍卡片.Xls") : QStringLiteral("学籍卡片.xls"),
                QStringLiteral("正在生成学生学籍卡片Excel文档……"), int(list.size())))
        return;
    try {
        excel::Worksheet& s = b.sheet();
        db::Connection& c = b.conn();
        const int start = b.startYear(classId());
        // the template subjects head the score cells
        QStringList subjects;
        {
            db::Query q(&c);
            q.setSql(QStringLiteral("Select SubjectName_c From CSubjects where ExamID = -1 Order By SubjectIndex, ID"));
            q.open();
            for (q.first(); !q.eof(); q.next())
                subjects << q.field(0).asString();
        }
        b.setFailure(QStringLiteral("填写学生考试科目名称出错,请检查后重试！"));
        const int heads = primary ? 6 : 18;
        for (int i = 0; i < heads; ++i) {
            // Primary cards have six subjects side by side in row 17, columns 4 to 9. Secondary
            // cards have eighteen below each other in column 2, rows 19 to 36.
            const int row = primary ? 17 : 19 + i, col = primary ? 4 + i : 2;
            // The cell is emptied first, so a name in the template does not stay where the class
            // has fewer subjects. Subjects beyond the number of heads are left out.
            s.setValue(row, col, QVariant());
            if (i < subjects.size())
                s.setValue(row, col, subjects[i]);
        }
        // Title and heads go into the first card before blocks() repeats it, which is how the
        // other cards get them.
        s.setValue(1, 1, rootCaption() + QStringLiteral("学籍卡片"));
        showPhase(QStringLiteral("正在转入学生学籍卡片数据到Excel中……"));
        b.setFailure(QStringLiteral("转入学生学籍卡片数据到Excel出错,请检查后重试！"));
        Gauge1->setValue(0);
        b.blocks(int(list.size()), L.b, L.lastColumn);

        // the final exams the class sat
        b.setFailure(QStringLiteral("取学生的所有期末考试出错,请检查后重试！"));
        {
            db::Query q(&c);
            q.setSql(QStringLiteral("Select * From CExam Where ExamKind Like '%期末%' Order By ID"));
            q.open();
            for (q.first(); !q.eof(); q.next()) {
                const QString table = F(q, "GradeTableName");
                // The table name comes from the exam row. It cannot be bound as a parameter, so it
                // is quoted as an identifier, while the class ID is bound. An exam without rows
                // for this class is skipped.
                const int sat = c.scalar(QStringLiteral("Select Count(*) From ") + db::quoteName(table)
                                             + QStringLiteral(" Where ClassID=:C"),
                                         {{QStringLiteral("C"), classId().toLongLong()}})
                                    .toInt();
                if (sat <= 0)
                    continue;
                // The number of the school year: with a start in 2018, the exam of "2018-2019"
                // gives 2019 - 2018 = 1. Primary cards take numbers up to 6 and secondary cards up
                // to 3; numbers below 1 are dropped later, when the scores are written.
                const int d = b.year(CardExamYear(F(q, "AcademicYear"))) - start;
                if (d < (primary ? 7 : 4)) {
                    examYears << QString::number(d);
                    examTerms << F(q, "Term");
                    examTables << table;
                }
            }
        }
        showPhase(QStringLiteral("正在校对Excel中学生学籍卡片数据……"));
        b.setFailure(QStringLiteral("校对Excel中学生学籍卡片数据出错,请检查后重试！"));
        db::Query& stu = LDmlF->ADOQyStuKp;
        for (int k = 0; k < list.size(); ++k) {
            // Rows before this card. For the third primary card k = 2 and S = 130, so its name
            // goes to row 134.
            const int S = k * L.b;
            s.setValue(S + 2, L.numberCol, list[k].number);
            s.setValue(S + 4, 1, list[k].name);
            // Number and name come from the list and are already written. A student who is not in
            // the query keeps a card with just those two, and the bar still advances. A successful
            // locate moves the shared query, and the stu fields below are read from that row.
            if (!stu.active() || !stu.locate(QStringLiteral("ID"), list[k].id)) {
                Gauge1->setValue(k + 1);
                continue;
            }
            const QVariantMap id{{QStringLiteral("S"), list[k].id}};
            b.setFailure(QStringLiteral("校对学生学籍数据时出错,请检查后重试！"));
            b.photo(stu, S + 3, 5, L.photoCol, L.photoCols);
            b.put(S + 4, L.sex, stu.fieldByName(QStringLiteral("Sex")));
            b.putText(S + 4, L.born, stu.fieldByName(QStringLiteral("BornDate")));
            b.put(S + 4, L.native, stu.fieldByName(QStringLiteral("NativePlace")));
            b.put(S + 4, L.folk, stu.fieldByName(QStringLiteral("Folk")));
            b.put(S + 4, L.city, stu.fieldByName(QStringLiteral("CityOrCountry")));
            b.putText(S + 5, L.inSchool, stu.fieldByName(QStringLiteral("InSchoolDate")));
            b.put(S + 5, L.politics, stu.fieldByName(QStringLiteral("PoliticsInfo")));
            // Without a date the cell keeps the template's content instead of getting the words
            // alone.
            if (const QString t = stu.fieldByName(QStringLiteral("InteamDate")).displayText(); !t.isEmpty())
                s.setValue(S + 6, L.team, t + QStringLiteral("加入少先队"));
            if (const QString t = stu.fieldByName(QStringLiteral("IsMemberDate")).displayText(); !t.isEmpty())
                s.setValue(S + 6, L.member, t + QStringLiteral("加入共青团"));
            b.put(S + 7, L.address, stu.fieldByName(QStringLiteral("HomeAddress")));
            b.put(S + 7, L.postal, stu.fieldByName(QStringLiteral("Postalcode")));

            b.setFailure(QStringLiteral("校对学生个人简历数据时出错,请检查后重试！"));
            db::Query q(&c);
            q.setSql(QStringLiteral("Select * From XResume Where StudentID=:S Order By ID"));
            bind(q, id);
            q.open();
            int i = 0;
            // The card has three lines for this, so records after the third, in ID order, are not
            // shown.
            for (q.first(); !q.eof() && i < 3; q.next(), ++i) {
                b.put(S + L.resumeRow + i, L.resumeCols[0], q.fieldByName(QStringLiteral("DateFromTo")));
                b.put(S + L.resumeRow + i, L.resumeCols[1], q.fieldByName(QStringLiteral("InSchool")));
            }
            b.setFailure(QStringLiteral("校对学生家庭成员数据时出错,请检查后重试！"));
            // The same query object serves the sections one after another, so it is closed before
            // it gets the next statement.
            q.close();
            q.setSql(QStringLiteral("Select * From XFamilial Where StudentID=:S Order By ID"));
            bind(q, id);
            q.open();
            i = 0;
            static const char* const family[6] = {"Relation", "Name", "Age", "PoliticsInfo", "JobInfot", "Tel"};
            for (q.first(); !q.eof() && i < L.familyMax; q.next(), ++i)
                for (int f = 0; f < 6; ++f)
                    b.put(S + L.familyRow + i, L.familyCols[f], q.fieldByName(QString::fromLatin1(family[f])));

            // remarks and attendance by school year and term
            auto byTerm = [&](const char* table, bool firstFour, int row, const int* cols,
                              std::initializer_list<const char*> fields) {
                // Fills one row per school year and term from a table that has AcademicYear and
                // Term. Columns and fields are paired by position, so cols must have at least as
                // many entries as fields.
                q.close();
                q.setSql(QStringLiteral("Select * From ") + QString::fromLatin1(table)
                         + QStringLiteral(" Where StudentID=:S Order By ID"));
                bind(q, id);
                q.open();
                for (q.first(); !q.eof(); q.next()) {
                    const QString y = CardRecordYear(F(q, "AcademicYear"), firstFour);
                    // A record without a year is skipped, but a year text that is not a number
                    // makes year() stop the whole build.
                    if (y.isEmpty())
                        continue;
                    const int d = b.year(y) - start;
                    if (d < 1 || d > L.years)
                        continue;
                    // Two rows per year, first term above second. On a primary card a remark of
                    // year 2, second term, goes to S + 38 + 2 + 1 = S + 41.
                    const int r = S + row + 2 * (d - 1) + CardTermIndex(F(q, "Term"));
                    int n = 0;
                    for (const char* f : fields) {
                        s.setValue(r, cols[n], QVariant()); // a later row replaces the earlier one whole
                        b.put(r, cols[n++], q.fieldByName(QString::fromLatin1(f)));
                    }
                }
            };
            b.setFailure(QStringLiteral("校对学生学年评语数据时出错,请检查后重试！"));
            byTerm("XRemark", false, L.remarkRow, L.remarkCols, {"Remark", "RPAndDate", "CaseWork", "BanZhuRen"});
            b.setFailure(QStringLiteral("校对学生考勤数据时出错,请检查后重试！"));
            byTerm("XKaoQing", true, L.attendRow, L.attendCols,
                   {"RrivateAffairLeave", "SickLeave", "CutSchool", "BeLateFor", "LeaveEarly"});

            // change records by number; the name tells apart only the students a number was given to
            // more than once (a corrected name keeps the student's lines)
            const QVariantMap who{{QStringLiteral("N"), list[k].number}, {QStringLiteral("M"), list[k].name}};
            auto first = [&](const char* table) {
                const QString t = QString::fromLatin1(table);
                q.close();
                q.setSql(QStringLiteral("Select * From ") + t + QStringLiteral(" Where StudentNo=:N and (Name=:M or "
                                                                                "(Select Count(Distinct Name) From ")
                         + t + QStringLiteral(" Where StudentNo=:N) < 2) Order By ID"));
                bind(q, who);
                q.open();
                // Leaves q on the oldest matching record by ID, so the caller can read its fields
                // right after a true result.
                q.first();
                return !q.eof();
            };
            b.setFailure(QStringLiteral("校对学生休学、复学等异动数据时出错,请检查后重试！"));
            if (first("XStopClass")) {
                // This line must be written before the next call of first, which reopens q on
                // another table. The resume line is looked up only for a student who has a stop
                // record.
                s.setValue(S + L.stopRow, L.stopCol, changeText(q, "StopDate", 27, QStringLiteral("请求休学")));
                if (first("XResumeClass"))
                    s.setValue(S + L.resumeClassRow, L.resumeClassCol,
                               q.fieldByName(QStringLiteral("ResumeDate")).displayText() + QStringLiteral("起")
                                   + QString(31, QLatin1Char(' ')) + QStringLiteral("复学"));
            }
            b.setFailure(QStringLiteral("校对学生转学、退学等异动数据时出错,请检查后重试！"));
            // Both lines belong to the last row of the card, so just one is written, and a
            // transfer takes precedence over leaving.
            if (first("XOutClassZ"))
                s.setValue(S + L.outRow, L.outCol, changeText(q, "OutDate", 31, QStringLiteral("转学")));
            else if (first("XLeaveSchool"))
                s.setValue(S + L.leaveRow, L.leaveCol, changeText(q, "LeaveDate", 31, QStringLiteral("退学")));

            b.setFailure(QStringLiteral("校对学生学生考试成绩数据时出错,请检查后重试！"));
            for (int e = 0; e < examTables.size(); ++e) {
                const int d = examYears[e].toInt();
                // Exams from before the class began, with d below 1, are dropped here; they would
                // land above the score area.
                if (d < 1 || d > L.years)
                    continue;
                q.close();
                q.setSql(QStringLiteral("Select * From ") + db::quoteName(examTables[e])
                         + QStringLiteral(" Where StudentID=:S Order By ID"));
                bind(q, id);
                q.open();
                // One row per student is used, the one with the lowest ID. A student without a row
                // in this table keeps the cells as they are.
                q.first();
                if (q.eof())
                    continue;
                // y counts years from 0 and t is the term. For year 2, second term, y = 1 and t =
                // 1: a primary card uses row S + 18 + 2 + 1 = S + 21, a secondary card column 5 +
                // 3 + 1 = 9. Secondary years are three columns apart, and the third column of each
                // is not written.
                const int y = d - 1, t = CardTermIndex(examTerms[e]);
                for (int i2 = 0; i2 < heads; ++i2) {
                    // The head text on the sheet doubles as the field name in the score table.
                    // Primary cards read it from the first card, as the heads are the same on
                    // each; secondary cards read their own block.
                    const QString head = primary ? s.text(17, 4 + i2) : s.text(S + 19 + i2, 2);
                    // An empty head or a subject missing from this table gives an empty value, and
                    // the cell is cleared. Exams come in ID order, so a later exam of the same
                    // year and term replaces the earlier scores as a whole row or column.
                    db::Field* f = head.isEmpty() ? nullptr : q.findField(head);
                    const QString v = f ? f->asString() : QString();
                    if (primary)
                        s.setValue(S + 18 + 2 * y + t, 4 + i2, v.isEmpty() ? QVariant() : QVariant(v));
                    else
                        s.setValue(S + 19 + i2, 5 + 3 * y + t, v.isEmpty() ? QVariant() : QVariant(v));
                }
            }
            Gauge1->setValue(k + 1);
        }
        b.done(QStringLiteral("【%1】个学生学籍卡片成功生成！").arg(list.size()), L.b, int(list.size()));
    } catch (const BuildFailed&) {
        // BuildFailed does not derive from std::exception, so it needs its own handler. Either way
        // the text set last is shown and Excel is closed without saving.
        b.failed();
    } catch (const std::exception& e) {
        qWarning("card workbook: %s", e.what());
        b.failed();
    }
}

void TDStuKpF::BuildPhotoSheet(const QString& path)
{
    const QList<Chosen> list = chosen();
    CardBuild b(*this, path);
    if (!b.open(QStringLiteral("学生照片.xls"), QStringLiteral("正在生成学生照片Excel文档……"), int(list.size())))
        return;
    try {
        excel::Worksheet& s = b.sheet();
        s.setValue(1, 1, rootCaption() + QStringLiteral("学生照片表"));
        showPhase(QStringLiteral("正在转入学生照片数据到Excel中……"));
        b.setFailure(QStringLiteral("转入学生照片数据到Excel出错,请检查后重试！"));
        Gauge1->setValue(0);
        // A page holds 24 students in 10 rows and 9 columns: 24 students give 23 / 24 + 1 = 1
        // page, 25 give 2. The title in row 1 was written before, so each page repeats it.
        b.blocks((int(list.size()) - 1) / 24 + 1, 10, 9, 24);
        showPhase(QStringLiteral("正在校对Excel中学生照片数据……"));
        b.setFailure(QStringLiteral("校对Excel中学生照片数据出错,请检查后重试！"));
        db::Query& stu = LDmlF->ADOQyStuKp;
        for (int i = 0; i < list.size(); ++i) {
            const int g = i / 24, c = i % 24;
            // Eight students stand side by side from column 2, in three bands of three rows:
            // photo, number, name. The student with i = 33 is on page g = 1 at place c = 9, so
            // column 1 + 2 = 3 and row 10 + 3 + 2 = 15, with the number in row 16 and the name in
            // row 17.
            const int col = c % 8 + 2, row = 10 * g + 3 * (c / 8) + 2;
            s.setValue(row + 1, col, list[i].number);
            s.setValue(row + 2, col, list[i].name);
            // A student not found in the query still gets number and name, just no photo.
            if (stu.active() && stu.locate(QStringLiteral("ID"), list[i].id))
                b.photo(stu, row, 1, col, 1);
            Gauge1->setValue(i + 1);
        }
        b.done(QStringLiteral("【%1】个学生照片信息表成功生成！").arg(list.size()), 10, (int(list.size()) - 1) / 24 + 1);
    } catch (const BuildFailed&) {
        b.failed();
    } catch (const std::exception& e) {
        qWarning("card workbook: %s", e.what());
        b.failed();
    }
}

// ---- Health cards ----

TDStu_JKKpF::TDStu_JKKpF(QWidget* owner)
    : TCardBookF("DStu_JKKpF", QStringLiteral("生成学生健康卡"),
                 QStringLiteral("选择你要制作学生健康卡的班级(注：当所选结点不是班级时，将不能生成健康卡)!"),
                 QStringLiteral("要生成健康卡的学生："), owner)
{
    Label3->setText(QStringLiteral("要生成健康卡片的学生："));
    auto* row = findChild<QHBoxLayout*>(QStringLiteral("Buttons"));
    Button1 = new QPushButton(QStringLiteral("生成健康卡(&O)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    Button1->setEnabled(false);
    addBuildButton(Button1);
    row->addWidget(Button1);
    row->addWidget(Button2);
    connect(Button1, &QPushButton::clicked, this,
            [this] { RunBuild(QStringLiteral("健康卡"), [this](const QString& p) { BuildHealthCards(p); }); });
}

void TDStu_JKKpF::BuildHealthCards(const QString& path)
{
    const QString tpl = templatePath(QStringLiteral("健康卡.xls"));
    // Tested before anything is opened so that the message can name the missing file. Inside open
    // the same case would end in the general Excel message.
    if (!QFileInfo::exists(tpl)) {
        ui::info(QStringLiteral("健康卡模板文件[") + QDir::toNativeSeparators(tpl) + QStringLiteral("]不存在，请与管理员联系！"),
                 Title);
        return;
    }
    const QList<Chosen> list = chosen();
    CardBuild b(*this, path);
    if (!b.open(QStringLiteral("健康卡.xls"), QStringLiteral("正在生成学生健康卡Excel文档……"), int(list.size())))
        return;
    try {
        excel::Worksheet& s = b.sheet();
        const int start = b.startYear(classId());
        // School and class captions go into the first block before it is repeated, so each card
        // carries them.
        s.setValue(3, 2, rootCaption());
        s.setValue(3, 11, className());
        showPhase(QStringLiteral("正在转入学生健康卡数据到Excel中……"));
        b.setFailure(QStringLiteral("转入学生健康卡数据到Excel出错,请检查后重试！"));
        Gauge1->setValue(0);
        b.blocks(int(list.size()), 27, 12);
        showPhase(QStringLiteral("正在校对Excel中学生健康卡数据……"));
        b.setFailure(QStringLiteral("校对Excel中学生健康卡数据出错,请检查后重试！"));
        db::Query& stu = LDmlF->ADOQyStuKp;
        static const char* const measures[7] = {"SG_Stature",       "SL_Eye_Left",        "SL_Eye_Right", "TZ_Avoirdupois",
                                                "XW_Circumference", "FHL_Vital_capacity", "LC_Age_Tooth"};
        // Paired by index with measures, so the first measure goes to column 3 and the last to
        // column 12. The two arrays must keep the same length and order.
        static const int columns[7] = {3, 4, 5, 6, 8, 10, 12};
        for (int k = 0; k < list.size(); ++k) {
            const int S = k * 27;
            s.setValue(S + 5, 2, list[k].name);
            s.setValue(S + 6, 2, list[k].number);
            // One slot per school year, filled while the health rows are read and written out
            // afterwards.
            QString notes[6];
            if (!stu.active() || !stu.locate(QStringLiteral("ID"), list[k].id)) {
                Gauge1->setValue(k + 1);
                continue;
            }
            b.setFailure(QStringLiteral("校对学生健康数据时出错,请检查后重试！"));
            b.photo(stu, S + 5, 8, 12, 1);
            b.putText(S + 3, 7, stu.fieldByName(QStringLiteral("InSchoolDate")));
            b.put(S + 5, 5, stu.fieldByName(QStringLiteral("Sex")));
            b.put(S + 5, 7, stu.fieldByName(QStringLiteral("Folk")));
            b.putText(S + 5, 10, stu.fieldByName(QStringLiteral("BornDate")));
            b.put(S + 6, 5, stu.fieldByName(QStringLiteral("NativePlace")));
            b.put(S + 6, 8, stu.fieldByName(QStringLiteral("HomeAddress")));

            b.setFailure(QStringLiteral("校对学生健康信息时出错,请检查后重试！"));
            db::Query q(&b.conn());
            q.setSql(QStringLiteral("Select * From XHealth Where StudentID=:S Order By ID"));
            bind(q, {{QStringLiteral("S"), list[k].id}});
            q.open();
            for (q.first(); !q.eof(); q.next()) {
                const QString yearText = F(q, "AcademicYear");
                const QString y = CardRecordYear(yearText);
                if (y.isEmpty())
                    continue;
                // The school year counted from the class start, 1 to 6. The check protects the
                // notes array as well as the sheet, since d - 1 is its index.
                const int d = b.year(y) - start;
                if (d < 1 || d > 6)
                    continue;
                // Year 3, second term, goes to S + 15 + 4 + 1 = S + 20. Six years use rows 15 to
                // 26 of the 27-row card.
                const int r = S + 15 + 2 * (d - 1) + CardTermIndex(F(q, "Term"));
                for (int m = 0; m < 7; ++m) {
                    // Emptied first because put leaves a cell alone on null; a later record of the
                    // same term would otherwise mix with the values of the earlier one.
                    s.setValue(r, columns[m], QVariant());
                    b.put(r, columns[m], q.fieldByName(QString::fromLatin1(measures[m])));
                }
                // The last non-empty note of a year wins, whichever term it belongs to. A record
                // without a note does not erase an earlier one.
                if (const QString note = F(q, "H_Note"); !note.isEmpty())
                    notes[d - 1] = yearText + F(q, "Term") + note;
            }
            // Notes are written without gaps: with notes for years 2 and 5 only, they fill rows S
            // + 7 and S + 8. Six notes at most reach row S + 12, above the measures.
            int line = 0;
            for (const QString& n : notes)
                if (!n.isEmpty())
                    s.setValue(S + 7 + line++, 2, n);
            Gauge1->setValue(k + 1);
        }
        b.done(QStringLiteral("【%1】个学生健康卡成功生成！").arg(list.size()), 27, int(list.size()));
    } catch (const BuildFailed&) {
        b.failed();
    } catch (const std::exception& e) {
        qWarning("card workbook: %s", e.what());
        b.failed();
    }
}

} // namespace rolvane
