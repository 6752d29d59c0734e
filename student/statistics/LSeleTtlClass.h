#pragma once
#include "framework/helpers/UnitPicker.h"
#include "framework/totals/UnitControls.h"

#include <QDialog>
#include <QStringList>
#include <functional>

class QHBoxLayout;

namespace rolvane {

// The unit list of the statistic dialogs: adds the tree's selected node to the list unless a listed
// unit holds the same code ("不能加入已在列表中的班级单位！"); true when it was added.
bool AddTreeUnitToList(ui::TreeView& tree, ui::ListView& list);
// Each listed unit's code and caption, in list order.
void ListedUnits(const ui::ListView& list, QStringList& codes, QStringList& names);
// A unit list view as the dialogs show it (report view, captions editable, several rows selectable).
void SetupUnitList(ui::ListView& list);
// The school tree without graduated classes, first node expanded.
using fw::FillUnitTree;
// Nodes of the tree dragged onto the list run onDrop (the dragged node is the tree's current one).
void AcceptTreeDrops(ui::ListView& list, ui::TreeView& tree, std::function<void()> onDrop);
// The class tree, its add arrow and the unit list (TreeView1, SpeedButton1, ListView1 of `into`) side
// by side in row; the arrow (with a node selected) and a drop add the tree's selected unit as
// AddTreeUnitToList does, then `added` runs.
void AddUnitChooser(QWidget* parent, QHBoxLayout* row, int treeWidth, fw::UnitControls& into,
                    const std::function<void()>& added);

// "选择统计单位": the units of the school tree a statistic counts, in list order. Each statistic
// sets the caption to its own name.
class TLSeleTtlClassF : public QDialog, public fw::UnitControls {
    Q_OBJECT
public:
    explicit TLSeleTtlClassF(QWidget* owner = nullptr);

    bool Confirmed = false;
    QStringList UnitCodes; // each listed unit's UnitCode, in list order
    QStringList UnitNames; // and its caption as the user left it

    // Adds the tree's selected node, unless a listed unit holds the same code.
    void AddSelectedUnit();
    void DeleteSelected(); // D1
    void DeleteAll();      // A1
    void Button1Click();

private:
    void updateRun();
};

} // namespace rolvane
