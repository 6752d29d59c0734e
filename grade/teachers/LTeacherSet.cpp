/*
 * Runs the dialog that shows the teachers as icons and lets the user add, rename and delete them.
 * A teacher's list item carries the teacher's code as its data, while the placeholder of an empty
 * list carries none, and the handlers tell the two apart by that. Toolbar and popup menu lead to
 * the same handlers, which change the database first and the list afterwards. The shared data set
 * LDmlF->LTeacherSet fills the list once, is reopened for each count and is closed with the
 * dialog, so LDmlF must exist before the dialog is built.
 */
#include "grade/teachers/LTeacherSet.h"
#include "grade/shell/GradeHelpers.h"
#include "grade/teachers/TeacherWork.h"

#include "framework/helpers/Helpers.h"
#include "framework/startup/LDml.h"
#include "platform/db/Query.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace markvane {

namespace {

const QString Title = QStringLiteral("提示");
const QString Placeholder = QStringLiteral("没有教师。");

ui::ListItem teacherItem(const QString& caption, const QString& code)
{
    ui::ListItem it;
    it.caption = caption;
    it.imageIndex = 1;
    // selectedCode() and ListView1Edited() read this back as a QString, so the stored type has to
    // stay the same.
    it.data = std::make_shared<QString>(code);
    return it;
}

} // namespace

TLTeacherSetF::TLTeacherSetF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LTeacherSetF"));
    setWindowTitle(QStringLiteral("教师代码管理"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(520, 380);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto tool = [this](const char* name, const char* hint, QStyle::StandardPixmap icon) {
        QAction* a = ToolBar1->addAction(style()->standardIcon(icon), QString::fromUtf8(hint));
        a->setObjectName(QLatin1String(name));
        a->setToolTip(QString::fromUtf8(hint));
        return a;
    };
    ToolButton1 = tool("ToolButton1", "新增教师", QStyle::SP_FileIcon);
    ToolButton2 = tool("ToolButton2", "修改教师", QStyle::SP_FileDialogDetailedView);
    ToolButton3 = tool("ToolButton3", "删除教师", QStyle::SP_TrashIcon);
    ToolBar1->addSeparator();
    ToolButton5 = tool("ToolButton5", "帮助", QStyle::SP_DialogHelpButton);
    ToolButton6 = tool("ToolButton6", "退出", QStyle::SP_DialogCloseButton);
    layout->addWidget(ToolBar1);

    ListView1 = new ui::ListView(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setViewStyle(ui::ListView::ViewStyle::Icon);
    // The order matters: imageIndex 0 is the placeholder's icon and 1 the teacher's.
    ListView1->setImages({style()->standardIcon(QStyle::SP_MessageBoxInformation),
                          style()->standardIcon(QStyle::SP_DirHomeIcon)});
    ListView1->setIconSize(QSize(32, 32));
    ListView1->setCaptionEditing(true);
    ListView1->onEditing = [this](int row) { return ListView1Editing(row); };
    ListView1->onEdited = [this](int row, QString& text) { return ListView1Edited(row, text); };
    connect(ListView1, &ui::ListView::selectionChanged, this, [this] { ListView1Change(); });
    connect(ListView1, &ui::ListView::currentChanged, this, [this] { ListView1Change(); });
    layout->addWidget(ListView1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("新增教师(&N)"));
    N1->setObjectName(QStringLiteral("N1"));
    N1->setShortcut(QKeySequence(Qt::Key_Insert));
    N2 = PopupMenu1->addAction(QStringLiteral("删除教师(&M)"));
    N2->setObjectName(QStringLiteral("N2"));
    N2->setShortcut(QKeySequence(Qt::Key_Delete));
    // The actions are added to the dialog as well as to the menu, so Insert and Delete work while
    // the popup menu is closed.
    for (QAction* a : {N1, N2}) {
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
    }
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->exec(ListView1->mapToGlobal(p)); });

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusPanel0 = new QLabel(QStringLiteral("准备。"), StatusBar1);
    StatusBar1->addWidget(StatusPanel0, 1);
    layout->addWidget(StatusBar1);

    // Connects an action to a handler and shows an exception as a message, because exceptions must
    // not pass through Qt's signal delivery. The member pointer is captured by value, since the
    // parameter is gone by the time the action fires.
    auto guarded = [this](QAction* a, void (TLTeacherSetF::*h)()) {
        connect(a, &QAction::triggered, this, [this, h] {
            try {
                (this->*h)();
            } catch (const std::exception& e) {
                ui::error(QString::fromUtf8(e.what()), Title);
            }
        });
    };
    guarded(ToolButton1, &TLTeacherSetF::ToolButton1Click);
    guarded(N1, &TLTeacherSetF::ToolButton1Click);
    guarded(ToolButton2, &TLTeacherSetF::ToolButton2Click);
    guarded(ToolButton3, &TLTeacherSetF::ToolButton3Click);
    guarded(N2, &TLTeacherSetF::ToolButton3Click);
    guarded(ToolButton5, &TLTeacherSetF::ToolButton5Click);
    connect(ToolButton6, &QAction::triggered, this, &QDialog::reject);

    // FormCreate
    db::Connection& c = LDmlF->ADOConnShared;
    TopUnitCode = ReadTopUnitCode(c);
    // The set is shared and may already be open; first() in the loop below then starts it from the
    // top.
    if (!LDmlF->LTeacherSet.active())
        LDmlF->LTeacherSet.open();
    for (LDmlF->LTeacherSet.first(); !LDmlF->LTeacherSet.eof(); LDmlF->LTeacherSet.next())
        ListView1->addItem(teacherItem(LDmlF->LTeacherSet.fieldByName(QStringLiteral("TeacherName")).asString(),
                                       LDmlF->LTeacherSet.fieldByName(QStringLiteral("CID")).asString()));
    if (ListView1->isEmpty())
        addPlaceholder();
    showCount();
}

TLTeacherSetF::~TLTeacherSetF()
{
    // The set is closed here because showCount() leaves it open. LDmlF is tested first, as it may
    // be null by this time.
    if (LDmlF && LDmlF->LTeacherSet.active())
        LDmlF->LTeacherSet.close();
}

// Leaves data unset, which keeps the item from being renamed or deleted.
void TLTeacherSetF::addPlaceholder()
{
    ui::ListItem it;
    it.caption = Placeholder;
    it.imageIndex = 0;
    ListView1->addItem(it);
}

void TLTeacherSetF::showCount()
{
    // Closing and opening runs the query again, so teachers just added or deleted are counted. The
    // number comes from the data set and not from the list, so it is 0 while the placeholder is
    // shown.
    LDmlF->LTeacherSet.close();
    LDmlF->LTeacherSet.open();
    StatusPanel0->setText(QStringLiteral("共有 [") + QString::number(LDmlF->LTeacherSet.recordCount()) +
                          QStringLiteral("] 位教师。"));
}

QString TLTeacherSetF::selectedCode() const
{
    // Goes by the current row, not by the highlighted items.
    const int row = ListView1->currentRow();
    if (row < 0 || row >= ListView1->count())
        return {};
    const QString* code = ListView1->item(row).dataAs<QString>();
    return code ? *code : QString();
}

void TLTeacherSetF::ToolButton1Click()
{
    const QString name = UniqueCaption(QStringLiteral("新教师"), ListView1);
    // The database comes first: if this raises, the list stays as it was. The returned record
    // supplies the code for the new item.
    const TTeacher t = AddTeacher(LDmlF->ADOConnShared, name, TopUnitCode);
    // The placeholder is put into an empty list alone, so row 0 is the one place it can be. It has
    // to go before the new item is added; otherwise addItem would return 1 and the removal would
    // shift the item to 0, leaving row wrong for the calls below.
    if (ListView1->count() > 0 && !ListView1->item(0).data)
        ListView1->removeItem(0);
    const int row = ListView1->addItem(teacherItem(t.TeacherName, t.CID));
    showCount();
    ListView1->clearSelection();
    ListView1->setCurrentRow(row);
    ListView1->setSelected(row, true);
    // Opens the new caption for editing at once, so the generated name can be typed over.
    ListView1->editCaption(row);
}

void TLTeacherSetF::ToolButton2Click()
{
    const int row = ListView1->currentRow();
    if (row >= 0 && !selectedCode().isEmpty())
        ListView1->editCaption(row);
}

// Refuses the placeholder and rows out of range. The caption is kept for ListView1Edited(), which
// puts it back when the text was cleared.
bool TLTeacherSetF::ListView1Editing(int row)
{
    if (row < 0 || row >= ListView1->count() || !ListView1->item(row).data)
        return false;
    OldCaption = ListView1->item(row).caption;
    N2->setShortcut(QKeySequence()); // Delete edits the text meanwhile
    return true;
}

bool TLTeacherSetF::ListView1Edited(int row, QString& text)
{
    // Restored before anything else, so that Delete works again even if the renaming below raises.
    N2->setShortcut(QKeySequence(Qt::Key_Delete));
    // An empty name is not stored: the old caption goes back into text and the database is left
    // alone.
    if (text.isEmpty()) {
        text = OldCaption;
        return true;
    }
    const QString* code = row >= 0 && row < ListView1->count() ? ListView1->item(row).dataAs<QString>() : nullptr;
    if (code)
        RenameTeacher(LDmlF->ADOConnShared, *code, text);
    return true;
}

// Moving to another item gives Delete back too, so it does not stay switched off after an edit
// that ended without ListView1Edited().
void TLTeacherSetF::ListView1Change()
{
    N2->setShortcut(QKeySequence(Qt::Key_Delete));
}

void TLTeacherSetF::ToolButton3Click()
{
    const QString code = selectedCode();
    if (code.isEmpty())
        return;
    const int row = ListView1->currentRow();
    const QString caption = ListView1->item(row).caption;
    db::Connection& c = LDmlF->ADOConnShared;
    // Checked before the question, so the user is not asked to confirm a deletion that is then
    // refused.
    if (TeacherUseCount(c, code) > 0) {
        ui::info(QStringLiteral("教师 [") + caption + QStringLiteral("] 已在考试中使用过，不能删除！"), Title);
        return;
    }
    if (!ui::ask(QStringLiteral("真的要删除教师 [") + caption + QStringLiteral("] 吗？"), Title))
        return;
    // If this raises, the item stays in the list and the wrapper around the handler shows the
    // message.
    DeleteTeacher(c, code);
    ListView1->removeItem(row);
    // Deleting the last teacher brings the placeholder back.
    if (ListView1->isEmpty())
        addPlaceholder();
    showCount();
}

void TLTeacherSetF::ToolButton5Click()
{
    // Without a help file the button does nothing.
    if (!LDmlF->HelpFile.isEmpty() && QFileInfo::exists(LDmlF->HelpFile))
        ShowHtmlHelp(this, LDmlF->HelpFile, 0, 0);
}

} // namespace markvane
