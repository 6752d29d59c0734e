/*
 * Supplies the candidate-specific parts of the batch input dialog TLMultIptF: the values offered
 * for each field and the update that writes them to the chosen candidates. In ClientDataSet1 each
 * row stands for a field, with its name in F3 and the entered value in F2. Choices for wish fields
 * depend on the category entered in the SignType row. After a commit the workbench reloads its
 * list.
 */
#include "grade/books/DSignPL.h"
#include "grade/books/DSignMang.h"

#include "framework/startup/LDml.h"
#include "platform/db/Error.h"
#include "platform/db/Jet.h"
#include "platform/db/Query.h"
#include "platform/text/Dates.h"
#include "platform/ui/Application.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"

namespace markvane {

namespace {
::TLMultIptF::Options signOptions()
{
    ::TLMultIptF::Options o;
    o.reselect = true;
    o.int32 = true; // GradNumber is a Long
    return o;
}
} // namespace

TDSignPLF::TDSignPLF(TDSignMangF* owner)
    : ::TLMultIptF(owner ? owner->DBGrid1 : nullptr, nullptr, &LDmlF->ADOConnShared, owner, signOptions()),
      owner_(owner)
{
    setObjectName(QStringLiteral("DSignPLF"));
    ListView1->setObjectName(QStringLiteral("SourceView"));
    ListView2->setObjectName(QStringLiteral("DesView"));
    emptyValuesClear_ = true;
    resize(652, 434);
}

QString TDSignPLF::valueOf(int row, const char* field) const
{
    const int i = ClientDataSet1.fieldByName(QLatin1String(field)).index();
    return ClientDataSet1.valueAt(row, i).toString();
}

// Reads the category entered in this dialog, not one stored with a candidate; it is empty when
// there is no SignType row.
QString TDSignPLF::SignTypeValue() const
{
    if (!ClientDataSet1.active())
        return {};
    for (int r = 0; r < ClientDataSet1.recordCount(); ++r)
        if (valueOf(r, "F3") == QLatin1String("SignType"))
            return valueOf(r, "F2").trimmed();
    return {};
}

QStringList TDSignPLF::CodeChoices(int row)
{
    if (!owner_ || row < 0 || row >= ClientDataSet1.recordCount())
        return {};
    const QString field = valueOf(row, "F3");
    QStringList items;
    const int col = owner_->DBGrid1->columnOfField(field);
    if (col >= 0) {
        const QString category = SignTypeValue();
        // Without one category for the whole batch the chosen candidates may differ in theirs, so
        // no single code list would fit.
        if (field.contains(QStringLiteral("Wish")) && (category.isEmpty() || category == SkipValue()))
            return {};
        items = SignPickValues(LDmlF->ADOQyCodes, field, category, owner_->DBGrid1->column(col).pickList);
    }
    // The blank choice is added only beside real values; the skip value comes last.
    if (!items.isEmpty())
        items << QString();
    items << SkipValue();
    return items;
}

bool TDSignPLF::writeValues(const std::vector<ValuePair>& pairs, const QList<qlonglong>& chosen)
{
    db::Query& list = LDmlF->DQySignTable;
    // The IDs are integers, so they can be joined straight into the SQL: 7 and 9 give "ID in
    // (7,9)".
    QStringList ids;
    for (qlonglong id : chosen)
        ids << QString::number(id);
    QString sql = QStringLiteral("Update ZSignTable Set ");
    QVariantMap p{{"SignID", owner_->CurrentSignID}};
    for (size_t i = 0; i < pairs.size(); ++i) {
        const QString value = pairs[i].value.trimmed();
        const db::Field* f = list.findField(pairs[i].field);
        const db::FieldType t = f ? f->dataType() : db::FieldType::String;
        QVariant v;
        // An empty value is bound as a null variant and clears the column.
        if (value.isEmpty())
            v = QVariant();
        else if (t == db::FieldType::Date || t == db::FieldType::DateTime)
            v = *text::parseDate(value);
        else if (t == db::FieldType::String || t == db::FieldType::Memo)
            v = value;
        else
            v = value.toLongLong();
        // Names follow the pair's index, so two pairs use V0 and V1 and cannot collide with
        // SignID.
        const QString name = QStringLiteral("V") + QString::number(i);
        sql += (i ? QStringLiteral(", ") : QString()) + db::quoteName(pairs[i].field) + QStringLiteral("=:") + name;
        p[name] = v;
    }
    sql += QStringLiteral(" Where SignID=:SignID and ID in (") + ids.join(QLatin1Char(',')) + QStringLiteral(")");
    db::Connection& c = LDmlF->ADOConnShared;
    try {
        c.beginTransaction();
        c.execute(sql, p);
        c.commit();
    } catch (const std::exception& e) {
        // beginTransaction itself may have thrown, and then there is nothing to roll back.
        if (c.inTransaction())
            c.rollback();
        ui::Application::showException(e);
        return false;
    }
    owner_->ReloadSignList();
    return true;
}

} // namespace markvane
