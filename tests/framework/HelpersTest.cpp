#include "framework/Helpers.h"
#include "platform/text/IniFile.h"
#include "platform/ui/ListView.h"

#include <QMenu>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWidget>
#include <gtest/gtest.h>

TEST(Helpers, PadTextAndIsAllChar)
{
    EXPECT_EQ(PadText(QStringLiteral("7"), QLatin1Char('0'), 3, true), QStringLiteral("007"));
    EXPECT_EQ(PadText(QStringLiteral("7"), QLatin1Char(' '), 3, false), QStringLiteral("7  "));
    EXPECT_EQ(PadText(QStringLiteral("12345"), QLatin1Char('0'), 3, true), QStringLiteral("12345"));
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
    EXPECT_EQ(f.keys(QStringLiteral("LMainF")),
              (QStringList{"Left", "Top", "Height", "Width", "WindowsState"}));
    EXPECT_EQ(f.readInteger(QStringLiteral("LMainF"), QStringLiteral("Width")), 300);
    EXPECT_EQ(f.readInteger(QStringLiteral("LMainF"), QStringLiteral("WindowsState"), -1), 0);
}

TEST(Helpers, RadioMenusStepAndCheckByTag)
{
    QToolButton b;
    QMenu m;
    QStringList clicked;
    auto add = [&](const QString& caption, int tag) {
        QAction* a = m.addAction(caption);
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
