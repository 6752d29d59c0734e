/*
 * Exercises free helper functions for text padding, list and menu handling, stored window geometry
 * and grid column widths. Each test builds its own widgets or table, calls the helper and reads
 * the effect back from the return value, the widget, the ini file or the dataset. The menu test is
 * a sequence, where a later call starts from the checked item that the earlier one left.
 */
#include "framework/helpers/Helpers.h"
#include "platform/dataset/MemTable.h"
#include "platform/ui/DBGrid.h"
#include "platform/text/IniFile.h"
#include "platform/ui/ListView.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

TEST(Helpers, PadTextAndIsAllChar)
{
    // The last argument picks the side: true fills in front, so 7 at width 3 becomes 007, false
    // fills behind.
    EXPECT_EQ(PadText(QStringLiteral("7"), QLatin1Char('0'), 3, true), QStringLiteral("007"));
    EXPECT_EQ(PadText(QStringLiteral("7"), QLatin1Char(' '), 3, false), QStringLiteral("7  "));
    // The width is a minimum: five characters at width 3 come back uncut.
    EXPECT_EQ(PadText(QStringLiteral("12345"), QLatin1Char('0'), 3, true), QStringLiteral("12345"));
    // An empty text counts as no match, although it holds no character that differs.
    EXPECT_FALSE(IsAllChar(QString(), QStringLiteral("9")));
    EXPECT_TRUE(IsAllChar(QStringLiteral("999"), QStringLiteral("9")));
    EXPECT_FALSE(IsAllChar(QStringLiteral("990"), QStringLiteral("9")));
}

TEST(Helpers, ListViewHasCaptionCountsCase)
{
    ui::ListView l;
    EXPECT_FALSE(ListViewHasCaption(QStringLiteral("a"), &l));
    ui::ListItem it;
    it.caption = QStringLiteral("Class");
    l.addItem(it);
    EXPECT_TRUE(ListViewHasCaption(QStringLiteral("Class"), &l));
    EXPECT_FALSE(ListViewHasCaption(QStringLiteral("class"), &l));
    EXPECT_FALSE(ListViewHasCaption(QStringLiteral("Class"), nullptr));
}

TEST(Helpers, SaveFormPositionWritesTheFiveKeys)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("System.Ini"));
    QWidget w;
    w.setObjectName(QStringLiteral("LMainF"));
    w.setGeometry(10, 20, 300, 200);
    ASSERT_TRUE(SaveFormPosition(&w, ini));
    text::IniFile f(ini);
    // The keys are compared as an ordered list, so their order counts too, with Height before
    // Width.
    EXPECT_EQ(f.keys(QStringLiteral("LMainF")),
              (QStringList{"Left", "Top", "Height", "Width", "WindowsState"}));
    EXPECT_EQ(f.readInteger(QStringLiteral("LMainF"), QStringLiteral("Width")), 300);
    // The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(f.readInteger(QStringLiteral("LMainF"), QStringLiteral("WindowsState"), -1), 0);
}

TEST(Helpers, RadioMenusStepAndCheckByTag)
{
    QToolButton b;
    QMenu m;
    QStringList clicked;
    auto add = [&](const QString& caption, int tag) {
        QAction* a = m.addAction(caption);
        // The tag travels as the action's data, which is where CheckItemsByTag has to look for it.
        a->setData(tag);
        QObject::connect(a, &QAction::triggered, [&clicked, caption] { clicked << caption; });
        return a;
    };
    QAction* a1 = add(QStringLiteral("学号"), 1);
    m.addSeparator();
    QAction* a2 = add(QStringLiteral("姓名"), 2);
    QAction* a3 = add(QStringLiteral("性别"), 3);
    b.setMenu(&m);

    ClickNextMenuItem(&b); // nothing checked yet: nothing clicked
    EXPECT_TRUE(clicked.isEmpty());
    SetDropdownRadio(&b);
    EXPECT_TRUE(a1->isChecked());
    ClickNextMenuItem(&b); // skips the separator
    EXPECT_EQ(clicked, QStringList{QStringLiteral("姓名")});
    EXPECT_TRUE(a2->isChecked());
    EXPECT_FALSE(a1->isChecked());
    CheckItemsByTag(&b, nullptr, 3);
    EXPECT_TRUE(a3->isChecked());
    EXPECT_FALSE(a2->isChecked());
    ClickNextMenuItem(&b); // the last one checked: the first is clicked
    EXPECT_EQ(clicked.last(), QStringLiteral("学号"));
    EXPECT_TRUE(a1->isChecked());
}

TEST(Helpers, AutoFitGridColumnsMeasuresTitlesAndAtMost1001Rows)
{
    ds::MemTable t;
    t.addFieldDef(QStringLiteral("Name"), db::FieldType::String, 40);
    t.addFieldDef(QStringLiteral("No"), db::FieldType::Integer);
    t.createDataset();
    for (int i = 0; i < 1500; ++i) {
        t.append();
        // Index 1200 is record 1201; thirty wide letters there would widen the column if the walk
        // reached it.
        t.fieldByName(QStringLiteral("Name")).setAsString(i == 1200 ? QString(30, QLatin1Char('W')) : QStringLiteral("a"));
        t.fieldByName(QStringLiteral("No")).setAsInteger(i);
        t.post();
    }
    ui::DBGrid g;
    g.setDataset(&t);
    ui::GridColumn name, no;
    name.fieldName = QStringLiteral("Name");
    name.title = QStringLiteral("姓名");
    no.fieldName = QStringLiteral("No");
    no.title = QStringLiteral("一个很长的列标题");
    g.setColumns({name, no});
    // Starts away from the first record: the walk still covers rows 1 to 1001 and stops on 1002,
    // where a walk from record 5 would end on 1006.
    t.setRecNo(5);
    AutoFitGridColumns(&g);
    const QFontMetrics fm = g.canvasFontMetrics();
    // The wide name stands in row 1201: past the 1001 measured rows.
    EXPECT_EQ(g.columnPixelWidth(0), std::max(fm.horizontalAdvance(QStringLiteral("姓名")), fm.horizontalAdvance("a")) + 10);
    EXPECT_EQ(g.columnPixelWidth(1), fm.horizontalAdvance(QStringLiteral("一个很长的列标题")) + 10);
    EXPECT_EQ(t.recNo(), 1002); // left where the walk ended
    // Controls left disabled would keep the grid from following its dataset, so the helper has to
    // release them.
    EXPECT_FALSE(t.controlsDisabled());

    t.close(); // a closed dataset: titles alone
    AutoFitGridColumns(&g);
    EXPECT_EQ(g.columnPixelWidth(0), fm.horizontalAdvance(QStringLiteral("姓名")) + 10);
    AutoFitGridColumns(nullptr);
}
