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
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace rolvane {

namespace {

const int FieldNameRole = Qt::UserRole;
const int ColumnRole = Qt::UserRole + 1;

QString stagingHead(int count)
{
    return count > 0 ? QStringLiteral("临时数据库导入查看：记录数【:") + QString::number(count) + QStringLiteral("】")
                     : QStringLiteral("临时数据库导入查看：");
}

} // namespace

class TDDBFromExcelF::Watch : public db::DatasetObserver {
public:
    explicit Watch(TDDBFromExcelF* w) : w_(w) { w_->Staging.addObserver(this); }
    ~Watch() override { w_->Staging.removeObserver(this); }
    void datasetReset(db::Dataset&) override { w_->stagingChanged(); }
    void rowInserted(db::Dataset&, int) override { w_->stagingChanged(); }
    void rowRemoved(db::Dataset&, int) override { w_->stagingChanged(); }
    void rowChanged(db::Dataset&, int) override { w_->stagingChanged(); }

private:
    TDDBFromExcelF* w_;
};

TDDBFromExcelF::TDDBFromExcelF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DDBFromExcelF"));
    setWindowTitle(QStringLiteral("从Excel导入数据"));
    auto* top = new QVBoxLayout(this);

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    top->addWidget(PageControl1, 1);

    // Page 1: the workbook.
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* p1 = new QHBoxLayout(TabSheet1);
    auto* left = new QVBoxLayout;
    Label1 = new QLabel(QStringLiteral("选择导入的Excel文件："));
    Label1->setObjectName(QStringLiteral("Label1"));
    left->addWidget(Label1);
    DirectoryListBox1 = new ui::FolderTree(TabSheet1);
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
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
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto* p2 = new QVBoxLayout(TabSheet2);
    HeadLabel = new QLabel(QStringLiteral("系统字段："));
    HeadLabel->setObjectName(QStringLiteral("HeadLabel"));
    p2->addWidget(HeadLabel);
    auto* pairing = new QHBoxLayout;
    ListView1 = new QTreeWidget;
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({QStringLiteral("字段名"), QStringLiteral("字段中文名"), QStringLiteral("类型")});
    ListView1->setRootIsDecorated(false);
    pairing->addWidget(ListView1, 2);
    auto* mid = new QGridLayout;
    auto spin = [](const char* name, int max, int value) {
        auto* s = new QSpinBox;
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(0, max);
        s->setValue(value); // QSpinBox takes digits only
        return s;
    };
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
    ListView2 = new QTreeWidget;
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ListView2->setHeaderLabels(
        {QStringLiteral("Excel列"), QStringLiteral("→"), QStringLiteral("字段名称"), QStringLiteral("类型")});
    ListView2->setRootIsDecorated(false);
    ListView2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView2->setColumnWidth(0, 70);
    ListView2->setColumnWidth(1, 30);
    ListView2->setColumnWidth(2, 100);
    pairing->addWidget(ListView2, 2);
    p2->addLayout(pairing, 1);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(PopupMenu1->addAction(QStringLiteral("全清(&A)")), &QAction::triggered, this,
            [this] { guarded(&TDDBFromExcelF::ClearMappings); });
    connect(PopupMenu1->addAction(QStringLiteral("删除(&D)")), &QAction::triggered, this,
            [this] { guarded(&TDDBFromExcelF::DeleteMappings); });
    connect(ListView2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(ListView2->viewport()->mapToGlobal(p)); });

    Label5 = new QLabel(stagingHead(0));
    Label5->setObjectName(QStringLiteral("Label5"));
    p2->addWidget(Label5);
    DBGrid1 = new ui::DBGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    p2->addWidget(DBGrid1, 2);
    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    Button2 = button("Button2", QStringLiteral("尝试导入(&J)"));
    Button3 = button("Button3", QStringLiteral("导入(&O)"));
    Button4 = button("Button4", QStringLiteral("删除(&D)"));
    Button5 = button("Button5", QStringLiteral("清空数据(&A)"));
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    buttons->addWidget(ProgressBar1, 1);
    p2->addLayout(buttons);
    PageControl1->addWidget(TabSheet2);

    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    BtnNext = new QPushButton(QStringLiteral("下一步>&>"));
    BtnNext->setObjectName(QStringLiteral("BtnNext"));
    BtnNext->setEnabled(false);
    BtnClose = new QPushButton(QStringLiteral("关闭(&C)"));
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    bottom->addWidget(BtnNext);
    bottom->addWidget(BtnClose);
    top->addLayout(bottom);

    connect(DirectoryListBox1, &ui::FolderTree::folderChanged, this, &TDDBFromExcelF::ShowFolder);
    connect(FileListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) {
        try {
            ChooseWorkbook(it->data(Qt::UserRole).toString());
        } catch (const std::exception& e) {
            ui::Application::showException(e);
        }
    });
    connect(ListView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* it) {
        if (it)
            HeadLabel->setText(QStringLiteral("系统字段： [") + it->text(1) + QStringLiteral("]"));
    });
    connect(Button1, &QPushButton::clicked, this, [this] { guarded(&TDDBFromExcelF::AddMapping); });
    connect(Button2, &QPushButton::clicked, this, [this] { guarded(&TDDBFromExcelF::TrialImport); });
    connect(Button3, &QPushButton::clicked, this, [this] { guarded(&TDDBFromExcelF::Import); });
    connect(Button4, &QPushButton::clicked, this, [this] { guarded(&TDDBFromExcelF::DeleteStagedRow); });
    connect(Button5, &QPushButton::clicked, this, [this] { guarded(&TDDBFromExcelF::EmptyStaging); });
    connect(BtnNext, &QPushButton::clicked, this, [this] { guarded(&TDDBFromExcelF::NextOrBack); });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);

    // The fields offered and the staging table.
    SystemFields = LoadSystemFields(LDmlF->DTempQuery);
    for (const TSystemField& f : SystemFields) {
        auto* it = new QTreeWidgetItem(ListView1, {f.name, f.caption, f.type});
        it->setData(0, FieldNameRole, f.name);
    }
    CreateStagingTable(Staging, LDmlF->ADOConnShared);
    LabelStagingFields(Staging, SystemFields);
    DBGrid1->setDataset(&Staging);
    std::vector<ui::GridColumn> columns;
    for (const TSystemField& f : SystemFields) {
        ui::GridColumn c;
        c.fieldName = f.name;
        c.title = f.caption;
        if (f.width != -1)
            c.width = f.width;
        columns.push_back(c);
    }
    DBGrid1->setColumns(columns);
    watch_ = std::make_unique<Watch>(this);
    stagingChanged();
    mappingsChanged();

    ui::fillScreen(*this);
    ShowFolder(DirectoryListBox1->folder());
}

TDDBFromExcelF::~TDDBFromExcelF()
{
    watch_.reset();
    DBGrid1->setDataset(nullptr);
    Staging.close(); // whatever is still staged goes with the window
}

void TDDBFromExcelF::guarded(void (TDDBFromExcelF::*command)())
{
    try {
        (this->*command)();
    } catch (const std::exception& e) {
        ui::Application::showException(e);
    }
}

void TDDBFromExcelF::ShowFolder(const QString& folder)
{
    FileListBox1->clear();
    for (const QString& name : ui::FolderTree::filesOf(folder, {QStringLiteral("*.xls"), QStringLiteral("*.xlsx")})) {
        auto* it = new QListWidgetItem(name, FileListBox1);
        it->setData(Qt::UserRole, QDir(folder).absoluteFilePath(name));
    }
}

void TDDBFromExcelF::ChooseWorkbook(const QString& path)
{
    if (path.isEmpty())
        return;
    ui::WaitCursor wait;
    Workbook = path;
    Label2->setText(QStringLiteral("【") + path + QStringLiteral("】"));
    OleContainer1->setEnabled(true);
    const QString failure = OleContainer1->loadFile(path);
    if (!failure.isEmpty())
        OleContainer1->setToolTip(failure);
    BtnNext->setEnabled(!Workbook.isEmpty());
}

void TDDBFromExcelF::NextOrBack()
{
    if (PageControl1->currentWidget() == TabSheet1) {
        PageControl1->setCurrentWidget(TabSheet2);
        BtnNext->setText(QStringLiteral("&<<上一步"));
    } else {
        PageControl1->setCurrentWidget(TabSheet1);
        BtnNext->setText(QStringLiteral("下一步>&>"));
    }
}

QList<TImportPair> TDDBFromExcelF::Mappings() const
{
    QList<TImportPair> out;
    for (int i = 0; i < ListView2->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = ListView2->topLevelItem(i);
        TImportPair p;
        p.column = it->data(0, ColumnRole).toInt();
        p.source = QString::number(p.column);
        p.field = it->data(0, FieldNameRole).toString();
        p.caption = it->text(2);
        p.type = it->text(3);
        out << p;
    }
    return out;
}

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
        if (text.mid(1, text.size() - 2) == column) {
            ui::info(QStringLiteral("你已经选择了Excel的第【") + column + QStringLiteral("】列!"));
            return;
        }
    }
    auto* it = new QTreeWidgetItem(ListView2, {QStringLiteral("第") + column + QStringLiteral("列"),
                                               QStringLiteral("→"), caption, field->text(2)});
    it->setData(0, FieldNameRole, field->data(0, FieldNameRole));
    it->setData(0, ColumnRole, UpDown1->value());
    const int index = ListView1->indexOfTopLevelItem(field);
    if (index + 1 < ListView1->topLevelItemCount()) {
        ListView1->setCurrentItem(ListView1->topLevelItem(index + 1));
        UpDown1->setValue(UpDown1->value() + 1);
    }
    mappingsChanged();
}

void TDDBFromExcelF::ClearMappings()
{
    ListView2->clear();
    mappingsChanged();
}

void TDDBFromExcelF::DeleteMappings()
{
    qDeleteAll(ListView2->selectedItems());
    mappingsChanged();
}

void TDDBFromExcelF::mappingsChanged()
{
    const bool any = ListView2->topLevelItemCount() > 0;
    ListView2->setContextMenuPolicy(any ? Qt::CustomContextMenu : Qt::NoContextMenu);
    // A trial run adds to an empty staging table only, so that no row is staged twice.
    Button2->setEnabled(any && Staging.active() && Staging.isEmpty());
}

void TDDBFromExcelF::stagingChanged()
{
    const int count = Staging.active() ? Staging.recordCount() : 0;
    for (QPushButton* b : {Button3, Button4, Button5})
        b->setEnabled(count > 0);
    if (count > 0)
        Button2->setEnabled(false);
    else if (lastCount_ != 0)
        Button2->setEnabled(ListView2->topLevelItemCount() > 0);
    lastCount_ = count;
    Label5->setText(stagingHead(count));
}

void TDDBFromExcelF::TrialImport()
{
    const int from = UpDown2->value(), to = UpDown3->value();
    if (from == 0 && to == 0) {
        ui::info(QStringLiteral("请选择要转入EXCEL表中的起止行,以便正确导入数据！"), ImportTitle());
        return;
    }
    if (to < from) {
        ui::info(QStringLiteral("选择错误，起始行必须比截止行小！"), ImportTitle());
        return;
    }
    ui::WaitCursor wait;
    const QList<TImportPair> pairs = Mappings();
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
    const TTrialResult result = StageSourceRows(
        Staging, LDmlF->ADOConnShared, pairs, from, to,
        [&](int row, const TImportPair& p) { return app.cells(row, p.column).value(); },
        [this](int done) { ProgressBar1->setValue(done); });
    ProgressBar1->hide();
    Staging.enableControls();
    stagingChanged();
    app.setDisplayAlerts(false);
    app.quit();
    ui::info(TrialMessage(result), ImportTitle());
}

void TDDBFromExcelF::Import()
{
    RunStagedImport(Staging, LDmlF->ADOQyToSchl, Mappings(), ProgressBar1, BtnClose, LastImport,
                    [this] { stagingChanged(); });
}

void TDDBFromExcelF::DeleteStagedRow()
{
    if (Staging.active() && !Staging.isEmpty())
        Staging.remove();
}

void TDDBFromExcelF::EmptyStaging()
{
    if (Staging.active())
        Staging.emptyDataset();
    stagingChanged();
}

} // namespace rolvane
