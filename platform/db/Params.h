#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

namespace db {

// A named parameter of a statement (":Name").
class Param {
public:
    explicit Param(QString name) : m_name(std::move(name)) {}
    const QString& name() const { return m_name; }
    const QVariant& value() const { return m_value; }
    void setValue(const QVariant& v) { m_value = v; }
    void clear() { m_value = QVariant(); }
    QString asString() const { return m_value.toString(); }
    void setAsString(const QString& s) { m_value = s; }
    void setAsInteger(qint64 v) { m_value = QVariant::fromValue(v); }

private:
    QString m_name;
    QVariant m_value;
};

// The parameters of a statement, rebuilt from its text: values of names that stay are kept.
class Parameters {
public:
    int count() const { return int(m_items.size()); }
    Param& operator[](int i) { return *m_items.at(size_t(i)); }
    const Param& operator[](int i) const { return *m_items.at(size_t(i)); }
    Param* findParam(const QString& name) const;  // without regard to case
    Param& paramByName(const QString& name) const; // db::Error when absent
    void rebuild(const QStringList& names);
    QVariant valueOf(const QString& name) const; // null when absent

private:
    std::vector<std::unique_ptr<Param>> m_items;
};

} // namespace db
