/*
 * Checks how BuildClassTree turns rows of XClassStru into a tree, and how codes and states are
 * looked up in XCodeData. Each test empties the unit table through Fixture, inserts the units it
 * needs and compares the tree as indented text, so order, depth, level, kind and picture are
 * covered in one comparison.
 */
#include "framework/helpers/ClassTree.h"
#include "platform/db/Connection.h"
#include "platform/ui/TreeView.h"
#include "support/Installation.h"

#include <gtest/gtest.h>

namespace {

// `inst` is declared before `c` because the connection's initializer asks it for the database
// path. The constructor removes the units that the installation brings, so the tree holds only
// what a test inserts.
struct Fixture {
    testsupport::Installation inst;
    db::Connection c{inst.sharedDb()};
    Fixture()
    {
        c.open();
        c.execute(QStringLiteral("Delete from XClassStru"));
    }
    void unit(const char* code, const char* name, int level, int kind)
    {
        c.execute(QStringLiteral("Insert into XClassStru (UnitCode, UnitCode_c, CodeLevel, CodeKind) values (:C, :N, :L, :K)"),
                  {{"C", QString::fromLatin1(code)}, {"N", QString::fromUtf8(name)}, {"L", level}, {"K", kind}});
    }
};

// "caption/level/kind/picture" per node, depth first.
QStringList describe(const ui::TreeView& t)
{
    QStringList out;
    for (ui::TreeNode* n : t.allNodes()) {
        const auto* info = n->dataAs<TClassTreeNodeInfo>();
        int depth = 0;
        for (QTreeWidgetItem* p = n->parent(); p; p = p->parent())
            ++depth;
        out << QStringLiteral("%1%2/%3/%4/%5").arg(QString(depth, QLatin1Char(' ')), n->text(0)).arg(info->CodeLevel)
                   .arg(info->CodeKind).arg(t.imageIndex(n));
    }
    return out;
}

} // namespace

TEST(ClassTree, BuildsNodesInCodeOrderUnderTheirParents)
{
    Fixture f;
    f.unit("1", "一中", 1, -1);
    // Inserted before unit 10, yet expected after it: the tree follows the codes, not the order of
    // insertion.
    f.unit("11", "高二", 2, 0);
    f.unit("10", "高一", 2, 0);
    f.unit("100", "高一(1)班", 3, 1);
    f.unit("101", "高一(2)班", 3, 2); // graduated
    f.unit("110", "高二(1)班", 3, 1);
    f.unit("2", "二中", 1, -2);
    ui::TreeView t;
    // Mode 1 takes classes of kind 1, so 101 with kind 2 is missing here and appears in mode 2
    // instead. Schools and grades are in both trees.
    BuildClassTree(&f.c, &t, 1, false);
    EXPECT_EQ(describe(t), (QStringList{"一中/1/-1/4", " 高一/2/0/1", "  高一(1)班/3/1/2", " 高二/2/0/1",
                                        "  高二(1)班/3/1/2", "二中/1/-2/0"}));
    const auto* cls = t.allNodes()[2]->dataAs<TClassTreeNodeInfo>();
    EXPECT_EQ(cls->UnitCode, QStringLiteral("100"));
    EXPECT_EQ(cls->RowsMade, 0);

    BuildClassTree(&f.c, &t, 2, false); // graduated classes instead of current ones
    EXPECT_EQ(describe(t), (QStringList{"一中/1/-1/4", " 高一/2/0/1", "  高一(2)班/3/2/0", " 高二/2/0/1", "二中/1/-2/0"}));
}

TEST(ClassTree, NoRowsLeavesTheTreeAndAGapRaises)
{
    Fixture f;
    f.unit("1", "一中", 1, -1);
    f.unit("10", "高一", 2, 1);
    ui::TreeView t;
    BuildClassTree(&f.c, &t, 1, false);
    ASSERT_EQ(t.allNodes().size(), 2u);
    BuildClassTree(&f.c, &t, 2, false); // only a current class below: nothing in mode 2 but the school
    EXPECT_EQ(t.allNodes().size(), 1u);
    // With no units at all the tree is not even cleared, so the one node of the previous build
    // remains.
    f.c.execute(QStringLiteral("Delete from XClassStru"));
    BuildClassTree(&f.c, &t, 1, false);
    EXPECT_EQ(t.allNodes().size(), 1u); // left as it was
    // A null connection has to be taken without raising; an exception here would fail the test.
    BuildClassTree(nullptr, &t, 1, false);
    f.unit("1", "一中", 1, -1);
    // Level 3 directly below a level 1 unit, with no level 2 between them, is the gap that must
    // raise.
    f.unit("1000", "孤班%1", 3, 1);
    try {
        BuildClassTree(&f.c, &t, 1, false);
        ADD_FAILURE() << "a gap was taken";
    } catch (const db::Error& e) {
        // the unit's name as it stands, "%1" too
        EXPECT_TRUE(e.message().contains(QStringLiteral("单位“孤班%1”（1000）的层次为 3，"))) << e.message().toStdString();
    }
}

TEST(ClassTree, CodeAndStateLookups)
{
    Fixture f;
    // The ID is looked up, not written as a number, so the test does not depend on how the
    // installation numbers its codes.
    const int inSchool = f.c.scalar(QStringLiteral("Select ID from XCodeData where CodeTypeName='学生状态' and CodeValue='在校'")).toInt();
    EXPECT_EQ(GetCodeValue(&f.c, inSchool), QStringLiteral("在校"));
    EXPECT_EQ(GetCodeValue(&f.c, -99), QString());
    EXPECT_EQ(GetStateID(&f.c, QStringLiteral("RJ")), inSchool);
    EXPECT_EQ(GetStateID(&f.c, QStringLiteral("??")), -1);
    // The abbreviation is still known, but the state it leads to has no row any more, which must
    // give -1 just like an unknown abbreviation.
    f.c.execute(QStringLiteral("Delete from XCodeData where ID=:I"), {{"I", inSchool}});
    EXPECT_EQ(GetStateID(&f.c, QStringLiteral("RJ")), -1);
}
