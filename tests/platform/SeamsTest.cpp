#include "platform/ui/Application.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "support/Seams.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class TNameDlgF : public QDialog {
    Q_OBJECT
public:
    TNameDlgF()
    {
        Edit1 = new QLineEdit(this);
        Edit1->setObjectName(QStringLiteral("Edit1"));
        auto* ok = new QPushButton(QStringLiteral("确定"), this);
        ok->setObjectName(QStringLiteral("Button1"));
        auto* l = new QVBoxLayout(this);
        l->addWidget(Edit1);
        l->addWidget(ok);
        connect(ok, &QPushButton::clicked, this, [this] {
            if (Edit1->text().isEmpty()) {
                ui::info(QStringLiteral("请输入名称！"));
                return;
            }
            if (ui::ask(QStringLiteral("您确定要保存吗？")))
                accept();
        });
    }
    QLineEdit* Edit1;
};

// What a window's handler does: open the dialog, read it back.
QString askName()
{
    TNameDlgF d;
    if (ui::showModal(d) != QDialog::Accepted)
        return QStringLiteral("<cancelled>");
    return d.Edit1->text();
}

} // namespace

TEST(Seams, ModalScriptDrivesDialogAndPrompterAnswers)
{
    testsupport::Seams s;
    s.prompter.no().yes();
    s.modal.on(QStringLiteral("TNameDlgF"), [](QDialog& d) {
        auto* ok = d.findChild<QPushButton*>(QStringLiteral("Button1"));
        ok->click(); // empty name: refused, stays open
        EXPECT_TRUE(d.isVisible());
        d.findChild<QLineEdit*>(QStringLiteral("Edit1"))->setText(QStringLiteral("初一(1)班"));
        ok->click(); // answered No: stays open
        EXPECT_TRUE(d.isVisible());
        ok->click(); // answered Yes: accepted
        return d.result();
    });
    EXPECT_EQ(askName(), QStringLiteral("初一(1)班"));
    EXPECT_EQ(s.prompter.texts(), (QStringList{QStringLiteral("请输入名称！"), QStringLiteral("您确定要保存吗？"),
                                               QStringLiteral("您确定要保存吗？")}));
    EXPECT_EQ(s.prompter.shown().front().title, QStringLiteral("提示"));
    EXPECT_EQ(s.prompter.shown().front().icon, ui::Icon::Information);
    EXPECT_EQ(s.modal.opened(), QStringList{QStringLiteral("TNameDlgF")});
    EXPECT_EQ(s.prompter.pendingAnswers(), 0);
}

TEST(Seams, UnscriptedWindowAndQuestionAreReported)
{
    ui::ScriptedPrompter p;
    ui::ModalScript m;
    EXPECT_THROW(askName(), ui::ScriptError);
    EXPECT_THROW(ui::ask(QStringLiteral("删除吗？")), ui::ScriptError);
}

TEST(Seams, FiltersAndTextsOfTheOldPlatform)
{
    EXPECT_EQ(ui::qtFilter(QStringLiteral("Access Database Files(*.mdb)|*.mdb")),
              QStringLiteral("Access Database Files(*.mdb) (*.mdb)"));
    EXPECT_EQ(ui::qtFilter(QStringLiteral("图片|*.bmp;*.jpg|全部|*.*")), QStringLiteral("图片 (*.bmp *.jpg);;全部 (*.*)"));
    EXPECT_EQ(ui::displayText(QStringLiteral("a\r\rb\r\nc")), QStringLiteral("a\n\nb\nc"));
}

TEST(Seams, ClockCanBeFixed)
{
    ui::Clock::set(QDateTime(QDate(2024, 9, 1), QTime(8, 0)));
    EXPECT_EQ(ui::Clock::today(), QDate(2024, 9, 1));
    ui::Clock::reset();
    EXPECT_EQ(ui::Clock::today(), QDate::currentDate());
}

#include "SeamsTest.moc"

TEST(Seams, StandardDialogsSpeakChinese)
{
    ASSERT_TRUE(ui::loadQtTranslations(*qApp)); // installed by the start-up shared with the programs
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    EXPECT_NE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("&Copy"));
    EXPECT_NE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Print"));
}
