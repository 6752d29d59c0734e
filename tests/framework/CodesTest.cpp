#include "framework/codes/LCodes.h"
#include "framework/startup/LDml.h"
#include "framework/codes/LIptBox.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"
#include "support/Installation.h"
#include "support/Seams.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>
#include <deque>

namespace {

// A fresh installation with its data module open; the input box answers from a queue.
struct Fixture {
    testsupport::Seams seams;
    testsupport::Installation inst;
    TLDmlF dml{fw::Program::Student, inst.path()};
    std::deque<QString> typed; // an empty text cancels the box
    QStringList captions;      // captions the box was opened with
    Fixture()
    {
        EXPECT_TRUE(dml.open());
        seams.modal.on(QStringLiteral("TLIptBoxF"), [this](QDialog& d) {
            auto& box = static_cast<TLIptBoxF&>(d);
            captions << box.windowTitle();
            const QString t = typed.empty() ? QString() : typed.front();
            if (!typed.empty())
                typed.pop_front();
            if (t.isEmpty()) {
                box.Button2->click();
            } else {
                box.Edit1->setText(t);
                box.Button1->click();
            }
            return box.result();
        });
    }
    int count(const QString& sql, const QVariantMap& params = {})
    {
        return dml.ADOConnShared.scalar(sql, params).toInt();
    }
    int rowsOfType(const QString& type)
    {
        return count(QStringLiteral("Select Count(*) from XCodeData where CodeTypeName=:T"), {{"T", type}});
    }
};

int rowOf(const ui::ListView* list, const QString& caption)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i).caption == caption)
            return i;
    return -1;
}

void select(TLCodesF& w, const QString& caption)
{
    const int row = rowOf(w.ListView1, caption);
    ASSERT_GE(row, 0) << caption.toStdString();
    w.ListView1->clearSelection();
    w.ListView1->setSelected(row, true);
    ASSERT_EQ(w.selectedKindName(), caption);
}

} // namespace

TEST(InputBox, OkOnlyWithTextAndWidthInGbkBytes)
{
    TLIptBoxF box;
    box.InitBox(QStringLiteral("新代码类"), QString(), 4, 0);
    EXPECT_EQ(box.windowTitle(), QStringLiteral("新代码类"));
    EXPECT_FALSE(box.Button1->isEnabled());
    for (const char* key : {"中", "文", "字"}) // as typed
        box.Edit1->insert(QString::fromUtf8(key));
    EXPECT_EQ(box.GetInputText(), QStringLiteral("中文")); // two characters fill four bytes
    box.Edit1->insert(QStringLiteral("a"));
    EXPECT_EQ(box.GetInputText(), QStringLiteral("中文"));
    EXPECT_TRUE(box.Button1->isEnabled());
    box.InitBox(QStringLiteral("修改代码"), QStringLiteral("在校"), 60, 0);
    EXPECT_TRUE(box.Button1->isEnabled());
}

// A starting text longer than the width is never cut: unchanged it goes back as it came, and a
// changed text that does not fit is refused with a message while the box stays open.
TEST(InputBox, ALongStartingTextIsRefusedNeverCut)
{
    testsupport::Seams seams;
    const QString code = QStringLiteral("一二三四五六七八九十").repeated(4); // 40 characters, 80 bytes
    TLIptBoxF box;
    box.InitBox(QStringLiteral("修改代码"), code, 60, 0);
    EXPECT_EQ(box.GetInputText(), code);
    box.Edit1->insert(QStringLiteral("甲")); // longer still: refused
    EXPECT_EQ(box.GetInputText(), code);
    box.Edit1->end(false);
    box.Edit1->backspace(); // shorter is allowed
    EXPECT_EQ(box.GetInputText(), code.chopped(1));
    bool closed = false;
    QObject::connect(&box, &QDialog::accepted, [&] { closed = true; });
    box.Button1->click();
    EXPECT_FALSE(closed);
    EXPECT_EQ(seams.prompter.last(), QStringLiteral("输入的内容太长，最多只能有60个字节（30个汉字），请重新输入！"));
    EXPECT_EQ(box.GetInputText(), code.chopped(1));
    box.Edit1->setText(code);
    box.Button1->click();
    EXPECT_TRUE(closed);
    EXPECT_EQ(box.GetInputText(), code);
}

TEST(CodeTables, TypesAreAddedRenamedAndDeletedButBuiltInOnesStay)
{
    Fixture f;
    TLCodesF w;
    EXPECT_EQ(w.ListView1->count(), f.count(QStringLiteral("Select Count(*) from XCodeData where CodeValue='#Keep Kind#'")));
    EXPECT_EQ(w.selectedKindName(), w.ListView1->item(0).caption);
    EXPECT_TRUE(w.StatusBar1->text().startsWith(QStringLiteral("共有 [%1] 个代码类。 代码类 [").arg(w.ListView1->count())));

    f.typed = {QStringLiteral("奖学金"), QStringLiteral("奖学金"), QStringLiteral("Abc"), QStringLiteral("abc")};
    w.newCodeKind();
    EXPECT_EQ(w.selectedKindName(), QStringLiteral("奖学金"));
    EXPECT_EQ(f.count(QStringLiteral("Select CodeKind from XCodeData where CodeTypeName='奖学金' and CodeValue='#Keep Kind#'")), 1);
    w.newCodeKind(); // the same name again
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("此代码类已存在，不能加同名称的代码类！"));
    EXPECT_EQ(f.rowsOfType(QStringLiteral("奖学金")), 1);
    w.newCodeKind();
    w.newCodeKind(); // captions compare exactly: a name differing in case is a new type
    EXPECT_GE(rowOf(w.ListView1, QStringLiteral("Abc")), 0);
    EXPECT_GE(rowOf(w.ListView1, QStringLiteral("abc")), 0);
    EXPECT_EQ(f.captions, (QStringList{"新代码类", "新代码类", "新代码类", "新代码类"}));
    // A blank name is refused and writes nothing (the box itself refuses an empty one).
    const int kinds = w.ListView1->count();
    for (const QString& blank : {QStringLiteral("  "), QStringLiteral("\u3000")}) {
        f.typed = {blank};
        w.newCodeKind();
        EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("代码类的名称不能为空！"));
        EXPECT_EQ(w.ListView1->count(), kinds);
        EXPECT_EQ(f.count(QStringLiteral("Select Count(*) from XCodeData where Trim(CodeTypeName)=''")), 0);
    }

    // Renaming: the marker row and its codes move; a name in use is refused.
    select(w, QStringLiteral("奖学金"));
    f.typed = {QStringLiteral("一等")};
    w.newCode();
    const int row = rowOf(w.ListView1, QStringLiteral("奖学金"));
    EXPECT_TRUE(w.ListView1->onEditing(row));
    EXPECT_FALSE(w.ListView1->finishEdit(row, QStringLiteral("性别")));
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("代码类已经存在，不能修改！"));
    EXPECT_EQ(w.ListView1->item(row).caption, QStringLiteral("奖学金"));
    EXPECT_TRUE(w.ListView1->finishEdit(row, QStringLiteral("奖励金")));
    EXPECT_EQ(f.rowsOfType(QStringLiteral("奖学金")), 0);
    EXPECT_EQ(f.rowsOfType(QStringLiteral("奖励金")), 2);
    EXPECT_EQ(w.selectedKindName(), QStringLiteral("奖励金"));
    // the panel and the status bar name the new type at once, and its code is still listed
    EXPECT_EQ(w.Panel3->text(), QStringLiteral(" 奖励金代码"));
    EXPECT_TRUE(w.StatusBar1->text().endsWith(QStringLiteral("代码类 [奖励金] 有 [1] 个子代码。")))
        << w.StatusBar1->text().toStdString();

    // A built-in type can be neither renamed nor deleted.
    select(w, QStringLiteral("性别"));
    EXPECT_FALSE(w.ListView1->onEditing(rowOf(w.ListView1, QStringLiteral("性别"))));
    EXPECT_FALSE(w.N_DelKind->isEnabled());
    const int sexRows = f.rowsOfType(QStringLiteral("性别"));
    w.deleteCodeKind();
    EXPECT_EQ(f.rowsOfType(QStringLiteral("性别")), sexRows);

    select(w, QStringLiteral("奖励金"));
    f.seams.prompter.yes();
    w.deleteCodeKind();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("真的要删除此代码类及其所有代码数据吗？"));
    EXPECT_EQ(f.rowsOfType(QStringLiteral("奖励金")), 0);
    EXPECT_LT(rowOf(w.ListView1, QStringLiteral("奖励金")), 0);
    EXPECT_FALSE(w.kindSelected());
    EXPECT_FALSE(w.ToolButton2->isEnabled());
    EXPECT_EQ(w.StatusBar1->text(), QStringLiteral("共有 [%1] 个代码类。").arg(w.ListView1->count()))
        << "the deleted type is named no more";
}

TEST(CodeTables, CodesAreUniqueWithoutRegardToCaseAndHeldStatesStay)
{
    Fixture f;
    TLCodesF w;
    select(w, QStringLiteral("学期"));
    const int before = f.rowsOfType(QStringLiteral("学期"));
    f.typed = {QStringLiteral("Summer"), QStringLiteral("SUMMER")};
    w.newCode();
    w.newCode();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("此代码已存在，不能加同样值的代码！"));
    EXPECT_EQ(f.rowsOfType(QStringLiteral("学期")), before + 1);
    EXPECT_EQ(f.captions.last(), QStringLiteral("增加代码"));

    // Changing only the letter case is a duplicate too.
    ASSERT_TRUE(LDmlF->ADOQyCodes.locate(QStringLiteral("CodeValue"), QStringLiteral("Summer")));
    f.typed = {QStringLiteral("summer"), QStringLiteral("夏季")};
    w.editCode();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("此代码已存在，不能修改为另一个同样值的代码！"));
    w.editCode();
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) from XCodeData where CodeTypeName='学期' and CodeValue='夏季'")), 1);
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) from XCodeData where CodeValue='Summer'")), 0);

    // A state that a student holds cannot be deleted; another one can.
    select(w, QStringLiteral("学生状态"));
    f.dml.ADOConnShared.execute(QStringLiteral("Insert into XStudents (Name, State) values ('张三', 101)"));
    ASSERT_TRUE(LDmlF->ADOQyCodes.locate(QStringLiteral("ID"), 101));
    w.deleteCode();
    EXPECT_EQ(f.seams.prompter.last(), QStringLiteral("已有学生被置为此状态，您不能删除此状态代码！"));
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) from XCodeData where ID=101")), 1);
    ASSERT_TRUE(LDmlF->ADOQyCodes.locate(QStringLiteral("ID"), 108));
    f.seams.prompter.yes();
    w.deleteCode();
    EXPECT_EQ(f.count(QStringLiteral("Select Count(*) from XCodeData where ID=108")), 0);
    EXPECT_EQ(LDmlF->ADOQyTemp.sql().text(), QString()); // the shared query's statement is put back

    w.reject(); // closing closes both shared queries
    EXPECT_FALSE(LDmlF->ADOQyCodes.active());
    EXPECT_FALSE(LDmlF->ADOQyCodeKind.active());
}

TEST(CodeTables, WithoutTypesTheCodeCommandsAreOff)
{
    Fixture f;
    f.dml.ADOConnShared.execute(QStringLiteral("Delete from XCodeData where CodeValue='#Keep Kind#'"));
    TLCodesF w;
    EXPECT_EQ(w.ListView1->count(), 0);
    for (QAction* a : {w.ToolButton2, w.ToolButton3, w.ToolButton4, w.N_AddCode, w.N_EditCode, w.N_DelCode})
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    w.newCode(); // nothing to act on, nothing asked
    EXPECT_TRUE(f.seams.modal.opened().isEmpty());
}
