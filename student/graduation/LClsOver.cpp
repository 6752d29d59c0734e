/*
 * Moves whole classes out of the current registry once their end date has come. The dialog's
 * constructor fills the left list from DueClasses, and MoveSelectedItems carries the choice to the
 * right list and enables the confirm button while that list has items. graduate() then asks, turns
 * to the second page and calls GraduateClass for one class after another, writing the outcome to
 * Memo1. Each call has its own transaction, so a failed class undoes nothing of the others. A
 * class's ID travels with its list item as a ClassRef; an item without one is the placeholder.
 */
#include "student/graduation/LClsOver.h"

#include "platform/ui/Application.h"
#include "student/changes/Unconvty.h"
#include "student/shell/ListWindowParts.h"
#include "framework/helpers/StepPages.h"
#include "framework/startup/LDml.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTextBlock>
#include <QVBoxLayout>

namespace rolvane {

// A class with a null OverDate fails the comparison and is therefore not due. A class ending today
// is.
QList<TOverClass> DueClasses(db::Connection& shared, const QDate& today)
{
    db::Query q(&shared);
    q.setSql(QStringLiteral("Select * from XClassStru where CodeKind=1 and OverDate<=:Today order by ID"));
    q.paramByName(QStringLiteral("Today")).setValue(today);
    q.open();
    QList<TOverClass> out;
    for (q.first(); !q.eof(); q.next())
        out.append({q.fieldByName(QStringLiteral("ID")).asInteger(), q.fieldByName(QStringLiteral("UnitCode_c")).asString()});
    return out;
}

// The order of steps matters: the copy reads XStudents and so must come before the delete, and the
// open records are closed from numbers and names read before those rows go. With 40 students of
// whom 3 have StudentKind 2, 40 rows are copied and returned, 37 are deleted and 3 stay. The
// second progress call follows the commit, so it reports (40, 40) only for stored work.
int GraduateClass(db::Connection& shared, int classId, const QDate& today,
                  const std::function<void(int, int)>& progress)
{
    // Every column the registry row has goes to the column of the same name; OverDate is the day.
    QStringList columns;
    // OverDate is left out because the insert names it itself, and naming it twice would make the
    // statement fail. A column added to XStudents must be added to XOverStudents as well, or the
    // insert fails.
    for (const QString& f : shared.fieldNames(QStringLiteral("XStudents")))
        if (f.compare(QLatin1String("OverDate"), Qt::CaseInsensitive) != 0)
            columns << db::quoteName(f);
    const QString list = columns.join(QLatin1Char(','));
    const QVariantMap params{{QStringLiteral("C"), classId}, {QStringLiteral("D"), today}};
    const int total =
        shared.scalar(QStringLiteral("Select Count(*) from XStudents where ClassID=:C"), {{QStringLiteral("C"), classId}}).toInt();
    if (progress)
        progress(0, total);
    shared.beginTransaction();
    try {
        const int copied = shared.execute(QStringLiteral("Insert Into XOverStudents (") + list + QStringLiteral(", OverDate) Select ")
                                              + list + QStringLiteral(", :D From XStudents Where ClassID=:C"),
                                          params);
        // Those not attending keep their registry rows; the others leave, and no return can ever
        // close their open records (a lent-out student's lending) afterwards.
        db::Query leaving(&shared);
        // In SQL a null StudentKind makes <>2 neither true nor false, so it needs its own test.
        // The delete below repeats this condition and the two must stay alike, or records would be
        // closed for students who keep their rows.
        leaving.setSql(QStringLiteral("Select StudentNo, Name From XStudents Where ClassID=:C and (StudentKind<>2 or "
                                      "StudentKind is null)"));
        leaving.paramByName(QStringLiteral("C")).setValue(classId);
        leaving.open();
        // The pairs are gathered first and the query closed, so that CloseOpenRecords and the
        // delete do not run while it is still reading XStudents.
        QList<QPair<QString, QString>> gone;
        for (leaving.first(); !leaving.eof(); leaving.next())
            gone.append({leaving.fieldByName(QStringLiteral("StudentNo")).asString(),
                         leaving.fieldByName(QStringLiteral("Name")).asString()});
        leaving.close();
        for (const auto& [number, name] : gone)
            CloseOpenRecords(&shared, number, name);
        shared.execute(QStringLiteral("Delete From XStudents Where ClassID=:C and (StudentKind<>2 or StudentKind is null)"),
                       {{QStringLiteral("C"), classId}});
        shared.execute(QStringLiteral("Update XClassStru Set CodeKind=2 Where ID=:C"), {{QStringLiteral("C"), classId}});
        shared.commit();
        if (progress)
            progress(copied, total);
        return copied;
    } catch (...) {
        // Takes back the copy and the delete together, then hands the error on to graduate(),
        // which prints it under the class.
        shared.rollback();
        throw;
    }
}

namespace {

// What a list item carries for a real class. The moves and the graduation tell a class from the
// placeholder by whether this is present, so a new kind of item must keep to that.
struct ClassRef {
    int ID;
};

ui::ListView* makeList(QWidget* parent, const char* name, const QString& caption)
{
    auto* v = new ui::ListView(parent);
    v->setObjectName(QString::fromLatin1(name));
    v->setViewStyle(ui::ListView::ViewStyle::Report);
    v->setColumns({caption}, {220});
    v->setMultiSelect(true);
    v->setImages({QApplication::style()->standardIcon(QStyle::SP_DirIcon),
                  QApplication::style()->standardIcon(QStyle::SP_MessageBoxInformation)});
    v->setDragEnabled(true);
    return v;
}

} // namespace

TLClsOverF::TLClsOverF(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("LClsOverF"));
    setWindowTitle(QStringLiteral("班级毕业管理"));
    Notebook1 = fw::NewStepPages(this);

    Step1 = fw::AddStepPage(Notebook1, "Step1");
    auto* l1 = new QVBoxLayout(Step1);
    Label1 = new QLabel(QStringLiteral("选定当前要毕业的班级，进行班级毕业处理。请注意：班级在毕业以后，管理学生学籍时将看不到此班级。"), Step1);
    Label1->setWordWrap(true);
    Label2 = new QLabel(QStringLiteral("请在下面的列表中选择要毕业的班级。"), Step1);
    l1->addWidget(Label1);
    l1->addWidget(Label2);
    auto* lists = new QHBoxLayout;
    ListView1 = makeList(Step1, "ListView1", QStringLiteral("当前可以毕业的班级"));
    ListView2 = makeList(Step1, "ListView2", QStringLiteral("确定要毕业的班级"));
    auto* buttons = new QVBoxLayout;
    auto button = [](QWidget* parent, const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    BtnRight = button(Step1, "BtnRight", QStringLiteral(">"));
    BtnAllRight = button(Step1, "BtnAllRight", QStringLiteral(">>"));
    BtnLeft = button(Step1, "BtnLeft", QStringLiteral("<"));
    BtnAllLeft = button(Step1, "BtnAllLeft", QStringLiteral("<<"));
    buttons->addStretch();
    for (QPushButton* b : {BtnRight, BtnAllRight, BtnLeft, BtnAllLeft})
        buttons->addWidget(b);
    buttons->addStretch();
    lists->addWidget(ListView1, 1);
    lists->addLayout(buttons);
    lists->addWidget(ListView2, 1);
    l1->addLayout(lists, 1);
    auto* bottom1 = new QHBoxLayout;
    BtnOk = button(Step1, "BtnOk", QStringLiteral("确定毕业(&O)"));
    BtnCancel = button(Step1, "BtnCancel", QStringLiteral("取消(&C)"));
    bottom1->addStretch();
    bottom1->addWidget(BtnOk);
    bottom1->addWidget(BtnCancel);
    l1->addLayout(bottom1);

    Step2 = fw::AddStepPage(Notebook1, "Step2");
    auto* l2 = new QVBoxLayout(Step2);
    Label3 = new QLabel(QStringLiteral("正在进行班级毕业处理……"), Step2);
    Memo1 = new QPlainTextEdit(Step2);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    ProgressBar1 = new QProgressBar(Step2);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    l2->addWidget(Label3);
    l2->addWidget(Memo1, 1);
    l2->addWidget(ProgressBar1);
    auto* bottom2 = new QHBoxLayout;
    BtnClose = button(Step2, "BtnClose", QStringLiteral("关闭(&C)"));
    BtnHelp = button(Step2, "BtnHelp", QStringLiteral("帮助(&H)"));
    BtnHelp->setEnabled(false); // there is no help to show
    // Closing by this button stays off until graduate() has gone through the whole list.
    BtnClose->setEnabled(false);
    bottom2->addStretch();
    bottom2->addWidget(BtnClose);
    bottom2->addWidget(BtnHelp);
    l2->addLayout(bottom2);

    BtnOk->setEnabled(false);
    ConnectListPicker(this, ListView1, ListView2, BtnRight, BtnLeft, BtnAllRight, BtnAllLeft,
                      [this](ui::ListView* source, ui::ListView* target) { MoveSelectedItems(source, target); });
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnOk, &QPushButton::clicked, this, ui::guarded(this, &TLClsOverF::graduate));
    resize(620, 420);
    Notebook1->setCurrentWidget(Step1);
    loadClasses();
}

void TLClsOverF::loadClasses()
{
    ui::WaitCursor wait;
    ListView1->clear();
    if (!LDmlF)
        return;
    const QList<TOverClass> classes = DueClasses(LDmlF->ADOConnShared, QDate::currentDate());
    for (const TOverClass& c : classes) {
        ui::ListItem it;
        it.caption = c.name;
        it.imageIndex = 0;
        it.data = std::make_shared<ClassRef>(ClassRef{c.ID});
        ListView1->addItem(std::move(it));
    }
    // This line gets no data, which keeps MoveSelectedItems from carrying it over and so keeps the
    // confirm button off.
    if (classes.isEmpty()) {
        ui::ListItem it;
        it.caption = QStringLiteral("当前没有可毕业的班级！");
        it.imageIndex = 1;
        ListView1->addItem(std::move(it));
    }
}

// Rows are taken from the last to the first, because taking one shifts those below it; this relies
// on selectedRows() being ascending. For rows 1 and 3, row 3 is taken first, then row 1, and the
// reversed second loop appends them as 1, 3, keeping their order. The button state is renewed even
// when nothing was moved.
void TLClsOverF::MoveSelectedItems(ui::ListView* source, ui::ListView* target)
{
    if (!source->isEmpty() && source->item(0).data) {
        const QList<int> rows = source->selectedRows();
        std::vector<ui::ListItem> taken;
        for (int i = int(rows.size()) - 1; i >= 0; --i)
            taken.push_back(source->takeItem(rows.at(i)));
        for (auto it = taken.rbegin(); it != taken.rend(); ++it)
            target->addItem(std::move(*it));
    }
    BtnOk->setEnabled(ListView2->count() > 0);
}

// Writes through a cursor at the end of the document, since appendPlainText would start a new
// paragraph and part the result from its class name. The user's own cursor is not moved.
void TLClsOverF::appendToLastLine(const QString& text)
{
    QTextCursor c(Memo1->document());
    c.movePosition(QTextCursor::End);
    c.insertText(text);
}

void TLClsOverF::graduate()
{
    QStringList names;
    for (int i = 0; i < ListView2->count(); ++i)
        names << ListView2->item(i).caption;
    if (!ui::ask(QStringLiteral("真的要将班级\r\n\n[") + names.join(QLatin1Char(',')) + QStringLiteral("]\r\n\n毕业吗？"),
                 QStringLiteral("提示")))
        return;
    {
        ui::WaitCursor wait;
        Notebook1->setCurrentWidget(Step2);
        const QDate today = QDate::currentDate();
        for (int i = 0; i < ListView2->count(); ++i) {
            const ui::ListItem& item = ListView2->item(i);
            const auto* ref = item.dataAs<ClassRef>();
            if (!ref)
                continue;
            Memo1->appendPlainText(QStringLiteral("正在对班级 [") + item.caption + QStringLiteral("] 进行毕业处理……………"));
            // The loop keeps the event loop from running, so the new line has to be drawn by hand
            // before the database work starts.
            repaint();
            try {
                GraduateClass(LDmlF->ADOConnShared, ref->ID, today, [this](int done, int total) {
                    // QProgressBar shows a busy indicator for the range 0 to 0, so an empty class
                    // gets the range 0 to 1. A class of 40 goes from 0 to 40 in one step, as
                    // GraduateClass reports only before and after its work.
                    ProgressBar1->setRange(0, qMax(total, 1));
                    ProgressBar1->setValue(done);
                });
                appendToLastLine(QStringLiteral("完成！"));
            } catch (const std::exception& e) {
                // This class stays as it was; the others go on.
                appendToLastLine(QStringLiteral("失败！"));
                Memo1->appendPlainText(QString::fromUtf8(e.what()));
            }
            Memo1->appendPlainText(QStringLiteral("----"));
        }
    }
    ui::info(QStringLiteral("班级毕业处理完成！"), QStringLiteral("提示"));
    BtnClose->setEnabled(true);
}

} // namespace rolvane
