/*
 * Lets the user choose target classes, give each one a quota of students and start an automatic
 * assignment, whose progress it then shows. The constructor builds a setup page and a run page.
 * Rows of both class lists carry the class ID as their data, and a row without data is a
 * placeholder. A quota exists only as the caption of its row in ClassListView: acceptQuota decides
 * what may be entered, and start and targets read it back. start runs the assignment to its end
 * before returning, with a sink that feeds the log, the bar and the owner's student list.
 */
#include "student/enrolment/LSetClass.h"

#include "framework/startup/LDml.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"
#include "student/enrolment/LToShl.h"
#include "student/enrolment/RunLog.h"

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTreeView>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace rolvane {

namespace {

const QString NoTargets = QStringLiteral("没有目标班级。");
// Doubles as a mark: start and targets recognise a class without quota by comparing the caption
// with this text. acceptQuota stores digits only, so an entered quota cannot be mistaken for it.
const QString NotSet = QStringLiteral("未设置");

// A placeholder row has no data and gives an empty ID.
QString itemId(const ui::ListItem& it) { return it.data ? *it.dataAs<QString>() : QString(); }

} // namespace

// The owner may be null; the places that use its list test for that. The connections are made once
// the widgets exist, and the lists are filled last.
TLSetClassF::TLSetClassF(TLToShlF* owner) : QDialog(owner), owner_(owner)
{
    setObjectName(QStringLiteral("LSetClassF"));
    setWindowTitle(QStringLiteral("自动分班处理"));
    auto* outer = new QVBoxLayout(this);
    Pages = new QStackedWidget(this);
    Pages->setObjectName(QStringLiteral("Pages"));
    outer->addWidget(Pages);

    // Setup page.
    auto* setup = new QWidget(Pages);
    auto* l = new QVBoxLayout(setup);
    Label1 = new QLabel(QStringLiteral("自动分班的方法是依据学生入学分数的排名，因此，您需要选择分班目标班级，并为每一个班级设置分班的开始名次。"
                                       "这个名额是以学生入学分数来定的，即“前多少名分入某某班级”的意思。"),
                        setup);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    l->addWidget(Label1);
    // Only rows with data are students, so a placeholder in the owner's list is not counted. The
    // count is taken once, here, and is the upper limit for the sum of the quotas in start.
    if (owner_)
        for (int r = 0; r < owner_->ListView1->count(); ++r)
            if (owner_->ListView1->item(r).data)
                ++Unassigned;
    Label2 = new QLabel(QStringLiteral("未分班学生总数：") + QString::number(Unassigned), setup);
    Label2->setObjectName(QStringLiteral("Label2"));
    l->addWidget(Label2);

    auto* lists = new QHBoxLayout;
    SourceClassView = new ui::ListView(setup);
    SourceClassView->setObjectName(QStringLiteral("SourceClassView"));
    SourceClassView->setViewStyle(ui::ListView::ViewStyle::Report);
    SourceClassView->setColumns({QStringLiteral("班级列表")}, {180});
    lists->addWidget(SourceClassView, 1);
    auto* mid = new QVBoxLayout;
    mid->addStretch(1);
    AddButton = new QPushButton(QStringLiteral(">"), setup);
    AddButton->setObjectName(QStringLiteral("AddButton"));
    AddAllButton = new QPushButton(QStringLiteral(">>"), setup);
    AddAllButton->setObjectName(QStringLiteral("AddAllButton"));
    mid->addWidget(AddButton);
    mid->addWidget(AddAllButton);
    mid->addStretch(1);
    lists->addLayout(mid);
    ClassListView = new ui::ListView(setup);
    ClassListView->setObjectName(QStringLiteral("ClassListView"));
    ClassListView->setViewStyle(ui::ListView::ViewStyle::Report);
    // The quota is the first column because it is the caption, the part editCaption edits; the
    // class name is a sub-item and cannot be typed over there.
    ClassListView->setColumns({QStringLiteral("分配人数"), QStringLiteral("目标班级")}, {80, 220});
    // the first column also holds "没有目标班级。"
    ClassListView->reportView()->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ClassListView->setCaptionEditing(true);
    // The order of the rows matters: targets reads them from top to bottom, and the run by score
    // gives the best students to the first class. Dragging lets the user change that order.
    ClassListView->setDragEnabled(true);
    ClassListView->acceptDropsFrom(ClassListView); // a dropped target moves before the one under it
    ClassListView->setContextMenuPolicy(Qt::CustomContextMenu);
    lists->addWidget(ClassListView, 2);
    l->addLayout(lists, 1);

    auto* box = new QGroupBox(QStringLiteral("排班方式："), setup);
    box->setObjectName(QStringLiteral("RadioGroup1"));
    auto* bl = new QVBoxLayout(box);
    // Checked from the start, so one of the two methods is always chosen; start looks only at
    // RadioButton2 and takes this one otherwise.
    RadioButton1 = new QRadioButton(QStringLiteral("按学生入学总分进行差分排班"), box);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("按学生性别、入学总分交叉排班"), box);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    bl->addWidget(RadioButton1);
    bl->addWidget(RadioButton2);
    l->addWidget(box);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    StartButton = new QPushButton(QStringLiteral("开始分班(&S)"), setup);
    StartButton->setObjectName(QStringLiteral("StartButton"));
    CancelButton = new QPushButton(QStringLiteral("取消分班(&C)"), setup);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    buttons->addWidget(StartButton);
    buttons->addWidget(CancelButton);
    l->addLayout(buttons);
    Pages->addWidget(setup);

    // Run page.
    auto* run = new QWidget(Pages);
    auto* rl = new QVBoxLayout(run);
    Label3 = new QLabel(QStringLiteral("正在进行分班处理……"), run);
    Label3->setObjectName(QStringLiteral("Label3"));
    rl->addWidget(Label3);
    // The icons stand in the order of the image numbers of the log lines: 0 for a heading, 1 for a
    // student.
    const RunLog log(rl, run, 520,
                     {style()->standardIcon(QStyle::SP_MessageBoxInformation),
                      style()->standardIcon(QStyle::SP_ArrowRight)},
                     QStringLiteral("CloseButton"));
    InfoListView = log.list;
    ProgressBar1 = log.progress;
    CloseButton = log.close;
    // Stays disabled until the run has ended, whether it finished or failed; start enables it in
    // both cases.
    CloseButton->setEnabled(false);
    Pages->addWidget(run);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N_SetQuota = PopupMenu1->addAction(QStringLiteral("分配人数设置(&S)"));
    N_SetQuota->setObjectName(QStringLiteral("N_SetQuota"));
    N_Delete = PopupMenu1->addAction(QStringLiteral("删        除(&D)"));
    N_Delete->setObjectName(QStringLiteral("N_Delete"));
    N_Clear = PopupMenu1->addAction(QStringLiteral("清        除(&C)"));
    N_Clear->setObjectName(QStringLiteral("N_Clear"));

    connect(AddButton, &QPushButton::clicked, this, &TLSetClassF::addSelected);
    connect(AddAllButton, &QPushButton::clicked, this, &TLSetClassF::addAll);
    connect(N_SetQuota, &QAction::triggered, this, &TLSetClassF::editQuota);
    connect(N_Delete, &QAction::triggered, this, &TLSetClassF::removeSelected);
    connect(N_Clear, &QAction::triggered, this, &TLSetClassF::clearTargets);
    connect(ClassListView, &ui::ListView::itemDoubleClicked, this, [this] { editQuota(); });
    connect(ClassListView, &ui::ListView::selectionChanged, this, &TLSetClassF::updateButtons);
    // The state of the menu entries is refreshed before the menu opens, so it fits the row that is
    // current at that moment.
    connect(ClassListView, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        updateButtons();
        PopupMenu1->popup(ClassListView->mapToGlobal(p));
    });
    // start passes errors of the run on after updating the page. They are caught here because an
    // exception must not leave a slot and travel through Qt's event loop.
    connect(StartButton, &QPushButton::clicked, this, [this] {
        try {
            start();
        } catch (const std::exception& e) {
            ui::Application::showException(e);
        }
    });
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    // Keeps a placeholder row from being edited, as a quota typed there would belong to no class.
    ClassListView->onEditing = [this](int row) { return ClassListView->item(row).data != nullptr; };
    ClassListView->onEdited = [this](int row, QString& text) { return acceptQuota(row, text); };
    // The filter sits on the inner view, the widget that receives the keys, and not on the list
    // around it; eventFilter compares with the same pointer.
    ClassListView->view()->installEventFilter(this);

    db::Query q(&LDmlF->ADOConnShared);
    // Only rows with CodeKind 1 are offered as targets. The ID is kept as text and turned into a
    // number again by the assignment functions.
    q.setSql(QStringLiteral("Select ID, UnitCode_c From XClassStru where CodeKind=1 order by UnitCode_c"));
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        ui::ListItem it;
        it.caption = q.field(1).asString();
        it.imageIndex = 0;
        it.data = std::make_shared<QString>(q.field(0).asString());
        SourceClassView->addItem(std::move(it));
    }
    if (SourceClassView->isEmpty())
        SourceClassView->setPlaceholder(NoTargets);
    else
        SourceClassView->setCurrentRow(0);
    // Must come after the buttons and menu actions are created, because it ends in updateButtons,
    // which enables or disables them.
    emptyTargets(QStringLiteral("请选择要加入的目标班级。"));
    resize(640, 520);
}

// Shows that there is no target yet, with a hint in the class column. The hint is written straight
// into row 0, so itemChanged has to be called for the view to show it.
void TLSetClassF::emptyTargets(const QString& hint)
{
    ClassListView->setPlaceholder(NoTargets);
    ClassListView->item(0).subItems = {hint};
    ClassListView->itemChanged(0);
    updateButtons();
}

// A placeholder counts as a row of the list, so asking for isEmpty alone would take it for a
// target.
bool TLSetClassF::hasTargets() const { return !ClassListView->hasPlaceholder() && !ClassListView->isEmpty(); }

// Start and clear need at least one target, while setting a quota and deleting also need a current
// row. Called after every change of the targets or the selection.
void TLSetClassF::updateButtons()
{
    const bool any = hasTargets();
    const bool selected = any && ClassListView->currentRow() >= 0;
    StartButton->setEnabled(any);
    N_SetQuota->setEnabled(selected);
    N_Delete->setEnabled(selected);
    N_Clear->setEnabled(any);
}

// Adds the class without looking for duplicates and without refreshing the buttons; addSelected
// and addAll see to both.
void TLSetClassF::addTarget(const QString& id, const QString& name)
{
    ui::ListItem it;
    it.caption = NotSet;
    it.subItems = {name};
    it.imageIndex = 0;
    it.data = std::make_shared<QString>(id);
    ClassListView->addItem(std::move(it));
}

void TLSetClassF::addSelected()
{
    const int row = SourceClassView->currentRow();
    if (row < 0 || !SourceClassView->item(row).data)
        return;
    const ui::ListItem& src = SourceClassView->item(row);
    const QString id = itemId(src);
    // Duplicates are found by ID and not by name, and rows without data are passed over.
    for (int r = 0; r < ClassListView->count(); ++r)
        if (ClassListView->item(r).data && itemId(ClassListView->item(r)) == id) {
            ui::info(QStringLiteral("此班级已在列表中！"));
            return;
        }
    addTarget(id, src.caption);
    const int added = ClassListView->count() - 1;
    // Moves the selection on to the next class, so repeated clicks on the button add one class
    // after another. On the last row the selection stays where it is.
    if (row + 1 < SourceClassView->count()) {
        SourceClassView->clearSelection();
        SourceClassView->setCurrentRow(row + 1);
    }
    ClassListView->clearSelection();
    ClassListView->setCurrentRow(added);
    updateButtons();
    // Opens the new row for editing at once, since start refuses to run while any quota is not
    // set.
    ClassListView->editCaption(added);
}

void TLSetClassF::addAll()
{
    if (SourceClassView->hasPlaceholder() || SourceClassView->isEmpty())
        return;
    // The targets are replaced, not extended: quotas already entered are lost, and no duplicate
    // can arise from classes added before.
    ClassListView->clear();
    for (int r = 0; r < SourceClassView->count(); ++r)
        addTarget(itemId(SourceClassView->item(r)), SourceClassView->item(r).caption);
    ClassListView->setCurrentRow(0);
    updateButtons();
    ClassListView->editCaption(0);
}

void TLSetClassF::removeSelected()
{
    const int row = ClassListView->currentRow();
    if (!hasTargets() || row < 0)
        return;
    ClassListView->removeItem(row);
    // Removing the last target brings the placeholder back, which hasTargets then reports as no
    // target.
    if (ClassListView->isEmpty())
        emptyTargets(QStringLiteral("在列表中单击鼠标右键可加入目标班级。"));
    updateButtons();
}

void TLSetClassF::clearTargets()
{
    emptyTargets(QStringLiteral("请选择要加入的目标班级。"));
}

void TLSetClassF::editQuota()
{
    const int row = ClassListView->currentRow();
    if (hasTargets() && row >= 0)
        ClassListView->editCaption(row);
}

// Called when an edit of the caption ends; false refuses the text. The accepted number is written
// back in plain form, so " 007 " becomes "7" and later toInt calls can read it.
bool TLSetClassF::acceptQuota(int row, QString& text)
{
    Q_UNUSED(row);
    bool ok = false;
    const int quota = text.trimmed().toInt(&ok);
    // Cleared before the tests, so a refused entry cannot leave the mark of an earlier accepted
    // one behind.
    quotaAccepted_ = false;
    if (!ok) {
        ui::info(QStringLiteral("只能为数字！"));
        return false;
    }
    if (quota < 1) {
        ui::info(QStringLiteral("不能小于1！"));
        return false;
    }
    text = QString::number(quota);
    quotaAccepted_ = true;
    return true;
}

// Makes Enter alternate between editing and moving on. After an accepted quota the next Enter goes
// to the following row; the one after that opens its editor. The row wraps around: from row 2 of
// 3, (2 + 1) % 3 gives row 0.
void TLSetClassF::enterPressed()
{
    if (!hasTargets())
        return;
    if (quotaAccepted_) {
        // The mark is used up by one move, otherwise Enter would go on stepping through the rows
        // and never open an editor.
        quotaAccepted_ = false;
        const int next = (ClassListView->currentRow() + 1) % ClassListView->count();
        ClassListView->clearSelection();
        ClassListView->setCurrentRow(next);
        return;
    }
    editQuota();
}

bool TLSetClassF::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == ClassListView->view() && e->type() == QEvent::KeyPress) {
        const auto* k = static_cast<QKeyEvent*>(e);
        // Keys reach the view itself only while no quota is being edited.
        if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
            enterPressed();
            // Reporting the key as handled keeps it from the dialog, where Enter would press the
            // default button.
            return true;
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Takes a copy in row order for the run. A quota not set becomes 0 here, but start has already
// refused such a list.
std::vector<TClassInfo> TLSetClassF::targets() const
{
    std::vector<TClassInfo> out;
    if (!hasTargets())
        return out;
    for (int r = 0; r < ClassListView->count(); ++r) {
        const ui::ListItem& it = ClassListView->item(r);
        out.push_back({itemId(it), it.subItem(0), it.caption == NotSet ? 0 : it.caption.toInt()});
    }
    return out;
}

void TLSetClassF::addInfo(const QString& text, int image) { AddRunLine(InfoListView, text, image); }

void TLSetClassF::start()
{
    if (!hasTargets())
        return;
    // Every class needs a quota, and the sum may equal but not exceed the number of students
    // without class: with 50 students, quotas 30 and 20 are accepted, 30 and 25 are not.
    int q = 0;
    for (int r = 0; r < ClassListView->count(); ++r) {
        if (ClassListView->item(r).caption == NotSet) {
            ui::info(QStringLiteral("请先给所有班级分配学生名额！"));
            return;
        }
        q += ClassListView->item(r).caption.toInt();
    }
    if (q > Unassigned) {
        ui::info(QStringLiteral("各个班级分配的学生名额总数不能大于未分班学生总数！"));
        return;
    }
    if (!ui::ask(QStringLiteral("真的要按照您的设置分班吗？")))
        return;

    // From here on only the run page is shown; nothing switches back to the setup page, so each
    // dialog makes one run.
    Pages->setCurrentIndex(1);
    ProgressBar1->setRange(0, q);
    ProgressBar1->setValue(0);
    AutoAssignSink sink;
    sink.line = [this](const QString& text, int image) { addInfo(text, image); };
    // Takes each placed student out of the owner's list during the run, so that list matches the
    // database even if the run breaks off. A student not found there is ignored, and listChanged
    // is called once the list is empty.
    sink.placed = [this](int id) {
        if (!owner_)
            return;
        const int row = owner_->rowOfStudent(id);
        if (row >= 0)
            owner_->ListView1->removeItem(row);
        if (owner_->ListView1->isEmpty())
            owner_->listChanged();
    };
    sink.progress = [this](int position, int maximum) {
        ProgressBar1->setRange(0, maximum);
        ProgressBar1->setValue(position);
    };
    sink.numbering = [this] { Label3->setText(QStringLiteral("正在对刚分班学生自动生成学号……")); };

    int done = 0;
    try {
        ui::WaitCursor wait;
        if (owner_)
            owner_->ListView1->setUpdatesEnabled(false);
        // Turns painting of the owner's list on again when the block is left, also by an
        // exception. It was switched off because rows are removed one by one during the run.
        struct Thaw {
            TLToShlF* w;
            ~Thaw()
            {
                if (w)
                    w->ListView1->setUpdatesEnabled(true);
            }
        } thaw{owner_};
        const std::vector<TClassInfo> t = targets();
        done = RadioButton2->isChecked() ? AutoAssignBySexAndScore(&LDmlF->ADOConnShared, t, Unassigned, sink)
                                         : AutoAssignByScore(&LDmlF->ADOConnShared, t, Unassigned, sink);
    } catch (...) {
        // The students placed and numbered before the error stay so; the run ends here.
        Label3->setText(QStringLiteral("分班处理因错误中止！"));
        CloseButton->setEnabled(true);
        throw;
    }
    Label3->setText(QStringLiteral("分班工作已完成！"));
    CloseButton->setEnabled(true);
    ui::info(QString::number(done) + QStringLiteral("当前未分班学生的分班工作完成！"));
}

} // namespace rolvane
