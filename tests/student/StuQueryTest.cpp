/*
 * Checks the student query window, which lists attending students by tree node for reading only,
 * with filter, details and print. The units, the students and the helpers names() and node() come
 * from the School fixture. Changes to the dictionary or the table are made before the window is
 * built, because it reads them then. The details dialog shares the window's dataset, so paging in
 * it moves the list.
 */
#include "student/registry/DStuMangQy.h"

#include "SchoolFixture.h"
#include "framework/filter/LFilter.h"
#include "platform/image/Image.h"
#include "platform/ui/DBGrid.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using namespace rolvane;

namespace {

struct StuQuery : testsupport::School {
    // Sets one number in the dictionary row of a student field. The column name becomes part of
    // the statement, so it must be a literal.
    void dict(const char* field, const char* column, int value)
    {
        c->execute(QStringLiteral("Update XDataDict set %1=:V where TableName='XStudents' and FieldName=:F")
                       .arg(QString::fromLatin1(column)),
                   {{"V", value}, {"F", QString::fromLatin1(field)}});
    }
};

} // namespace

TEST_F(StuQuery, ListsAttendingStudentsOfTheChosenBranch)
{
    TDStuMangQyF w;
    // Not attending (2) and lent out (3) never show.
    EXPECT_EQ(names(w.ClientDataSet1), (QStringList{"张三", "李四"}));
    EXPECT_EQ(w.StatusBar1->text(), QStringLiteral("[一年级1班] 有 [2] 个学生。"));
    w.listNode(node(w.TreeView1, w.TreeView1->topLevelItem(0)->text(0)));
    EXPECT_EQ(names(w.ClientDataSet1), (QStringList{"张三", "李四", "赵六", "钱七"}));
    w.listNode(node(w.TreeView1, QStringLiteral("二年级1班")));
    EXPECT_EQ(names(w.ClientDataSet1), (QStringList{"赵六", "钱七"}));
    // Either protection will do: the test fails if the dataset can be modified and the grid
    // accepts input too.
    EXPECT_FALSE(w.ClientDataSet1.canModify() && !w.DBGrid1->isReadOnly());
    w.resize(1000, 600);
    w.grab().save(QStringLiteral("/tmp/DStuMangQyF.png"));
}

// StudentNo is hidden and Name made a system field, and both must still be shown. Sex gets the
// same setting as Name and disappears, which proves that the dictionary is obeyed for other
// fields.
TEST_F(StuQuery, KeyColumnsShowWhateverTheDictionarySays)
{
    dict("Name", "SystemField", 1);
    dict("StudentNo", "FieldVisibled", 0);
    dict("Sex", "SystemField", 1);
    TDStuMangQyF w;
    for (const char* f : {"StudentNo", "Name"}) {
        const int col = w.DBGrid1->columnOfField(QString::fromLatin1(f));
        ASSERT_GE(col, 0) << f;
        EXPECT_TRUE(w.DBGrid1->columnReadOnly(col));
        EXPECT_EQ(w.DBGrid1->column(col).color, QColor(228, 230, 204));
    }
    EXPECT_LT(w.DBGrid1->columnOfField("Sex"), 0);
}

TEST_F(StuQuery, AFilterAppliesToTheNodeAndANewNodeDropsIt)
{
    TDStuMangQyF w;
    seams.modal.on("TLFilterF", [](QDialog& d) {
        auto& f = static_cast<TLFilterF&>(d);
        // Starts from an empty condition list, so both runs filter on this one row.
        f.ClientDataSet1.emptyDataset();
        f.ClientDataSet1.appendRecord({QVariant(), "姓名", "等于", "李四", "并且"});
        f.Button1->click();
        return f.result();
    });
    seams.prompter.yes();
    w.filterData();
    EXPECT_EQ(names(w.ClientDataSet1), QStringList{"李四"});
    // Unlike the registry, this window counts the students of the node: 2, although the filter
    // shows 1.
    EXPECT_EQ(w.StatusBar1->text(), QStringLiteral("[一年级1班] 有 [2] 个学生。"));
    // A second filter starts again from the node.
    seams.prompter.yes();
    w.filterData();
    EXPECT_EQ(names(w.ClientDataSet1), QStringList{"李四"});
    w.listNode(node(w.TreeView1, QStringLiteral("二年级1班")));
    EXPECT_EQ(names(w.ClientDataSet1), (QStringList{"赵六", "钱七"}));
}

TEST_F(StuQuery, DetailsNumberTheShownFieldsAndShowThePhotoOnlyWhenThere)
{
    QImage img(6, 8, QImage::Format_RGB32);
    img.fill(Qt::red);
    c->execute(QStringLiteral("Update XStudents set Photo=:P where StudentNo='S002'"), {{"P", image::toBmpBytes(img)}});
    dict("Folk", "FieldVisibled", 0);
    TDStuMangQyF w;
    ASSERT_EQ(w.ClientDataSet1.recNo(), 1);
    QStringList lines;
    bool photoFirst = true, photoSecond = false;
    seams.modal.on("TDStuInfoF", [&](QDialog& d) {
        auto& info = static_cast<TDStuInfoF&>(d);
        lines = info.Memo1->toPlainText().split('\n');
        photoFirst = !info.Image1->isHidden();
        // Goes on to S002, the student with the photo; the picture must then appear in the dialog
        // that is already open.
        info.NavNext->click();
        photoSecond = !info.Image1->isHidden();
        EXPECT_EQ(info.HeadLabel->text(), QStringLiteral("【学生学籍】"));
        return 0;
    });
    w.ToolButton7->click();
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(lines.at(0), QStringLiteral("〖1、学号〗:S001"));
    EXPECT_EQ(lines.at(1), QStringLiteral("〖2、姓名〗:张三"));
    EXPECT_EQ(lines.at(2), QStringLiteral("〖3、性别〗:男"));
    // The numbers run on without a gap although 民族 is hidden: they count the fields shown.
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_TRUE(lines.at(i).startsWith(QStringLiteral("〖") + QString::number(i + 1) + QStringLiteral("、")));
    EXPECT_FALSE(lines.join(' ').contains(QStringLiteral("民族")));
    EXPECT_FALSE(photoFirst);
    EXPECT_TRUE(photoSecond);
    // The viewer moved the list.
    EXPECT_EQ(w.ClientDataSet1.recNo(), 2);
}

// An open but empty list gives no details and no message, while printing explains itself. Once the
// dataset is closed, details has a message of its own.
TEST_F(StuQuery, DetailsAndPrintExplainWhenThereIsNothing)
{
    c->execute(QStringLiteral("Delete from XStudents"));
    TDStuMangQyF w;
    w.ToolButton7->click(); // no rows: nothing
    w.ToolButton8->click();
    EXPECT_EQ(seams.prompter.messages(), QStringList{"没有可打印的数据！"});
    w.ClientDataSet1.close();
    w.ToolButton7->click();
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("还没有进行数据查询,不能进行显示详细信息！"));
}
