/*
 * Shows one admitted student in entry widgets and writes them to the admission list query. The
 * mode and the column list are read once, in the constructor. That column list drives both
 * directions: fillFromRow and save walk it and find the widget for a column by object name, with
 * the birth date handled apart because it is split over three edits. Enter moves through the
 * inputs by way of eventFilter and saves from the last one.
 */
#include "student/admission/DNewMdiStu.h"

#include "framework/startup/LDml.h"
#include "platform/db/Query.h"
#include "platform/text/Dates.h"
#include "platform/ui/Application.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TextLimit.h"
#include "student/admission/DToSchl.h"
#include "student/shell/DateParts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <iterator>
#include <stdexcept>

namespace rolvane {

namespace {

const QString BornDateField = QStringLiteral("BornDate");

db::Query& list() { return LDmlF->ADOQyToSchl; }

// The grid's columns when the dialog runs without its list window.
QStringList defaultColumns()
{
    // HouseHolderName is spelled with another capital than the widget HouseholderName. They still
    // meet because comboFor and editFor compare without regard to case.
    return {"Name", "Sex", "BornDate", "Folk", "NativePlace", "PoliticsInfo", "HouseHolderName", "HomeAddress",
            "Tel", "Postalcode", "Score"};
}

bool isEnter(const QKeyEvent* k) { return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter; }

// A text the field already holds is shown whole, even where it is longer than users may type.
void setEditText(QLineEdit* edit, const QString& text) { edit->setText(text); }

void showError(const QString& text) { ui::Application::showException(std::runtime_error(text.toStdString())); }

} // namespace

TDNewMdiStuF::TDNewMdiStuF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("DNewMdiStuF"));
    // Without the list window addMode_ keeps its default of true, so the dialog adds rows.
    if (DToSchlF) {
        addMode_ = DToSchlF->AddMode;
        columnFields_ = DToSchlF->ColumnFields;
    } else {
        columnFields_ = defaultColumns();
    }

    auto* grid = new QGridLayout;
    // The object name is functional: editFor and comboFor match it against column names, so
    // renaming a widget detaches it from its column. The event filter brings the Enter, digit and
    // date handling.
    auto edit = [&](const char* name, int length, bool numeric = false) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        ui::limitText(e, length, numeric ? QStringLiteral("[0-9.]*") : QString());
        e->installEventFilter(this);
        return e;
    };
    auto combo = [&](const char* name, int length) {
        auto* c = new QComboBox(this);
        c->setObjectName(QString::fromLatin1(name));
        c->setEditable(true);
        // Typed text counts as the value without joining the list. The filter goes on both the
        // combo and its inner edit, so Enter is caught whichever of them receives the key.
        c->setInsertPolicy(QComboBox::NoInsert);
        ui::limitText(c->lineEdit(), length);
        c->installEventFilter(this);
        c->lineEdit()->installEventFilter(this);
        return c;
    };
    auto label = [&](const QString& text, int row, int column) {
        auto* l = new QLabel(text, this);
        grid->addWidget(l, row, column);
        return l;
    };

    Name = edit("Name", 12);
    Sex = combo("Sex", 2);
    Sex->addItems({QStringLiteral("男"), QStringLiteral("女")});
    BornDate1 = edit("BornDate1", 4, true);
    BornDate2 = edit("BornDate2", 2, true);
    BornDate3 = edit("BornDate3", 2, true);
    Folk = combo("Folk", 20);
    NativePlace = combo("NativePlace", 50);
    PoliticsInfo = combo("PoliticsInfo", 20);
    HouseholderName = edit("HouseholderName", 12);
    Tel = edit("Tel", 18);
    Postalcode = edit("Postalcode", 6, true);
    HomeAddress = edit("HomeAddress", 40);
    Score = edit("Score", 4, true);

    auto* date = new QHBoxLayout;
    date->setSpacing(2);
    date->addWidget(BornDate1, 2);
    date->addWidget(BornDate2, 1);
    date->addWidget(BornDate3, 1);
    // The form's rows, two fields to a row: the caption, the field it names, and what stands right of
    // the caption when that is more than the field (the birth date's three parts) or wider (the address).
    struct Cell {
        QString caption;
        QWidget* field = nullptr;
        QLayout* parts = nullptr;
        int span = 1;
    };
    const Cell cells[][2] = {
        {{QStringLiteral("姓    名："), Name}, {QStringLiteral("性    别："), Sex}},
        {{QStringLiteral("出生日期："), BornDate1, date}, {QStringLiteral("民    族："), Folk}},
        {{QStringLiteral("籍    贯："), NativePlace}, {QStringLiteral("政治面貌："), PoliticsInfo}},
        {{QStringLiteral("家长姓名："), HouseholderName}, {QStringLiteral("联系电话："), Tel}},
        {{QStringLiteral("邮政编码："), Postalcode}, {QStringLiteral("入学总分："), Score}},
        {{QStringLiteral("家庭地址："), HomeAddress, nullptr, 3}, {}},
    };
    // column is the caption's grid column, 0 or 2, and column / 2 picks the cell; the field goes
    // one column further right. The address spans columns 1 to 3, and the empty cell beside it is
    // skipped by its null field.
    for (int row = 0; row < int(std::size(cells)); ++row)
        for (int column = 0; column < 4; column += 2) {
            const Cell& c = cells[row][column / 2];
            if (!c.field)
                continue;
            label(c.caption, row, column)->setBuddy(c.field);
            if (c.parts)
                grid->addLayout(c.parts, row, column + 1);
            else
                grid->addWidget(c.field, row, column + 1, 1, c.span);
        }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    Button1 = new QPushButton(QStringLiteral("新增(&N)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* l = new QVBoxLayout(this);
    l->addLayout(grid);
    l->addSpacing(8);
    l->addLayout(buttons);

    // Score comes last among the inputs although the grid shows it above the address. Enter
    // follows this order, and eventFilter saves when it is pressed in Score.
    QWidget* order[] = {Name, Sex, BornDate1, BornDate2, BornDate3, Folk, NativePlace, PoliticsInfo,
                        HouseholderName, Tel, Postalcode, HomeAddress, Score, Button1, Button2};
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    connect(Button1, &QPushButton::clicked, this, [this] { guarded(&TDNewMdiStuF::save); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(Name, &QLineEdit::textChanged, this, &TDNewMdiStuF::nameChanged);

    // Has to run before fillFromRow, because it selects the first code in each combo and would
    // overwrite the row's values.
    fillCodes();
    if (addMode_) {
        setWindowTitle(QStringLiteral("新增"));
    } else {
        fillFromRow();
        const db::Query& q = list();
        const QString name = q.active() && !q.isEmpty() ? q.fieldByName(QStringLiteral("Name")).asString() : QString();
        setWindowTitle(QStringLiteral("修改〖") + name + QStringLiteral("〗……"));
        Button1->setText(QStringLiteral("修改(&M)"));
    }
    Button1->setEnabled(!Name->text().isEmpty());
    resize(520, sizeHint().height());
    Name->setFocus();
}

// Runs a command and shows what it throws. save rethrows database errors and is started from a
// slot and from the event filter, where an exception must not travel on into Qt.
void TDNewMdiStuF::guarded(void (TDNewMdiStuF::*command)())
{
    try {
        (this->*command)();
    } catch (const std::exception& e) {
        ui::Application::showException(e);
    }
}

// Fills the four combos from the code table through the shared query ADOQyTemp. One statement
// serves them all, reopened with a new parameter for each list.
void TDNewMdiStuF::fillCodes()
{
    db::Query& q = LDmlF->ADOQyTemp;
    const QString previous = q.sql().text();
    // Puts the shared query's former text back when the function ends, also when open throws. It
    // refers to previous, which is declared earlier and therefore outlives it.
    struct Restore {
        db::Query& q;
        const QString& sql;
        ~Restore()
        {
            q.close();
            q.setSql(sql);
        }
    } restore{q, previous};
    q.close();
    q.setSql(QStringLiteral("Select CodeValue From XCodeData Where CodeTypeName=:ACodeTypeName and "
                            "CodeValue<>'#Keep Kind#' Order by ID"));
    const std::pair<QComboBox*, const char*> lists[] = {
        {Sex, "性别"}, {NativePlace, "籍贯"}, {Folk, "民族"}, {PoliticsInfo, "政治面貌"}};
    for (const auto& [box, type] : lists) {
        q.close();
        q.paramByName(QStringLiteral("ACodeTypeName")).setValue(QString::fromUtf8(type));
        q.open();
        QStringList values;
        for (q.first(); !q.eof(); q.next())
            values << q.fieldByName(QStringLiteral("CodeValue")).asString();
        box->clear();
        box->addItems(values);
        // The first code in ID order becomes the default; a list without codes has no current
        // item.
        box->setCurrentIndex(values.isEmpty() ? -1 : 0);
    }
}

QComboBox* TDNewMdiStuF::comboFor(const QString& field) const
{
    for (QComboBox* c : {Sex, Folk, NativePlace, PoliticsInfo})
        if (c->objectName().compare(field, Qt::CaseInsensitive) == 0)
            return c;
    return nullptr;
}

QLineEdit* TDNewMdiStuF::editFor(const QString& field) const
{
    for (QLineEdit* e : {Name, HouseholderName, Tel, Postalcode, HomeAddress, Score})
        if (e->objectName().compare(field, Qt::CaseInsensitive) == 0)
            return e;
    return nullptr;
}

// Loads the current row into the widgets. A closed or empty list, and columns missing from the
// query or without a widget, are passed over silently, which leaves the code defaults or blanks in
// place.
void TDNewMdiStuF::fillFromRow()
{
    const db::Query& q = list();
    if (!q.active() || q.isEmpty())
        return;
    for (const QString& name : columnFields_) {
        const db::Field* f = q.findField(name);
        if (!f)
            continue;
        if (name.compare(BornDateField, Qt::CaseInsensitive) == 0) {
            if (f->isNull())
                continue;
            const QDate d = f->asDate();
            if (!d.isValid())
                continue;
            // Pads to two digits: 5 becomes 05, while a year such as 2008 is already longer and
            // stays whole.
            auto two = [](int n) { return QString::number(n).rightJustified(2, QLatin1Char('0')); };
            setEditText(BornDate1, two(d.year()));
            setEditText(BornDate2, two(d.month()));
            setEditText(BornDate3, two(d.day()));
        } else if (QComboBox* c = comboFor(name)) {
            // Writing to the inner edit also shows a value that is not among the codes, and
            // currentText returns it unchanged on save.
            setEditText(c->lineEdit(), f->asString());
        } else if (QLineEdit* e = editFor(name)) {
            setEditText(e, f->asString());
        }
    }
}

void TDNewMdiStuF::nameChanged() { Button1->setEnabled(!Name->text().trimmed().isEmpty()); }

// Passes the part and its upper limit to WrapDatePart. The point is allowed in these edits, so a
// text such as 1.5 can arrive here and is reported as no integer. The day limit is 31 in each
// month; whether the three parts form a real date is left to birthDateText.
void TDNewMdiStuF::wrapDatePart(QLineEdit* part)
{
    const QString text = part->text();
    if (text.isEmpty())
        return;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok || n < 0) {
        showError(QStringLiteral("“%1”不是有效的整数！").arg(text));
        return;
    }
    const int limit = part == BornDate1 ? 2050 : part == BornDate2 ? 12 : 31;
    part->setText(WrapDatePart(n, limit));
}

// Returns true with a date, true with no date when a part is empty, or false after telling the
// user what is wrong. Emptiness is tested for all parts first, so 2008, 1.5 and a blank day give
// no date rather than an error.
bool TDNewMdiStuF::birthDateText(QString& text)
{
    text.clear();
    QLineEdit* parts[] = {BornDate1, BornDate2, BornDate3};
    int values[3] = {};
    for (int i = 0; i < 3; ++i) {
        if (parts[i]->text().isEmpty())
            return true; // an incomplete date is written as none
    }
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        values[i] = parts[i]->text().toInt(&ok);
        if (!ok) {
            showError(QStringLiteral("“%1”不是有效的整数！").arg(parts[i]->text()));
            return false;
        }
    }
    // QDate knows the calendar: 2009-2-29 is refused although each number is in range by itself.
    const QDate d(values[0], values[1], values[2]);
    if (!d.isValid()) {
        showError(QStringLiteral("“%1-%2-%3”不是有效的日期！").arg(values[0]).arg(values[1]).arg(values[2]));
        return false;
    }
    if (d >= ui::Clock::today()) {
        ui::info(QStringLiteral("你输入的日期不正确〖学生出生日期不能大于等于当前日期〗，请重新输入！"));
        BornDate1->setFocus();
        return false;
    }
    text = text::shortDate(d);
    return true;
}

// Checks the name again because Enter in Score gets here without Button1, so its disabled state
// does not protect this path. Input checks come before append or edit, so a refused input leaves
// the query out of edit mode.
void TDNewMdiStuF::save()
{
    if (Name->text().trimmed().isEmpty()) {
        ui::info(QStringLiteral("姓名不能为空！"));
        Name->setFocus();
        return;
    }
    QString bornDate;
    if (!birthDateText(bornDate))
        return;
    if (Score->text().isEmpty())
        Score->setText(QStringLiteral("0"));

    db::Query& q = list();
    if (addMode_)
        q.append();
    else
        q.edit();
    try {
        // Writes the columns of the list that have an input; others keep their value. An empty
        // text clears the field instead of storing an empty string.
        for (const QString& name : columnFields_) {
            db::Field* f = q.findField(name);
            if (!f)
                continue;
            QString text;
            if (name.compare(BornDateField, Qt::CaseInsensitive) == 0)
                text = bornDate;
            else if (QComboBox* c = comboFor(name))
                text = c->currentText();
            else if (QLineEdit* e = editFor(name))
                text = e->text();
            else
                continue;
            if (text.isEmpty())
                f->clear();
            else
                f->setAsString(text);
        }
        q.post();
    } catch (...) {
        // A refused value leaves the list as it was; the inputs keep what was typed.
        if (q.state() == db::Dataset::State::Edit || q.state() == db::Dataset::State::Insert)
            q.cancel();
        throw;
    }

    if (!addMode_) {
        accept();
        return;
    }
    clearInputs();
}

// Returns the form to its state for a new row: combos on their first code, as fillCodes leaves
// them, and edits empty.
void TDNewMdiStuF::clearInputs()
{
    for (QComboBox* c : {Sex, Folk, NativePlace, PoliticsInfo}) {
        if (c->count() > 0)
            c->setCurrentIndex(0);
        else
            c->clearEditText();
        // setCurrentIndex(0) leaves typed text when the first item was already current.
        if (c->count() > 0)
            c->setEditText(c->itemText(0));
    }
    for (QLineEdit* e : {Name, BornDate1, BornDate2, BornDate3, HouseholderName, Tel, Postalcode, HomeAddress, Score})
        e->clear();
    Button1->setEnabled(false);
    Name->setFocus();
}

bool TDNewMdiStuF::eventFilter(QObject* watched, QEvent* e)
{
    // Enter is consumed here, since QDialog would otherwise take it as a press of its default
    // button. The two buttons have no filter and keep their usual Enter behaviour.
    if (e->type() == QEvent::KeyPress && isEnter(static_cast<QKeyEvent*>(e))) {
        if (watched == Score)
            guarded(&TDNewMdiStuF::save);
        else
            focusNextChild();
        return true;
    }
    if (e->type() == QEvent::KeyPress && (watched == Postalcode || watched == Score || watched == BornDate1
                                          || watched == BornDate2 || watched == BornDate3)) {
        // Only digits and the point are typed here; control keys pass.
        const QString text = static_cast<QKeyEvent*>(e)->text();
        // A letter is printable and is swallowed. Backspace carries a control character and arrow
        // keys carry no text, so both reach the edit.
        for (const QChar ch : text)
            if (ch.isPrint() && !ch.isDigit() && ch != QLatin1Char('.'))
                return true;
    }
    // Enter moves the focus as well, so a date part is wrapped both after Enter and after a click
    // elsewhere. The event is not consumed, because the edit needs it for its own focus handling.
    if (e->type() == QEvent::FocusOut && (watched == BornDate1 || watched == BornDate2 || watched == BornDate3))
        wrapDatePart(static_cast<QLineEdit*>(watched));
    return QDialog::eventFilter(watched, e);
}

} // namespace rolvane
