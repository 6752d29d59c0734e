#pragma once
#include <QDate>
#include <QString>

namespace db { class Connection; }
namespace ui { class TreeView; }

// The record hung on each class-tree node and on each unit list item.
struct TClassTreeNodeInfo {
    int ID = 0;
    QString UnitCode;
    QString ParentCode;
    int CodeLevel = 0;
    QDate OverDate;
    int CodeKind = 0;
    qint16 RowsMade = 0; // set by the sign-up register once it made a class's rows
};

// The node picture of a unit kind: -2 gives 0, -1 (school) 4, 0 (grouping) 1, 1 (class) 2; others 0.
int ClassTreeImageIndex(int codeKind);

// Fills the tree from XClassStru: mode 1 every unit but graduated classes, any other mode graduated
// classes instead of current ones. No rows: the tree stays as it was. A row deeper than any parent
// seen before it is an inconsistent tree and raises.
void BuildClassTree(db::Connection* connection, ui::TreeView* tree, int mode, bool hourglass = true);

// CodeValue of the XCodeData row with that ID; empty when there is none.
QString GetCodeValue(db::Connection* connection, int codeId);
// The state configured for a system action ("RJ", "JC", ...); -1 when none or its code is gone.
int GetStateID(db::Connection* connection, const QString& actionCode);
