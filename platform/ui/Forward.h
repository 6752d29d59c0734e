#pragma once

// The widget classes of this folder, for headers that name them only by pointer or reference.
namespace ui {
class DBGrid;
struct ListItem;
class ListView;
class TreeNode;
class TreeView;
} // namespace ui
