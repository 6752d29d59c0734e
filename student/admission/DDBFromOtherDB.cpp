/*
 * Copies a table from an Access, Paradox or FoxPro file into a staging table and from there into
 * the admission list. Choosing a kind puts the matching reader into source_; choosing a file and
 * table opens it, lists its fields and fills Preview. AddPair builds the field pairs, TrialImport
 * sends the source rows through StageSourceRows into Staging, and Import passes Staging on. A
 * change of kind, file or table drops the pairs, since they name fields of the previous table.
 */
#include "student/admission/DDBFromOtherDB.h"

#include "framework/startup/LDml.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/legacy/Readers.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WaitCursor.h"

#include <QButtonGroup>
#include <QHeaderView>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace rolvane {

namespace {

const int FieldNameRole = Qt::UserRole;

// Maps a source column type to the one Preview stores. Counters share LargeInt with plain
// integers, as the preview displays existing numbers and has none to generate. Strings leave the
// switch by break and reach the return at the end.
db::FieldType previewType(legacy::FieldType t)
{
    switch (t) {
    case legacy::FieldType::Memo: return db::FieldType::Memo;
    case legacy::FieldType::Integer:
    case legacy::FieldType::AutoInc: return db::FieldType::LargeInt;
    case legacy::FieldType::Float: return db::FieldType::Float;
    case legacy::FieldType::Currency: return db::FieldType::Currency;
    case legacy::FieldType::Boolean: return db::FieldType::Boolean;
    case legacy::FieldType::Date: return db::FieldType::Date;
    case legacy::FieldType::Time: return db::FieldType::Time;
    case legacy::FieldType::DateTime: return db::FieldType::DateTime;
    case legacy::FieldType::Blob: return db::FieldType::Blob;
    case legacy::FieldType::String: break;
    }
    return db::FieldType::String;
}

} // namespace

// Resolves each pair to a column position once, then stages the source row by row. With source
// fields A, B, C and a pair from B to Name, index holds 1, at maps Name to 1, and the callback
// returns row.value(1).
void StageSourceRows(legacy::Table& source, ds::MemTable& staging, const QList<TImportPair>& pairs)
{
    const QStringList names = source.fieldNames();
    QList<int> index;
    for (const TImportPair& p : pairs) {
        const int i = names.indexOf(p.source);
        // A missing field throws before the first StageRow call, so a wrong pairing leaves staging
        // untouched.
        if (i < 0)
            throw db::Error(QStringLiteral("外部数据表没有字段【%1】。").arg(p.source));
        index << i;
    }
    QHash<QString, int> at; // system field -> column of the source row
    for (int k = 0; k < pairs.size(); ++k)
        at.insert(pairs.at(k).field, index.at(k));
    QVariantList row;
    source.rewind();
    while (source.next(row)) {
        StageRow(staging, pairs, [&](const TImportPair& p) { return row.value(at.value(p.field)); });
    }
}

// Builds both pages, connects the controls and ends by selecting the first source kind.
// PageControl1, ListView1, ListView2 and the other widgets not created here come from
// TImportWindow, so createPieces runs before the layout places them.
TDDBFromOtherDBF::TDDBFromOtherDBF(QWidget* parent) : TImportWindow(QStringLiteral("临时数据库："), parent)
{
    setObjectName(QStringLiteral("DDBFromOtherDBF"));
    setWindowTitle(QStringLiteral("从外部数据库导入数据"));
    createPieces({QStringLiteral("外部字段"), QStringLiteral("→"), QStringLiteral("系统字段"), QStringLiteral("类型")},
                 80, QStringLiteral("导入(&I)"));
    auto* top = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    top->addLayout(body, 1);

    // Left: the source, always visible.
    auto* left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("选择导入数据源：")));
    auto radio = [&](const char* name, const QString& caption) {
        auto* r = new QRadioButton(caption);
        r->setObjectName(QString::fromLatin1(name));
        left->addWidget(r);
        return r;
    };
    RadioButton1 = radio("RadioButton1", QStringLiteral("从 Access  数据库导入"));
    RadioButton2 = radio("RadioButton2", QStringLiteral("从 Paradox 数据表导入"));
    RadioButton3 = radio("RadioButton3", QStringLiteral("从 Foxpro  数据表导入"));
    RadioButton1->setChecked(true);
    left->addWidget(new QLabel(QStringLiteral("选择要导入的外部数据文件：")));
    DirModel = new QFileSystemModel(this);
    DirModel->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    DirModel->setRootPath(QString());
    DirectoryListBox1 = new QTreeView;
    DirectoryListBox1->setObjectName(QStringLiteral("DirectoryListBox1"));
    DirectoryListBox1->setModel(DirModel);
    for (int i = 1; i < DirModel->columnCount(); ++i)
        DirectoryListBox1->hideColumn(i);
    DirectoryListBox1->setHeaderHidden(true);
    left->addWidget(DirectoryListBox1, 2);
    FileListBox1 = new QListWidget;
    FileListBox1->setObjectName(QStringLiteral("FileListBox1"));
    left->addWidget(FileListBox1, 1);
    Label3 = new QLabel(QStringLiteral("选择 Access表："));
    Label3->setObjectName(QStringLiteral("Label3"));
    left->addWidget(Label3);
    ListBox1 = new QListWidget;
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setToolTip(QStringLiteral("双击你要选择 Access数据表，你可以选择所对应的字段！"));
    left->addWidget(ListBox1, 1);
    body->addLayout(left, 1);

    // Right: two pages.
    body->addWidget(PageControl1, 3);
    auto* p1 = new QVBoxLayout(TabSheet1);
    p1->addWidget(HeadLabel);
    auto* pairing = new QHBoxLayout;
    pairing->addWidget(ListView1, 2);
    ListView3 = new QTreeWidget;
    ListView3->setObjectName(QStringLiteral("ListView3"));
    ListView3->setHeaderLabels({QStringLiteral("字段名")});
    ListView3->setRootIsDecorated(false);
    ListView3->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    pairing->addWidget(ListView3, 1);
    Button1 = new QPushButton(QStringLiteral(">>"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setEnabled(false);
    pairing->addWidget(Button1);
    ListView2->setContextMenuPolicy(Qt::CustomContextMenu);
    pairing->addWidget(ListView2, 2);
    p1->addLayout(pairing, 1);
    Label6 = new QLabel(QStringLiteral("外部数据："));
    Label6->setObjectName(QStringLiteral("Label6"));
    p1->addWidget(Label6);
    DBGrid2 = new ui::DBGrid;
    DBGrid2->setObjectName(QStringLiteral("DBGrid2"));
    DBGrid2->setReadOnly(true);
    p1->addWidget(DBGrid2, 1);
    PageControl1->addWidget(TabSheet1);

    auto* p2 = new QVBoxLayout(TabSheet2);
    p2->addWidget(Label5);
    p2->addWidget(DBGrid1, 1);
    p2->addLayout(stagingButtons());
    PageControl1->addWidget(TabSheet2);

    top->addLayout(pageButtons());

    auto* kinds = new QButtonGroup(this);
    // The button ids are the SourceKind values and go straight to SetSourceKind. idClicked comes
    // from clicks, not from setChecked, so the setChecked calls in SetSourceKind do not trigger it
    // again.
    kinds->addButton(RadioButton1, 1);
    kinds->addButton(RadioButton2, 2);
    kinds->addButton(RadioButton3, 3);
    connect(kinds, &QButtonGroup::idClicked, this, [this](int id) { SetSourceKind(id); });
    connect(DirectoryListBox1, &QTreeView::clicked, this,
            [this](const QModelIndex& i) { ShowFolder(DirModel->filePath(i)); });
    // OpenSourceFile reports legacy::Error itself. Other exceptions stop here, because Qt does not
    // support throwing from a slot into its event loop.
    connect(FileListBox1, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* it) {
        try {
            OpenSourceFile(it->data(Qt::UserRole).toString());
        } catch (const std::exception& e) {
            ui::Application::showException(e);
        }
    });
    connect(ListBox1, &QListWidget::itemClicked, this, [this](QListWidgetItem* it) {
        try {
            OpenSourceTable(it->text());
        } catch (const std::exception& e) {
            ui::Application::showException(e);
        }
    });
    connect(ListView1, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* it) {
        if (it)
            HeadLabel->setText(QStringLiteral("系统字段：[") + it->text(1) + QStringLiteral("]"));
    });
    connect(ListView3, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* it) {
        if (it)
            HeadLabel->setText(QStringLiteral("外部字段：[") + it->text(0) + QStringLiteral("]"));
    });
    connect(Button1, &QPushButton::clicked, this, [this] { guarded(&TDDBFromOtherDBF::AddPair); });

    openStaging();
    DBGrid2->setDataset(&Preview);
    pairsChanged();
    // The current folder is set before SetSourceKind, which reads it to fill the file list. That
    // call also gives source_ its first reader.
    const QModelIndex home = DirModel->index(QDir::homePath());
    DirectoryListBox1->setCurrentIndex(home);
    DirectoryListBox1->scrollTo(home);
    SetSourceKind(1);

    ui::fillScreen(*this);
}

// Preview is a member and is destroyed before the child widgets, which the QWidget base deletes
// later. DBGrid2 is detached first so that it never points at a dataset that is gone.
TDDBFromOtherDBF::~TDDBFromOtherDBF()
{
    DBGrid2->setDataset(nullptr);
    closeSource();
}

// Clears the external fields and the pairs built from them. The reader, Preview, SourceFile and
// SourceTable stay as they are, so callers reset those themselves.
void TDDBFromOtherDBF::forgetSource()
{
    ListView3->clear();
    ListView2->clear();
    Button1->setEnabled(false);
    pairsChanged();
}

// Closes the reader but keeps the object, so TrialImport can open it again. source_ is still null
// when the constructor first gets here.
void TDDBFromOtherDBF::closeSource()
{
    if (source_)
        source_->close();
    Preview.close();
    Label6->setText(QStringLiteral("外部数据："));
}

void TDDBFromOtherDBF::SetSourceKind(int kind)
{
    SourceKind = kind;
    for (QRadioButton* r : {RadioButton1, RadioButton2, RadioButton3})
        r->setChecked(r == (kind == 2 ? RadioButton2 : kind == 3 ? RadioButton3 : RadioButton1));
    SourceFile.clear();
    SourceTable.clear();
    // The old reader is closed while source_ still holds it; the assignment below destroys it.
    closeSource();
    source_ = legacy::makeTable(kind);
    forgetSource();
    ListBox1->clear();
    Label3->setVisible(kind == 1);
    ListBox1->setVisible(kind == 1);
    PageControl1->setCurrentWidget(TabSheet1);
    BtnNext->setText(QStringLiteral("下一步>&>"));
    const QModelIndex cur = DirectoryListBox1->currentIndex();
    ShowFolder(cur.isValid() ? DirModel->filePath(cur) : QDir::homePath());
}

void TDDBFromOtherDBF::ShowFolder(const QString& folder)
{
    static const char* const patterns[] = {"*.mdb", "*.db", "*.dbf"};
    FileListBox1->clear();
    // Kind 2 reads patterns[1], which is *.db. The clamp keeps a SourceKind outside 1 to 3 within
    // the array: 0 would read *.mdb and 7 *.dbf.
    const QString pattern = QString::fromLatin1(patterns[std::clamp(SourceKind, 1, 3) - 1]);
    const QFileInfoList files = QDir(folder).entryInfoList({pattern}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& fi : files) {
        auto* it = new QListWidgetItem(fi.fileName(), FileListBox1);
        it->setData(Qt::UserRole, fi.absoluteFilePath());
    }
}

// Drops the old source, its pairs and its table name before trying the new file, so a failed
// attempt leaves no fields of the previous table on screen. An empty path just clears fields and
// pairs.
void TDDBFromOtherDBF::OpenSourceFile(const QString& path)
{
    if (path.isEmpty()) {
        forgetSource();
        return;
    }
    ui::WaitCursor wait;
    if (SourceKind == 1)
        ListBox1->clear();
    closeSource();
    SourceFile = path;
    SourceTable.clear();
    forgetSource();
    try {
        source_->open(path);
        if (SourceKind == 1) {
            // An Access file without tables goes to the catch below and gives the same message as
            // one that cannot be opened.
            if (source_->tableNames().isEmpty())
                throw legacy::Error(QStringLiteral("没有用户表。"));
            ListBox1->addItems(source_->tableNames());
        }
    } catch (const legacy::Error&) {
        source_->close();
        ui::info(QStringLiteral("你所选择的数据库文件属性不正确，系统不能正确连接！"));
        return;
    }
    // For Access this is the table the reader reports after opening, so OpenSourceTable sees a
    // matching name and need not open the file twice.
    OpenSourceTable(SourceKind == 1 ? source_->tableName() : legacy::tableNameOfFile(path));
}

void TDDBFromOtherDBF::OpenSourceTable(const QString& name)
{
    forgetSource();
    SourceTable = name;
    // Opens again when the source is closed or stands on another table, as after a click in
    // ListBox1. The table name is passed for Access alone; the other kinds are one table per file.
    if (!source_->isOpen() || source_->tableName() != name) {
        try {
            source_->open(SourceFile, SourceKind == 1 ? name : QString());
        } catch (const legacy::Error&) {
            closeSource();
            ui::info(QStringLiteral("你所选择的数据库文件属性不正确，系统不能正确连接！"));
            return;
        }
    }
    for (const QString& f : source_->fieldNames())
        new QTreeWidgetItem(ListView3, {f});
    fillPreview();
    Button1->setEnabled(ListView3->topLevelItemCount() > 0);
    pairsChanged();
}

// Rebuilds Preview from nothing, since the columns differ from table to table. Old definitions go
// while the dataset is closed, and new ones are added in source order before createDataset, so the
// values of a row line up with them by position.
void TDDBFromOtherDBF::fillPreview()
{
    Preview.close();
    Preview.clearFieldDefs();
    for (const legacy::Field& f : source_->fields())
        Preview.addFieldDef(f.name, previewType(f.type));
    Preview.setLogChanges(false);
    Preview.createDataset();
    for (const QVariantList& r : source_->rows())
        Preview.appendRecord(r);
    Preview.first();
    const int n = source_->rowCount();
    Label6->setText(n > 0 ? QStringLiteral("外部数据：记录数【:") + QString::number(n) + QStringLiteral("】")
                          : QStringLiteral("外部数据："));
}

// Pairs fields one to one: a field already in ListView2, on either side, is refused with a
// message. A list without a current item starts from its first.
void TDDBFromOtherDBF::AddPair()
{
    if (ListView1->topLevelItemCount() == 0 || ListView3->topLevelItemCount() == 0)
        return;
    if (!ListView1->currentItem())
        ListView1->setCurrentItem(ListView1->topLevelItem(0));
    if (!ListView3->currentItem())
        ListView3->setCurrentItem(ListView3->topLevelItem(0));
    QTreeWidgetItem* sys = ListView1->currentItem();
    QTreeWidgetItem* ext = ListView3->currentItem();
    for (int i = 0; i < ListView2->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* m = ListView2->topLevelItem(i);
        if (m->text(2) == sys->text(1)) {
            ui::info(QStringLiteral("本系统字段【") + sys->text(1) + QStringLiteral("】已选择了对应外部字段!"));
            return;
        }
        if (m->text(0) == ext->text(0)) {
            ui::info(QStringLiteral("你已经选择了外部数据字段【") + ext->text(0) + QStringLiteral("】!"));
            return;
        }
    }
    auto* it = new QTreeWidgetItem(ListView2, {ext->text(0), QStringLiteral("→"), sys->text(1), sys->text(2)});
    it->setData(0, FieldNameRole, sys->data(0, FieldNameRole));
    const int si = ListView1->indexOfTopLevelItem(sys), ei = ListView3->indexOfTopLevelItem(ext);
    // Both lists advance together or not at all. With si = 2 of 11 and ei = 4 of 5, ei + 1 is 5
    // and fails the test, so both selections stay and another click meets the already-chosen
    // message.
    if (si + 1 < ListView1->topLevelItemCount() && ei + 1 < ListView3->topLevelItemCount()) {
        ListView1->setCurrentItem(ListView1->topLevelItem(si + 1));
        ListView3->setCurrentItem(ListView3->topLevelItem(ei + 1));
    }
    pairsChanged();
}

QList<TImportPair> TDDBFromOtherDBF::Pairs() const { return pairsOfList(); }

void TDDBFromOtherDBF::ClearPairs() { clearPairList(); }

void TDDBFromOtherDBF::DeletePairs() { deleteSelectedPairs(); }

void TDDBFromOtherDBF::pairsChanged()
{
    const bool any = ListView2->topLevelItemCount() > 0;
    BtnNext->setEnabled(any);
    updateTrialButton();
}

// Exceptions become ok = false, so the controls are enabled and the progress bar hidden on both
// paths before a message opens. The admission list is not written here.
void TDDBFromOtherDBF::TrialImport()
{
    ui::WaitCursor wait;
    Staging.disableControls();
    ProgressBar1->show();
    bool ok = true;
    try {
        // Import closes the source, so a later trial opens it again from the remembered file and
        // table and refills the preview that was closed with it.
        if (!source_->isOpen()) {
            source_->open(SourceFile, SourceKind == 1 ? SourceTable : QString());
            fillPreview();
        }
        ProgressBar1->setRange(0, source_->rowCount());
        ProgressBar1->setValue(0);
        StageSourceRows(*source_, Staging, Pairs());
        ProgressBar1->setValue(source_->rowCount());
    } catch (const std::exception&) {
        ok = false;
        // Removes rows staged before the failure, so a partial copy does not stay behind for
        // Import.
        Staging.emptyDataset();
    }
    Staging.enableControls();
    ProgressBar1->hide();
    stagingChanged();
    if (ok)
        ui::info(QStringLiteral("尝试导入数据成功!"), ImportTitle());
    else
        ui::info(QStringLiteral("尝试导入数据失败!请重试"), ImportTitle());
}

// Works from the rows in Staging, including the user's corrections, so the source can be closed
// before the write begins.
void TDDBFromOtherDBF::Import()
{
    ui::WaitCursor wait; // also while the source closes
    closeSource();
    RunStagedImport(Staging, LDmlF->ADOQyToSchl, Pairs(), ProgressBar1, BtnClose, LastImport,
                    [this] { stagingChanged(); });
}

} // namespace rolvane
