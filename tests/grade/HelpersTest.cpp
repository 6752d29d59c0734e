/*
 * Exercises the helpers behind the grade screens: padding text, numbering captions, setting check
 * marks, filling field and exam lists, and choosing report bands. The two fill tests each build
 * their own ExamDb, so a closed connection or deleted exams in one cannot affect the other. Lists
 * are compared through captions, which makes row order part of the check. Several tests call a
 * helper repeatedly on the same object, so later expectations depend on the state left by earlier
 * calls.
 */
#include "grade/shell/GradeHelpers.h"

#include "framework/reports/LRepGrid.h"
#include "framework/reports/LReportG.h"

#include "platform/db/Connection.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "support/Installation.h"

#include <QComboBox>
#include <gtest/gtest.h>

namespace {

QStringList captions(const ui::ListView& l)
{
    QStringList out;
    for (int i = 0; i < l.count(); ++i)
        out << l.item(i).caption;
    return out;
}

ui::ListItem item(const QString& caption, bool checked = false)
{
    ui::ListItem it;
    it.caption = caption;
    it.checked = checked;
    return it;
}

// A fresh school database with one exam: 语文 typed in, 总分 computed, 评语 a text subject of kind 1.
struct ExamDb {
    // Declared before the connection because members are built in this order and c takes its
    // target from inst.
    testsupport::Installation inst;
    db::Connection c{inst.sharedDb()};
    ExamDb()
    {
        c.open();
        c.execute(QStringLiteral("Insert into CExam (ExamName, GradeTableName) values ('期中', 'CGradeScore7')"));
        // Rows go in with SubjectIndex 2, 0, 1, so a list that reads 语文, 评语, 总分 follows the index
        // and not the insert order.
        const char* rows[] = {
            "(1, 2, '总分', '数值', 0, 1)",
            "(1, 0, '语文', '数值', 0, 0)",
            "(1, 1, '评语', '文本', 1, 0)",
        };
        for (const char* r : rows)
            c.execute(QStringLiteral("Insert into CSubjects (ExamID, SubjectIndex, SubjectName_c, SubjectDataType, "
                                     "SubjectKind, InputKind) values ") + QString::fromUtf8(r));
    }
};

} // namespace

TEST(GradeHelpers, PadTextFlagZeroPadsInFront)
{
    struct Case { const char* text; int length; int flag; const char* result; };
    // Flag 0 pads in front, and the nonzero flags 1 and -5 both pad behind. Text already over the
    // length comes back uncut, and empty text becomes padding alone.
    const Case cases[] = {
        {"7", 3, 0, "007"}, {"7", 3, 1, "700"}, {"7", 3, -5, "700"}, {"1234", 3, 0, "1234"}, {"", 2, 0, "00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(markvane::PadText(QString::fromLatin1(c.text), QLatin1Char('0'), c.length, c.flag),
                  QString::fromLatin1(c.result))
            << c.text << " " << c.flag;
}

TEST(GradeHelpers, UniqueCaptionTakesTheFirstFreeNumber)
{
    ui::ListView l;
    EXPECT_EQ(markvane::UniqueCaption(QStringLiteral("新教师"), &l), QStringLiteral("新教师1"));
    l.addItem(item(QStringLiteral("新教师1")));
    l.addItem(item(QStringLiteral("新教师3")));
    l.addItem(item(QStringLiteral("新教师")));
    // 1 and 3 are taken, so the gap at 2 is filled; the bare caption without a number blocks
    // nothing.
    EXPECT_EQ(markvane::UniqueCaption(QStringLiteral("新教师"), &l), QStringLiteral("新教师2"));
    l.addItem(item(QStringLiteral("新教师2")));
    EXPECT_EQ(markvane::UniqueCaption(QStringLiteral("新教师"), &l), QStringLiteral("新教师4"));
}

TEST(GradeHelpers, SetListChecksModes)
{
    ui::ListView l;
    l.setCheckBoxes(true);
    l.addItem(item(QStringLiteral("a"), true));
    l.addItem(item(QStringLiteral("b"), false));
    auto checks = [&] { return std::make_pair(l.item(0).checked, l.item(1).checked); };
    // Mode 2 inverts each row: true, false becomes false, true.
    markvane::SetListChecks(&l, 2);
    EXPECT_EQ(checks(), std::make_pair(false, true));
    markvane::SetListChecks(&l, 3); // unknown mode: nothing
    EXPECT_EQ(checks(), std::make_pair(false, true));
    markvane::SetListChecks(&l, 0);
    EXPECT_EQ(checks(), std::make_pair(true, true));
    markvane::SetListChecks(&l, 1);
    EXPECT_EQ(checks(), std::make_pair(false, false));
    markvane::SetListChecks(nullptr, 0);
}

TEST(GradeHelpers, FillExamFieldListOffersTheFixedFieldsAndTheSubjects)
{
    ExamDb e;
    struct Case { int inputKind, subjectKind; QStringList subjects; };
    // -1 leaves a column unfiltered; other values must equal InputKind and SubjectKind. With 0 and
    // 1 both filters apply, and 评语 alone has both values.
    const Case cases[] = {
        {-1, -1, {"语文", "评语", "总分"}},
        {0, -1, {"语文", "评语"}}, // no computed subject
        {-1, 0, {"语文", "总分"}},
        {0, 1, {"评语"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.subjects.join(QLatin1Char(',')).toStdString());
        ui::ListView l;
        ui::DBGrid g;
        l.addItem(item(QStringLiteral("旧")));
        markvane::FillExamFieldList(&e.c, &g, &l, c.inputKind, c.subjectKind, 1);
        EXPECT_EQ(captions(l), QStringList({"学号", "姓名", "考号"}) + c.subjects);
        ASSERT_EQ(g.columnCount(), l.count());
        const QStringList fields{"StudentNo", "Name", "ExamNumber"};
        for (int i = 0; i < l.count(); ++i) {
            // The three fixed rows have field names that differ from their captions; a subject's
            // name serves as both.
            const QString field = i < 3 ? fields[i] : c.subjects[i - 3];
            EXPECT_EQ(*l.item(i).dataAs<QString>(), field);
            EXPECT_EQ(g.column(i).fieldName, field);
            EXPECT_EQ(g.column(i).title, l.item(i).caption);
        }
        EXPECT_EQ(l.item(0).subItem(0), QStringLiteral("文本"));
        // Row 3 is the first subject: 评语 in the last case, which is text, and 语文 in the others,
        // which is numeric.
        EXPECT_EQ(l.item(3).subItem(0), c.subjects[0] == QStringLiteral("评语") ? QStringLiteral("文本") : QStringLiteral("数值"));
        EXPECT_EQ(l.currentRow(), 0);
    }
    // No matching subject, or no usable connection: the list stays as it was.
    ui::ListView l;
    l.addItem(item(QStringLiteral("旧")));
    markvane::FillExamFieldList(&e.c, nullptr, &l, -1, -1, 99);
    EXPECT_EQ(captions(l), QStringList{QStringLiteral("旧")});
    // Exam 1 has subjects, so with the connection closed the unchanged list cannot be put down to
    // an empty result.
    e.c.close();
    markvane::FillExamFieldList(&e.c, nullptr, &l, -1, -1, 1);
    EXPECT_EQ(captions(l), QStringList{QStringLiteral("旧")});
}

TEST(GradeHelpers, FillExamListKeepsTheThreeListsInStep)
{
    ExamDb e;
    e.c.execute(QStringLiteral("Insert into CExam (ExamName, GradeTableName) values ('期末', 'CGradeScore8')"));
    QComboBox combo;
    combo.addItem(QStringLiteral("旧"));
    QStringList ids, tables{QStringLiteral("旧表")};
    markvane::FillExamList(&e.c, &combo, ids, tables);
    ASSERT_EQ(combo.count(), 2);
    EXPECT_EQ(combo.itemText(0), QStringLiteral("期中"));
    EXPECT_EQ(combo.itemText(1), QStringLiteral("期末"));
    EXPECT_EQ(combo.currentIndex(), 0);
    EXPECT_EQ(tables, (QStringList{"CGradeScore7", "CGradeScore8"}));
    const QString firstId = e.c.scalar(QStringLiteral("Select Min(ID) from CExam")).toString();
    // The first ID is read from the database instead of assumed, and the second exam is expected
    // to get the next number.
    EXPECT_EQ(ids, (QStringList{firstId, QString::number(firstId.toInt() + 1)}));

    // Without exams nothing changes.
    e.c.execute(QStringLiteral("Delete from CExam"));
    markvane::FillExamList(&e.c, &combo, ids, tables);
    EXPECT_EQ(combo.count(), 2);
    EXPECT_EQ(ids.size(), 2);
}

TEST(GradeHelpers, SetReportLayoutChoosesTheBands)
{
    TLRepGridF g;
    EXPECT_EQ(g.ReportLayout, 0);
    markvane::SetReportLayout(g, 1);
    auto without = g.CreateLayout();
    ASSERT_TRUE(without);
    EXPECT_EQ(without->ColumnHeaderBand1, nullptr);
    markvane::SetReportLayout(g, 0);
    auto with = g.CreateLayout();
    ASSERT_TRUE(with);
    EXPECT_NE(with->ColumnHeaderBand1, nullptr);
    // Layouts 0 and 1 differ in the column header band; 2 yields no layout at all.
    markvane::SetReportLayout(g, 2);
    EXPECT_FALSE(g.CreateLayout());
}
