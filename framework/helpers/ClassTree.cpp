/*
 * Fills a tree view from the class structure rows in one pass, and resolves codes and states
 * through small queries with bound parameters. BuildClassTree depends on the UnitCode order to
 * bring a parent before its children, and finds each parent among the latest nodes kept by level.
 * GetStateID passes its result through GetCodeValue, so a state whose code row is gone is not
 * handed out.
 */
#include "framework/helpers/ClassTree.h"

#include "framework/startup/LDml.h"
#include "platform/db/Query.h"
#include "platform/ui/TreeView.h"
#include "platform/ui/WaitCursor.h"

#include <optional>
#include <vector>

int ClassTreeImageIndex(int codeKind)
{
    switch (codeKind) {
    case -1: return 4;
    case 0: return 1;
    case 1: return 2;
    default: return 0;
    }
}

void BuildClassTree(db::Connection* connection, ui::TreeView* tree, int mode, bool hourglass)
{
    if (!tree || !connection || !connection->connected())
        return;
    // Held in an optional so that the wait cursor lasts until the function returns, not just to
    // the end of the if.
    std::optional<ui::WaitCursor> wait;
    if (hourglass)
        wait.emplace();
    db::Query q(connection);
    q.setSql(mode == 1 ? QStringLiteral("Select * from XClassStru where CodeKind<>2 order by UnitCode")
                       : QStringLiteral("Select * from XClassStru where CodeKind<>1 order by UnitCode"));
    q.open();
    if (q.isEmpty())
        return;
    if (LDmlF && tree->images().isEmpty())
        tree->setImages(LDmlF->ClassTreeImageList);

    ui::TreeView::BuildGuard guard(*tree);
    tree->clear();
    // Entry n is the latest node of level n, so the size is the deepest level reached plus one.
    std::vector<ui::TreeNode*> lastAtLevel{nullptr}; // entry 0: the parent of top-level nodes
    const db::Field& fId = q.fieldByName(QStringLiteral("ID"));
    const db::Field& fCode = q.fieldByName(QStringLiteral("UnitCode"));
    const db::Field& fName = q.fieldByName(QStringLiteral("UnitCode_c"));
    const db::Field& fLevel = q.fieldByName(QStringLiteral("CodeLevel"));
    const db::Field& fKind = q.fieldByName(QStringLiteral("CodeKind"));
    for (q.first(); !q.eof(); q.next()) {
        const int level = fLevel.asInteger();
        // A parent must already have an entry: with levels 0 to 2 present the size is 3, so level
        // 3 hangs under entry 2, while level 4 or level 0 raises.
        if (level < 1 || level > int(lastAtLevel.size()))
            throw db::Error(QStringLiteral("班级结构数据不一致：单位“%1”（%2）的层次为 %3，其上级单位不存在。")
                                .arg(fName.asString(), fCode.asString(), QString::number(level)));
        auto info = std::make_shared<TClassTreeNodeInfo>();
        info->ID = fId.asInteger();
        info->UnitCode = fCode.asString();
        info->CodeLevel = level;
        info->CodeKind = fKind.asInteger();
        ui::TreeNode* node = tree->addNode(lastAtLevel[size_t(level - 1)], fName.asString(),
                                           ClassTreeImageIndex(info->CodeKind), info);
        if (level == int(lastAtLevel.size()))
            lastAtLevel.push_back(node);
        else
            lastAtLevel[size_t(level)] = node;
    }
}

QString GetCodeValue(db::Connection* connection, int codeId)
{
    db::Query q(connection);
    q.setSql(QStringLiteral("Select CodeValue from XCodeData where ID=:AID"));
    q.paramByName(QStringLiteral("AID")).setValue(codeId);
    q.open();
    return q.isEmpty() ? QString() : q.field(0).asString();
}

int GetStateID(db::Connection* connection, const QString& actionCode)
{
    db::Query q(connection);
    // Only the first row is read, so among several rows of one name the lowest ID wins.
    q.setSql(QStringLiteral("Select StateID from XStateSet where NameEn=:ANameEn order by ID"));
    q.paramByName(QStringLiteral("ANameEn")).setValue(actionCode);
    q.open();
    if (q.isEmpty() || q.field(0).isNull())
        return -1;
    const int id = q.field(0).asInteger();
    // GetCodeValue answers empty both for a missing row and for an empty CodeValue; either one
    // makes the state -1.
    return GetCodeValue(connection, id).isEmpty() ? -1 : id;
}
