#pragma once
#include "platform/ui/WidgetsFwd.h"
#include "platform/ui/WaitCursor.h"

#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <initializer_list>
#include <optional>

namespace ds {
class MemTable;
}
namespace ui {
class DBGrid;
class ListView;
struct ListItem;
} // namespace ui

class TLDmlF;
namespace db {
class Query;
}

namespace rolvane {

struct ClassEntry;
class TDProcessInfoF;

// The values of the property rows that a run collects: the column names (F3) and values (F2) of
// the rows that are set, in row order; the note's position among them, -1 when it was not set.
struct CollectedValues {
    QStringList names;
    QStringList values;
    int noteIndex = -1;
    int indexOf(const QString& column) const;
};

// The property table of the change windows: a dataset of rows (FID, caption F1, value F2, column
// F3) and a grid over it with a grey caption column and an editable value column. A double click on
// a value, in the grid or in its open editor, opens the window's value popup where the click was.
class PropertyTable : public QObject {
public:
    // Defines `set` and builds the grid over it in `parent`; `popup` builds the value popup of the
    // current row, or gives none.
    PropertyTable(ds::MemTable& set, QWidget* parent, const QString& captionTitle, const QString& valueTitle,
                  std::function<QMenu*()> popup);

    ui::DBGrid* grid() const { return grid_; }

    void addRow(const QString& caption, const QString& column, const QString& placeholder);
    QString value(const QString& column);
    // The row of that column takes the value; raises db::Error when there is no such row.
    void setValue(const QString& column, const QString& value);
    // The current row takes the value.
    void choose(const QString& value);

    // Starts the popup of the current row: the code values of the code type its caption names, then
    // a separator. Choosing one makes it the row's value.
    void beginPopup(QMenu* menu);
    // An entry that makes its text the current row's value.
    void addChoice(QMenu* menu, const QString& text);
    // The current classes after the codes' separator, once per popup. Choosing one makes its name the
    // row's value, then calls pick. Each entry holds data(entry); with a hint, hint + name + "]。" is
    // its tip.
    void insertClassEntries(QMenu* menu, const QString& hint, const std::function<QVariant(const ClassEntry&)>& data,
                            const std::function<void(const ClassEntry&)>& pick);

    // Which rows must be set and what is collected.
    struct Rules {
        QString placeholder;
        QString word;             // in "您必须设置备注外的各项" + word + "属性值!"
        bool emptyIsUnset = true; // false: only the placeholder counts as unset
        QString leftOut;          // a column that is checked but not collected
    };
    // Every row but the note must be set; then what is set, in row order. False after telling the
    // clerk, with the focus back on the value of the first row not set.
    bool collect(const Rules& rules, CollectedValues& out);
    // The values of date columns of `table` must be dates; false after telling the clerk `message`,
    // with the focus back on the refused value.
    bool datesAreDates(const QString& table, const CollectedValues& values, const QString& message);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    static constexpr int ValueColumn = 1;
    void showPopup();
    void focusValue();

    ds::MemTable& set_;
    ui::DBGrid* grid_;
    std::function<QMenu*()> popup_;
    QPoint lastRelease_;
    bool releaseRecorded_ = false;
};

// The result list of a run, open while the run writes its lines (DProcessInfoF).
class ResultList {
public:
    explicit ResultList(QWidget* owner);
    ~ResultList();
    ResultList(const ResultList&) = delete;
    ResultList& operator=(const ResultList&) = delete;
    TDProcessInfoF& dialog() { return *info_; }

private:
    TDProcessInfoF* info_;
};

// A change window's run over its property table: the wait cursor (up from the start) and the result
// list while it goes, the table's set held from repainting. When the run ends, the set is unfiltered
// and shown again and the data module's queries named are closed.
class ChangeRun {
public:
    ChangeRun(QWidget* owner, ds::MemTable& set, std::initializer_list<db::Query TLDmlF::*> closed);
    ~ChangeRun();
    ChangeRun(const ChangeRun&) = delete;
    ChangeRun& operator=(const ChangeRun&) = delete;
    TDProcessInfoF& info() { return results_.dialog(); }

    std::optional<ui::WaitCursor> wait;

private:
    ResultList results_;
    ds::MemTable& set_;
    QList<db::Query TLDmlF::*> closed_;
};

// The names of the students selected in the hub's list, in list order, comma-separated.
QString SelectedNames(ui::ListView* students);

// A change window's "确定(&O)": runs `run`, showing what it raises instead of passing it on.
void ConnectRun(QPushButton* button, QObject* context, std::function<void()> run);

// One student's part of a batch: who it is in a failure line, the caption the busy question
// names, and the unit of work, all or nothing.
struct BatchUnit {
    QString who;
    QString caption;
    std::function<void()> work;
};

// The units of the listed students among `rows` (the placeholder line is none), from the first row
// to the last or, with lastFirst, the other way; each runs work(row, item).
QList<BatchUnit> StudentUnits(ui::ListView* students, const QList<int>& rows, bool lastFirst,
                              const std::function<void(int row, ui::ListItem& item)>& work);

// Runs the units in order between the result list's head and foot lines. A failing unit was rolled
// back; it gets its line and the batch goes on, unless the clerk stops it on a busy database. The
// wait cursor is lifted while the clerk is asked.
void RunStudentBatch(const QString& header, const QString& footer, const QList<BatchUnit>& units,
                     std::optional<ui::WaitCursor>& wait);

} // namespace rolvane
