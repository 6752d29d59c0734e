/*
 * Holds a statement's named parameters and finds them by name, ignoring case and one leading
 * colon.
 */
#include "platform/db/Params.h"

#include "platform/db/Error.h"

namespace db {

Param* Parameters::findParam(const QString& name) const
{
    QString n = name.startsWith(':') ? name.mid(1) : name;
    for (const auto& p : m_items)
        if (p->name().compare(n, Qt::CaseInsensitive) == 0)
            return p.get();
    return nullptr;
}

Param& Parameters::paramByName(const QString& name) const
{
    if (Param* p = findParam(name))
        return *p;
    throw Error(QStringLiteral("没有找到参数 [%1]。").arg(name));
}

void Parameters::rebuild(const QStringList& names)
{
    // Built beside the old list, because findParam still searches m_items for the values to carry
    // over. Every Param is a new object, so pointers taken before a rebuild end here.
    std::vector<std::unique_ptr<Param>> items;
    for (const auto& n : names) {
        auto p = std::make_unique<Param>(n);
        if (Param* old = findParam(n))
            p->setValue(old->value());
        items.push_back(std::move(p));
    }
    m_items = std::move(items);
}

QVariant Parameters::valueOf(const QString& name) const
{
    Param* p = findParam(name);
    return p ? p->value() : QVariant();
}

} // namespace db
