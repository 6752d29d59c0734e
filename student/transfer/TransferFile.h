#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

namespace db { class Connection; }

namespace rolvane {

// The password of student transfer files: System.Ini, section [Transfer], key Password. Every
// installation that exchanges files must hold the same value. db::Error with a clear message when
// the setting is missing or empty.
QString TransferPassword(const QString& systemIni);
// The same, from the data module's System folder.
QString TransferPassword();
// TransferPassword() for a window: when there is none its message is shown ("提示") and the answer is false.
bool ShownTransferPassword(QString& password);

// One row, its fields by name (as the dataset gives them), in column order.
struct TRow {
    QStringList names;
    QVariantMap values;
    QVariant value(const QString& name) const { return values.value(name); }
    QString text(const QString& name) const { return values.value(name).toString(); }
    int integer(const QString& name) const { return values.value(name).toInt(); }
};

// The rows of a statement, in the statement's order; `params` by name without the colon.
QList<TRow> ReadRows(db::Connection& c, const QString& sql, const QVariantMap& params = {});

// Appends a row to `table` with every field of `row` that the table has, but ID, `overrides` taking
// the place of the row's values. Answers the new row's ID.
int AppendRow(db::Connection& c, const QString& table, const TRow& row, const QVariantMap& overrides = {},
              const QStringList& skip = {});
// Updates the row `id` of `table` likewise; fields in `skip` keep their value.
void UpdateRow(db::Connection& c, const QString& table, int id, const TRow& row, const QVariantMap& overrides = {},
               const QStringList& skip = {});

} // namespace rolvane
