#include "grade/exams/LMultIpt.h"
#include "grade/exams/ExamWork.h"
#include "grade/exams/LExamMang.h"

#include "framework/LDml.h"
#include "framework/ValueTable.h"
#include "platform/db/Error.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStyle>
#include <QTreeView>
#include <QVBoxLayout>

namespace markvane {

namespace {
const QString Title = QStringLiteral("提示");
}

bool IsWholeGrade(const QString& text)
{
    static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
    return whole.match(text).hasMatch();
}

void WriteBatchGrades(db::Query& temp, const QString& workingCopy, const QList<BatchGradeValue>& values,
                      const QList<qlonglong>& studentIds)
{
    if (values.isEmpty() || studentIds.isEmpty())
        return;
    QStringList ids;
    for (qlonglong id : studentIds)
        ids << QString::number(id);
    const QString list = QStringLiteral("(") + ids.join(QLatin1Char(',')) + QStringLiteral(")");
    db::Connection* c = temp.connection();
    c->beginTransaction();
    try {
        for (const BatchGradeValue& v : values) {
            temp.close();
            temp.setSql(QStringLiteral("Update ") + db::quoteName(workingCopy) + QStringLiteral(" Set ") +
                        db::quoteName(v.column) + QStringLiteral("=:AValue Where ID in ") + list);
            temp.paramByName(QStringLiteral("AValue")).setValue(v.value);
            temp.execSQL();
        }
        c->commit();
    } catch (...) {
        c->rollback();
        throw;
    }
}

QString TLMultIptF::SkipValue() { return wizard::skipValue(); }

TLMultIptF::TLMultIptF(TLExamMangF* owner)
    : QDialog(owner), owner_(owner), data_(owner ? owner->CurDataSet : nullptr)
{
    setObjectName(QStringLiteral("LMultIptF"));
    setWindowTitle(QStringLiteral("批量录入向导"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint);
    auto* l = new QVBoxLayout(this);
    Notebook1 = new QStackedWidget(this);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    l->addWidget(Notebook1);
    auto button = [](QWidget* parent, const char* name, const QString& caption) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    const QIcon header = style()->standardIcon(QStyle::SP_MessageBoxInformation);

    Step1 = new QWidget(Notebook1);
    Step1->setObjectName(QStringLiteral("Step1"));
    auto* p1 = new QVBoxLayout(Step1);
    auto* head1 = new QHBoxLayout;
    auto* icon1 = new QLabel(Step1);
    icon1->setPixmap(header.pixmap(32, 32));
    head1->addWidget(icon1, 0, Qt::AlignTop);
    auto* texts1 = new QVBoxLayout;
    Label1 = new QLabel(QStringLiteral("欢迎使用数据批量录入向导！在此向导中，您可以选择多个学生，对他们进行多列数据录入工作。"), Step1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label2 = new QLabel(QStringLiteral("请在下面的列表中选择要录入数据的学生。"), Step1);
    Label2->setObjectName(QStringLiteral("Label2"));
    texts1->addWidget(Label1);
    texts1->addWidget(Label2);
    head1->addLayout(texts1, 1);
    p1->addLayout(head1);

    auto list = [this](const char* name, const QString& caption) {
        auto* v = new ui::ListView(Step1);
        v->setObjectName(QString::fromLatin1(name));
        v->setViewStyle(ui::ListView::ViewStyle::Report);
        v->setColumns({caption}, {250});
        v->setImages({style()->standardIcon(QStyle::SP_FileIcon)});
        v->setMultiSelect(true);
        v->setDragEnabled(true);
        return v;
    };
    auto* lists = new QHBoxLayout;
    ListView1 = list("ListView1", QStringLiteral("可供录入的学生名单"));
    ListView2 = list("ListView2", QStringLiteral("确定录入的学生名单"));
    lists->addWidget(ListView1, 1);
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    SpeedButton1 = button(Step1, "SpeedButton1", QStringLiteral(">"));
    SpeedButton2 = button(Step1, "SpeedButton2", QStringLiteral(">>"));
    SpeedButton3 = button(Step1, "SpeedButton3", QStringLiteral("<"));
    SpeedButton4 = button(Step1, "SpeedButton4", QStringLiteral("<<"));
    SpeedButton2->setProperty("tag", 1);
    SpeedButton4->setProperty("tag", 1);
    for (QPushButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4}) {
        b->setFixedWidth(40);
        moves->addWidget(b);
    }
    moves->addStretch();
    lists->addLayout(moves);
    lists->addWidget(ListView2, 1);
    p1->addLayout(lists, 1);
    auto* row1 = new QHBoxLayout;
    row1->addStretch();
    Button2 = button(Step1, "Button2", QStringLiteral("下一步&>>"));
    Button2->setEnabled(false);
    Button3 = button(Step1, "Button3", QStringLiteral("取消(&C)"));
    row1->addWidget(Button2);
    row1->addWidget(Button3);
    p1->addLayout(row1);
    Notebook1->addWidget(Step1);

    ListView1->acceptDropsFrom(ListView2);
    ListView2->acceptDropsFrom(ListView1);
    ListView1->onDrop = [this](ui::ListView* source, int) { MoveSelectedItems(source, ListView1); };
    ListView2->onDrop = [this](ui::ListView* source, int) { MoveSelectedItems(source, ListView2); };

    Step2 = new QWidget(Notebook1);
    Step2->setObjectName(QStringLiteral("Step2"));
    auto* p2 = new QVBoxLayout(Step2);
    auto* head2 = new QHBoxLayout;
    auto* icon2 = new QLabel(Step2);
    icon2->setPixmap(header.pixmap(32, 32));
    head2->addWidget(icon2, 0, Qt::AlignTop);
    Label3 = new QLabel(QStringLiteral("设置要进行录入列，以及要在列中录入的值。"), Step2);
    Label3->setObjectName(QStringLiteral("Label3"));
    head2->addWidget(Label3, 1);
    p2->addLayout(head2);
    DBGrid1 = new ui::DBGrid(Step2);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setIndicator(false);
    DBGrid1->setAllowInsert(false);
    DBGrid1->setAllowDelete(false);
    DBGrid1->viewport()->installEventFilter(this);
    p2->addWidget(DBGrid1, 1);
    auto* row2 = new QHBoxLayout;
    row2->addStretch();
    Button6 = button(Step2, "Button6", QStringLiteral("执行(&E)"));
    Button7 = button(Step2, "Button7", QStringLiteral("取消(&C)"));
    row2->addWidget(Button6);
    row2->addWidget(Button7);
    p2->addLayout(row2);
    Notebook1->addWidget(Step2);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));

    connect(SpeedButton1, &QPushButton::clicked, this, &TLMultIptF::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TLMultIptF::SpeedButton2Click);
    connect(SpeedButton3, &QPushButton::clicked, this, &TLMultIptF::SpeedButton3Click);
    connect(SpeedButton4, &QPushButton::clicked, this, &TLMultIptF::SpeedButton4Click);
    auto guarded = [this](void (TLMultIptF::*h)()) {
        return [this, h] {
            try {
                (this->*h)();
            } catch (const std::exception& e) {
                ui::Application::showException(e);
            }
        };
    };
    connect(Button2, &QPushButton::clicked, this, guarded(&TLMultIptF::Button2Click));
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button6, &QPushButton::clicked, this, guarded(&TLMultIptF::Button6Click));
    connect(Button7, &QPushButton::clicked, this, &QDialog::reject);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (!index.isValid() || index.column() != 1)
            return;
        BuildValueMenu(index.row());
        if (QAction* chosen = PopupMenu1->exec(lastMouseUp_))
            PickValue(index.row(), chosen->text());
    });

    resize(651, 437);
    Notebook1->setCurrentWidget(Step1);
    // The workbench's grid must not follow the pass over its rows.
    if (data_) {
        data_->disableControls();
        if (data_->active()) {
            db::Field& id = data_->fieldByName(QStringLiteral("ID"));
            db::Field& no = data_->fieldByName(QStringLiteral("StudentNo"));
            db::Field& name = data_->fieldByName(QStringLiteral("Name"));
            for (data_->first(); !data_->eof(); data_->next()) {
                ui::ListItem it;
                it.caption = QStringLiteral("[") + no.asString() + QStringLiteral("]") + name.asString();
                it.imageIndex = 0;
                it.data = std::make_shared<qlonglong>(id.asLargeInt());
                ListView1->addItem(std::move(it));
            }
        }
    }
}

TLMultIptF::~TLMultIptF()
{
    DBGrid1->setDataset(nullptr);
    ClientDataSet1.close();
    if (data_)
        data_->enableControls();
}

void TLMultIptF::MoveSelectedItems(ui::ListView* from, ui::ListView* to)
{
    if (from && to && from != to)
        from->moveSelectedTo(*to);
    Button2->setEnabled(ListView2->count() > 0);
}

void TLMultIptF::SpeedButton1Click() { MoveSelectedItems(ListView1, ListView2); }

void TLMultIptF::SpeedButton2Click()
{
    ListView1->selectAll();
    MoveSelectedItems(ListView1, ListView2);
}

void TLMultIptF::SpeedButton3Click() { MoveSelectedItems(ListView2, ListView1); }

void TLMultIptF::SpeedButton4Click()
{
    ListView2->selectAll();
    MoveSelectedItems(ListView2, ListView1);
}

QList<qlonglong> TLMultIptF::chosenIds() const
{
    QList<qlonglong> ids;
    for (int i = 0; i < ListView2->count(); ++i)
        if (const auto* id = ListView2->item(i).dataAs<qlonglong>())
            ids << *id;
    return ids;
}

void TLMultIptF::createValueTable()
{
    DBGrid1->setDataset(nullptr);
    wizard::createValueTable(ClientDataSet1, building_);
}

void TLMultIptF::AddValueRow(const QString& f1, const QString& f2, const QString& f3)
{
    wizard::addValueRow(ClientDataSet1, building_, f1, f2, f3);
}

void TLMultIptF::Button2Click()
{
    if (ListView2->count() == 0)
        return;
    ui::WaitCursor wait;
    createValueTable();
    db::Query& subjects = LDmlF->LQySubjects;
    if (subjects.active()) {
        for (subjects.first(); !subjects.eof(); subjects.next()) {
            if (subjects.fieldByName(QStringLiteral("InputKind")).asInteger() == 1)
                continue;
            AddValueRow(subjects.fieldByName(QStringLiteral("SubjectName_c")).asString(), SkipValue(),
                        QString::number(subjects.fieldByName(QStringLiteral("SubjectKind")).asInteger()));
        }
    }
    ClientDataSet1.first();
    DBGrid1->setDataset(&ClientDataSet1);
    ui::GridColumn name;
    name.fieldName = QStringLiteral("F1");
    name.title = QStringLiteral("列名");
    name.readOnly = true;
    name.width = 150;
    name.color = QColor(209, 223, 224);
    ui::GridColumn value;
    value.fieldName = QStringLiteral("F2");
    value.title = QStringLiteral("录入值");
    value.width = 450;
    DBGrid1->setColumns({name, value});
    Notebook1->setCurrentWidget(Step2);
    Button6->setDefault(true);
}

void TLMultIptF::BuildValueMenu(int row)
{
    PopupMenu1->clear();
    if (row < 0 || row >= ClientDataSet1.recordCount())
        return;
    const int f3 = ClientDataSet1.fieldByName(QStringLiteral("F3")).index();
    if (ClientDataSet1.valueAt(row, f3).toString().toInt() == 1) {
        db::Query& codes = LDmlF->ADOQyCodes;
        codes.close();
        codes.paramByName(QStringLiteral("ACodeTypeName")).setValue(QStringLiteral("考查成绩标准"));
        codes.open();
        for (codes.first(); !codes.eof(); codes.next())
            PopupMenu1->addAction(codes.fieldByName(QStringLiteral("CodeValue")).asString());
        codes.close();
    }
    PopupMenu1->addSeparator();
    PopupMenu1->addAction(SkipValue());
}

void TLMultIptF::PickValue(int row, const QString& caption) { wizard::pickValue(ClientDataSet1, row, caption); }

bool TLMultIptF::eventFilter(QObject* o, QEvent* e)
{
    if (o == DBGrid1->viewport() && e->type() == QEvent::MouseButtonRelease)
        lastMouseUp_ = static_cast<QMouseEvent*>(e)->globalPosition().toPoint();
    return QDialog::eventFilter(o, e);
}

void TLMultIptF::Button6Click()
{
    if (!data_ || !owner_ || !ClientDataSet1.active())
        return;
    if (DBGrid1->isEditing() && !DBGrid1->postEdit())
        return;
    if (ClientDataSet1.state() != db::Dataset::State::Browse)
        ClientDataSet1.post();

    QList<BatchGradeValue> values;
    {
        ui::WaitCursor wait;
        ClientDataSet1.disableControls();
        const int f2 = ClientDataSet1.fieldByName(QStringLiteral("F2")).index();
        ClientDataSet1.setFilterFunction([f2](db::Dataset& d) { return d.field(f2).asString() != SkipValue(); });
        ClientDataSet1.setFiltered(true);
        struct Restore {
            ds::MemTable& t;
            ~Restore()
            {
                t.setFiltered(false);
                t.setFilterFunction(nullptr);
                t.enableControls();
            }
        } restore{ClientDataSet1};

        if (ClientDataSet1.recordCount() == 0) {
            ui::info(QStringLiteral("不能执行！您至少要设置一列的值。"), Title);
            return;
        }
        for (ClientDataSet1.first(); !ClientDataSet1.eof(); ClientDataSet1.next()) {
            const QString column = ClientDataSet1.fieldByName(QStringLiteral("F1")).asString();
            const QString value = ClientDataSet1.fieldByName(QStringLiteral("F2")).asString();
            if (ClientDataSet1.fieldByName(QStringLiteral("F3")).asString().toInt() == 0) {
                if (!IsWholeGrade(value)) {
                    ui::info(QStringLiteral("你录入的成绩数据有误，请重新录入！"), Title);
                    return;
                }
                values.push_back({column, QVariant(value.toLongLong())});
            } else {
                values.push_back({column, QVariant(value)});
            }
        }
        if (!ui::ask(QStringLiteral("真的要执行吗？"), Title))
            return;

        WriteBatchGrades(*owner_->LQyTemp, WorkingCopyName(owner_->CurExam), values, chosenIds());

        // The same statement again; a reopen takes the read-only marks from the table, so the grid's are kept.
        QStringList readOnly;
        for (int i = 0; i < data_->fieldCount(); ++i)
            if (data_->field(i).readOnly())
                readOnly << data_->field(i).fieldName();
        data_->close();
        data_->open();
        for (const QString& name : readOnly)
            if (db::Field* f = data_->findField(name))
                f->setReadOnly(true);
        data_->first();
        owner_->setChanged(owner_->CurExam.ID, 1);
    }
    ui::info(QStringLiteral("批量录入工作执行完成！"), Title);
    accept();
}

} // namespace markvane
