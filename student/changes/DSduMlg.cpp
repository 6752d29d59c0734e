/*
 * Runs the window for daily student changes: a class tree picks a branch, its students fill the
 * list, and tool bar and popup commands act on the selected rows. hubCommands describes the
 * changes as data, from which the constructor makes buttons and menu items that lead to runChange;
 * this checks the conditions, opens the form and lists the node again. statement_ keeps the node's
 * unfiltered SQL and sortColumn_ the order. The data module's AdoQyStudent stands behind the list
 * and AdoQyRCMlg behind the lower panel, which shows the table after a reward or punishment run.
 */
#include "student/changes/DSduMlg.h"

#include "framework/helpers/ClassTree.h"
#include "framework/helpers/DataDict.h"
#include "framework/helpers/Helpers.h"
#include "framework/startup/LDml.h"
#include "framework/filter/LFilter.h"
#include "framework/startup/RunWindow.h"
#include "platform/db/Error.h"
#include "platform/db/Field.h"
#include "platform/ui/Application.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListSort.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WaitCursor.h"
#include "student/changes/DDied.h"
#include "student/changes/DHortt.h"
#include "student/changes/DLeaveSch.h"
#include "student/changes/DMissof.h"
#include "student/changes/DOutClass.h"
#include "student/changes/DOutSch.h"
#include "student/changes/DBorrow.h"
#include "student/changes/DChangeClass.h"
#include "student/changes/DJoinSch.h"
#include "student/changes/DOptGrade.h"
#include "student/changes/DSkipGrade.h"
#include "student/changes/DStopClass.h"
#include "student/changes/DStuPunish.h"
#include "student/changes/DChangeShool.h"
#include "student/changes/DReturnWizard.h"
#include "student/changes/Unconvty.h"

#include <QAction>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSplitter>
#include <QStatusTipEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace rolvane {

TDSduMlgF* DSduMlgF = nullptr;

namespace {

QString text(const char* s) { return QString::fromUtf8(s); }

// An empty text switches a feature off: no hint means no tips, no popup text means no popup item,
// no noSelection means the command runs without selected students, and no needsParent means any
// tree node will do. The codes are the states that must be configured before the form opens.
// ReSchool, for example, needs no selection but does need JF.
QList<HubChangeCommand> hubCommands()
{
    auto cmd = [](const char* key, const char* caption, const char* hint, const char* popup, const char* noSel,
                  const char* parent, QStringList codes) {
        HubChangeCommand c;
        c.key = text(key);
        c.caption = text(caption);
        c.hint = text(hint);
        c.popupCaption = text(popup);
        c.noSelection = text(noSel);
        c.needsParent = text(parent);
        c.codes = std::move(codes);
        return c;
    };
    QList<HubChangeCommand> list{
        cmd("ChangeClass", "转班", "", "转班(&V)", "您没有选择要转班的学生!", "", {}),
        cmd("OptGrade", "降级", "学生降级管理", "降级(&J)", "您没有选择要降级的学生!", "", {}),
        cmd("SkipGrade", "跳级", "学生跳级管理", "跳级(&T)", "您没有选择要跳级的学生!", "", {}),
        cmd("BorrowOutClass", "借读", "内部借读管理", "", "您没有选择要借读的学生!",
            "必须选定学校或学校以下单位才能进行学生的借读处理!", {"JC", "JR"}),
        cmd("ChangeShool", "转学", "内部学生转学管理", "", "您没有选择要转出的学生!",
            "必须选定学校或学校以下单位才能进行学生的转学处理!", {"ZR"}),
        cmd("Borrow", "借入", "学生借入管理", "", "", "", {"JR"}),
        cmd("OutClass", "借出", "学生借出管理", "借出(&L)", "您没有选择要借出的学生!", "", {"JC"}),
        cmd("ReSchool", "返校", "", "", "", "", {"JF"}),
        cmd("JoinSch", "转入", "学生转入管理", "", "", "", {"ZR"}),
        cmd("OutSch", "转出", "学生转出管理", "转出(&C)", "您没有选择要转出的学生!", "", {}),
        cmd("StopClass", "休学", "学生休学管理", "休学(&X)", "您没有选择要休学的学生!", "", {"XX"}),
        cmd("ReClass", "复学", "学生复学管理", "", "", "", {"FX"}),
        cmd("Missof", "流失", "流失学生管理", "流失(&M)", "您没有选择要流失的学生!", "", {"LS"}),
        cmd("callback", "回收", "流失学生回收", "", "", "", {"HS"}),
        cmd("Died", "死亡", "死亡学生管理", "死亡(&S)", "您没有选择已死亡的学生!", "", {}),
        cmd("LeaveSch", "退学", "学生退学管理", "退学(&O)", "您没有选择要退学的学生!", "", {}),
    };
    // The forms are attached by key after the list is built. Forms that act on the selected
    // students receive ListView1, ChangeShool and BorrowOutClass also receive the tree, and those
    // that find or enter their own students receive just the hub as owner. A command left without
    // open gets a disabled button.
    for (HubChangeCommand& c : list) {
        // The popup item is still created, only invisible, so popupItem finds it under its key.
        if (c.key == QLatin1String("OutSch"))
            c.popupHidden = true;
        if (c.key == QLatin1String("StopClass"))
            c.open = [](TDSduMlgF& hub) { fw::runWindow<TDStopClassF>(DStopClassF, hub.ListView1, &hub); };
        if (c.key == QLatin1String("OutClass"))
            c.open = [](TDSduMlgF& hub) { fw::runWindow<TDOutClassF>(DOutClassF, hub.ListView1, &hub); };
        if (c.key == QLatin1String("OutSch"))
            c.open = [](TDSduMlgF& hub) { fw::runWindow<TDOutSchF>(DOutSchF, hub.ListView1, &hub); };
        if (c.key == QLatin1String("LeaveSch"))
            c.open = [](TDSduMlgF& hub) { fw::runWindow<TDLeaveSchF>(DLeaveSchF, hub.ListView1, &hub); };
        if (c.key == QLatin1String("Died"))
            c.open = [](TDSduMlgF& hub) { fw::runWindow<TDDiedF>(DDiedF, hub.ListView1, &hub); };
        if (c.key == QLatin1String("Missof"))
            c.open = [](TDSduMlgF& hub) { fw::runWindow<TDMissofF>(DMissofF, hub.ListView1, &hub); };
        if (c.key == QLatin1String("OptGrade"))
            c.open = [](TDSduMlgF& hub) { fw::runWindow<TDOptGradeF>(DOptGradeF, hub.ListView1, &hub); };
        if (c.key == QLatin1String("SkipGrade"))
            c.open = [](TDSduMlgF& hub) { fw::runWindow<TDSkipGradeF>(DSkipGradeF, hub.ListView1, &hub); };
        if (c.key == QLatin1String("ChangeClass"))
            c.open = [](TDSduMlgF& hub) { fw::runWindow<TDChangeClassF>(DChangeClassF, hub.ListView1, &hub); };
        if (c.key == QLatin1String("Borrow"))
            c.open = [](TDSduMlgF& hub) { fw::runWindow<TDBorrowF>(DBorrowF, &hub); };
        if (c.key == QLatin1String("JoinSch"))
            c.open = [](TDSduMlgF& hub) { fw::runWindow<TDJoinSchF>(DJoinSchF, &hub); };
        if (c.key == QLatin1String("ChangeShool"))
            c.open = [](TDSduMlgF& hub) {
                fw::runWindow<TDChangeShoolF>(DChangeShoolF, hub.ListView1, hub.TreeView1, &hub);
            };
        if (c.key == QLatin1String("BorrowOutClass"))
            c.open = [](TDSduMlgF& hub) {
                fw::runWindow<TDBorrowOutClassF>(DBorrowOutClassF, hub.ListView1, hub.TreeView1, &hub);
            };
        if (c.key == QLatin1String("ReClass"))
            c.open = [](TDSduMlgF& hub) { fw::runWindow<TDReClassF>(DReClassF, &hub); };
        if (c.key == QLatin1String("callback"))
            c.open = [](TDSduMlgF& hub) { fw::runWindow<TDcallbackF>(DcallbackF, &hub); };
        if (c.key == QLatin1String("ReSchool"))
            c.open = [](TDSduMlgF& hub) { fw::runWindow<TDReSchoolF>(DReSchoolF, &hub); };
    }
    return list;
}

// A small figure in the colour of its kind, drawn at both list sizes.
QIcon personIcon(const QColor& colour)
{
    // Both sizes go into one icon because SetViewStyle switches the list between 16 and 32 pixels.
    // The figure is drawn on a grid of 16 units: at size 32, u is 2, so the head is 12 pixels wide
    // and starts at (10, 2).
    QIcon icon;
    for (int size : {16, 32}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(colour.darker(140));
        p.setBrush(colour);
        const qreal u = size / 16.0;
        p.drawEllipse(QRectF(5 * u, 1 * u, 6 * u, 6 * u));
        p.drawRoundedRect(QRectF(3 * u, 8 * u, 10 * u, 7 * u), 3 * u, 3 * u);
        icon.addPixmap(pm);
    }
    return icon;
}

// The position matters: entry tag - 1 is the label of sort column tag, so the order must match the
// columns CompareStudentItems understands.
const char* const SortCaptions[] = {"姓名", "学号", "性别", "籍贯", "政治面貌", "学生状态", "顺序号"};

} // namespace

// Sort columns count from 1. Column 1 is the caption, 2 to 6 are sub-items 0 to 4, and 7 is the
// sequence number in sub-item 5; any other value falls back to the caption. A missing sub-item
// compares as empty text, or as 0 in column 7, so short rows do no harm.
int CompareStudentItems(const QString& captionA, const QStringList& subA, const QString& captionB,
                        const QStringList& subB, int sortColumn)
{
    if (sortColumn == 7) {
        // Compared as numbers, because as text "10" would come before "9".
        const int a = subA.value(5).toInt(), b = subB.value(5).toInt();
        return a < b ? -1 : (a > b ? 1 : 0);
    }
    if (sortColumn >= 2 && sortColumn <= 6)
        return subA.value(sortColumn - 2).compare(subB.value(sortColumn - 2), Qt::CaseInsensitive);
    return captionA.compare(captionB, Qt::CaseInsensitive);
}

// Builds the widgets first and touches the database only at the end, so the window also opens
// without a data module, just with an empty tree and list. commands_ is filled before the body
// runs because the tool bar loop reads it.
TDSduMlgF::TDSduMlgF(QWidget* owner) : QDialog(owner), commands_(hubCommands())
{
    setObjectName(QStringLiteral("DSduMlgF"));
    setWindowTitle(QStringLiteral("学生日常管理"));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);

    // Tool bar and the list's popup.
    ToolBar2 = new QToolBar(this);
    ToolBar2->setObjectName(QStringLiteral("ToolBar2"));
    ToolBar2->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    l->addWidget(ToolBar2);
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));

    auto button = [this](const QString& name, const QString& caption, const QString& hint, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(ToolBar2);
        b->setObjectName(name);
        b->setText(caption);
        b->setIcon(style()->standardIcon(icon));
        b->setToolTip(hint);
        b->setStatusTip(hint);
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        ToolBar2->addWidget(b);
        return b;
    };
    auto popup = [this](const QString& name, const QString& caption) {
        QAction* a = PopupMenu1->addAction(caption);
        a->setObjectName(name);
        return a;
    };

    // Rewards and punishments.
    QToolButton* hortt = button(QStringLiteral("ToolButtonHortt"), QStringLiteral("奖励"), QStringLiteral("学生奖励管理"),
                                QStyle::SP_DialogYesButton);
    QToolButton* punish = button(QStringLiteral("ToolButtonPunish"), QStringLiteral("处罚"),
                                 QStringLiteral("学生处罚管理"), QStyle::SP_DialogNoButton);
    QAction* nHortt = popup(QStringLiteral("N_Hortt"), QStringLiteral("奖励(&H)"));
    QAction* nPunish = popup(QStringLiteral("N_Punish"), QStringLiteral("处罚(&P)"));
    buttons_.insert(QStringLiteral("Hortt"), hortt);
    buttons_.insert(QStringLiteral("Punish"), punish);
    items_.insert(QStringLiteral("Hortt"), nHortt);
    items_.insert(QStringLiteral("Punish"), nPunish);
    // The form leaves its table open in AdoQyRCMlg; the lower panel shows it.
    auto record = [this](auto open, const QString& noSelection, const QString& title, const QString& table) {
        // The order counts. Hiding the panel detaches the grid and closes AdoQyRCMlg, the form
        // opens that query again during its run, and ShowLowerPanel then shows it. If the form is
        // left before the query is opened, the panel stays hidden. The node is not listed again,
        // since these runs leave the listed students as they are.
        guarded([=, this] {
            if (selectedStudentRows().isEmpty()) {
                ui::info(noSelection);
                return;
            }
            HideLowerPanel();
            open();
            ShowLowerPanel(title, table);
        });
    };
    auto hortation = [this, record] {
        record([this] { fw::runWindow<TDHorttF>(DHorttF, ListView1, this); }, QStringLiteral("你没有选择要奖励的学生!"),
               QStringLiteral("学生奖励管理"), QStringLiteral("XHortation"));
    };
    auto punishment = [this, record] {
        record([this] { fw::runWindow<TDStuPunishF>(DStuPunishF, ListView1, this); },
               QStringLiteral("您没有选择要处罚的学生!"), QStringLiteral("学生处罚管理"), QStringLiteral("XPunish"));
    };
    connect(hortt, &QToolButton::clicked, this, hortation);
    connect(nHortt, &QAction::triggered, this, hortation);
    connect(punish, &QToolButton::clicked, this, punishment);
    connect(nPunish, &QAction::triggered, this, punishment);
    ToolBar2->addSeparator();

    for (const HubChangeCommand& c : commands_) {
        QToolButton* b = button(QStringLiteral("ToolButton") + c.key, c.caption, c.hint.isEmpty() ? c.caption : c.hint,
                                QStyle::SP_ArrowRight);
        // The caption stood in for the missing hint in the call above; here it is taken out again
        // so that no tip repeats the button's own text.
        if (c.hint.isEmpty()) {
            b->setToolTip(QString());
            b->setStatusTip(QString());
        }
        buttons_.insert(c.key, b);
        b->setEnabled(bool(c.open));
        // The handlers keep a copy of the key and runChange looks the command up again, so they
        // hold no reference into commands_.
        const QString key = c.key;
        connect(b, &QToolButton::clicked, this, [this, key] { guarded([this, key] { runChange(key); }); });
        if (!c.popupCaption.isEmpty()) {
            QAction* a = popup(QStringLiteral("N_") + c.key, c.popupCaption);
            a->setVisible(!c.popupHidden);
            items_.insert(c.key, a);
            connect(a, &QAction::triggered, this, [this, key] { guarded([this, key] { runChange(key); }); });
        }
    }
    ToolBar2->addSeparator();

    ToolButtonCancel = button(QStringLiteral("ToolButtonCancel"), QStringLiteral("注销"), QStringLiteral("学籍注销管理"),
                              QStyle::SP_TrashIcon);
    N_Cancel = popup(QStringLiteral("N_Cancel"), QStringLiteral("注销学籍(&Z)"));
    connect(ToolButtonCancel, &QToolButton::clicked, this, [this] { guarded([this] { CancelRegistration(); }); });
    connect(N_Cancel, &QAction::triggered, this, [this] { guarded([this] { CancelRegistration(); }); });

    ToolButtonState = button(QStringLiteral("ToolButtonState"), QStringLiteral("状态"), QStringLiteral("学生状态管理"),
                             QStyle::SP_FileDialogDetailedView);
    StateMenu = new QMenu(this);
    StateMenu->setObjectName(QStringLiteral("StateMenu"));
    ToolButtonState->setMenu(StateMenu);
    // This button has no action of its own: a click opens the menu of states, which
    // buildStateMenus fills.
    ToolButtonState->setPopupMode(QToolButton::InstantPopup);
    StateItems = PopupMenu1->addMenu(QStringLiteral("学生状态"));
    StateItems->setObjectName(QStringLiteral("StateItems"));
    StateItems->menuAction()->setObjectName(QStringLiteral("N_State"));
    // The submenu is filled and enabled like the one on the tool bar, but it does not appear in
    // the popup.
    StateItems->menuAction()->setVisible(false);

    ToolButtonSort = button(QStringLiteral("ToolButtonSort"), QStringLiteral("排序"), QString(),
                            QStyle::SP_ArrowDown);
    SortMenu = new QMenu(this);
    SortMenu->setObjectName(QStringLiteral("SortMenu"));
    ToolButtonSort->setMenu(SortMenu);
    // The arrow opens the list of orders, while a click on the button itself moves on to the next
    // one through ClickNextMenuItem.
    ToolButtonSort->setPopupMode(QToolButton::MenuButtonPopup);
    PopupMenu1->addSeparator();
    SortItems = PopupMenu1->addMenu(QStringLiteral("排序方式"));
    SortItems->setObjectName(QStringLiteral("SortItems"));
    // Each order appears in the tool bar menu and in the popup with the same tag, by which SortBy
    // later marks both. Tag 2, the student number, starts checked, so sortColumn_ has to start
    // with the same value for the mark to be true.
    for (int tag = 1; tag <= 7; ++tag) {
        for (QMenu* m : {SortMenu, SortItems}) {
            QAction* a = m->addAction(text(SortCaptions[tag - 1]));
            a->setData(tag);
            a->setCheckable(true);
            a->setChecked(tag == 2);
            connect(a, &QAction::triggered, this, [this, tag] { guarded([this, tag] { SortBy(tag); }); });
        }
    }
    SetDropdownRadio(ToolButtonSort);
    SetMenuRadio(SortItems);
    connect(ToolButtonSort, &QToolButton::clicked, this, [this] { ClickNextMenuItem(ToolButtonSort); });

    ViewItems = PopupMenu1->addMenu(QStringLiteral("查看方式"));
    ViewItems->setObjectName(QStringLiteral("ViewItems"));
    N_Report = ViewItems->addAction(QStringLiteral("详细列表(&D)"));
    N_Report->setObjectName(QStringLiteral("N_Report"));
    N_LargeIcon = ViewItems->addAction(QStringLiteral("大图标(&G)"));
    N_LargeIcon->setObjectName(QStringLiteral("N_LargeIcon"));
    for (QAction* a : {N_Report, N_LargeIcon})
        a->setCheckable(true);
    N_Report->setChecked(true);
    SetMenuRadio(ViewItems);
    connect(N_Report, &QAction::triggered, this, [this] { SetViewStyle(true); });
    connect(N_LargeIcon, &QAction::triggered, this, [this] { SetViewStyle(false); });

    ToolButtonFilter = button(QStringLiteral("ToolButtonFilter"), QStringLiteral("过滤"), QStringLiteral("过滤"),
                              QStyle::SP_FileDialogContentsView);
    connect(ToolButtonFilter, &QToolButton::clicked, this, [this] { guarded([this] { FilterList(); }); });
    ToolBar2->addSeparator();
    ToolButtonHelp = button(QStringLiteral("ToolButtonHelp"), QStringLiteral("帮助"), QStringLiteral("帮助"),
                            QStyle::SP_DialogHelpButton);
    connect(ToolButtonHelp, &QToolButton::clicked, this, [this] { guarded([this] { ShowHelp(); }); });
    ToolButtonExit = button(QStringLiteral("ToolButtonExit"), QStringLiteral("退出"), QStringLiteral("退出"),
                            QStyle::SP_DialogCloseButton);
    connect(ToolButtonExit, &QToolButton::clicked, this, &QDialog::close);
    connect(PopupMenu1, &QMenu::aboutToShow, this, &TDSduMlgF::UpdatePopup);

    // Tree | (list over the lower panel).
    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("Splitter1"));
    TreeView1 = new ui::TreeView(split);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setToolTip(QStringLiteral("班级机构树形视图。选中一个节点，可以在右边查看其内容。"));
    TreeView1->setStatusTip(TreeView1->toolTip());
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Splitter2 = new QSplitter(Qt::Vertical, split);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    ListView1 = new ui::ListView(Splitter2);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setToolTip(QStringLiteral("学生列表"));
    ListView1->setStatusTip(QStringLiteral("学生列表"));
    ListView1->setViewStyle(ui::ListView::ViewStyle::Report);
    ListView1->setColumns({QStringLiteral("姓名"), QStringLiteral("学号"), QStringLiteral("性别"), QStringLiteral("籍贯"),
                           QStringLiteral("政治面貌"), QStringLiteral("状态"), QStringLiteral("顺序号")},
                          {96, 76, 36, 156, 96, 60, 60});
    ListView1->setMultiSelect(true);
    // The position in this list is the imageIndex used by FillList: 0 for students in general, 1
    // for the placeholder line and 2 for girls. Other methods test for index 1, so the order
    // cannot be changed here alone.
    ListView1->setImages({personIcon(QColor(0x3A, 0x7B, 0xD5)), personIcon(QColor(0xB0, 0xB0, 0xB0)),
                          personIcon(QColor(0xE0, 0x6C, 0x9F))});
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        // The placeholder line has no popup.
        if (ListView1->count() > 0 && ListView1->item(0).imageIndex != 1)
            PopupMenu1->popup(ListView1->mapToGlobal(p));
    });
    // The report and icon views are widgets of their own inside the list and receive the right
    // click themselves. The point is in the coordinates of the view that was clicked, so that view
    // must map it to the screen.
    for (QAbstractItemView* v : {static_cast<QAbstractItemView*>(ListView1->reportView()),
                                 static_cast<QAbstractItemView*>(ListView1->iconView())}) {
        v->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(v, &QWidget::customContextMenuRequested, this, [this, v](const QPoint& p) {
            if (ListView1->count() > 0 && ListView1->item(0).imageIndex != 1)
                PopupMenu1->popup(v->mapToGlobal(p));
        });
    }

    Panel2 = new QWidget(Splitter2);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* pl = new QVBoxLayout(Panel2);
    pl->setContentsMargins(0, 0, 0, 0);
    auto* title = new QHBoxLayout;
    Panel3 = new QLabel(Panel2);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel4 = new QToolButton(Panel2);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->setText(QStringLiteral("×"));
    title->addWidget(Panel3, 1);
    title->addWidget(Panel4);
    pl->addLayout(title);
    DBGrid1 = new ui::DBGrid(Panel2);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setReadOnly(true);
    DBGrid1->setRowSelect(true);
    pl->addWidget(DBGrid1, 1);
    // Stays hidden until ShowLowerPanel has a table to show.
    Panel2->hide();
    connect(Panel4, &QToolButton::clicked, this, &TDSduMlgF::HideLowerPanel);
    split->setStretchFactor(1, 1);
    split->setSizes({220, 800});
    l->addWidget(split, 1);

    auto* status = new QHBoxLayout;
    StatusBar1 = new QLabel(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1Hint = new QLabel(this);
    StatusBar1Hint->setObjectName(QStringLiteral("StatusBar1Hint"));
    status->addWidget(StatusBar1, 1);
    status->addWidget(StatusBar1Hint, 1);
    status->setContentsMargins(4, 2, 4, 2);
    l->addLayout(status);

    // Connected before the tree is built, so selection changes during the build do arrive;
    // nodeChanged ignores them until treeReady_ is set.
    connect(TreeView1, &ui::TreeView::nodeChanged, this, &TDSduMlgF::nodeChanged);

    // 1. The whole work area of the screen.
    ui::fillScreen(*this);
    if (!LDmlF)
        return;
    TreeView1->setImages(LDmlF->ClassTreeImageList);
    // 2. The class settings stay open while the hub lives.
    if (!LDmlF->ADOQyClassSet.active())
        LDmlF->ADOQyClassSet.open();
    // 3. The tree; the first leaf's students are listed once it is built.
    BuildClassTree(&LDmlF->ADOConnShared, TreeView1, 1);
    // Follows the first child from the first root down to a node without children. A root that has
    // no children is itself the leaf, and with an empty tree nothing is listed.
    ui::TreeNode* leaf = nullptr;
    if (TreeView1->topLevelItemCount() > 0) {
        QTreeWidgetItem* n = TreeView1->topLevelItem(0);
        n->setExpanded(true);
        while (n->childCount() > 0)
            n = n->child(0);
        leaf = ui::TreeView::asNode(n);
    }
    // Must come before the leaf is selected, or nodeChanged would turn the selection away and the
    // list would stay empty.
    treeReady_ = true;
    if (leaf) {
        // Setting an item that is already current gives no change signal, so in that case the
        // handler is called directly.
        if (TreeView1->currentItem() == leaf)
            nodeChanged(leaf);
        else
            TreeView1->setCurrentItem(leaf);
        TreeView1->scrollToItem(leaf);
    }
    // 4. The state menus.
    buildStateMenus();
}

// The grid is detached before its query closes. The queries belong to the data module and live on
// after this window, so they are closed here, not deleted, and the next user finds them inactive.
TDSduMlgF::~TDSduMlgF()
{
    DBGrid1->setDataset(nullptr);
    FreeTreeNodeData(TreeView1);
    FreeListItemData(ListView1);
    if (LDmlF) {
        LDmlF->ADOQyClassSet.close();
        LDmlF->AdoQyStudent.close();
        LDmlF->AdoQyRCMlg.close();
    }
    // The global is cleared only if it still points to this window, so that another instance
    // registered in the meantime is kept.
    if (DSduMlgF == this)
        DSduMlgF = nullptr;
}

// Qt does not support exceptions leaving a slot, so handlers put their work in here and a failed
// query ends as a message. Only exceptions derived from std::exception are caught.
void TDSduMlgF::guarded(const std::function<void()>& f)
{
    try {
        f();
    } catch (const std::exception& e) {
        ui::Application::showException(e);
    }
}

// Status tips of child widgets travel up to their parents and are caught here for the right half
// of the status line. Qt sends an empty tip when the pointer leaves, which clears the label.
// Returning true ends the event here, so the owner window does not show it as well.
bool TDSduMlgF::event(QEvent* e)
{
    if (e->type() == QEvent::StatusTip) {
        StatusBar1Hint->setText(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    return QDialog::event(e);
}

// Both lookups give null for an unknown key. JoinSch, for example, has a button but no popup text,
// so popupItem returns null for it and callers must check.
QToolButton* TDSduMlgF::toolButton(const QString& key) const { return buttons_.value(key); }
QAction* TDSduMlgF::popupItem(const QString& key) const { return items_.value(key); }

// Both menus are cleared first, so the method can run again after the states have changed. The
// query is shared, so it is closed before its parameter is set and again after reading.
void TDSduMlgF::buildStateMenus()
{
    StateMenu->clear();
    StateItems->clear();
    db::Query& codes = LDmlF->ADOQyCodes;
    codes.close();
    codes.paramByName(QStringLiteral("ACodeTypeName")).setValue(QStringLiteral("学生状态"));
    codes.open();
    for (codes.first(); !codes.eof(); codes.next()) {
        const QString name = codes.fieldByName(QStringLiteral("CodeValue")).asString();
        for (QMenu* m : {StateMenu, StateItems}) {
            QAction* a = m->addAction(name);
            connect(a, &QAction::triggered, this, [this, name] { guarded([this, name] { SetState(name); }); });
        }
    }
    codes.close();
}

// Nodes without data have no unit to list and are skipped, as are changes that come before the
// tree is complete.
void TDSduMlgF::nodeChanged(ui::TreeNode* node)
{
    if (!treeReady_ || !node || !node->data)
        return;
    guarded([this, node] { listNode(node); });
}

namespace {
// "[path] 有 [n] 个学生。" of the status bar.
QString nodeCountText(QTreeWidgetItem* node, int n)
{
    // Climbs from the node to the root and puts each name in front, so the root comes first: a
    // class two levels down reads "[root\grade\class] 有 [42] 个学生。"
    QStringList path;
    for (QTreeWidgetItem* it = node; it; it = it->parent())
        path.prepend(it->text(0));
    return QStringLiteral("[") + path.join(QLatin1Char('\\')) + QStringLiteral("] 有 [") + QString::number(n)
        + QStringLiteral("] 个学生。");
}
} // namespace

// Needs a node with data. The query is opened first because FillList reads from it. The count is
// taken from the query and not from the list, which holds one placeholder line when there are no
// students.
void TDSduMlgF::listNode(ui::TreeNode* node)
{
    const auto* info = node->dataAs<TClassTreeNodeInfo>();
    unitCode_ = info->UnitCode;
    unitId_ = info->ID;
    openStatement(BranchStudentsSql(unitCode_));
    FillList();
    StatusBar1->setText(nodeCountText(node, LDmlF->AdoQyStudent.recordCount()));
}

void TDSduMlgF::ListCurrentNode()
{
    if (ui::TreeNode* n = TreeView1->currentNode())
        listNode(n);
}

// statement_ is set only after the query has opened, so when opening fails it still holds the
// previous statement for FilterList.
void TDSduMlgF::openStatement(const QString& sql)
{
    ui::WaitCursor wait;
    db::Query& q = LDmlF->AdoQyStudent;
    q.close();
    q.setSql(sql);
    q.open();
    statement_ = sql;
}

// Fills the list from whatever AdoQyStudent holds, filtered or not. Rows are numbered in query
// order before sorting, so sorting by column 7 later brings that order back. A query that is not
// open counts as one without students.
void TDSduMlgF::FillList()
{
    ui::WaitCursor wait;
    FreeListItemData(ListView1);
    ListView1->clear();
    db::Query& q = LDmlF->AdoQyStudent;
    int number = 0;
    std::vector<ui::ListItem> items;
    if (q.active())
        for (q.first(); !q.eof(); q.next()) {
            ui::ListItem it;
            it.caption = q.fieldByName(QStringLiteral("Name")).asString();
            const QString sex = q.fieldByName(QStringLiteral("Sex")).asString();
            it.subItems = {q.fieldByName(QStringLiteral("StudentNo")).asString(), sex,
                           q.fieldByName(QStringLiteral("NativePlace")).asString(),
                           q.fieldByName(QStringLiteral("PoliticsInfo")).asString(),
                           q.fieldByName(QStringLiteral("CodeValue")).asString(), QString::number(++number)};
            it.imageIndex = sex == QStringLiteral("女") ? 2 : 0;
            // A data pointer marks a real student: selectedStudentRows and sortList tell students
            // from the placeholder line by it.
            it.data = std::make_shared<int>(q.fieldByName(QStringLiteral("ID")).value().toInt());
            items.push_back(std::move(it));
        }
    // The stable sort keeps students with equal keys in query order; sorted by sex, for instance,
    // each group keeps the order the statement gave.
    std::stable_sort(items.begin(), items.end(), [this](const ui::ListItem& a, const ui::ListItem& b) {
        return CompareStudentItems(a.caption, a.subItems, b.caption, b.subItems, sortColumn_) < 0;
    });
    for (ui::ListItem& it : items)
        ListView1->addItem(std::move(it));
    // The placeholder has image 1 and no data. Both matter: the image blocks the popup and
    // SetState, and the missing data keeps the line out of selections and sorting.
    if (items.empty()) {
        ui::ListItem it;
        it.caption = QStringLiteral("没有学生");
        it.imageIndex = 1;
        ListView1->addItem(std::move(it));
    }
}

// Looking at the first row is enough, because FillList adds the placeholder only when there are no
// students.
void TDSduMlgF::sortList()
{
    if (ListView1->count() == 0 || !ListView1->item(0).data)
        return;
    ui::SortKeepingSelection(*ListView1, [this](const ui::ListItem& a, const ui::ListItem& b) {
        return CompareStudentItems(a.caption, a.subItems, b.caption, b.subItems, sortColumn_) < 0;
    });
}

// Commands should take their rows from here and not from the list directly, since they dereference
// the data of each row unchecked.
QList<int> TDSduMlgF::selectedStudentRows() const
{
    QList<int> rows;
    for (int r : ListView1->selectedRows())
        if (ListView1->item(r).data)
            rows << r;
    return rows;
}

// Runs each time the popup is about to open, so the items follow the current selection. Hortt and
// Punish are not in commands_ and depend on the selection alone; the others also need a form to
// open.
void TDSduMlgF::UpdatePopup()
{
    const bool any = !selectedStudentRows().isEmpty();
    for (auto it = items_.cbegin(); it != items_.cend(); ++it) {
        bool available = any;
        for (const HubChangeCommand& c : commands_)
            if (c.key == it.key() && !c.open)
                available = false;
        it.value()->setEnabled(available);
    }
    N_Cancel->setEnabled(any);
    StateItems->menuAction()->setEnabled(any);
}

// The checks run from cheap to costly and stop at the first failure with one message: selection,
// tree position, then one database lookup for each code. A root node has no parent, so commands
// with needsParent are refused there. BorrowOutClass, for example, passes only if both JC and JR
// have a state.
bool TDSduMlgF::checkChange(const HubChangeCommand& c)
{
    if (!c.noSelection.isEmpty() && selectedStudentRows().isEmpty()) {
        ui::info(c.noSelection);
        return false;
    }
    if (!c.needsParent.isEmpty()) {
        ui::TreeNode* n = TreeView1->currentNode();
        if (!n || !n->parent()) {
            ui::info(c.needsParent);
            return false;
        }
    }
    for (const QString& code : c.codes)
        if (GetStateID(&LDmlF->ADOConnShared, code) == -1) {
            ui::info(QStringLiteral("没有配置此操作发生后的学生状态,请先配置!"));
            return false;
        }
    return true;
}

// Does nothing for a key that is unknown or has no form. The lower panel is hidden before the form
// opens, so rows of an earlier reward or punishment run do not stay on view.
void TDSduMlgF::runChange(const QString& key)
{
    for (const HubChangeCommand& c : commands_) {
        if (c.key != key || !c.open)
            continue;
        if (!checkChange(c))
            return;
        HideLowerPanel();
        // Lists the node again when the method is left, even if the form throws, since some
        // students may have been changed by then. The exception is caught inside the destructor
        // because one that escaped it would end the program.
        struct Relist {
            TDSduMlgF* hub;
            ~Relist()
            {
                try {
                    hub->ListCurrentNode();
                } catch (const std::exception& e) {
                    ui::Application::showException(e);
                }
            }
        } relist{this};
        c.open(*this);
        return;
    }
}

// Writes the new state student by student and changes each row right after its write, so if one
// fails, the rows already shown as changed match the database. The list is neither queried nor
// sorted again, which keeps the row numbers in rows valid through the loop.
void TDSduMlgF::SetState(const QString& stateName)
{
    if (ListView1->count() == 0 || ListView1->item(0).imageIndex == 1)
        return;
    const QList<int> rows = selectedStudentRows();
    if (rows.isEmpty()) {
        ui::info(QStringLiteral("你没有选择要改变学生状态的学生！"));
        return;
    }
    if (!ui::Prompter::current().askYesNo(
            QStringLiteral("你真的要把当前所选择的学生状态改为【") + stateName + QStringLiteral("】吗？"),
            ui::defaultTitle()))
        return;
    ui::WaitCursor wait;
    const int stateId = StateIdByName(&LDmlF->ADOConnShared, stateName);
    // The menu may be older than the codes, so a name that no longer has an ID stops here, before
    // any student is written.
    if (stateId == -1)
        throw db::Error(QStringLiteral("没有学生状态“%1”。").arg(stateName));
    for (int r : rows) {
        ui::ListItem& it = ListView1->item(r);
        SetStudentsState(&LDmlF->ADOConnShared, {*it.dataAs<int>()}, stateId);
        // Sub-item 4 is the state column, so shorter rows are padded to five entries before it is
        // set.
        while (it.subItems.size() < 5)
            it.subItems << QString();
        it.subItems[4] = stateName;
        ListView1->itemChanged(r);
    }
}

// Cancels the selected students one by one and takes each off the list once its call has returned.
// If one fails, the exception ends the loop, and the students not yet handled stay in the list.
void TDSduMlgF::CancelRegistration()
{
    const QList<int> rows = selectedStudentRows();
    if (rows.isEmpty()) {
        ui::info(QStringLiteral("您没有选择要注销学籍的学生!"));
        return;
    }
    HideLowerPanel();
    if (!ui::ask(QStringLiteral("真的要对所选学生进行学籍注销吗？")))
        return;
    ui::WaitCursor wait;
    const QDate today = ui::Clock::today();
    // The query is not opened again, so its record count still includes the cancelled students.
    // They are subtracted for the status line: 42 records and 3 cancelled give 39.
    int cancelled = 0;
    // Goes from the last row to the first: with rows 2 and 5, removing 5 first leaves row 2 in
    // place.
    for (int k = int(rows.size()) - 1; k >= 0; --k) {
        const int r = rows.at(k);
        const ui::ListItem& it = ListView1->item(r);
        StudentRef s;
        s.id = *it.dataAs<int>();
        s.name = it.caption;
        s.studentNo = it.subItem(0);
        // The qualified name is needed because the method has the same name and would hide the
        // free function. It gets a copy of the item's values, so nothing refers to the row when it
        // is removed.
        rolvane::CancelRegistration(&LDmlF->ADOConnShared, s, today);
        ListView1->removeItem(r);
        ++cancelled;
    }
    // the cancelled students are no longer the node's
    if (ui::TreeNode* n = TreeView1->currentNode(); n && cancelled > 0)
        StatusBar1->setText(nodeCountText(n, std::max(0, LDmlF->AdoQyStudent.recordCount() - cancelled)));
}

// Does nothing until a node has been listed. The dialog offers fields of the open student query
// and returns no value when there is no condition to apply, in which case the list stays
// untouched.
void TDSduMlgF::FilterList()
{
    if (statement_.isEmpty())
        return;
    db::Query& list = LDmlF->AdoQyStudent;
    const std::optional<QString> condition = RunFilterDialog(
        this, LDmlF->TempPath + QStringLiteral("StudtnesRCGL.Flt"), [&list](TLFilterF& f) {
            if (!list.active())
                return;
            for (int i = 0; i < list.fieldCount(); ++i) {
                const db::Field& field = list.field(i);
                // Number, key and binary or long text fields are not offered as conditions. The
                // continue belongs to the loop over the fields, so such a field never reaches
                // AddField.
                switch (field.dataType()) {
                case db::FieldType::Integer:
                case db::FieldType::AutoInc:
                case db::FieldType::Blob:
                case db::FieldType::Memo:
                case db::FieldType::Graphic:
                    continue;
                default:
                    break;
                }
                // The field name is the last resort. CodeValue gets a fixed caption, and the other
                // fields take theirs from the dictionary entry for XStudents if it has one.
                QString caption = field.fieldName();
                if (caption.compare(QLatin1String("CodeValue"), Qt::CaseInsensitive) == 0) {
                    caption = QStringLiteral("学生状态");
                } else {
                    const QVariant c = LDmlF->ADOConnShared.scalar(
                        QStringLiteral("Select FieldName_c from XDataDict Where (TableName ='XStudents') and "
                                       "(FieldName=:F) Order by FieldIndex"),
                        {{"F", field.fieldName()}});
                    if (!c.toString().isEmpty())
                        caption = c.toString();
                }
                f.AddField(caption, field);
            }
        });
    if (!condition)
        return;
    // A filter always starts from the node's full list.
    const QString base = statement_;
    // openStatement stores the filtered SQL in statement_, so the node's own statement is put back
    // afterwards. A second filter then replaces the first one and does not narrow it further.
    openStatement(JoinCondition(base, *condition));
    statement_ = base;
    FillList();
}

// Moves the check mark in both menus, then sorts the rows already in the list without a new query.
// sortColumn_ is kept, so later fills use the same order.
void TDSduMlgF::SortBy(int column)
{
    if (column < 1 || column > 7)
        return;
    CheckItemsByTag(ToolButtonSort, SortItems, column);
    sortColumn_ = column;
    sortList();
}

// The icon sizes are the two that personIcon draws, so neither view has to scale a picture.
void TDSduMlgF::SetViewStyle(bool report)
{
    ListView1->setViewStyle(report ? ui::ListView::ViewStyle::Report : ui::ListView::ViewStyle::Icon);
    ListView1->setIconSize(report ? QSize(16, 16) : QSize(32, 32));
    (report ? N_Report : N_LargeIcon)->setChecked(true);
}

void TDSduMlgF::ShowHelp()
{
    if (LDmlF && !LDmlF->HelpFile.isEmpty() && QFileInfo(LDmlF->HelpFile).isFile())
        ShowHtmlHelp(this, LDmlF->HelpFile, 0, 0);
}

// The grid lets go of the query before it is closed. This is also the clean start for a recording
// run, which opens AdoQyRCMlg again for its own table.
void TDSduMlgF::HideLowerPanel()
{
    Panel2->hide();
    DBGrid1->setDataset(nullptr);
    if (LDmlF)
        LDmlF->AdoQyRCMlg.close();
}

// Shows what a recording run left open in AdoQyRCMlg, and does nothing when that query is closed.
// Columns, titles and widths come from the dictionary entries of the table, so a field without an
// entry does not appear.
void TDSduMlgF::ShowLowerPanel(const QString& title, const QString& table)
{
    if (!LDmlF || !LDmlF->AdoQyRCMlg.active())
        return;
    Panel3->setText(title);
    db::Query& dict = LDmlF->LQyDataDict_TblInfo;
    dict.close();
    dict.paramByName(QStringLiteral("ATableName")).setValue(table);
    dict.open();
    std::vector<ui::GridColumn> columns;
    for (dict.first(); !dict.eof(); dict.next()) {
        // An empty dictionary value reads as 0: an entry without SystemField counts as an ordinary
        // field, while one without FieldVisibled stays hidden.
        if (dict.fieldByName(QStringLiteral("SystemField")).value().toInt() != 0
            || dict.fieldByName(QStringLiteral("FieldVisibled")).value().toInt() != 1)
            continue;
        ui::GridColumn c;
        c.fieldName = dict.fieldByName(QStringLiteral("FieldName")).asString();
        c.title = dict.fieldByName(QStringLiteral("FieldName_c")).asString();
        // A width of -1 leaves the column at the grid's default.
        const int width = dict.fieldByName(QStringLiteral("FieldColWidth")).value().toInt();
        if (width != -1)
            c.width = width;
        // The two columns that identify the student are set apart from the recorded values by a
        // grey ground and the title font.
        if (c.fieldName.compare(QLatin1String("StudentNo"), Qt::CaseInsensitive) == 0
            || c.fieldName.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0) {
            c.readOnly = true;
            c.color = QColor(0xE0, 0xE0, 0xE0);
            c.font = DBGrid1->titleFont();
        }
        columns.push_back(c);
    }
    dict.close();
    DBGrid1->setDataset(&LDmlF->AdoQyRCMlg);
    DBGrid1->setColumns(columns);
    Panel2->show();
}

} // namespace rolvane
