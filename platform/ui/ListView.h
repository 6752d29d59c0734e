#pragma once
#include <QAbstractTableModel>
#include <QIcon>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

class QAbstractItemView;
class QMimeData;
class QItemSelectionModel;
class QListView;
class QStackedLayout;
class QTreeView;

namespace ui {

// One item of a list view: caption, sub-items (the report mode's further columns), picture and the
// data block it owns. An item without data is a placeholder that commands ignore.
struct ListItem {
    QString caption;
    QStringList subItems;
    int imageIndex = -1;
    bool checked = false;
    std::shared_ptr<void> data;

    template <class T> T* dataAs() const { return static_cast<T*>(data.get()); }
    QString subItem(int i) const { return i >= 0 && i < subItems.size() ? subItems.at(i) : QString(); }
};

class ListView;

class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListModel(ListView* owner);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    QVariant headerData(int section, Qt::Orientation o, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    Qt::DropActions supportedDropActions() const override;
    Qt::DropActions supportedDragActions() const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                         const QModelIndex& parent) const override;
    bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                      const QModelIndex& parent) override;

private:
    friend class ListView;
    ListView* owner_;
};

// A list view with the large-icon and report modes of the old desktop's list control, sharing
// one model and one selection between the two.
class ListView : public QWidget {
    Q_OBJECT
public:
    enum class ViewStyle { Icon, Report };
    static constexpr const char* MimeType = "application/x-halvern-listitems";
    // The list a drag of list items came from (null when the data is not ours).
    static ListView* dragSourceOf(const QMimeData* data);

    explicit ListView(QWidget* parent = nullptr);
    ~ListView() override;

    void setViewStyle(ViewStyle s);
    ViewStyle viewStyle() const { return style_; }
    void setColumns(const QStringList& captions, const QList<int>& widths = {});
    QStringList columns() const { return columns_; }
    void setColumnWidth(int column, int width);
    int columnWidth(int column) const;
    // In report view: wide enough for every column, so a window laid out around the list shows them.
    QSize sizeHint() const override;
    void setImages(const QList<QIcon>& images) { images_ = images; }
    void setIconSize(const QSize& s);

    int count() const { return int(items_.size()); }
    bool isEmpty() const { return items_.empty(); }
    ListItem& item(int row) { return *items_.at(size_t(row)); }
    const ListItem& item(int row) const { return *items_.at(size_t(row)); }
    // Adding a real item removes the placeholder.
    int addItem(ListItem it);
    void insertItem(int row, ListItem it);
    void removeItem(int row);
    ListItem takeItem(int row);
    void clear();
    void itemChanged(int row); // repaint after changing an item in place

    // The one item without data that an empty list shows ("没有学生").
    void setPlaceholder(const QString& text);
    bool hasPlaceholder() const;

    void setMultiSelect(bool on);
    void setCheckBoxes(bool on);
    bool checkBoxes() const { return checkBoxes_; }
    void setCaptionEditing(bool on) { captionEditing_ = on; }
    bool captionEditing() const { return captionEditing_; }

    QList<int> selectedRows() const; // ascending
    int selectedCount() const { return int(selectedRows().size()); }
    void setSelected(int row, bool on);
    // Makes exactly these rows (ascending) the selection, in one change of contiguous ranges.
    void setSelectedRows(const QList<int>& rows);
    void selectAll();
    void clearSelection();
    int currentRow() const;
    void setCurrentRow(int row);
    // The item under the cursor (-1 when none), as drag and click handlers ask.
    int rowAt(const QPoint& viewportPos) const;

    // Caption editing: onEditing may refuse to start, onEdited may refuse the text (return false) or change it.
    std::function<bool(int row)> onEditing;
    std::function<bool(int row, QString& text)> onEdited;
    void editCaption(int row);
    // What a finished in-place edit does (also callable by tests).
    bool finishEdit(int row, const QString& text);
    // A caption still open in its editor is taken as if the editor had been left (a command reached
    // by its shortcut leaves the focus in the editor); nothing when none is open.
    void commitPendingEdit();

    // Drag and drop. A list takes drops from the lists it accepts (itself included when allowed).
    void setDragEnabled(bool on);
    void acceptDropsFrom(ListView* source);
    bool acceptsFrom(const ListView* source) const;
    // What a drop does: by default, within the list the selected items move before the target row
    // (to the end when there is none); from another list its selected items are appended here.
    std::function<void(ListView* source, int targetRow)> onDrop;
    void dropFrom(ListView* source, int targetRow);

    // Moves the given rows (ascending) before targetRow; -1 is the end.
    void moveRows(const QList<int>& rows, int targetRow);
    // Moves the selected items to the end of another list, keeping caption, picture and data.
    void moveSelectedTo(ListView& target);

    QAbstractItemView* view() const;
    QTreeView* reportView() const { return report_; }
    QListView* iconView() const { return icons_; }
    ListModel* model() const { return model_; }

signals:
    void selectionChanged();
    void currentChanged(int row);
    void itemDoubleClicked(int row);
    void itemClicked(int row);
    void itemCheckChanged(int row, bool checked);

private:
    friend class ListModel;
    void refreshAll();

    ViewStyle style_ = ViewStyle::Icon;
    QStringList columns_;
    QList<int> widths_;
    QList<QIcon> images_;
    std::vector<std::unique_ptr<ListItem>> items_;
    bool placeholder_ = false;
    bool checkBoxes_ = false;
    bool captionEditing_ = false;
    bool dragEnabled_ = false;
    std::vector<const ListView*> dropSources_;
    ListModel* model_;
    QItemSelectionModel* selection_;
    QStackedLayout* stack_;
    QTreeView* report_;
    QListView* icons_;
};

} // namespace ui
