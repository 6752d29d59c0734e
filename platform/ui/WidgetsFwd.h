#pragma once

// Declarations of the widget classes that window headers hold pointers to, as <iosfwd> is for
// streams: a header that only names them includes this, its .cpp includes the classes themselves.

class QAction;
class QBoxLayout;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialog;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QStackedWidget;
class QStatusBar;
class QTabWidget;
class QToolBar;
class QToolButton;
class QVBoxLayout;
class QWidget;

namespace ui {
class DBGrid;
struct ListItem;
class ListView;
class TreeNode;
class TreeView;
} // namespace ui
