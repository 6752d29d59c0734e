#pragma once
#include <functional>

namespace ui {

class ListView;
struct ListItem;

// Orders the list's items by `less`, equal ones keeping their order, and keeps the same items selected.
void SortKeepingSelection(ListView& list, const std::function<bool(const ListItem&, const ListItem&)>& less);

} // namespace ui
