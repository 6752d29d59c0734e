/*
 * Tests the points where the program meets its user and surroundings: message boxes, modal
 * dialogs, the clock, slots that throw, the Esc key and Chinese texts. Scripted objects take the
 * user's place: a prompter answers questions from a queue and records what was shown, and a modal
 * script runs a function for a named dialog. They take effect by being constructed, so the code
 * under test calls ui::ask or ui::showModal as usual. The Esc tests build real dialogs and send
 * them a key press.
 */
#include "platform/ui/Application.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DatePicker.h"
#include "platform/ui/Escape.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "support/Seams.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// A dialog that refuses an empty name and asks before it saves. Q_OBJECT gives it its own class
// name in Qt's meta-object, the name the modal script is registered under; it also requires the
// .moc include further down, since the class is defined in a .cpp file.
class TNameDlgF : public QDialog {
    Q_OBJECT
public:
    TNameDlgF()
    {
        Edit1 = new QLineEdit(this);
        // Object names are what findChild() searches by, so renaming one here breaks the script
        // that looks it up.
        Edit1->setObjectName(QStringLiteral("Edit1"));
        auto* ok = new QPushButton(QStringLiteral("确定"), this);
        ok->setObjectName(QStringLiteral("Button1"));
        auto* l = new QVBoxLayout(this);
        l->addWidget(Edit1);
        l->addWidget(ok);
        // Leaving the handler without accept() keeps the dialog open, which covers both the empty
        // name and the answer No.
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
    // The dialog lives on the stack and outlasts showModal(), so its edit box can still be read
    // once it has closed.
    TNameDlgF d;
    if (ui::showModal(d) != QDialog::Accepted)
        return QStringLiteral("<cancelled>");
    return d.Edit1->text();
}

} // namespace

TEST(Seams, ModalScriptDrivesDialogAndPrompterAnswers)
{
    testsupport::Seams s;
    // Answers are used in the order they are queued: the first question gets No, the second Yes.
    // The information box about the empty name takes none.
    s.prompter.no().yes();
    // Runs while the dialog is showing. It ends with d.result(), which is Accepted after the third
    // click, and askName() goes on to return the text.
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
    // ui::info was given a text alone, so this title and icon are its defaults.
    EXPECT_EQ(s.prompter.shown().front().title, QStringLiteral("提示"));
    EXPECT_EQ(s.prompter.shown().front().icon, ui::Icon::Information);
    EXPECT_EQ(s.modal.opened(), QStringList{QStringLiteral("TNameDlgF")});
    EXPECT_EQ(s.prompter.pendingAnswers(), 0);
}

TEST(Seams, UnscriptedWindowAndQuestionAreReported)
{
    // Both scripts are left empty but must exist: with them in place an unexpected window or
    // question throws, where a real one would wait for a user and stall the run.
    ui::ScriptedPrompter p;
    ui::ModalScript m;
    EXPECT_THROW(askName(), ui::ScriptError);
    EXPECT_THROW(ui::ask(QStringLiteral("删除吗？")), ui::ScriptError);
}

TEST(Seams, FiltersAndTextsOfTheOldPlatform)
{
    // The input is pairs of description and patterns split by "|". Patterns already written in the
    // description are removed before Qt's own bracket is added.
    EXPECT_EQ(ui::qtFilter(QStringLiteral("Access Database Files(*.mdb)|*.mdb")),
              QStringLiteral("Access Database Files (*.mdb)"))
        << "the patterns are shown once";
    // Pairs are joined by ";;" and patterns by spaces. The bracket in the Excel description names
    // one pattern of two and is replaced by the full list.
    EXPECT_EQ(ui::qtFilter(QStringLiteral("Bitmaps (*.bmp)|*.bmp|Excel 文件(*.xls)|*.xls;*.xlsx")),
              QStringLiteral("Bitmaps (*.bmp);;Excel 文件 (*.xls *.xlsx)"));
    // Brackets that hold ordinary words are part of the description and stay.
    EXPECT_EQ(ui::qtFilter(QStringLiteral("成绩(期中)|*.hvt")), QStringLiteral("成绩(期中) (*.hvt)"));
    EXPECT_EQ(ui::qtFilter(QStringLiteral("图片|*.bmp;*.jpg|全部|*.*")), QStringLiteral("图片 (*.bmp *.jpg);;全部 (*.*)"));
    // A lone CR is a line end and CR LF is a single one, so "\r\r" gives two breaks and "\r\n"
    // one.
    EXPECT_EQ(ui::displayText(QStringLiteral("a\r\rb\r\nc")), QStringLiteral("a\n\nb\nc"));
}

// A command's failure is one error box with its text; the slot returns, so nothing crosses Qt's code.
TEST(Seams, AGuardedSlotShowsWhatTheCommandThrows)
{
    testsupport::Seams seams;
    struct Owner {
        int runs = 0;
        void fail()
        {
            ++runs;
            throw std::runtime_error("保存失败：磁盘已满。");
        }
    } owner;
    QPushButton button;
    QObject::connect(&button, &QPushButton::clicked, &button, ui::guarded(&owner, &Owner::fail));
    // click() calls the slot directly, so an exception that got past the guard would come out
    // here.
    EXPECT_NO_THROW(button.click());
    EXPECT_NO_THROW(ui::Application::runGuarded([] { throw std::runtime_error("第二条"); }));
    // Shows that the command did run and that its error was not raised before it started.
    EXPECT_EQ(owner.runs, 1);
    EXPECT_EQ(seams.prompter.messages(), (QStringList{QStringLiteral("保存失败：磁盘已满。"), QStringLiteral("第二条")}));
    // Stops the test here if the count is wrong, because the next line indexes the list.
    ASSERT_EQ(seams.prompter.shown().size(), 2u);
    EXPECT_EQ(seams.prompter.shown()[0].icon, ui::Icon::Error);
}

TEST(Seams, ClockCanBeFixed)
{
    // The fixed time is static and shared by the whole process; without the reset() below, later
    // tests would still see 2024.
    ui::Clock::set(QDateTime(QDate(2024, 9, 1), QTime(8, 0)));
    EXPECT_EQ(ui::Clock::today(), QDate(2024, 9, 1));
    ui::Clock::reset();
    EXPECT_EQ(ui::Clock::today(), QDate::currentDate());
}

#include "SeamsTest.moc"

TEST(Seams, StandardDialogsSpeakChinese)
{
    // the locale of the run is Chinese whatever the desktop's, in Qt's dialogs as in ours
    EXPECT_EQ(QLocale().name(), QStringLiteral("zh_CN"));
    EXPECT_EQ(QLocale::system().name(), QStringLiteral("zh_CN"));
    EXPECT_EQ(QLocale::system().monthName(12), QStringLiteral("十二月"));
    EXPECT_EQ(QLocale().dayName(1, QLocale::ShortFormat), QStringLiteral("周一"));
    // Compared with an explicitly built Chinese locale, as the short date pattern belongs to Qt's
    // locale data and is not fixed here.
    EXPECT_EQ(QLocale::system().toString(QDate(2026, 12, 27), QLocale::ShortFormat),
              QLocale(QLocale::Chinese, QLocale::China).toString(QDate(2026, 12, 27), QLocale::ShortFormat));
    ASSERT_TRUE(ui::loadQtTranslations(*qApp)); // installed by the start-up shared with the programs
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Save);
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    // translate() returns the source text when it finds no translation, so a different text proves
    // that one is loaded without tying the test to its wording.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    EXPECT_NE(QCoreApplication::translate("QLineEdit", "&Copy"), QStringLiteral("&Copy"));
    EXPECT_NE(QCoreApplication::translate("QPrintDialog", "Print"), QStringLiteral("Print"));
}

namespace {

// Esc pressed in a dialog's edit box, as a user does; true when the dialog closed.
bool escapeCloses(QDialog& d, QWidget* at)
{
    // show() returns at once, unlike exec(), so the key can be sent from here and the same dialog
    // can be tried twice.
    d.show();
    QTest::keyClick(at, Qt::Key_Escape);
    return !d.isVisible();
}

} // namespace

TEST(EscapeRule, EscClosesOnlyThroughACancelOrCloseButton)
{
    // A plain QDialog closes on Esc by itself, so the rows expecting false show that the
    // application's rule overrides this. A caption may go on after 取消, as in 取消备份, whereas 关闭
    // followed by a noun, as in 关闭统计表, does not count.
    struct Case {
        const char* what;
        const char* button; // caption of a push button; nullptr: none
        bool toolExit;      // a "退出" tool button besides
        bool enabled;
        bool closes;
    } cases[] = {
        {"cancel button", "取消(&C)", false, true, true},
        {"close button", "关闭(&C)", false, true, true},
        {"a named cancel", "取消备份(&C)", false, true, true},
        {"a workbench: only a tool button", nullptr, true, true, false},
        {"no button at all", nullptr, false, true, false},
        {"OK only", "确定(&O)", false, true, false},
        {"a closing-a-tab button is no close button", "关闭统计表", false, true, false},
        {"a disabled cancel", "取消(&C)", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDialog d;
        auto* edit = new QLineEdit(&d);
        auto* l = new QVBoxLayout(&d);
        l->addWidget(edit);
        // Tells a dialog closed by a click on its button from one that closed without the button's
        // handler.
        int clicked = 0;
        if (c.button) {
            auto* b = new QPushButton(QString::fromUtf8(c.button), &d);
            b->setEnabled(c.enabled);
            l->addWidget(b);
            QObject::connect(b, &QPushButton::clicked, &d, [&] {
                ++clicked;
                d.reject();
            });
        }
        // The tool button is connected to reject() like a real exit button, so the dialog staying
        // open is due to the rule and not to a missing handler.
        if (c.toolExit) {
            auto* t = new QToolButton(&d);
            t->setText(QStringLiteral("退出"));
            l->addWidget(t);
            QObject::connect(t, &QToolButton::clicked, &d, &QDialog::reject);
        }
        EXPECT_EQ(escapeCloses(d, edit), c.closes);
        EXPECT_EQ(clicked, c.closes ? 1 : 0) << "Esc clicks the button, so its handler runs";
    }
}

TEST(EscapeRule, AWizardPageUsesItsOwnCancelAndAButtonBoxCounts)
{
    {
        // the cancel button of a hidden page does not count
        QDialog d;
        auto* edit = new QLineEdit(&d);
        auto* hidden = new QWidget(&d);
        auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), hidden);
        QObject::connect(cancel, &QPushButton::clicked, &d, &QDialog::reject);
        // An explicit hide() outlasts the dialog's own show(), so the button is still invisible
        // when Esc arrives.
        hidden->hide();
        EXPECT_FALSE(escapeCloses(d, edit));
        hidden->show();
        EXPECT_TRUE(escapeCloses(d, edit));
    }
    {
        QDialog d;
        auto* edit = new QLineEdit(&d);
        // The cancel button sits inside the box, not directly in the dialog. Esc clicks it, the
        // box emits rejected and the dialog closes.
        auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &d);
        QObject::connect(box, &QDialogButtonBox::rejected, &d, &QDialog::reject);
        EXPECT_TRUE(escapeCloses(d, edit));
        EXPECT_EQ(d.result(), QDialog::Rejected);
    }
    {
        // any caption, once marked
        QDialog d;
        auto* edit = new QLineEdit(&d);
        auto* b = new QPushButton(QStringLiteral("放弃"), &d);
        QObject::connect(b, &QPushButton::clicked, &d, &QDialog::reject);
        // This caption contains neither 取消 nor 关闭, so the mark alone makes it the button for Esc.
        ui::markCancelButton(b);
        EXPECT_TRUE(escapeCloses(d, edit));
    }
}

TEST(Seams, ADatePickersCalendarShowsTheWholeMonth)
{
    QDateEdit d(QDate(2026, 12, 27));
    // Must come before calendarWidget(), which Qt provides for an edit with its calendar popup
    // switched on.
    ui::useCalendarPopup(&d);
    EXPECT_TRUE(d.calendarPopup());
    QCalendarWidget* c = d.calendarWidget();
    const QFontMetrics fm(c->font());
    // the day names and six weeks below the month's bar
    const int shown = std::max(c->minimumHeight(), c->sizeHint().height());
    // Eight rows are the bar, the day names and six weeks, each a text line plus 6 pixels: a font
    // height of 16 asks for at least 176.
    EXPECT_GE(shown, 8 * (fm.height() + 6)) << c->sizeHint().height() << " " << c->minimumHeight();
    EXPECT_EQ(c->locale().monthName(12), QStringLiteral("十二月"));
}
