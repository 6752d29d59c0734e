/*
 * Moves the selected students to a class of another school in the same database, either for good
 * or on loan; the two small classes at the end only fix which. The constructor builds the date
 * boxes and the class tree. Leaving a date box rebuilds dateText_, and choosing a node sets
 * classChosen_ and the target school; OK needs both. Execute then compares the schools, asks for
 * confirmation, runs ApplySchoolMove for each selected student, shows the result list and takes
 * the students out of the caller's list.
 */
#include "student/changes/DChangeShool.h"

#include "student/changes/PropertyTable.h"
#include "framework/helpers/ClassTree.h"
#include "framework/helpers/Helpers.h"
#include "framework/helpers/DialogRows.h"
#include "framework/startup/LDml.h"
#include "platform/text/Dates.h"
#include "platform/ui/Application.h"
#include "platform/ui/Clock.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WaitCursor.h"
#include "student/changes/DProcessInfo.h"
#include "student/shell/DateParts.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace rolvane {

TDChangeShoolF* DChangeShoolF = nullptr;
TDBorrowOutClassF* DBorrowOutClassF = nullptr;

TDSchoolMoveF::TDSchoolMoveF(SchoolMove kind, ui::ListView* students, ui::TreeView* hubTree, QWidget* owner)
    : QDialog(owner), kind_(kind), students_(students), hubTree_(hubTree)
{
    // Covers the whole construction, since filling the class tree from the database happens in
    // here too.
    ui::WaitCursor wait;
    const QString w = word();
    setWindowTitle(kind == SchoolMove::Transfer ? QStringLiteral("学生区(县)内转学管理")
                                                : QStringLiteral("学生区(县)内借读管理"));
    auto* l = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("设置好学生") + w + QStringLiteral("属性，按确定对指定学生进行") + w
                            + QStringLiteral("处理。"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    l->addWidget(Label1);
    auto* head = new QHBoxLayout;
    Label2 = new QLabel(w + QStringLiteral("学生："), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setWordWrap(true);
    Label3->setText(SelectedNames(students_));
    head->addWidget(Label2, 0, Qt::AlignTop);
    head->addWidget(Label3, 1);
    l->addLayout(head);

    // Date: year, month and day, preset to today.
    auto* date = new QHBoxLayout;
    date->addWidget(new QLabel(w + QStringLiteral("日期："), this));
    const QDate today = ui::Clock::today();
    // Builds one date box with its unit label and adds both to the date row. The validator lets
    // dots through, so a text such as \"20.5\" can be typed in the year box; LeaveDateEdit rejects
    // it later as not a whole number.
    auto edit = [this, date](const char* name, int maxLength, int value, const QString& unit) {
        auto* e = new QLineEdit(QString::number(value), this);
        e->setObjectName(QLatin1String(name));
        e->setMaxLength(maxLength);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.]*")), e));
        e->setFixedWidth(maxLength > 2 ? 56 : 36);
        // Needed for eventFilter to see Enter and the loss of focus in this box.
        e->installEventFilter(this);
        connect(e, &QLineEdit::textChanged, this, &TDSchoolMoveF::updateOk);
        date->addWidget(e);
        date->addWidget(new QLabel(unit, this));
        return e;
    };
    BornDate1 = edit("BornDate1", 4, today.year(), QStringLiteral("年"));
    BornDate2 = edit("BornDate2", 2, today.month(), QStringLiteral("月"));
    BornDate3 = edit("BornDate3", 2, today.day(), QStringLiteral("日"));
    date->addStretch(1);
    l->addLayout(date);

    // Class.
    auto* cls = new QHBoxLayout;
    cls->addWidget(new QLabel(kind == SchoolMove::Transfer ? QStringLiteral("目标学校及班级：")
                                                           : QStringLiteral("借读学校及班级："),
                              this));
    Label7 = new QLabel(this);
    Label7->setObjectName(QStringLiteral("Label7"));
    cls->addWidget(Label7, 1);
    l->addLayout(cls);
    TreeView1 = new ui::TreeView(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    l->addWidget(TreeView1, 1);
    connect(TreeView1, &ui::TreeView::nodeChanged, this, [this](ui::TreeNode*) { chooseNode(); });

    l->addWidget(new QLabel(QStringLiteral("备注："), this));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setFixedHeight(60);
    connect(Memo1, &QPlainTextEdit::textChanged, this, &TDSchoolMoveF::updateOk);
    l->addWidget(Memo1);

    const fw::DialogButtons buttons = fw::MakeDialogButtons(this);
    Button1 = buttons.ok;
    // OK starts disabled; updateOk enables it once a date and a class are known.
    Button1->setEnabled(false);
    Button2 = buttons.cancel;
    l->addLayout(buttons.row);
    ConnectRun(Button1, this, [this] { Execute(); });

    // Without LDmlF there is no connection to read classes from, so the tree stays empty and no
    // class can be chosen.
    if (LDmlF) {
        TreeView1->setImages(LDmlF->ClassTreeImageList);
        {
            ui::TreeView::BuildGuard guard(*TreeView1);
            BuildClassTree(&LDmlF->ADOConnShared, TreeView1, 1, false);
        }
        if (TreeView1->topLevelItemCount() > 0)
            TreeView1->topLevelItem(0)->setExpanded(true);
    }
    // Until this is set chooseNode returns at once, so node changes raised while the tree is being
    // filled do not count as a choice.
    treeReady_ = true;
    resize(420, 480);
}

// The tree is a child widget and is destroyed only after this body has run, so its nodes can still
// be walked here to free their data.
TDSchoolMoveF::~TDSchoolMoveF()
{
    FreeTreeNodeData(TreeView1);
}

QString TDSchoolMoveF::word() const
{
    return kind_ == SchoolMove::Transfer ? QStringLiteral("转学") : QStringLiteral("借读");
}

bool TDSchoolMoveF::eventFilter(QObject* watched, QEvent* e)
{
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && (edit == BornDate1 || edit == BornDate2 || edit == BornDate3)) {
        if (e->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(e)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                // Enter moves on to the next field, and returning true keeps the key from the
                // dialog, where it could press the default button. The focus change in turn brings
                // the FocusOut handled below.
                focusNextChild();
                return true;
            }
        } else if (e->type() == QEvent::FocusOut) {
            // Qt does not support exceptions passing through its event delivery, so they are shown
            // here instead of being let out.
            try {
                LeaveDateEdit(edit);
            } catch (const std::exception& ex) {
                ui::Application::showException(ex);
            }
        }
    }
    return QDialog::eventFilter(watched, e);
}

// Turns the text of the box just left into a number within its limit and then rebuilds dateText_
// from all three boxes. An empty box returns early and leaves dateText_ as it was.
void TDSchoolMoveF::LeaveDateEdit(QLineEdit* edit)
{
    if (edit->text().isEmpty())
        return;
    bool ok = false;
    const qint64 n = edit->text().toLongLong(&ok);
    if (!ok) {
        ui::error(QStringLiteral("“%1”不是有效的整数。").arg(edit->text()));
        return; // the date text keeps its value
    }
    // The upper limit depends on the box: 2050 for the year, 12 for the month, 31 for the day.
    const int limit = edit == BornDate1 ? 2050 : (edit == BornDate2 ? 12 : 31);
    {
        const QSignalBlocker block(edit); // rebuilding the date text does not re-evaluate OK
        edit->setText(WrapDatePart(n, limit));
    }
    // Cleared first, so that parts which make no real date leave it empty: 2024, 2 and 30 each
    // pass their own limit, yet the QDate is invalid, and Execute then returns without doing
    // anything.
    dateText_.clear();
    if (!BornDate1->text().isEmpty() && !BornDate2->text().isEmpty() && !BornDate3->text().isEmpty()) {
        const QDate d(BornDate1->text().toInt(), BornDate2->text().toInt(), BornDate3->text().toInt());
        if (d.isValid())
            dateText_ = text::shortDate(d);
    }
}

void TDSchoolMoveF::chooseNode()
{
    if (!treeReady_)
        return;
    QTreeWidgetItem* node = TreeView1->currentItem();
    const auto* info = ui::TreeView::nodeData<TClassTreeNodeInfo>(node);
    // Only a node of CodeKind 1 without children counts as a class. For any other node the school
    // fields keep their earlier values, but classChosen_ is false and Execute does not get as far
    // as using them.
    classChosen_ = info && info->CodeKind == 1 && node->childCount() == 0;
    if (classChosen_) {
        QTreeWidgetItem* school = SchoolNodeOf(node);
        targetSchool_ = school ? school->text(0) : QString();
        const auto* si = ui::TreeView::nodeData<TClassTreeNodeInfo>(school);
        targetSchoolCode_ = si ? si->UnitCode : QString();
        if (!targetSchool_.isEmpty())
            Label7->setText(targetSchool_ + QStringLiteral("-") + node->text(0));
    }
    updateOk();
}

// Judges by dateText_, not by the boxes, so a typed date counts only after LeaveDateEdit has taken
// it over.
void TDSchoolMoveF::updateOk()
{
    Button1->setEnabled(!dateText_.isEmpty() && classChosen_);
}

void TDSchoolMoveF::Execute()
{
    // Repeats the conditions of updateOk, because the code below dereferences the chosen node's
    // data and the parsed date.
    if (!LDmlF || !classChosen_ || dateText_.isEmpty())
        return;
    const bool lending = kind_ == SchoolMove::Lending;
    const QString w = word();
    // The source school comes from the node currently selected in the caller's tree, not from the
    // students themselves.
    QTreeWidgetItem* srcSchool = hubTree_ ? SchoolNodeOf(hubTree_->currentItem()) : nullptr;
    const auto* srcInfo = ui::TreeView::nodeData<TClassTreeNodeInfo>(srcSchool);
    const QString srcCode = srcInfo ? srcInfo->UnitCode : QString();
    // Schools are compared by code, not by name. Two empty codes also count as equal, so the move
    // is refused when neither school has one.
    if (srcCode == targetSchoolCode_) {
        ui::info(QStringLiteral("你必须选择不同的学校才能对学生进行") + w + QStringLiteral("!"));
        return;
    }
    std::optional<ui::WaitCursor> wait;
    wait.emplace();
    ResultList info(this);
    // The wait cursor is lifted for the question and set again once the user agrees.
    wait.reset();
    if (!ui::ask(QStringLiteral("真的要对所选学生进行") + w + QStringLiteral("处理吗？")))
        return;
    wait.emplace();

    const QList<int> selected = students_ ? students_->selectedRows() : QList<int>();
    const int n = int(selected.size());
    db::Connection* c = &LDmlF->ADOConnShared;
    QTreeWidgetItem* target = TreeView1->currentItem();
    // One input serves the whole batch: class, schools, date, note and states are set once here,
    // and the lambda below overwrites id, name and number for each student.
    SchoolMoveInput in;
    in.targetClassId = ui::TreeView::nodeData<TClassTreeNodeInfo>(target)->ID;
    in.targetClassName = target->text(0);
    in.sourceSchool = srcSchool ? srcSchool->text(0) : QString();
    in.targetSchool = targetSchool_;
    in.date = *text::parseDate(dateText_);
    in.note = Memo1->toPlainText();
    QString lentName;
    // A loan needs two states, JC in stateId and JR in arrivingStateId; a transfer sets stateId
    // alone, to ZR. They are looked up once, before the batch, as they are the same for all
    // students.
    if (lending) {
        in.stateId = GetStateID(c, QStringLiteral("JC"));
        lentName = GetCodeValue(c, in.stateId);
        in.arrivingStateId = GetStateID(c, QStringLiteral("JR"));
    } else {
        in.stateId = GetStateID(c, QStringLiteral("ZR"));
    }

    const QList<BatchUnit> units = StudentUnits(students_, selected, true, [&](int row, ui::ListItem& item) {
        in.studentId = *item.dataAs<int>();
        in.name = item.caption;
        in.studentNo = item.subItem(0);
        // No number means that the student was refused. The return ends only this student's unit
        // after adding a line to the results.
        const std::optional<QString> number = ApplySchoolMove(c, kind_, in);
        if (!number) {
            AddInfoLine(QStringLiteral("学生 [") + in.name + QStringLiteral("] 不为当前就读学生，不能进行") + w
                            + QStringLiteral("处理！"),
                        2);
            return;
        }
        if (lending) {
            // Subitem 4 must exist before it is written: an item with three subitems first gets
            // two empty ones.
            while (item.subItems.size() < 5)
                item.subItems << QString();
            item.subItems[4] = lentName;
            students_->itemChanged(row);
        }
        AddInfoLine(QStringLiteral("学生 [") + in.name + QStringLiteral("] 已成功进行") + w
                        + QStringLiteral("处理,新学号为[") + *number + QStringLiteral("]！"),
                    1);
    });
    RunStudentBatch(QStringLiteral("开始对 ") + QString::number(n) + QStringLiteral(" 个学生进行") + w
                        + QStringLiteral("处理……"),
                    QStringLiteral("对 [") + QString::number(n) + QStringLiteral("] 个学生") + w
                        + QStringLiteral("处理结束！"),
                    units, wait);
    wait.reset();
    ui::showModal(info.dialog());
    // Goes backwards so that a removal does not shift the rows still to be removed, given
    // ascending rows: for 1, 4 and 6 it removes 6, then 4, then 1. Without a student list n is 0,
    // so the null pointer is not touched.
    for (int k = n - 1; k >= 0; --k)
        students_->removeItem(selected.at(k));
    accept();
}

// Passes Transfer, which selects the wording, the ZR state and the permanent form of the move.
TDChangeShoolF::TDChangeShoolF(ui::ListView* students, ui::TreeView* hubTree, QWidget* owner)
    : TDSchoolMoveF(SchoolMove::Transfer, students, hubTree, owner)
{
    setObjectName(QStringLiteral("DChangeShoolF"));
}

// Passes Lending, which also makes Execute write the name of the JC state into each lent student's
// list row.
TDBorrowOutClassF::TDBorrowOutClassF(ui::ListView* students, ui::TreeView* hubTree, QWidget* owner)
    : TDSchoolMoveF(SchoolMove::Lending, students, hubTree, owner)
{
    setObjectName(QStringLiteral("DBorrowOutClassF"));
}

} // namespace rolvane
