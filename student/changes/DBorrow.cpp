/*
 * Supplies the wording and the rules that turn the general arrival window into the one for
 * borrowing a student in. Checking and storing are left to TDArrivalF; the only behaviour added
 * here is that Escape is ignored.
 */
#include "student/changes/DBorrow.h"

#include <QKeyEvent>

namespace rolvane {

TDBorrowF* DBorrowF = nullptr;

namespace {

// The %1 in successLine is filled with the student's name by Execute, so it must stay.
ChangeTexts borrowTexts()
{
    ChangeTexts t;
    t.title = QStringLiteral("学生借入管理");
    t.word = QStringLiteral("借读");
    t.instruction = QStringLiteral("设置好借读属性，按确定对借读学生进行借入处理。");
    t.captionTitle = QStringLiteral("借入属性");
    t.valueTitle = QStringLiteral("录入学生借入属性");
    t.confirmation = QStringLiteral("真的要对当前学生进行借入处理吗？");
    t.successLine = QStringLiteral("学生 [%1] 已成功进行借入处理！");
    return t;
}

ArrivalTexts borrowArrival()
{
    ArrivalTexts t;
    t.button = QStringLiteral("借入(&O)");
    t.dateCaption = QStringLiteral("开始借读日期");
    t.classCaption = QStringLiteral("借读班级");
    t.classHint = QStringLiteral("借读到班级[");
    t.header = QStringLiteral("开始对学生 [%1 ] 进行借入处理……");
    t.closing = QStringLiteral("学生 [%1] 借读处入结束！");
    return t;
}

} // namespace

// The rules are given by position: detail table, journal word, action code.
TDBorrowF::TDBorrowF(QWidget* owner)
    : TDArrivalF(borrowTexts(), borrowArrival(),
                 {QStringLiteral("XInClassJ"), QStringLiteral("借入"), QStringLiteral("JR")}, owner)
{
    setObjectName(QStringLiteral("DBorrowF"));
}

void TDBorrowF::keyPressEvent(QKeyEvent* e)
{
    // Returning early keeps the base class from seeing the key and acting on it.
    if (e->key() == Qt::Key_Escape) {
        e->accept();
        return;
    }
    TDArrivalF::keyPressEvent(e);
}

} // namespace rolvane
