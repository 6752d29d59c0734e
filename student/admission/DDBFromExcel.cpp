/*
 * Lets the user pick a workbook on page 1, pair its columns with system fields on page 2, read a
 * range of rows into Staging and move them on. ChooseWorkbook sets Workbook, and AddMapping adds
 * pairs to ListView2, the only place they are kept; Mappings reads them from there for both runs.
 * TrialImport fills Staging from Excel through StageSourceRows, and Import hands Staging to
 * RunStagedImport. The page frame, both lists, the staging grid and the buttons shared with the
 * other import come from TImportWindow.
 */
#include "student/admission/DDBFromExcel.h"

#include "framework/startup/LDml.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/excel/Application.h"
#include "platform/excel/Error.h"
#include "platform/excel/SheetView.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/FolderTree.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WaitCursor.h"

#include <QDir>
#include <QFileInfo>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace rolvane {

namespace {

// Data roles of the tree items: the system field's name, carried by field items and copied to
// pairs, and on pairs the column as a number, so that nobody has to parse it out of the displayed
// text.
const int FieldNameRole = Qt::UserRole;
const int ColumnRole = Qt::UserRole + 1;

} // namespace

TDDBFromExcelF::TDDBFromExcelF(QWidget* parent)
    : TImportWindow(QStringLiteral("临时数据库导入查看："), parent)
{
    setObjectName(QStringLiteral("DDBFromExcelF"));
    setWindowTitle(QStringLiteral("从Excel导入数据"));
    // This has to come before the layouts: PageControl1, the tab sheets, HeadLabel, both lists and
    // the grid used below are not created in this constructor.
    createPieces({QStringLiteral("Excel列"), QStringLiteral("→"), QStringLiteral("字段名称"), QStringLiteral("类型")},
                 70, QStringLiteral("导入(&O)"));
    auto* top = new QVBoxLayout(this);
    top->addWidget(PageControl1, 1);

    // Page 1: the workbook.
    auto* p1 = new QHBoxLayout(TabSheet1);
    auto* left = new QVBoxLayout;
    Label1 = new QLabel(QStringLiteral("选择导入的Excel文件："));
    Label1->setObjectName(QStringLiteral("Label1"));
    left->addWidget(Label1);
    DirectoryListBox1 = new ui::FolderTree(TabSheet1);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    // The drive box belongs to the folder tree, which keeps the two in step; here it is only given
    // a place in the layout.
    DriveComboBox1 = DirectoryListBox1->driveBox();
    left->addWidget(DriveComboBox1);
    left->addWidget(DirectoryListBox1, 1);
    FileListBox1 = new QListWidget;
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    left->addWidget(FileListBox1, 1);
    p1->addLayout(left, 1);
    auto* right = new QVBoxLayout;
    Label2 = new QLabel;
    Label2->setObjectName(QStringLiteral("Label2"));
    right->addWidget(Label2);
    OleContainer1 = new excel::SheetView;
    OleContainer1->setObjectName(QStringLiteral("OleContainer1"));
    OleContainer1->setToolTip(QStringLiteral("双击本浏览器将打开选中文件的Excel文档"));
    OleContainer1->setEnabled(false);
    right->addWidget(OleContainer1, 1);
    p1->addLayout(right, 3);
    connect(OleContainer1, &QAbstractItemView::doubleClicked, this, [this] {
        if (!Workbook.isEmpty())
            excel::Application::openOnDesktop(Workbook);
    });
    PageControl1->addWidget(TabSheet1);

    // Page 2: pairing, trial run and import.
    auto* p2 = new QVBoxLayout(TabSheet2);
    p2->addWidget(HeadLabel);
    auto* pairing = new QHBoxLayout;
    pairing->addWidget(ListView1, 2);
    auto* mid = new QGridLayout;
    auto spin = [](const char* name, int max, int value) {
        auto* s = new QSpinBox;
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(0, max);
        s->setValue(value); // QSpinBox takes digits only
        return s;
    };
    // Column 1 is ready to pair, while both row numbers start at 0, which TrialImport takes as "no
    // range entered yet".
    UpDown1 = spin("UpDown1", 50, 1);
    UpDown2 = spin("UpDown2", 10000, 0);
    UpDown3 = spin("UpDown3", 10000, 0);
    mid->addWidget(new QLabel(QStringLiteral("对应Excel列：")), 0, 0);
    mid->addWidget(UpDown1, 0, 1);
    mid->addWidget(new QLabel(QStringLiteral("起始行：")), 1, 0);
    mid->addWidget(UpDown2, 1, 1);
    mid->addWidget(new QLabel(QStringLiteral("截止行：")), 2, 0);
    mid->addWidget(UpDown3, 2, 1);
    Button1 = new QPushButton(QStringLiteral(">>"));
    Button1->setObjectName(QStringLiteral("Button1"));
    mid->addWidget(Button1, 3, 0, 1, 2);
    mid->setRowStretch(4, 1);
    pairing->addLayout(mid);
    pairing->addWidget(ListView2, 2);
    p2->addLayout(pairing, 1);
    p2->addWidget(Label5);
    p2->addWidget(DBGrid1, 2);
    p2->addLayout(stagingButtons());
    PageControl1->addWidget(TabSheet2);

    // Page 2 needs a workbook, so the button stays off until ChooseWorkbook has one.
    BtnNext->setEnabled(false);
    top->addLayout(pageButtons());

    connect(DirectoryListBox1, &ui::FolderTree::folderChanged, this, &TDDBFromExcelF::ShowFolder);
    connect(FileListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) {
        // An exception must not leave a slot into Qt's event loop, so it is shown here; the >>
        // button gets the same protection from guarded.
        try {
            ChooseWorkbook(it->data(Qt::UserRole).toString());
        } catch (const std::exception& e) {
            ui::Application::showException(e);
        }
    });
    connect(ListView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* it) {
        // The item is null when the list loses its current item, for instance when it is emptied.
        if (it)
            HeadLabel->setText(QStringLiteral("系统字段： [") + it->text(1) + QStringLiteral("]"));
    });
    connect(Button1, &QPushButton::clicked, this, [this] { guarded(&TDDBFromExcelF::AddMapping); });

    // The fields offered and the staging table.
    openStaging();
    // Called by hand once, because no pair has been added or removed yet that would set the
    // context menu and the trial button.
    mappingsChanged();

    ui::fillScreen(*this);
    // The signal reports later changes only, so the folder the tree starts with has to be listed
    // here.
    ShowFolder(DirectoryListBox1->folder());
}

TDDBFromExcelF::~TDDBFromExcelF() = default;

void TDDBFromExcelF::ShowFolder(const QString& folder)
{
    FileListBox1->clear();
    for (const QString& name : ui::FolderTree::filesOf(folder, {QStringLiteral("*.xls"), QStringLiteral("*.xlsx")})) {
        auto* it = new QListWidgetItem(name, FileListBox1);
        // The full path is stored with the item, so a double click does not depend on which folder
        // the tree shows by then.
        it->setData(Qt::UserRole, QDir(folder).absoluteFilePath(name));
    }
}

void TDDBFromExcelF::ChooseWorkbook(const QString& path)
{
    // An empty path leaves the workbook chosen before in place.
    if (path.isEmpty())
        return;
    ui::WaitCursor wait;
    Workbook = path;
    Label2->setText(QStringLiteral("【") + path + QStringLiteral("】"));
    OleContainer1->setEnabled(true);
    // The preview and the trial run open the file separately. When the preview cannot load it, the
    // reason becomes the tooltip and the workbook still counts as chosen; TrialImport reports its
    // own failure to open it.
    const QString failure = OleContainer1->loadFile(path);
    if (!failure.isEmpty())
        OleContainer1->setToolTip(failure);
    BtnNext->setEnabled(!Workbook.isEmpty());
}

QList<TImportPair> TDDBFromExcelF::Mappings() const { return pairsOfList(ColumnRole); }

// Keeps the pairing one to one: a field already paired, or a column already used, is refused with
// a message and nothing is added.
void TDDBFromExcelF::AddMapping()
{
    if (ListView1->topLevelItemCount() == 0)
        return;
    if (!ListView1->currentItem())
        ListView1->setCurrentItem(ListView1->topLevelItem(0));
    QTreeWidgetItem* field = ListView1->currentItem();
    const QString caption = field->text(1);
    const QString column = QString::number(UpDown1->value());
    for (int i = 0; i < ListView2->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* m = ListView2->topLevelItem(i);
        if (m->text(2) == caption) {
            ui::info(QStringLiteral("你已经选择了字段【") + caption + QStringLiteral("】的对应Excel列!"));
            return;
        }
        const QString text = m->text(0);
        // The first and last characters are cut off the displayed text to get the number, so
        // "第12列" is compared as "12". Changing the wording of the column text below means changing
        // this as well.
        if (text.mid(1, text.size() - 2) == column) {
            ui::info(QStringLiteral("你已经选择了Excel的第【") + column + QStringLiteral("】列!"));
            return;
        }
    }
    auto* it = new QTreeWidgetItem(ListView2, {QStringLiteral("第") + column + QStringLiteral("列"),
                                               QStringLiteral("→"), caption, field->text(2)});
    it->setData(0, FieldNameRole, field->data(0, FieldNameRole));
    // This number is what Mappings passes on as the pair's column; the text in column 0 is for the
    // user.
    it->setData(0, ColumnRole, UpDown1->value());
    const int index = ListView1->indexOfTopLevelItem(field);
    // Field and column move on together, so repeated clicks pair neighbouring fields with
    // neighbouring columns: after field 3 with column 5 comes field 4 with column 6. At the last
    // field both stay, and the spin box holds the column at 50.
    if (index + 1 < ListView1->topLevelItemCount()) {
        ListView1->setCurrentItem(ListView1->topLevelItem(index + 1));
        UpDown1->setValue(UpDown1->value() + 1);
    }
    mappingsChanged();
}

void TDDBFromExcelF::ClearMappings() { clearPairList(); }

void TDDBFromExcelF::DeleteMappings() { deleteSelectedPairs(); }

// Runs after every change of the pair list, also through pairListChanged for removals made by the
// base class. The context menu is there only while the list has pairs to act on.
void TDDBFromExcelF::mappingsChanged()
{
    const bool any = ListView2->topLevelItemCount() > 0;
    ListView2->setContextMenuPolicy(any ? Qt::CustomContextMenu : Qt::NoContextMenu);
    updateTrialButton();
}

void TDDBFromExcelF::TrialImport()
{
    const int from = UpDown2->value(), to = UpDown3->value();
    if (from == 0 && to == 0) {
        ui::info(QStringLiteral("请选择要转入EXCEL表中的起止行,以便正确导入数据！"), ImportTitle());
        return;
    }
    // Equal numbers pass: from 5 to 5 reads the single row 5.
    if (to < from) {
        ui::info(QStringLiteral("选择错误，起始行必须比截止行小！"), ImportTitle());
        return;
    }
    ui::WaitCursor wait;
    const QList<TImportPair> pairs = Mappings();
    // The grid would otherwise follow every row staged. Each way out below has to call
    // enableControls again, as the early return for a failed open does.
    Staging.disableControls();
    excel::Application app;
    try {
        app.openWorkbook(Workbook);
    } catch (const excel::Error&) {
        Staging.enableControls();
        ui::info(QStringLiteral("不能连接MicroSoft Excel或MicroSoft Excel没有被正确安装,请检查后重试！"));
        return;
    }
    ProgressBar1->setRange(0, to - from);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    // Cells are read on demand: StageSourceRows asks for one row and pair at a time, so Excel must
    // stay open until it returns.
    const TTrialResult result = StageSourceRows(
        Staging, LDmlF->ADOConnShared, pairs, from, to,
        [&](int row, const TImportPair& p) { return app.cells(row, p.column).value(); },
        [this](int done) { ProgressBar1->setValue(done); });
    ProgressBar1->hide();
    Staging.enableControls();
    stagingChanged();
    // Alerts are turned off so that Excel closes without a question, and it quits before the
    // message, so it is not kept running while the user reads.
    app.setDisplayAlerts(false);
    app.quit();
    ui::info(TrialMessage(result), ImportTitle());
}

void TDDBFromExcelF::Import()
{
    // The pairs are read from the list afresh, so those shown now decide which staged fields are
    // written. The callback brings the window in line with the rows still staged, and focus goes
    // to the close button when all were written.
    RunStagedImport(Staging, LDmlF->ADOQyToSchl, Mappings(), ProgressBar1, BtnClose, LastImport,
                    [this] { stagingChanged(); });
}

} // namespace rolvane
