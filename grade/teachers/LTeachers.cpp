/*
 * Runs the dialog that assigns teachers to the classes and subjects of one exam. Pivot, loaded in
 * the constructor, is the working copy: the grid shows its names, and picking from the popup menu,
 * typing into a cell or copying from another exam changes it. The OK button hands it to
 * SaveTeacherPivot. Grid column 0 holds the class, so grid column n belongs to index n - 1 in
 * Columns, Names and Codes. While filling_ is set, cell changes made by the program are not taken
 * for typing.
 */
#include "grade/teachers/LTeachers.h"

#include "framework/startup/LDml.h"
#include "platform/db/Query.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"

#include <QAction>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTableWidget>
#include <QVBoxLayout>

namespace markvane {

TLTeachersF::TLTeachersF(int examId, QWidget* parent) : QDialog(parent), ExamID(examId)
{
    setObjectName(QStringLiteral("LTeachersF"));
    setWindowTitle(QStringLiteral("考试任课教师设置"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    resize(720, 480);

    auto* layout = new QVBoxLayout(this);
    auto* header = new QWidget(this);
    header->setAutoFillBackground(true);
    QPalette pal = header->palette();
    pal.setColor(QPalette::Window, Qt::white);
    header->setPalette(pal);
    auto* headerLayout = new QHBoxLayout(header);
    auto* icon = new QLabel(header);
    icon->setPixmap(style()->standardIcon(QStyle::SP_DirHomeIcon).pixmap(32, 32));
    auto* text = new QLabel(QStringLiteral("设置考试任课教师。在下面的表格中，要设置某个班级某个科目的任课教师，请在相应的网格"
                                           "上点击鼠标右键，在弹出菜单上选择任课教师。"),
                            header);
    text->setWordWrap(true);
    headerLayout->addWidget(icon);
    headerLayout->addWidget(text, 1);
    layout->addWidget(header);

    // No rows are added or removed here: the grid keeps exactly the exam's classes.
    DBGrid1 = new QTableWidget(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->horizontalHeader()->setSectionsMovable(false);
    layout->addWidget(DBGrid1, 1);

    auto* bottom = new QHBoxLayout;
    Label1 = new QLabel(QStringLiteral("<a href=\"#\" style=\"color:blue; font-weight:bold\">从历史考试中调入…(<u>L</u>)</a>"),
                        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setCursor(Qt::PointingHandCursor);
    connect(Label1, &QLabel::linkActivated, this, [this] { Label1Click(); });
    // The underlined L in the label is plain markup and creates no shortcut, so Alt+L is set up
    // separately.
    connect(new QShortcut(QKeySequence(Qt::ALT | Qt::Key_L), this), &QShortcut::activated, this,
            [this] { Label1Click(); });
    bottom->addWidget(Label1);
    bottom->addStretch(1);
    Button1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    layout->addLayout(bottom);
    connect(Button1, &QPushButton::clicked, this, [this] {
        // If saving raises, accept() is not reached: the message is shown and the dialog stays
        // open with its entries.
        try {
            Button1Click();
        } catch (const std::exception& e) {
            ui::error(QString::fromUtf8(e.what()), QStringLiteral("提示"));
        }
    });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));

    ui::WaitCursor wait;
    db::Connection& c = LDmlF->ADOConnShared;
    Pivot = LoadTeacherPivot(c, ExamID);
    fillGrid();

    for (const TTeacher& t : ReadTeachers(c)) {
        QAction* a = PopupMenu1->addAction(t.TeacherName);
        a->setToolTip(t.CID);
        a->setStatusTip(t.CID);
        // The handler runs long after the loop, so it needs its own copies; t is a reference to an
        // element that is gone by then.
        const QString name = t.TeacherName, code = t.CID;
        connect(a, &QAction::triggered, this, [this, name, code] { pickTeacher(name, code); });
    }
    connect(DBGrid1, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        const QModelIndex index = DBGrid1->indexAt(p);
        // The class column and the empty area get no menu, and neither does any cell when there
        // are no teachers to offer.
        if (index.isValid() && index.column() > 0 && !PopupMenu1->isEmpty()) {
            // pickTeacher() writes to the current cell, and a right click need not have made this
            // cell current, so it is set before the menu opens.
            DBGrid1->setCurrentCell(index.row(), index.column());
            PopupMenu1->exec(DBGrid1->viewport()->mapToGlobal(p));
        }
    });

    db::Query exams(&c);
    exams.setSql(QStringLiteral("Select * from CExam"));
    exams.open();
    const QIcon examIcon = style()->standardIcon(QStyle::SP_FileIcon);
    for (exams.first(); !exams.eof(); exams.next()) {
        const int id = exams.fieldByName(QStringLiteral("ID")).value().toInt();
        // The exam being edited is left out, since copying it onto itself makes no sense.
        if (id == ExamID)
            continue;
        const QString name = exams.fieldByName(QStringLiteral("ExamName")).asString();
        QAction* a = PopupMenu2->addAction(examIcon, name);
        a->setData(id);
        connect(a, &QAction::triggered, this, [this, id, name] {
            try {
                copyFromExam(id, name);
            } catch (const std::exception& e) {
                ui::error(QString::fromUtf8(e.what()), QStringLiteral("提示"));
            }
        });
    }
    // This entry has no handler, so choosing it merely closes the menu.
    if (PopupMenu2->isEmpty())
        PopupMenu2->addAction(examIcon, QStringLiteral("没有可用的历史考试！"));

    // Typing into a cell changes the name only; its code stays that of the teacher picked there.
    connect(DBGrid1, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        // Skips cells written by fillGrid() and pickTeacher(), whose values come from Pivot
        // already. Column 0 has no place in Names: its index would be -1.
        if (filling_ || item->column() == 0)
            return;
        Pivot.Rows[item->row()].Names[item->column() - 1] = item->text();
    });

    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
}

// Rebuilds the whole grid from Pivot. It does not read the cells first, so text still being typed
// has to reach Pivot beforehand.
void TLTeachersF::fillGrid()
{
    filling_ = true;
    DBGrid1->clear();
    // One more than the subjects, for the class column: 3 subjects give 4 grid columns.
    DBGrid1->setColumnCount(int(Pivot.Columns.size()) + 1);
    DBGrid1->setRowCount(int(Pivot.Rows.size()));
    QStringList titles{QStringLiteral("班级")};
    for (const TTeacherPivot::Column& col : Pivot.Columns)
        titles << col.Name;
    // Has to follow clear(), which removes the header texts along with the cells.
    DBGrid1->setHorizontalHeaderLabels(titles);
    for (int r = 0; r < Pivot.Rows.size(); ++r) {
        const TTeacherPivot::Row& row = Pivot.Rows.at(r);
        auto* cls = new QTableWidgetItem(row.UnitCode_c);
        // Leaving out Qt::ItemIsEditable keeps the class from being typed over.
        cls->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        cls->setBackground(QColor(228, 230, 204));
        DBGrid1->setItem(r, 0, cls);
        // value() gives an empty text where a row holds fewer names than there are columns.
        for (int col = 0; col < Pivot.Columns.size(); ++col)
            DBGrid1->setItem(r, col + 1, new QTableWidgetItem(row.Names.value(col)));
    }
    filling_ = false;
}

void TLTeachersF::pickTeacher(const QString& name, const QString& code)
{
    const int r = DBGrid1->currentRow(), col = DBGrid1->currentColumn();
    // Column 0 is the class and has no teacher; without a current cell both numbers are -1.
    if (r < 0 || col < 1)
        return;
    // Code and name are set together so that they describe the same teacher. A pick in grid column
    // 3 goes to index 2 of both lists.
    Pivot.Rows[r].Codes[col - 1] = code;
    Pivot.Rows[r].Names[col - 1] = name;
    // Pivot has the name already, so the itemChanged handler is told to ignore this change.
    filling_ = true;
    DBGrid1->item(r, col)->setText(name);
    filling_ = false;
}

void TLTeachersF::copyFromExam(int examId, const QString& examName)
{
    if (!ui::ask(QStringLiteral("您真的要从 [") + examName + QStringLiteral("] 中调入任课教师信息吗？"),
                 QStringLiteral("提示")))
        return;
    ui::WaitCursor wait;
    CopyExamTeachers(LDmlF->ADOConnShared, Pivot, examId);
    // The cells hold copies of the names, so they show the copied teachers only after being filled
    // again.
    fillGrid();
}

void TLTeachersF::Label1Click()
{
    // Opens just below the label. popup() returns at once; the choice arrives later through the
    // handler of the chosen action.
    PopupMenu2->popup(Label1->mapToGlobal(QPoint(0, Label1->height())));
}

void TLTeachersF::Button1Click()
{
    ui::WaitCursor wait;
    // The order matters: the typed text passes through itemChanged into Pivot, and after the save
    // below it would come too late to be stored.
    DBGrid1->setCurrentItem(nullptr); // commits a cell being typed
    SaveTeacherPivot(LDmlF->ADOConnShared, Pivot, ExamID);
    accept();
}

} // namespace markvane
