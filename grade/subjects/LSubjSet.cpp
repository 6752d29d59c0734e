/*
 * Edits the subject list of one exam, or of the subject template, and writes it to the database.
 * SetExam opens the shared query LQySubjects and loadList turns each row into a list item owning a
 * TSubjectInfo. The panel on the right shows one record at a time: itemBecameCurrent stores the
 * panel into the record being left and then shows the next, with CurrentSubjectID telling whose
 * values the panel holds. Nothing reaches the database until OKClick, which checks names and
 * formulas and hands the list to SaveExamSubjects. That saves the subject rows and, for an exam,
 * rebuilds its grade table in one transaction.
 */
#include "grade/subjects/LSubjSet.h"

#include "framework/helpers/DialogRows.h"
#include "framework/startup/LDml.h"
#include "grade/shell/GradeHelpers.h"
#include "grade/exams/ExamWork.h"
#include "grade/subjects/LExprEdt.h"
#include "grade/subjects/SubjectFormula.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <optional>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace markvane {

TLSubjSetF* LSubjSetF = nullptr;

namespace {

const QString Title = QStringLiteral("提示");

// The text of a named field in the row the query stands on, so the caller must have moved to a row
// first.
QString str(const db::Query& q, const char* name)
{
    return q.fieldByName(QLatin1String(name)).asString();
}

} // namespace

// Returns the first match, so callers test for >= 0 and not for truth: position 0 is a collision
// too. With names {"Math"}, "math" gives 0 and "Maths" gives -1.
int DuplicateSubjectName(const QStringList& names, const QString& name)
{
    for (int i = 0; i < names.size(); ++i)
        if (names.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Works in two passes over the same query: the first edits or appends a row per listed subject,
// the second visits the rows again, removing those no longer listed and filling in teacher rows.
// The records' own IDs play no part, since the match is by name. A renamed subject is therefore
// appended as a new row and its old row removed. It opens no transaction itself; SaveExamSubjects
// supplies one.
void SaveSubjects(db::Query& subjects, db::Connection& connection, const TExamInfo& exam,
                  const QList<TSubjectInfo>& list)
{
    const bool isExam = exam.ID != TemplateExamID;
    for (int p = 0; p < list.size(); ++p) {
        const TSubjectInfo& s = list.at(p);
        bool found = false;
        // Searches from the first row for each subject, because the earlier append or post may
        // have left the cursor anywhere. The comparison respects letter case.
        for (subjects.first(); !subjects.eof(); subjects.next()) {
            if (str(subjects, "SubjectName_c") == s.SubjectName_c) {
                found = true;
                break;
            }
        }
        // The search leaves the cursor on the matching row, which is the row edit() then changes.
        found ? subjects.edit() : subjects.append();
        auto set = [&](const char* name, const QVariant& v) { subjects.fieldByName(QLatin1String(name)).setValue(v); };
        // The second and third columns written below derive from the list position alone: the
        // subject at position 2 gets SubjectIndex 2 and SubjectName "Subject2", so a reordered
        // list renumbers its rows here.
        auto text = [](const QString& t) { return t.isNull() ? QStringLiteral("") : t; }; // empty, not Null
        set("ExamID", exam.ID);
        set("SubjectIndex", p);
        set("SubjectName", QStringLiteral("Subject") + QString::number(p));
        set("SubjectName_c", s.SubjectName_c);
        set("SubjectKind", s.SubjectKind);
        set("SubjectDataType", SubjectDataTypeOf(s.SubjectKind));
        set("DecimalDigits", s.DecimalDigits);
        for (const SubjectNumberColumn& point : SubjectNumberColumns)
            set(point.column, s.*point.member);
        set("InputKind", s.InputKind);
        for (const SubjectTextColumn& t : SubjectTextColumns)
            set(t.column, text(s.*t.member));
        subjects.post();
    }

    // The second pass starts only after all posts, so rows appended above are visited as well and
    // get their teacher rows.
    QStringList captions;
    for (const TSubjectInfo& s : list)
        captions << s.SubjectName_c;
    subjects.first();
    while (!subjects.eof()) {
        // The ID is read before the row can be removed, because the deletion from CTeachers still
        // needs it.
        const QVariantMap ids{{QStringLiteral("ExamID"), exam.ID},
                              {QStringLiteral("SubjectID"), subjects.fieldByName(QStringLiteral("ID")).value()}};
        // Must respect letter case just as the first pass does. After a rename from "Math" to
        // "math" the first pass has appended "math"; a comparison ignoring case would keep the old
        // "Math" row beside it.
        if (!captions.contains(str(subjects, "SubjectName_c"), Qt::CaseSensitive)) {
            if (isExam)
                connection.execute(QStringLiteral("Delete From CTeachers where ExamID=:ExamID and SubjectID=:SubjectID"),
                                   ids);
            subjects.remove();
            // No next() here: the loop relies on remove() leaving the cursor on the row that
            // followed, and another step would skip that row.
            continue;
        }
        // Inserts only when the subject has no teacher rows in this exam, so assignments already
        // made are left as they are. The new rows name class and subject but no teacher.
        if (isExam &&
            connection.scalar(QStringLiteral("Select Count(*) from CTeachers where ExamID=:ExamID and SubjectID=:SubjectID"),
                              ids)
                    .toInt() == 0)
            connection.execute(QStringLiteral("Insert Into CTeachers (ExamID, ClassID, SubjectID) "
                                              "Select :ExamID, ID, :SubjectID From XClassStru where CodeKind=1 order by ID"),
                               ids);
        subjects.next();
    }
}

// Copies the old table aside, drops it, creates it anew from the subject list and copies back the
// columns that still exist. Values of a column whose name is gone are lost with the copy, and a
// subject renamed to a different word starts empty. A change of letter case alone keeps its
// values, as columns are matched without regard to case. Run it inside a transaction, since
// between the drop and the copy back the grades exist only in the copy.
void RebuildGradeTable(db::Connection& connection, const QString& table, const QList<TSubjectInfo>& list)
{
    const QString copy = table + QStringLiteral("ReStru");
    const bool had = connection.tableExists(table);
    bool homeAddress = false;
    // A numeric subject takes over the words of a column that held text only where they are numbers;
    // while one is not, the change is refused before anything is written.
    QStringList numeric;
    // Only subjects of kind 0 that already have a column need the check; a new column has no old
    // values to convert.
    if (had) {
        const QStringList present = connection.fieldNames(table);
        for (const TSubjectInfo& s : list)
            if (s.SubjectKind == 0 && present.contains(s.SubjectName_c, Qt::CaseInsensitive))
                numeric << s.SubjectName_c;
        for (const QString& name : numeric) {
            db::Query q(&connection);
            // Blank texts are left out because the copy back turns them into NULL. Numbers stored
            // as numbers are not of type text and need no check either.
            q.setSql(QStringLiteral("Select Distinct %1 From %2 Where typeof(%1)='text' and trim(%1)<>''")
                         .arg(db::quoteName(name), db::quoteName(table)));
            q.open();
            for (q.first(); !q.eof(); q.next()) {
                const QString value = q.field(0).asString();
                bool ok = false;
                // The same trimming is applied in the copy back, so what passes here is what gets
                // converted: " 85 " passes, while a word such as "absent" throws and names the
                // subject and the value.
                value.trimmed().toDouble(&ok);
                if (!ok)
                    throw db::Error(QStringLiteral("科目 [%1] 中已有成绩“%2”不是数值，不能改为考试科目。请先改正或清除这些成绩。")
                                        .arg(name, value));
            }
        }
    }
    if (had) {
        // Has to be asked before the table is dropped, since the new definition depends on the
        // answer.
        homeAddress = connection.fieldExists(table, QStringLiteral("HomeAddress"));
        connection.execute(QStringLiteral("Select * Into ") + db::quoteName(copy) + QStringLiteral(" From ") +
                           db::quoteName(table));
        connection.execute(QStringLiteral("Drop Table ") + db::quoteName(table));
    }
    connection.execute(GradeTableDefinition(table, homeAddress, list));
    for (const QString& index : GradeTableIndexes(table))
        connection.execute(index);
    // The rows copied back are rounded to each subject's decimals on the way in.
    AddGradeRounding(connection, table);
    // A table that did not exist before is now complete and empty; there is no copy to read from
    // or drop.
    if (!had)
        return;
    // The column names to fill come from the new table and are kept when the copy has them too.
    // kept and values grow together, so the n-th expression always feeds the n-th column.
    const QStringList old = connection.fieldNames(copy);
    QStringList kept, values;
    for (const QString& column : connection.fieldNames(table))
        if (old.contains(column, Qt::CaseInsensitive)) {
            const QString q = db::quoteName(column);
            kept << q;
            // For a numeric subject, anything not stored as text, NULL included, passes unchanged,
            // blank text becomes NULL and other text becomes a number: " 85 " arrives as 85.0.
            // Other columns are copied as they are.
            values << (numeric.contains(column, Qt::CaseInsensitive)
                           ? QStringLiteral("CASE WHEN typeof(%1)<>'text' THEN %1 WHEN trim(%1)='' THEN NULL "
                                            "ELSE CAST(trim(%1) AS REAL) END")
                                 .arg(q)
                           : q);
        }
    connection.execute(QStringLiteral("Insert Into ") + db::quoteName(table) + QStringLiteral("(") +
                       kept.join(QLatin1Char(',')) + QStringLiteral(") Select ") + values.join(QLatin1Char(',')) +
                       QStringLiteral(" From ") + db::quoteName(copy));
    connection.execute(QStringLiteral("Drop Table ") + db::quoteName(copy));
}

// The template has no grade table to rebuild, so only its subject rows are written. Any exception,
// such as RebuildGradeTable refusing a text grade, undoes the subject rows as well and is passed
// on to the caller.
void SaveExamSubjects(db::Query& subjects, db::Connection& connection, const TExamInfo& exam,
                      const QList<TSubjectInfo>& list)
{
    connection.beginTransaction();
    try {
        SaveSubjects(subjects, connection, exam, list);
        if (exam.ID != TemplateExamID)
            RebuildGradeTable(connection, exam.GradeTableName, list);
        connection.commit();
    } catch (...) {
        connection.rollback();
        // the query's rows are those the rollback took back
        subjects.close();
        // Reopening keeps the query usable for the exam it was opened for, so the user can correct
        // the cause and press OK again in the same dialog.
        subjects.open();
        throw;
    }
}

QLabel* SubjectHeader(QDialog* owner, const QString& text)
{
    auto* header = new QLabel(text, owner);
    header->setObjectName(QStringLiteral("Label1"));
    header->setStyleSheet(QStringLiteral("font-weight: bold; padding: 6px;"));
    return header;
}

ui::ListView* SubjectList(QDialog* owner, const QString& column)
{
    auto* list = new ui::ListView(owner);
    list->setObjectName(QStringLiteral("ListView1"));
    list->setViewStyle(ui::ListView::ViewStyle::Report);
    list->setColumns({column}, {200});
    // The order of the pictures is what imageIndex refers to: 0 for a subject, 1 for the warning
    // shown by showPlaceholder.
    list->setImages({owner->style()->standardIcon(QStyle::SP_FileIcon),
                     owner->style()->standardIcon(QStyle::SP_MessageBoxWarning)});
    return list;
}

// Creates the two buttons and returns them through ok and cancel, which are references to the
// caller's own members. body is taken into the dialog's layout and receives all the spare height.
void LayOutSubjectDialog(QDialog* owner, QLabel* header, QLayout* body, QPushButton*& ok, QPushButton*& cancel,
                         std::function<void()> run)
{
    const fw::DialogButtons buttons = fw::MakeDialogButtons(owner);
    ok = buttons.ok;
    cancel = buttons.cancel;
    // A QPushButton in a dialog is an auto-default button unless told otherwise, and Enter would
    // then press it. Enter is wanted for moving between fields, as eventFilter does.
    ok->setAutoDefault(false);
    cancel->setAutoDefault(false);
    QObject::connect(ok, &QPushButton::clicked, owner, std::move(run));

    auto* top = new QVBoxLayout(owner);
    top->addWidget(header);
    top->addLayout(body, 1);
    top->addLayout(buttons.row);
}

// Builds the widgets first and connects the combo boxes last, because updateEnabling touches the
// memos, links and labels and needs all of them to exist.
TLSubjSetF::TLSubjSetF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LSubjSetF"));
    setWindowTitle(QStringLiteral("考试科目模板配置"));
    resize(620, 460);

    QLabel* header = SubjectHeader(this, QStringLiteral("设置考试科目，配置科目属性。"));
    ListView1 = SubjectList(this, QStringLiteral("考试科目"));
    ListView1->setCaptionEditing(true);
    ListView1->setDragEnabled(true);
    ListView1->acceptDropsFrom(ListView1);
    // Only the placeholder row carries no data, so this keeps its caption from being edited.
    ListView1->onEditing = [this](int row) { return bool(ListView1->item(row).data); };
    // The list expects true to accept the new caption, hence the negation of renameRefused.
    ListView1->onEdited = [this](int row, QString& text) { return !renameRefused(row, text); };
    ListView1->onDrop = [this](ui::ListView*, int target) {
        const QList<int> rows = ListView1->selectedRows();
        if (rows.size() == 1)
            moveSubject(rows.first(), target);
    };
    connect(ListView1, &ui::ListView::currentChanged, this, [this](int row) { itemBecameCurrent(row); });
    connect(ListView1, &ui::ListView::selectionChanged, this, [this] { updateMenu(); });

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    N1 = PopupMenu1->addAction(QStringLiteral("增加科目(&A)"), this, &TLSubjSetF::AddSubjectClick);
    N1->setObjectName(QStringLiteral("N1"));
    N1->setShortcut(QKeySequence(Qt::Key_Insert));
    // The dialog needs the action too: one that belongs only to a popup menu would not answer its
    // Insert shortcut while the menu is closed.
    addAction(N1);
    N2 = PopupMenu1->addAction(QStringLiteral("修改科目(&E)"), this, &TLSubjSetF::EditSubjectClick);
    N2->setObjectName(QStringLiteral("N2"));
    N3 = PopupMenu1->addAction(QStringLiteral("删除科目(&D)"), this, &TLSubjSetF::DeleteSubjectClick);
    N3->setObjectName(QStringLiteral("N3"));
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { PopupMenu1->popup(ListView1->mapToGlobal(p)); });

    auto link = [this](const QString& name, const QString& caption) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        b->setFlat(true);
        b->setCursor(Qt::PointingHandCursor);
        b->setStyleSheet(QStringLiteral("QPushButton { color: #0645ad; text-decoration: underline; border: none; }"
                                       "QPushButton:disabled { color: #9a9a9a; }"));
        return b;
    };
    LabelManage = link(QStringLiteral("LabelManage"), QStringLiteral("科目管理…"));
    connect(LabelManage, &QPushButton::clicked, this,
            [this] { PopupMenu1->popup(LabelManage->mapToGlobal(QPoint(0, LabelManage->height()))); });

    auto* left = new QVBoxLayout;
    left->addWidget(ListView1, 1);
    left->addWidget(LabelManage, 0, Qt::AlignLeft);

    auto* grid = new QGridLayout;
    int row = 0;
    auto addRow = [&](const QString& caption, QWidget* w) {
        auto* l = new QLabel(caption, this);
        l->setBuddy(w);
        grid->addWidget(l, row, 0);
        grid->addWidget(w, row, 1, 1, 2);
        ++row;
        return l;
    };
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->addItems({QStringLiteral("考试"), QStringLiteral("考查")});
    addRow(QStringLiteral("科目类型："), ComboBox1);
    const QStringList numberCaptions{"小数位数：", "满分分数：", "优秀分数：", "优良分数：",
                                     "中等分数：", "及格分数：", "差分分数：", "最低分数："};
    // The order of these fields is a contract with storePanel and showRecord: numbers_[0] is
    // DecimalDigits and numbers_[1] to numbers_[7] are SubjectNumberColumns[0] to [6]. Inserting a
    // field means changing all three places.
    QLineEdit** edits[] = {&Edit1, &Edit2, &Edit3, &Edit4, &Edit5, &Edit6, &Edit7, &Edit8};
    for (int i = 0; i < 8; ++i) {
        *edits[i] = new QLineEdit(this);
        (*edits[i])->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        numbers_ << *edits[i];
        numberLabels_ << addRow(numberCaptions.at(i), *edits[i]);
    }
    ComboBox2 = new QComboBox(this);
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems({QStringLiteral("手工录入"), QStringLiteral("计算录入")});
    // This label joins the number labels because it is greyed by the same condition; numberLabels_
    // is therefore one longer than numbers_.
    numberLabels_ << addRow(QStringLiteral("录入方式："), ComboBox2);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setFixedHeight(54);
    formulaLabels_ << addRow(QStringLiteral("计算公式："), Memo1);
    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->setReadOnly(true);
    Memo2->setFixedHeight(54);
    formulaLabels_ << addRow(QStringLiteral("计算条件："), Memo2);
    LabelDefine = link(QStringLiteral("LabelDefine"), QStringLiteral("定义…"));
    LabelClear = link(QStringLiteral("LabelClear"), QStringLiteral("清除"));
    connect(LabelDefine, &QPushButton::clicked, this, &TLSubjSetF::DefineClick);
    connect(LabelClear, &QPushButton::clicked, this, &TLSubjSetF::ClearClick);
    auto* links = new QHBoxLayout;
    links->addStretch();
    links->addWidget(LabelDefine);
    links->addWidget(LabelClear);
    grid->addLayout(links, row++, 1, 1, 2);
    // row now points past the last used row, and stretching that empty row keeps the fields
    // together at the top.
    grid->setRowStretch(row, 1);

    auto* body = new QHBoxLayout;
    body->addLayout(left, 1);
    body->addLayout(grid, 1);

    LayOutSubjectDialog(this, header, body, Button1, Button2, [this] { OKClick(); });

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, [this] { updateEnabling(); });
    connect(ComboBox2, &QComboBox::currentIndexChanged, this, [this] { updateEnabling(); });
    for (QWidget* w : {static_cast<QWidget*>(ComboBox1), static_cast<QWidget*>(ComboBox2)})
        w->installEventFilter(this);
    for (QLineEdit* e : numbers_)
        e->installEventFilter(this);

    // The panel before any subject is shown.
    TSubjectInfo defaults;
    showRecord(defaults);
    updateMenu();
}

// Clears the global pointer only when it refers to this dialog, so another instance stays
// reachable. LDmlF is tested because it may already be gone when the dialog is destroyed.
TLSubjSetF::~TLSubjSetF()
{
    if (LSubjSetF == this)
        LSubjSetF = nullptr;
    if (LDmlF && LDmlF->LQySubjects.active())
        LDmlF->LQySubjects.close();
}

void TLSubjSetF::closeEvent(QCloseEvent* e)
{
    QDialog::closeEvent(e);
}

// accept() and reject() both end here, so the query is closed however the dialog finishes. Saving
// must come before accept(), and showing the dialog again needs a new SetExam.
void TLSubjSetF::done(int r)
{
    if (LDmlF && LDmlF->LQySubjects.active())
        LDmlF->LQySubjects.close();
    QDialog::done(r);
}

// Sees key presses of the two combo boxes and the number fields. It is a typing aid only: pasted
// text can arrive without a key press, so storePanel still checks every number.
bool TLSubjSetF::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() != QEvent::KeyPress)
        return QDialog::eventFilter(o, e);
    auto* k = static_cast<QKeyEvent*>(e);
    // Enter moves to the next field and wraps from the last combo box to the first. Returning true
    // consumes the key, so the dialog never sees it.
    if (k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter) {
        if (o == ComboBox2)
            ComboBox1->setFocus();
        else
            focusNextChild();
        return true;
    }
    if (auto* edit = qobject_cast<QLineEdit*>(o); edit && numbers_.contains(edit)) {
        const QString t = k->text();
        // Keys without text, such as the arrows, and Backspace must reach the field or it could
        // not be edited. After them only digits and the dot pass, so a minus sign is swallowed.
        if (k->key() == Qt::Key_Backspace || t.isEmpty())
            return false;
        const QChar c = t.at(0);
        if (!(c.unicode() >= '0' && c.unicode() <= '9') && c != QLatin1Char('.'))
            return true;
    }
    return QDialog::eventFilter(o, e);
}

// Must be called before the dialog can save anything, since it sets exam_ and opens the query.
// LDmlF has to exist by then. The query is closed first so that it reopens with the new parameter.
void TLSubjSetF::SetExam(const TExamInfo& exam)
{
    exam_ = exam;
    db::Query& q = LDmlF->LQySubjects;
    q.close();
    q.paramByName(QStringLiteral("AExamID")).setValue(exam.ID);
    q.open();
    if (!exam.ExamName.isEmpty())
        setWindowTitle(exam.ExamName);
    loadList();
}

void TLSubjSetF::loadList()
{
    db::Query& q = LDmlF->LQySubjects;
    // While changing_ is set itemBecameCurrent ignores the list's signals; otherwise filling the
    // list would store and show records halfway through.
    changing_ = true;
    ListView1->clear();
    CurrentSubjectID = -1;
    for (q.first(); !q.eof(); q.next()) {
        auto s = std::make_shared<TSubjectInfo>(SubjectOfRow(q, SubjectBounds | SubjectLevels));
        // Tracks the largest ID seen so that AddSubjectClick can hand out one that no item has.
        highestId_ = std::max(highestId_, s->ID);
        ui::ListItem item;
        item.caption = s->SubjectName_c;
        item.imageIndex = 0;
        item.data = s;
        ListView1->addItem(std::move(item));
    }
    changing_ = false;
    if (ListView1->count() > 0) {
        ListView1->setCurrentRow(0);
        ListView1->setSelected(0, true);
        // Called directly as well, so the panel is filled even if setting the row signalled no
        // change. Running twice does no harm: the second run stores the values just shown back
        // into the same record.
        itemBecameCurrent(0);
    } else {
        showPlaceholder();
    }
    updateMenu();
}

// Fills an empty list with a row that has a caption but no data. Code that walks or edits items
// therefore tests data first, and a count of 1 does not prove there is a subject.
void TLSubjSetF::showPlaceholder()
{
    ListView1->setPlaceholder(QStringLiteral("没有考试科目！"));
    ListView1->item(0).imageIndex = 1;
    ListView1->itemChanged(0);
}

void TLSubjSetF::selectOnly(int row)
{
    ListView1->clearSelection();
    ListView1->setCurrentRow(row);
    ListView1->setSelected(row, true);
}

int TLSubjSetF::currentSubjectRow() const { return rowOfId(CurrentSubjectID); }

// Finds a subject by ID because rows shift on moves and deletions. The placeholder has no record
// and is passed over.
int TLSubjSetF::rowOfId(int id) const
{
    for (int r = 0; r < ListView1->count(); ++r)
        if (auto* s = ListView1->item(r).dataAs<TSubjectInfo>(); s && s->ID == id)
            return r;
    return -1;
}

// Returns true when there is nothing to store, so false always means a bad number, already
// reported and focused. The caption is not stored here, as subjects() takes it from the list.
bool TLSubjSetF::storePanel()
{
    const int row = CurrentSubjectID == -1 ? -1 : rowOfId(CurrentSubjectID);
    if (row < 0)
        return true;
    // All eight numbers are parsed before the record is touched, so a failure leaves it unchanged.
    // An empty field fails, and so does "85.5", although the dot can be typed.
    int values[8];
    for (int i = 0; i < 8; ++i) {
        bool ok = false;
        values[i] = numbers_.at(i)->text().toInt(&ok);
        if (!ok) {
            ui::error(QStringLiteral("“%1”不是有效的整数值。").arg(numbers_.at(i)->text()), Title);
            numbers_.at(i)->setFocus();
            return false;
        }
    }
    TSubjectInfo& s = *ListView1->item(row).dataAs<TSubjectInfo>();
    s.SubjectKind = ComboBox1->currentIndex();
    s.InputKind = int16_t(ComboBox2->currentIndex());
    s.DecimalDigits = int16_t(values[0]);
    for (int i = 0; i < 7; ++i)
        s.*SubjectNumberColumns[i].member = values[i + 1];
    s.CalculateExpr_c = Memo1->toPlainText();
    s.CalculateWhere_c = Memo2->toPlainText();
    return true;
}

// Stores first and switches second: CurrentSubjectID must still name the old subject while
// storePanel runs, or the old values would land in the new record.
void TLSubjSetF::itemBecameCurrent(int row)
{
    if (changing_)
        return;
    if (!storePanel()) {
        // the subject whose panel holds a bad number stays current
        const int back = rowOfId(CurrentSubjectID);
        // Moving the selection back signals again; without the flag that would re-enter this
        // method and report the same bad number once more.
        changing_ = true;
        selectOnly(back);
        changing_ = false;
        return;
    }
    if (row < 0 || row >= ListView1->count())
        return;
    auto* s = ListView1->item(row).dataAs<TSubjectInfo>();
    if (!s)
        return;
    CurrentSubjectID = s->ID;
    currentCaption_ = ListView1->item(row).caption;
    showRecord(*s);
}

void TLSubjSetF::showRecord(const TSubjectInfo& s)
{
    ComboBox1->setCurrentIndex(s.SubjectKind);
    numbers_.at(0)->setText(QString::number(s.DecimalDigits));
    for (int i = 0; i < 7; ++i)
        numbers_.at(i + 1)->setText(QString::number(s.*SubjectNumberColumns[i].member));
    ComboBox2->setCurrentIndex(s.InputKind);
    Memo1->setPlainText(s.CalculateExpr_c);
    Memo2->setPlainText(s.CalculateWhere_c);
    // A combo box signals only when its index changes, so the explicit call covers a record with
    // the same kinds as the one before.
    updateEnabling();
}

// The number fields need type 0, and the formula part needs input kind 1 as well: type 1 with
// input kind 1 still greys the formula. Disabled fields keep their values, and storePanel reads
// and checks them all the same.
void TLSubjSetF::updateEnabling()
{
    const bool numeric = ComboBox1->currentIndex() == 0;
    const bool computed = numeric && ComboBox2->currentIndex() == 1;
    for (QLineEdit* e : numbers_)
        e->setEnabled(numeric);
    ComboBox2->setEnabled(numeric);
    for (QLabel* l : numberLabels_)
        l->setEnabled(numeric);
    for (QWidget* w : {static_cast<QWidget*>(Memo1), static_cast<QWidget*>(Memo2), static_cast<QWidget*>(LabelDefine),
                       static_cast<QWidget*>(LabelClear)})
        w->setEnabled(computed);
    for (QLabel* l : formulaLabels_)
        l->setEnabled(computed);
}

void TLSubjSetF::updateMenu()
{
    const bool selected = !ListView1->selectedRows().isEmpty();
    N2->setEnabled(selected);
    N3->setEnabled(selected);
}

void TLSubjSetF::AddSubjectClick()
{
    // The placeholder has to go before the first real subject is added, or it would stay in the
    // list as a row without a record.
    if (ListView1->count() > 0 && !ListView1->item(0).data)
        ListView1->removeItem(0);
    auto s = std::make_shared<TSubjectInfo>();
    // With loaded IDs 4 and 9 the new subject gets 10; in an empty list it gets 0, clear of the -1
    // that means no subject. The number only identifies the item within this dialog and is never
    // saved.
    s->ID = ++highestId_;
    ui::ListItem item;
    item.caption = UniqueCaption(QStringLiteral("新考试科目"), ListView1);
    item.imageIndex = 0;
    item.data = s;
    const int row = ListView1->addItem(std::move(item));
    selectOnly(row);
    itemBecameCurrent(row);
    ListView1->editCaption(row);
    updateMenu();
}

// True means the caption stays as it was. The row itself is left out of the comparison, so "Math"
// may become "math" as long as no other subject has that name.
bool TLSubjSetF::renameRefused(int row, QString& text)
{
    if (!ListView1->item(row).data)
        return true;
    const QString present = ListView1->item(row).caption;
    // Confirming the name unchanged is no rename; an emptied name keeps the present one.
    if (text == present || text.trimmed().isEmpty())
        return true;
    // The name is also the grade column's, and the engine's column names ignore letter case.
    if (DuplicateSubjectName(captionsExcept(row), text) >= 0) {
        ui::info(QStringLiteral("此科目已经存在，请重新命名考试科目！"), Title);
        return true;
    }
    return false;
}

QStringList TLSubjSetF::captionsExcept(int row) const
{
    QStringList out;
    for (int r = 0; r < ListView1->count(); ++r)
        if (r != row && ListView1->item(r).data)
            out << ListView1->item(r).caption;
    return out;
}

void TLSubjSetF::EditSubjectClick()
{
    const QList<int> rows = ListView1->selectedRows();
    if (!rows.isEmpty() && ListView1->item(rows.first()).data)
        ListView1->editCaption(rows.first());
}

// Takes the subject out of the list only; its database rows go when SaveSubjects no longer finds
// the name. The selected row may be the placeholder, hence the test of data.
void TLSubjSetF::DeleteSubjectClick()
{
    const QList<int> rows = ListView1->selectedRows();
    if (rows.isEmpty() || !ListView1->item(rows.first()).data)
        return;
    if (!ui::ask(QStringLiteral("真的要删除此科目吗？"), Title))
        return;
    const int row = rows.first();
    // Without this the panel would still count as belonging to the removed subject. With -1
    // storePanel has no target and drops the values still shown.
    if (ListView1->item(row).dataAs<TSubjectInfo>()->ID == CurrentSubjectID)
        CurrentSubjectID = -1;
    changing_ = true;
    ListView1->removeItem(row);
    changing_ = false;
    if (ListView1->count() == 0)
        showPlaceholder();
    updateMenu();
}

// Only positions change. The panel stays valid because it is tied to an ID, and the flag keeps the
// signals of the move from storing or reloading it. The new order takes effect as SubjectIndex on
// saving.
void TLSubjSetF::moveSubject(int row, int targetRow)
{
    if (row < 0 || row >= ListView1->count() || !ListView1->item(row).data || ListView1->count() < 2)
        return;
    changing_ = true;
    ListView1->moveRows({row}, targetRow);
    changing_ = false;
}

void TLSubjSetF::DefineClick()
{
    // The editor exists only for the length of this call, so nothing may keep a pointer to it
    // afterwards.
    TLExprEdtF editor(this);
    ui::showModal(editor);
}

// Clears the panel only; the record keeps its formula until storePanel next runs.
void TLSubjSetF::ClearClick()
{
    Memo1->clear();
    Memo2->clear();
}

QList<TSubjectInfo> TLSubjSetF::subjects() const
{
    QList<TSubjectInfo> out;
    for (int r = 0; r < ListView1->count(); ++r) {
        if (auto* s = ListView1->item(r).dataAs<TSubjectInfo>()) {
            TSubjectInfo copy = *s;
            // A rename changes the caption and not the record, so the record's own name may be out
            // of date. Correcting the copy leaves the item untouched.
            copy.SubjectName_c = ListView1->item(r).caption;
            out << copy;
        }
    }
    return out;
}

// The steps depend on their order: pending caption, panel, names, formulas, BeforeSave, then the
// save. Each failed check returns with the dialog open and nothing written, and accept() is
// reached only after a successful save.
void TLSubjSetF::OKClick()
{
    try {
        // a caption typed but not yet left counts, as if the user had pressed Enter
        ListView1->commitPendingEdit();
        // With no subject left OK just closes the dialog: nothing is written and SubjectsSaved is
        // not set.
        if (subjects().isEmpty()) {
            close();
            return;
        }
        if (!storePanel())
            return;
        // Taken after storePanel, so the values still in the panel are part of what is checked and
        // saved.
        const QList<TSubjectInfo> list = subjects();
        // Two subjects of one exam never share a name: each is a column of the grade table.
        QStringList names;
        for (const TSubjectInfo& s : list) {
            // Compares with the names before it only, so of two equal names the later one is
            // reported and selected.
            const int other = DuplicateSubjectName(names, s.SubjectName_c);
            if (s.SubjectName_c.trimmed().isEmpty() || other >= 0) {
                ui::info(s.SubjectName_c.trimmed().isEmpty()
                             ? QStringLiteral("考试科目的名称不能为空，请重新命名考试科目！")
                             : QStringLiteral("科目 “") + s.SubjectName_c +
                                   QStringLiteral("” 与其他科目重名，请重新命名考试科目！"),
                         Title);
                selectOnly(rowOfId(s.ID));
                return;
            }
            names << s.SubjectName_c;
        }
        // Held in an optional so that the wait cursor can be ended early, before BeforeSave runs.
        std::optional<ui::WaitCursor> wait(std::in_place);
        QStringList numeric;
        for (const TSubjectInfo& s : list)
            if (s.SubjectKind == 0)
                numeric << s.SubjectName_c;
        // Formulas are checked only where they are in use, for numeric subjects with computed
        // input. A formula left over in any other subject does not block the save.
        for (const TSubjectInfo& s : list) {
            if (s.SubjectKind != 0 || s.InputKind != 1)
                continue;
            if (!CheckSubjectFormula(LDmlF->ADOConnShared, numeric, s.SubjectName_c, s.CalculateExpr_c,
                                     s.CalculateWhere_c)) {
                ui::info(QStringLiteral("科目 “") + s.SubjectName_c + QStringLiteral("” 的计算公式或条件定义有误，请重新设置！"),
                         Title);
                selectOnly(rowOfId(s.ID));
                return;
            }
        }
        if (BeforeSave) {
            wait.reset();
            if (!BeforeSave())
                return;
        }
        SaveExamSubjects(LDmlF->LQySubjects, LDmlF->ADOConnShared, exam_, list);
        SubjectsSaved = true;
    } catch (const std::exception& e) {
        // Also shows the refusal RebuildGradeTable throws for a text grade. The transaction is
        // undone by then, and the dialog stays open with the edited list intact.
        ui::Application::showException(e);
        return;
    }
    accept();
}

} // namespace markvane
