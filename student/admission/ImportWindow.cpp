#include "student/admission/ImportWindow.h"

#include "framework/startup/LDml.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QColor>
#include <QHeaderView>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QStackedWidget>
#include <QTreeWidget>

namespace rolvane {

namespace {
const int FieldNameRole = Qt::UserRole;
} // namespace

class TImportWindow::Watch : public db::DatasetObserver {
public:
    explicit Watch(TImportWindow* w) : w_(w) { w_->Staging.addObserver(this); }
    ~Watch() override { w_->Staging.removeObserver(this); }
    void datasetReset(db::Dataset&) override { w_->stagingChanged(); }
    void rowInserted(db::Dataset&, int) override { w_->stagingChanged(); }
    void rowRemoved(db::Dataset&, int) override { w_->stagingChanged(); }
    void rowChanged(db::Dataset&, int) override { w_->stagingChanged(); }

private:
    TImportWindow* w_;
};

TImportWindow::TImportWindow(const QString& stagingHead, QWidget* parent)
    : QDialog(parent), stagingHead_(stagingHead)
{
}

TImportWindow::~TImportWindow()
{
    watch_.reset();
    DBGrid1->setDataset(nullptr);
    Staging.close(); // whatever is still staged goes with the window
}

QString TImportWindow::stagingHead(int count) const
{
    return count > 0 ? stagingHead_ + QStringLiteral("记录数【:") + QString::number(count) + QStringLiteral("】")
                     : stagingHead_;
}

void TImportWindow::createPieces(const QStringList& pairHeads, int sourceColumnWidth, const QString& importCaption)
{
    PageControl1 = new QStackedWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));

    HeadLabel = new QLabel(QStringLiteral("系统字段："));
    HeadLabel->setObjectName(QStringLiteral("HeadLabel"));
    ListView1 = new QTreeWidget;
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setHeaderLabels({QStringLiteral("字段名"), QStringLiteral("字段中文名"), QStringLiteral("类型")});
    ListView1->setRootIsDecorated(false);
    ListView2 = new QTreeWidget;
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ListView2->setHeaderLabels(pairHeads);
    ListView2->setRootIsDecorated(false);
    ListView2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView2->setColumnWidth(0, sourceColumnWidth);
    ListView2->setColumnWidth(1, 30);
    ListView2->setColumnWidth(2, 100);
    // field names and captions are shown whole, the lists scrolling sideways where they must
    for (QTreeWidget* v : {ListView1, ListView2})
        v->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    connect(PopupMenu1->addAction(QStringLiteral("全清(&A)")), &QAction::triggered, this,
            [this] { guarded([this] { clearPairList(); }); });
    connect(PopupMenu1->addAction(QStringLiteral("删除(&D)")), &QAction::triggered, this,
            [this] { guarded([this] { deleteSelectedPairs(); }); });
    connect(ListView2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(ListView2->viewport()->mapToGlobal(p)); });

    Label5 = new QLabel(stagingHead(0));
    Label5->setObjectName(QStringLiteral("Label5"));
    DBGrid1 = new ui::DBGrid;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    stagingButtons_ = new QHBoxLayout;
    auto button = [this](const char* name, const QString& caption) {
        auto* b = new QPushButton(caption);
        b->setObjectName(QString::fromLatin1(name));
        stagingButtons_->addWidget(b);
        return b;
    };
    Button2 = button("Button2", QStringLiteral("尝试导入(&J)"));
    Button3 = button("Button3", importCaption);
    Button4 = button("Button4", QStringLiteral("删除(&D)"));
    Button5 = button("Button5", QStringLiteral("清空数据(&A)"));
    ProgressBar1 = new QProgressBar;
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->hide();
    stagingButtons_->addWidget(ProgressBar1, 1);

    pageButtons_ = new QHBoxLayout;
    pageButtons_->addStretch(1);
    BtnNext = new QPushButton(QStringLiteral("下一步>&>"));
    BtnNext->setObjectName(QStringLiteral("BtnNext"));
    BtnClose = new QPushButton(QStringLiteral("关闭(&C)"));
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    pageButtons_->addWidget(BtnNext);
    pageButtons_->addWidget(BtnClose);
}

void TImportWindow::openStaging()
{
    connect(Button2, &QPushButton::clicked, this, [this] { guarded([this] { TrialImport(); }); });
    connect(Button3, &QPushButton::clicked, this, [this] { guarded([this] { Import(); }); });
    connect(Button4, &QPushButton::clicked, this, [this] { guarded(&TImportWindow::DeleteStagedRow); });
    connect(Button5, &QPushButton::clicked, this, [this] { guarded(&TImportWindow::EmptyStaging); });
    connect(BtnNext, &QPushButton::clicked, this, [this] { guarded(&TImportWindow::NextOrBack); });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);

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
}

void TImportWindow::guarded(const std::function<void()>& command)
{
    try {
        command();
    } catch (const std::exception& e) {
        ui::Application::showException(e);
    }
}

void TImportWindow::NextOrBack()
{
    if (PageControl1->currentWidget() == TabSheet1) {
        // Only the paired columns are imported: the others cannot be typed into.
        QSet<QString> paired;
        for (const TImportPair& p : pairsOfList())
            paired.insert(p.field.toLower());
        for (int i = 0; i < DBGrid1->columnCount(); ++i) {
            const bool off = !paired.contains(DBGrid1->columnFieldName(i).toLower());
            DBGrid1->setColumnReadOnly(i, off);
            DBGrid1->setColumnColor(i, off ? QColor(224, 224, 224) : QColor());
        }
        PageControl1->setCurrentWidget(TabSheet2);
        BtnNext->setText(QStringLiteral("&<<上一步"));
    } else {
        PageControl1->setCurrentWidget(TabSheet1);
        BtnNext->setText(QStringLiteral("下一步>&>"));
    }
}

QList<TImportPair> TImportWindow::pairsOfList(int columnRole) const
{
    QList<TImportPair> out;
    for (int i = 0; i < ListView2->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* it = ListView2->topLevelItem(i);
        TImportPair p;
        if (columnRole >= 0) {
            p.column = it->data(0, columnRole).toInt();
            p.source = QString::number(p.column);
        } else {
            p.source = it->text(0);
        }
        p.field = it->data(0, FieldNameRole).toString();
        p.caption = it->text(2);
        p.type = it->text(3);
        out << p;
    }
    return out;
}

void TImportWindow::clearPairList()
{
    ListView2->clear();
    pairListChanged();
}

void TImportWindow::deleteSelectedPairs()
{
    qDeleteAll(ListView2->selectedItems());
    pairListChanged();
}

void TImportWindow::updateTrialButton()
{
    Button2->setEnabled(ListView2->topLevelItemCount() > 0 && Staging.active() && Staging.isEmpty());
}

void TImportWindow::stagingChanged()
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

void TImportWindow::DeleteStagedRow()
{
    if (Staging.active() && !Staging.isEmpty())
        Staging.remove();
}

void TImportWindow::EmptyStaging()
{
    if (Staging.active())
        Staging.emptyDataset();
    stagingChanged();
}

} // namespace rolvane
