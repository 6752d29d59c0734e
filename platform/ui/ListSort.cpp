/*
 * Sorts a list view's items by taking them out, ordering them and adding them back, with the
 * selection carried along.
 */
#include "platform/ui/ListSort.h"

#include "platform/ui/ListView.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace ui {

void SortKeepingSelection(ListView& list, const std::function<bool(const ListItem&, const ListItem&)>& less)
{
    // Selection is noted by row before clear() loses it, then travels with each item.
    std::vector<bool> selected(size_t(list.count()), false);
    for (int r : list.selectedRows())
        selected[size_t(r)] = true;
    std::vector<std::pair<ListItem, bool>> items;
    for (int r = 0; r < list.count(); ++r)
        items.emplace_back(std::move(list.item(r)), selected[size_t(r)]);
    list.clear();
    // Items that compare equal keep their previous order.
    std::stable_sort(items.begin(), items.end(),
                     [&less](const auto& a, const auto& b) { return less(a.first, b.first); });
    QList<int> rows;
    for (auto& [it, sel] : items) {
        const int row = list.addItem(std::move(it));
        if (sel)
            rows << row;
    }
    list.setSelectedRows(rows);
}

} // namespace ui
