/*
 * Brings worksheet rows into an in-memory staging table and from there into the XToSchool table.
 * CreateStagingTable copies the columns of XToSchool; StageSourceRows fetches cells through a
 * callback, has StageRow convert and post them, and refuses nameless or repeated rows;
 * ImportStagedRows then writes the staged rows. Both steps should get the same pairs, since fields
 * outside the list are neither filled nor copied. An imported row leaves staging and a failed one
 * stays, so a run can be repeated on what is left.
 */
#include "student/admission/AdmitImport.h"

#include "framework/helpers/BusyBatch.h"
#include "framework/startup/AppInfo.h"
#include "platform/db/Connection.h"
#include "platform/db/Error.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/text/Dates.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/WaitCursor.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QProgressBar>
#include <QWidget>

#include <algorithm>

namespace rolvane {

QString ImportTitle() { return fw::programTitle(fw::Program::Student); } // as the main window

QList<TSystemField> LoadSystemFields(db::Query& q)
{
    q.close();
    q.setSql(QStringLiteral("Select * From XDataDict Where TableName='XToSchool'"));
    q.open();
    QList<TSystemField> out;
    for (q.first(); !q.eof(); q.next()) {
        const QString name = q.fieldByName(QStringLiteral("FieldName")).asString();
        if (name.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0 ||
            name.compare(QLatin1String("ClassID"), Qt::CaseInsensitive) == 0)
            continue;
        TSystemField f;
        f.name = name;
        f.caption = q.fieldByName(QStringLiteral("FieldName_c")).asString();
        f.type = q.fieldByName(QStringLiteral("FieldDataType")).asString();
        const db::Field& w = q.fieldByName(QStringLiteral("FieldColWidth"));
        f.width = w.isNull() ? -1 : w.asInteger();
        out << f;
    }
    q.close();
    return out;
}

void CreateStagingTable(ds::MemTable& staging, db::Connection& c)
{
    db::Query shape(&c);
    // No row satisfies 1=0, so the query yields just the column definitions.
    shape.setSql(QStringLiteral("Select * From XToSchool Where 1=0"));
    shape.open();
    staging.close();
    staging.clearFieldDefs();
    for (int i = 0; i < shape.fieldCount(); ++i) {
        db::FieldDef d = shape.field(i).def();
        // The copy drops its ties to the database table, and the required mark goes because a
        // staged row fills only the paired fields.
        d.readOnly = false;
        d.required = false;
        d.baseTable.clear();
        d.baseColumn.clear();
        staging.addFieldDef(d);
    }
    staging.setLogChanges(false);
    staging.createDataset();
}

void LabelStagingFields(ds::MemTable& staging, const QList<TSystemField>& fields)
{
    for (const TSystemField& f : fields)
        if (db::Field* field = staging.findField(f.name); field && !f.caption.isEmpty())
            field->setDisplayLabel(f.caption);
}

namespace {

// The paired values of the current row as one text; dates and numbers by value, so a row read from
// the workbook and one read back from the table compare alike.
QString pairedKey(const db::Dataset& ds, const QList<TImportPair>& pairs)
{
    QStringList parts;
    // Numbers are written with up to 15 significant digits, so an integer 3 and a floating 3.0
    // both give "3". A null gives the same part as an empty text.
    for (const TImportPair& p : pairs) {
        const db::Field& f = ds.fieldByName(p.field);
        if (f.isNull())
            parts << QString();
        else if (db::isDateType(f.dataType()))
            parts << f.asDateTime().toString(Qt::ISODate);
        else if (db::isFloatType(f.dataType()) || db::isIntegerType(f.dataType()))
            parts << QString::number(f.asFloat(), 'g', 15);
        else
            parts << f.asString();
    }
    // The separator is a control character that ordinary text does not contain; it keeps "ab", "c"
    // apart from "a", "bc".
    return parts.join(QChar(0x1f));
}

} // namespace

TTrialResult StageSourceRows(ds::MemTable& staging, db::Connection& c, const QList<TImportPair>& pairs, int first,
                             int last, const std::function<QVariant(int row, const TImportPair&)>& value,
                             const std::function<void(int)>& progress)
{
    TTrialResult result;
    bool nameGiven = false;
    QStringList columns;
    for (const TImportPair& p : pairs) {
        nameGiven = nameGiven || p.field.compare(QLatin1String("Name"), Qt::CaseInsensitive) == 0;
        columns << db::quoteName(p.field);
    }
    try {
        if (first < 1)
            throw db::Error(QStringLiteral("工作表没有第%1行。").arg(first));
        for (const TImportPair& p : pairs)
            if (p.column < 1)
                throw db::Error(QStringLiteral("工作表没有第%1列。").arg(p.column));
        // Rows already in the admission list, so that importing a workbook twice is noticed.
        QHash<QString, int> seen; // key -> worksheet row, 0 for the admission list
        // Without pairs the select list would be empty and the statement invalid.
        if (!pairs.isEmpty()) {
            db::Query list(&c);
            list.setSql(QStringLiteral("Select ") + columns.join(QLatin1Char(',')) + QStringLiteral(" From XToSchool"));
            list.open();
            // 0 cannot be mistaken for a worksheet row, because first is at least 1.
            for (list.first(); !list.eof(); list.next())
                seen.insert(pairedKey(list, pairs), 0);
        }
        if (!staging.active())
            staging.open();
        for (int row = first; row <= last; ++row) {
            if (progress)
                progress(row - first);
            // A cell the workbook cannot give fails the run; a value the field refuses, the row.
            QList<QVariant> cells;
            // Read before the row is appended and outside the inner try, so even a db::Error
            // thrown by value reaches the outer catch instead of counting as a refused row.
            for (const TImportPair& p : pairs)
                cells << value(row, p);
            try {
                // Relies on StageRow asking for each pair's value once and in list order; i starts
                // afresh for each row.
                int i = 0;
                StageRow(staging, pairs, [&](const TImportPair&) { return cells.at(i++); });
            } catch (const db::Error& e) {
                result.refused << QStringLiteral("第%1行：%2").arg(row).arg(e.message());
                continue;
            }
            // The checks run on the row just posted, after the fields have taken the values, so
            // its key is comparable with those read from the table.
            const QString why = [&]() -> QString {
                if (nameGiven && staging.fieldByName(QStringLiteral("Name")).asString().trimmed().isEmpty())
                    return QStringLiteral("第%1行：没有姓名。").arg(row);
                const QString key = pairedKey(staging, pairs);
                if (auto it = seen.constFind(key); it != seen.constEnd())
                    return it.value() == 0 ? QStringLiteral("第%1行：【%2】已在入学名单中。")
                                                 .arg(row)
                                                 .arg(staging.fieldByName(QStringLiteral("Name")).asString())
                                           : QStringLiteral("第%1行：与第%2行相同。").arg(row).arg(it.value());
                // Remembers the first row with this key: if rows 5 and 8 agree, 5 is stored and
                // row 8 is refused as equal to row 5. A row without a name has returned above and
                // is not stored.
                seen.insert(key, row);
                return {};
            }();
            if (!why.isEmpty()) {
                staging.remove();
                result.refused << why;
                continue;
            }
            ++result.staged;
        }
    } catch (const std::exception&) {
        // A pending edit is cancelled before emptying. Everything in staging goes, rows from
        // before this call included, so a failed run leaves no partial data.
        if (staging.active()) {
            if (staging.state() != db::Dataset::State::Browse)
                staging.cancel();
            staging.emptyDataset();
        }
        result.ok = false;
        result.staged = 0;
        result.refused.clear();
    }
    return result;
}

QString TrialMessage(const TTrialResult& r)
{
    if (!r.ok)
        return QStringLiteral("尝试导入失败!请检查数据系统字段与Excel列是否对应。");
    if (r.refused.isEmpty())
        return QStringLiteral("尝试导入成功!");
    const int shown = 20;
    QString text = QStringLiteral("尝试导入完成：%1 行已导入临时数据库，下面 %2 行没有导入，请检查后再导入：")
                       .arg(r.staged)
                       .arg(r.refused.size());
    text += QStringLiteral("\r\r") + r.refused.mid(0, shown).join(QLatin1Char('\r'));
    if (r.refused.size() > shown)
        text += QStringLiteral("\r……");
    return text;
}

// Gives an empty variant instead of an error for what it cannot read as a date, plain numbers
// included.
QVariant DateOfSource(const QVariant& v)
{
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().isValid() ? v : QVariant();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().isValid() ? v : QVariant();
    if (v.typeId() != QMetaType::QString)
        return {};
    const QString s = v.toString().trimmed();
    if (const auto d = text::parseDate(s))
        return *d;
    // A date with a time part ("2010-9-1 8:30:00"), as date-time columns export it.
    const int space = s.indexOf(QLatin1Char(' '));
    // In "2010-9-1 8:30:00" the space is at index 8, which splits it into 2010-9-1 and 8:30:00. A
    // rest that does not fit H:mm:ss, such as 8:30, is dropped and the date alone is kept.
    if (space > 0) {
        if (const auto d = text::parseDate(s.left(space))) {
            const QTime t = QTime::fromString(s.mid(space + 1).trimmed(), QStringLiteral("H:mm:ss"));
            return t.isValid() ? QVariant(QDateTime(*d, t)) : QVariant(*d);
        }
    }
    return {};
}

// Adds one row as a unit: an error while reading, converting or posting cancels the append and is
// passed on, so no half-filled row remains.
void StageRow(ds::MemTable& staging, const QList<TImportPair>& pairs,
              const std::function<QVariant(const TImportPair&)>& value)
{
    staging.append();
    try {
        for (const TImportPair& p : pairs) {
            const QVariant v = value(p);
            db::Field& f = staging.fieldByName(p.field);
            if (p.type == QStringLiteral("日期"))
                f.setValue(DateOfSource(v));
            else
                f.setValue(v);
        }
        staging.post();
    } catch (...) {
        staging.cancel();
        throw;
    }
}

int TImportResult::imported() const
{
    int n = 0;
    for (const TImportRow& r : rows)
        n += r.ok ? 1 : 0;
    return n;
}

int TImportResult::failed() const { return int(rows.size()) - imported(); }

QString TImportResult::failureLines() const
{
    QStringList lines;
    // Name and error go into one arg call, so a "%3" inside a name is not taken for a placeholder.
    for (const TImportRow& r : rows)
        if (!r.ok)
            lines << QStringLiteral("第%1行【%2】：%3").arg(r.row).arg(r.name, r.error);
    return lines.join(QLatin1Char('\r'));
}

// Gives each row its own transaction, so a failed row does not undo those committed before it. The
// datasets are opened outside the per-row try, so an error there ends the call.
TImportResult ImportStagedRows(ds::MemTable& staging, db::Query& list, const QList<TImportPair>& pairs,
                               const std::function<void(int)>& progress)
{
    TImportResult result;
    if (!staging.active())
        staging.open();
    if (!list.active())
        list.open();
    db::Connection* c = list.connection();
    staging.disableControls();
    list.disableControls();
    const int nameField = staging.findField(QStringLiteral("Name")) ? staging.fieldByName(QStringLiteral("Name")).index() : -1;
    int position = 0;
    fw::BusyBatch busy;
    staging.first();
    while (!staging.eof()) {
        TImportRow r;
        // Position in staging, counted from 1 as the rows stood at the start; removing imported
        // rows does not shift it.
        r.row = ++position;
        if (nameField >= 0)
            r.name = staging.field(nameField).asString();
        bool inTransaction = false;
        try {
            // If this throws, inTransaction is still false and no rollback is tried; a failing
            // commit leaves it true and is rolled back.
            c->beginTransaction();
            inTransaction = true;
            list.append();
            for (const TImportPair& p : pairs)
                list.fieldByName(p.field).setValue(staging.fieldByName(p.field).value());
            list.post();
            c->commit();
            inTransaction = false;
            r.ok = true;
        } catch (const std::exception& e) {
            // The unfinished insert is dropped before the rollback. A rollback that fails in turn
            // is swallowed, so the first error is the one reported.
            if (list.state() == db::Dataset::State::Insert || list.state() == db::Dataset::State::Edit)
                list.cancel();
            if (inTransaction) {
                try { c->rollback(); } catch (...) {}
            }
            r.error = QString::fromUtf8(e.what());
            // The break skips the push below, so the failed row is recorded here.
            if (!busy.goOn(e, r.name.isEmpty() ? QString::number(r.row) : r.name)) {
                result.rows << r;
                break; // the rest stays staged for another try
            }
        }
        result.rows << r;
        // With A, B and C staged and B failing, A is removed and the cursor lands on B, next steps
        // past B to C, and C is removed. Staging then holds B alone, while result.rows has three
        // entries, two of them ok.
        if (r.ok)
            staging.remove(); // the cursor moves to the row after it
        else
            staging.next();
        if (progress)
            progress(position);
    }
    staging.enableControls();
    list.enableControls();
    return result;
}

void RunStagedImport(ds::MemTable& staging, db::Query& list, const QList<TImportPair>& pairs,
                     QProgressBar* bar, QWidget* onSuccess, TImportResult& last,
                     const std::function<void()>& changed)
{
    ui::WaitCursor wait;
    const int total = staging.active() ? staging.recordCount() : 0;
    bar->setRange(0, std::max(0, total - 1));
    bar->setValue(0);
    bar->show();
    try {
        last = ImportStagedRows(staging, list, pairs, [bar](int done) { bar->setValue(done); });
    } catch (const std::exception& e) {
        // The admission list itself did not open: nothing was written, everything stays staged.
        bar->hide();
        ui::info(QStringLiteral("导入数据失败!请重试") + QStringLiteral("\r\r") + QString::fromUtf8(e.what()),
                 ImportTitle());
        return;
    }
    bar->hide();
    // Called before the outcome is examined, because some rows may have been written even when
    // others failed.
    changed();
    if (last.ok()) {
        ui::info(QStringLiteral("导入数据成功!"), ImportTitle());
        onSuccess->setFocus();
    } else {
        ui::info(QStringLiteral("导入数据失败!请重试") + QStringLiteral("\r\r") + last.failureLines(),
                 ImportTitle());
    }
}

} // namespace rolvane
