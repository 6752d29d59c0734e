/*
 * Lets the user put together search conditions in a grid and turns them into the text of an SQL
 * condition. The conditions live as records of the in-memory table ClientDataSet1, and fields_
 * maps the captions shown to field names and types. Execute marks blank values, has
 * CheckFilterRows look for the first fault, and only then calls BuildFilterCondition.
 * RunFilterDialog is the whole round: offer the fields, load the saved conditions, show the
 * dialog, save them again and hand back the condition. Checking and building share literalOf and
 * the operator lists, so a change to either affects both steps.
 */
#include "framework/filter/LFilter.h"

#include "platform/db/Jet.h"
#include "platform/text/Dates.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Widths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRegularExpression>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// These words are stored in the condition records as well as shown, so changing one alters how
// saved condition files are read. This one in a value cell stands for SQL null, which means the
// same word cannot be searched for as ordinary text.
const QString Empty = QStringLiteral("空值");
const QString AndWord = QStringLiteral("并且");
const QString OrWord = QStringLiteral("或者");

// Field types whose values the builder takes as an integer.
bool takesInteger(db::FieldType t)
{
    // Float and Currency go through parseInteger too, so "12.5" is refused for them; BCD fields
    // take decimals through parseDecimal.
    return db::isIntegerType(t) || t == db::FieldType::Float || t == db::FieldType::Currency;
}

// Captions act as keys: the match is exact, and of two fields with the same caption the first is
// used. The pointer refers into the list and holds only while the list is unchanged.
const TFilterField* findField(const QList<TFilterField>& fields, const QString& caption)
{
    for (const TFilterField& f : fields)
        if (f.caption == caption)
            return &f;
    return nullptr;
}

std::optional<qint64> parseInteger(const QString& value)
{
    bool ok = false;
    // Surrounding blanks are allowed and the whole remaining text must be a number: " 007 " gives
    // 7, while "1.5", an empty text or a value beyond 64 bits gives none.
    const qint64 n = value.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// A decimal number written anew from its parts: sign, digits, point, digits.
std::optional<QString> parseDecimal(const QString& value)
{
    static const QRegularExpression re(QStringLiteral(R"(^([+-]?)(\d*)(?:\.(\d*))?$)"));
    const auto m = re.match(value.trimmed());
    // The expression lets both digit groups be empty, so "", "+" and "." match it and have to be
    // turned away here.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt;
    QString digits = m.captured(2);
    // Leading zeros go, but one digit stays. Traced through: "+007.50" becomes "7.50", "-.5"
    // becomes "-0.5" and "5." becomes "5".
    while (digits.size() > 1 && digits.front() == QLatin1Char('0'))
        digits.remove(0, 1);
    if (digits.isEmpty())
        digits = QStringLiteral("0");
    QString out = (m.captured(1) == QLatin1String("-") ? QStringLiteral("-") : QString()) + digits;
    if (!m.captured(3).isEmpty())
        out += QLatin1Char('.') + m.captured(3);
    return out;
}

// Accepts the two words in any letter case and returns one fixed spelling, so " TRUE " gives
// "True". Other forms such as "1" are refused.
std::optional<QString> parseBoolean(const QString& value)
{
    const QString v = value.trimmed();
    if (v.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("True");
    if (v.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("False");
    return std::nullopt;
}

QString quotedText(const QString& text)
{
    QString s = text;
    // Doubling the quote keeps it inside the literal: O'Neil becomes 'O''Neil'. Without it the
    // text would end at the typed quote.
    s.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

// A "contains" pattern: the typed % and _ are the characters themselves, not wildcards.
QString containsPattern(const QString& value)
{
    QString s = value;
    // The backslash must be replaced first, otherwise the ones added for % and _ would be doubled
    // in turn. The value 5%_a ends up as '%5\%\_a%' escape '\'.
    s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    s.replace(QLatin1Char('%'), QStringLiteral("\\%"));
    s.replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return quotedText(QLatin1Char('%') + s + QLatin1Char('%')) + QStringLiteral(" escape '\\'");
}

// The value as a literal of the field's type; none when it is not one.
std::optional<QString> literalOf(const TFilterField& f, const QString& value, bool like)
{
    // The like flag matters for text fields only. The other types ignore it, and CheckFilterRows
    // refuses the two "contains" operators for them.
    if (db::isTextType(f.type))
        return like ? containsPattern(value) : quotedText(value);
    if (db::isDateType(f.type)) {
        const auto d = text::parseDate(value.trimmed());
        if (!d)
            return std::nullopt;
        // The date is written from its parsed value, not from the typed text, between the # marks
        // that Jet uses for date literals.
        return QLatin1Char('#') + text::isoDate(*d) + QLatin1Char('#');
    }
    if (takesInteger(f.type)) {
        const auto n = parseInteger(value);
        if (!n)
            return std::nullopt;
        // Printing the parsed number anew means that no typed character reaches the statement
        // unchecked: " 007" is written as 7.
        return QString::number(*n);
    }
    if (f.type == db::FieldType::BCD)
        return parseDecimal(value);
    if (f.type == db::FieldType::Boolean)
        return parseBoolean(value);
    // Blobs and columns of unknown type compare with the value as a text.
    return quotedText(value);
}

} // namespace

// The order is a contract. Positions match FilterSqlOperators one to one, and the checks below
// rely on 0 being "equal", 5 "not equal", and 6 and 7 the two "contains" operators. Add or move a
// word only together with its SQL partner and those numbers.
const QStringList& FilterOperators()
{
    static const QStringList words = {QStringLiteral("等于"),     QStringLiteral("大于"),     QStringLiteral("小于"),
                                      QStringLiteral("大于等于"), QStringLiteral("小于等于"), QStringLiteral("不等于"),
                                      QStringLiteral("包含"),     QStringLiteral("不包含")};
    return words;
}

// The blanks around each operator belong to it: BuildFilterCondition puts name, operator and
// literal together without adding any.
const QStringList& FilterSqlOperators()
{
    static const QStringList ops = {QStringLiteral(" = "),  QStringLiteral(" > "),  QStringLiteral(" < "),
                                    QStringLiteral(" >= "), QStringLiteral(" <= "), QStringLiteral(" <> "),
                                    QStringLiteral(" like "), QStringLiteral(" not like ")};
    return ops;
}

QString FilterNullValue() { return Empty; }

// Reports the first fault found, going row by row, with the row counted from 0 and the column to
// put the cursor on; no result means that all rows can be built. The field is looked up first
// because the later checks depend on its type. An empty list passes.
std::optional<TFilterFault> CheckFilterRows(const std::vector<TFilterRow>& rows, const QList<TFilterField>& fields)
{
    const QStringList& words = FilterOperators();
    for (int i = 0; i < int(rows.size()); ++i) {
        const TFilterRow& r = rows[size_t(i)];
        const TFilterField* f = findField(fields, r.caption);
        if (!f)
            return TFilterFault{i, TFilterColumn::Caption, QStringLiteral("数据列 [") + r.caption + QStringLiteral("] 不存在！")};
        // Only the exact marker counts as null. A blank value is not the same thing: for a date or
        // number field it fails the literal check, which is why Execute replaces blanks
        // beforehand.
        const bool isEmpty = r.value == Empty;
        // The engine ends a statement at a NUL: no literal can hold one.
        if (r.value.contains(QChar(0)))
            return TFilterFault{i, TFilterColumn::Value, QStringLiteral("查询值中含有不能使用的字符，请重新录入！")};
        if (db::isDateType(f->type) && !isEmpty && !literalOf(*f, r.value, false))
            return TFilterFault{i, TFilterColumn::Value, QStringLiteral("你录入的日期型数据有误，请重新录入！")};
        // Integer, decimal and boolean fields share one message. The literal made here is thrown
        // away; BuildFilterCondition makes it again.
        if ((takesInteger(f->type) || f->type == db::FieldType::BCD || f->type == db::FieldType::Boolean) && !isEmpty
            && !literalOf(*f, r.value, false))
            return TFilterFault{i, TFilterColumn::Value, QStringLiteral("你录入的数值数据有误，请重新录入！")};
        const int op = words.indexOf(r.op);
        // Operators come from the pick list; a file of an older or foreign make may hold others.
        if (op < 0)
            return TFilterFault{i, TFilterColumn::Operator,
                                QStringLiteral("查询条件设置错误：操作符 [") + r.op + QStringLiteral("] 不存在！")};
        // Positions 6 and 7 are "contains" and "does not contain", which become like patterns and
        // so need a text field.
        if (op >= 6 && !db::isTextType(f->type))
            return TFilterFault{i, TFilterColumn::Operator, QStringLiteral("查询条件设置错误：只有文字数据才能进行模糊查找！")};
        // SQL tests null with "is null" or "is not null" only, so the marker goes with positions 0
        // and 5 and with no ordering or pattern operator.
        if (isEmpty && op != 0 && op != 5)
            return TFilterFault{i, TFilterColumn::Operator,
                                QStringLiteral("查询条件设置错误：[空值]只有用‘等于’、‘不等于’来查找！")};
    }
    return std::nullopt;
}

// Expects rows that CheckFilterRows has passed and throws if a field, an operator or a literal is
// missing. For example, a text field "contains" 50 linked by "and" to a number field greater than
// 18 gives: name like '%50%' escape '\' and number > 18, with both names quoted by db::quoteName.
QString BuildFilterCondition(const std::vector<TFilterRow>& rows, const QList<TFilterField>& fields)
{
    const QStringList& words = FilterOperators();
    const QStringList& ops = FilterSqlOperators();
    QString out;
    for (size_t i = 0; i < rows.size(); ++i) {
        const TFilterRow& r = rows[i];
        const TFilterField* f = findField(fields, r.caption);
        const int op = words.indexOf(r.op);
        if (!f || op < 0)
            throw db::Error(QStringLiteral("查询条件未经检查。"));
        const QString name = db::quoteName(f->fieldName);
        // The marker has to be caught before literalOf, which would turn it into an ordinary
        // quoted text for a text field. Anything but "equal" gives "is not null", which fits
        // checked rows, since only "not equal" is left.
        if (r.value == Empty) {
            out += name + (ops[op] == QLatin1String(" = ") ? QStringLiteral(" is null ") : QStringLiteral(" is not null "));
        } else {
            const auto literal = literalOf(*f, r.value, op >= 6);
            if (!literal)
                throw db::Error(QStringLiteral("查询条件未经检查。"));
            out += name + ops[op] + *literal;
        }
        // The link of a row joins it to the next one, so the last row's link is unused. Any link
        // other than the "and" word counts as "or". No brackets are added, so "and" binds first: A
        // or B and C means A or (B and C).
        if (i + 1 < rows.size())
            out += r.link == AndWord ? QStringLiteral(" and ") : QStringLiteral(" or ");
    }
    return out;
}

// The brackets keep the condition together: joined by " and ", a condition "a or b" gives "... and
// (a or b)", where without them the b part would escape the rest of the statement. The joiner must
// bring its own blanks. A blank condition leaves the statement unchanged.
QString JoinCondition(const QString& statement, const QString& condition, const QString& joiner)
{
    if (condition.trimmed().isEmpty())
        return statement;
    return statement + joiner + QLatin1Char('(') + condition + QLatin1Char(')');
}

// ---- TLFilterF ----

TLFilterF::TLFilterF(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("LFilterF"));
    setWindowTitle(QStringLiteral("数据过滤器"));
    // The table has to exist with its fields before the grid is attached to it below.
    CreateConditionTable();

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto link = [this](const char* name, const QString& text) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setAutoRaise(true);
        b->setCursor(Qt::PointingHandCursor);
        return b;
    };
    AddLabel = link("AddLabel", QStringLiteral("增加条件(&A)"));
    DeleteLabel = link("DeleteLabel", QStringLiteral("删除条件(&D)"));
    ClearLabel = link("ClearLabel", QStringLiteral("清除条件(&Q)"));
    top->addWidget(AddLabel);
    top->addWidget(DeleteLabel);
    top->addWidget(ClearLabel);
    top->addStretch();
    layout->addLayout(top);

    DBGrid1 = new ui::DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setDataset(&ClientDataSet1);
    // Rows come and go through the commands above, deletions with their question.
    DBGrid1->setAllowInsert(false);
    DBGrid1->setAllowDelete(false);
    // the pick-list cells take no typing, so a double click opens them as F2 does
    DBGrid1->setEditTriggers(DBGrid1->editTriggers() | QAbstractItemView::DoubleClicked);
    // No fields have been offered yet, so the caption pick list starts empty; the Add methods call
    // this again to fill it.
    setupColumns();
    layout->addWidget(DBGrid1, 1);

    auto* bottom = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("执行(&E)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    // In a dialog Qt makes push buttons auto-default, so Enter could press one of them. Switched
    // off, Enter no longer runs the query by accident.
    Button1->setAutoDefault(false);
    Button2->setAutoDefault(false);
    bottom->addStretch();
    bottom->addWidget(Button1);
    bottom->addWidget(Button2);
    layout->addLayout(bottom);

    connect(AddLabel, &QToolButton::clicked, this, &TLFilterF::AddCondition);
    connect(DeleteLabel, &QToolButton::clicked, this, &TLFilterF::DeleteCondition);
    connect(ClearLabel, &QToolButton::clicked, this, &TLFilterF::ClearConditions);
    connect(Button1, &QPushButton::clicked, this, &TLFilterF::Execute);
    connect(Button2, &QPushButton::clicked, this, &TLFilterF::reject);
    resize(ui::scaledWidth(520, ui::widthScale(font())), 300); // the columns scale with the font
}

TLFilterF::~TLFilterF()
{
    // The grid is a child widget, deleted by the base class after the members are gone. Detaching
    // it first keeps it from holding a pointer to a destroyed table.
    DBGrid1->setDataset(nullptr);
    ClientDataSet1.close();
}

void TLFilterF::CreateConditionTable()
{
    ClientDataSet1.clearFieldDefs();
    ClientDataSet1.clearIndexes();
    // Field sizes count GBK bytes, in which a Chinese character takes two: the 50 of FilterValue
    // holds 25 of them.
    ClientDataSet1.setSizesInGbkBytes(true);
    // The running number with its index keeps the conditions in the order they were added. That
    // order matters, because a row's link refers to the row after it.
    ClientDataSet1.addFieldDef(QStringLiteral("FID"), db::FieldType::AutoInc);
    ClientDataSet1.addFieldDef(QStringLiteral("FieldCaption"), db::FieldType::String, 30);
    ClientDataSet1.addFieldDef(QStringLiteral("Operater"), db::FieldType::String, 10);
    ClientDataSet1.addFieldDef(QStringLiteral("FilterValue"), db::FieldType::String, 50);
    ClientDataSet1.addFieldDef(QStringLiteral("Linker"), db::FieldType::String, 10);
    ClientDataSet1.addIndex(QStringLiteral("Index1"), QStringLiteral("FID"));
    ClientDataSet1.setIndexName(QStringLiteral("Index1"));
    ClientDataSet1.createDataset();
}

// Replaces all four columns at once, since the captions offered in the first one depend on
// fields_. It has to run after any change to that list.
void TLFilterF::setupColumns()
{
    QStringList captions;
    for (const TFilterField& f : fields_)
        captions << f.caption;
    // Refuses any typed character, so the caption, operator and link cells can only be filled from
    // their pick lists.
    const auto noTyping = [](QChar) { return false; };
    std::vector<ui::GridColumn> cols(4);
    // selectCell turns a TFilterColumn straight into a column position, so the order of these four
    // must stay in step with that enumeration.
    cols[0].fieldName = QStringLiteral("FieldCaption");
    cols[0].title = QStringLiteral("数据项");
    cols[0].color = ui::colorFromWin(0x80000018); // the info-tip background
    cols[0].pickList = captions;
    cols[0].keyFilter = noTyping;
    cols[0].width = 140;
    cols[1].fieldName = QStringLiteral("Operater");
    cols[1].title = QStringLiteral("操作符");
    cols[1].pickList = FilterOperators();
    cols[1].dropDownRows = 8;
    cols[1].keyFilter = noTyping;
    cols[1].width = 90;
    cols[2].fieldName = QStringLiteral("FilterValue");
    cols[2].title = QStringLiteral("查询值");
    cols[2].width = 160;
    cols[3].fieldName = QStringLiteral("Linker");
    cols[3].title = QStringLiteral("条件连接");
    cols[3].pickList = {AndWord, OrWord};
    cols[3].keyFilter = noTyping;
    cols[3].width = 80;
    DBGrid1->setColumns(std::move(cols));
}

// The caption is what condition rows store and look up, so it should be unique among the offered
// fields; a repeated one leads to the first field.
void TLFilterF::AddField(const QString& caption, const db::Field& field)
{
    fields_.append({caption, field.fieldName(), field.dataType()});
    setupColumns();
}

void TLFilterF::AddGridFields(ui::DBGrid* grid)
{
    if (!grid)
        return;
    // Columns without a field behind them are skipped, as there is nothing to compare with.
    for (int i = 0; i < grid->columnCount(); ++i)
        if (db::Field* f = grid->columnField(i))
            fields_.append({grid->columnTitle(i), f->fieldName(), f->dataType()});
    setupColumns();
}

// A null list and null entries are passed over. The display label becomes the caption, whereas
// AddGridFields takes the column title.
void TLFilterF::AddFieldList(const QList<db::Field*>* list)
{
    if (!list)
        return;
    for (db::Field* f : *list)
        if (f)
            fields_.append({f->displayLabel(), f->fieldName(), f->dataType()});
    setupColumns();
}

// Returns true only when the table now holds the file's conditions. A missing file gives false
// without a message, as on first use; an unreadable or unsuitable one gives false after telling
// the user.
bool TLFilterF::LoadConditions(const QString& fileName)
{
    if (!QFileInfo(fileName).isFile())
        return false;
    QString fault;
    QFile file(fileName);
    QByteArray bytes;
    if (!file.open(QIODevice::ReadOnly))
        fault = file.errorString();
    else
        bytes = file.readAll();
    if (fault.isEmpty()) {
        try {
            // Tried on a table of its own first: only a table of the five condition fields replaces ours.
            ds::MemTable probe;
            probe.loadFromBytes(bytes);
            const auto& ours = ClientDataSet1.fieldDefs();
            const auto& theirs = probe.fieldDefs();
            // The fields must agree in number, order, name, type, size and size unit. The count is
            // compared first, so the loop stays within both lists.
            bool same = theirs.size() == ours.size();
            for (size_t i = 0; same && i < ours.size(); ++i)
                same = theirs[i].name == ours[i].name && theirs[i].type == ours[i].type && theirs[i].size == ours[i].size
                    && theirs[i].sizeInGbkBytes == ours[i].sizeInGbkBytes;
            if (!same)
                throw db::Error(QStringLiteral("文件中不是查询条件。"));
            ClientDataSet1.loadFromBytes(bytes);
        } catch (const db::Error& e) {
            fault = e.message();
        }
    }
    if (!fault.isEmpty()) {
        ui::info(QStringLiteral("过滤条件文件“") + QDir::toNativeSeparators(fileName) + QStringLiteral("”不能读取：") + fault
                 + QStringLiteral("\r\r查询条件从空表开始。"));
        return false;
    }
    bool hasIndex = false;
    for (const ds::IndexDef& d : ClientDataSet1.indexes())
        hasIndex = hasIndex || d.name == QLatin1String("Index1");
    // The field check does not cover indexes, so a file may come without this one. It is added
    // when absent because the next step selects it by name.
    if (!hasIndex)
        ClientDataSet1.addIndex(QStringLiteral("Index1"), QStringLiteral("FID"));
    ClientDataSet1.setIndexName(QStringLiteral("Index1"));
    ClientDataSet1.first();
    return true;
}

// A failed save is reported here and answered with false, so the caller may ignore the result.
bool TLFilterF::SaveConditions(const QString& fileName)
{
    try {
        ClientDataSet1.saveToFile(fileName);
        return true;
    } catch (const db::Error& e) {
        ui::info(e.userMessage());
        return false;
    }
}

// Takes a copy of the records by position, leaving the cursor where it is. Text still being typed
// in a cell is not a record yet, so the commands call postEdit first.
std::vector<TFilterRow> TLFilterF::conditionRows()
{
    std::vector<TFilterRow> rows;
    const int cap = ClientDataSet1.fieldByName(QStringLiteral("FieldCaption")).index();
    const int op = ClientDataSet1.fieldByName(QStringLiteral("Operater")).index();
    const int val = ClientDataSet1.fieldByName(QStringLiteral("FilterValue")).index();
    const int lnk = ClientDataSet1.fieldByName(QStringLiteral("Linker")).index();
    for (int r = 0; r < ClientDataSet1.recordCount(); ++r)
        rows.push_back({ClientDataSet1.valueAt(r, cap).toString(), ClientDataSet1.valueAt(r, op).toString(),
                        ClientDataSet1.valueAt(r, val).toString(), ClientDataSet1.valueAt(r, lnk).toString()});
    return rows;
}

void TLFilterF::selectCell(int row, TFilterColumn column)
{
    // Rows count from 0 here, record numbers from 1. A row out of range leaves the record as it is
    // and still selects the column.
    if (row >= 0 && row < ClientDataSet1.recordCount())
        ClientDataSet1.setRecNo(row + 1);
    DBGrid1->setSelectedIndex(int(column));
    DBGrid1->setFocus();
}

bool TLFilterF::CheckConditions()
{
    const auto fault = CheckFilterRows(conditionRows(), fields_);
    if (!fault)
        return true;
    ui::info(fault->message);
    // A disabled widget cannot take the keyboard focus, which selectCell is about to give it.
    DBGrid1->setEnabled(true);
    selectCell(fault->row, fault->column);
    return false;
}

void TLFilterF::AddCondition()
{
    // The cell being edited is stored first. If that fails, the command stops and the user stays
    // with the cell. The other commands start the same way.
    if (!DBGrid1->postEdit())
        return;
    ClientDataSet1.append();
    try {
        // A caption wider than the table's column is refused, never cut.
        ClientDataSet1.fieldByName(QStringLiteral("FieldCaption")).setAsString(fields_.isEmpty() ? QString() : fields_.first().caption);
        // A new condition starts as the first field "equal" to a blank value, linked by "and". If
        // the value stays blank, Execute turns it into the null marker.
        ClientDataSet1.fieldByName(QStringLiteral("Operater")).setAsString(FilterOperators().first());
        ClientDataSet1.fieldByName(QStringLiteral("FilterValue")).setAsString(QString());
        ClientDataSet1.fieldByName(QStringLiteral("Linker")).setAsString(AndWord);
        ClientDataSet1.post();
    } catch (const db::Error& e) {
        // Drops the half-filled record, so a refused caption leaves no stray row behind.
        ClientDataSet1.cancel();
        ui::info(e.userMessage());
        return;
    }
    selectCell(ClientDataSet1.currentRow(), TFilterColumn::Value);
}

void TLFilterF::DeleteCondition()
{
    // postEdit comes first in the test, so the pending cell is settled before the table is asked
    // whether it is empty.
    if (!DBGrid1->postEdit() || ClientDataSet1.isEmpty())
        return;
    if (ui::ask(QStringLiteral("真的要删除这个条件吗？")))
        ClientDataSet1.remove();
}

void TLFilterF::ClearConditions()
{
    if (!DBGrid1->postEdit() || ClientDataSet1.isEmpty())
        return;
    if (!ui::ask(QStringLiteral("真的要删除全部条件吗？")))
        return;
    ClientDataSet1.first();
    // Removes the current record until none is left, so no record number has to be kept while the
    // rows shift.
    while (!ClientDataSet1.isEmpty())
        ClientDataSet1.remove();
}

// Order matters here: store the open cell, refuse an empty table, mark blanks, check, build, ask.
// The result is set only after the user agrees, so a stop on the way leaves the dialog open and
// the previous result untouched.
void TLFilterF::Execute()
{
    if (!DBGrid1->postEdit())
        return;
    if (ClientDataSet1.isEmpty()) {
        ui::info(QStringLiteral("你没有设置查询条件！"));
        return;
    }
    db::Field& value = ClientDataSet1.fieldByName(QStringLiteral("FilterValue"));
    for (int r = 0; r < ClientDataSet1.recordCount(); ++r) {
        if (!ClientDataSet1.valueAt(r, value.index()).toString().isEmpty())
            continue;
        // edit works on the current record, so the cursor moves there first. The index is on FID,
        // so changing a value does not reorder the rows and the loop can go on by position.
        ClientDataSet1.setRecNo(r + 1);
        ClientDataSet1.edit();
        // The blank becomes a visible null marker before the check. A row with "greater than" and
        // no value is therefore reported as a null used with the wrong operator.
        value.setAsString(Empty);
        ClientDataSet1.post();
    }
    if (!CheckConditions())
        return;
    const QString condition = BuildFilterCondition(conditionRows(), fields_);
    if (!ui::ask(QStringLiteral("您确定要执行此查询吗？")))
        return;
    // RunFilterDialog reads these two after the window has closed: the flag tells agreement from
    // cancelling, and the text is the condition.
    Accepted = 1;
    ConditionSQL = condition;
    accept();
}

void TLFilterF::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Only the values are typed; the grid opens on them.
    if (!ClientDataSet1.isEmpty())
        DBGrid1->setSelectedIndex(int(TFilterColumn::Value));
}

void TLFilterF::reject()
{
    // Qt also sends Escape and the window's close button through reject, so leaving either way
    // clears the result just as Cancel does.
    Accepted = 0;
    ConditionSQL.clear();
    QDialog::reject();
}

// Gives no value when the user cancels, otherwise the condition without a leading "where", ready
// for JoinCondition. The fields are offered before the window opens, because the checks look
// captions up in them.
std::optional<QString> RunFilterDialog(QWidget* owner, const QString& filterFile,
                                       const std::function<void(TLFilterF&)>& offerFields)
{
    TLFilterF filter(owner);
    if (offerFields)
        offerFields(filter);
    filter.LoadConditions(filterFile);
    ui::showModal(filter);
    // Saved whichever way the dialog was left, so conditions edited and then cancelled are there
    // again next time.
    filter.SaveConditions(filterFile);
    if (filter.Accepted != 1)
        return std::nullopt;
    return filter.ConditionSQL;
}
