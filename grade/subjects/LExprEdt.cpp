/*
 * Builds the dialog in which a subject's formula and its condition are written, and checks them.
 * It works on copies of the owner window's two texts and writes them back only after
 * CheckSubjectFormula accepts them. The key pad and the subject list both insert through
 * insertText into the memo held in target_, which follows the keyboard focus by way of
 * eventFilter.
 */
#include "grade/subjects/LExprEdt.h"

#include "framework/startup/LDml.h"
#include "grade/subjects/LSubjSet.h"
#include "grade/subjects/SubjectFormula.h"
#include "platform/ui/Application.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

namespace markvane {

namespace {

// The order matters: a key's index fixes its place in the pad, and the keys from FirstConditionKey
// on are switched as a block. The spaces around "and" and "or" keep them apart from the text
// beside them.
const char* const Keys[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "。", "%", "+",
                            "-", "*", "/", "(", ")", ">", ">=", "<", "<=", "=", "<>", " and ", " or "};
constexpr int FirstConditionKey = 18; // ">" .. " or " belong to conditions only

} // namespace

TLExprEdtF::TLExprEdtF(TLSubjSetF* owner) : QDialog(owner), owner_(owner)
{
    setObjectName(QStringLiteral("LExprEdtF"));
    setWindowTitle(QStringLiteral("公式与条件编辑器"));
    resize(640, 440);

    QLabel* header = SubjectHeader(this, QStringLiteral("定义“计算录入”的科目的计算公式与条件。"));
    ListView1 = SubjectList(this, QStringLiteral("可参与计算的科目"));
    ListView1->setFixedWidth(220);

    auto* pad = new QGridLayout;
    for (int i = 0; i < 26; ++i) {
        auto* b = new QToolButton(this);
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        const QString key = QString::fromUtf8(Keys[i]);
        b->setText(key.trimmed());
        b->setMinimumWidth(40);
        // Without focus of its own, a clicked key leaves the focus in the memo being edited.
        b->setFocusPolicy(Qt::NoFocus);
        // Inserts the key with its spaces, though the button shows it trimmed.
        connect(b, &QToolButton::clicked, this, [this, key] { insertText(key); });
        // Nine keys to a row, so ">" with index 18 starts the third row and the condition keys
        // fill it alone.
        pad->addWidget(b, i / 9, i % 9);
        SpeedButtons << b;
    }

    Panel4 = new QLabel(QStringLiteral(" 公式"), this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel5 = new QLabel(QStringLiteral(" 条件"), this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    for (QLabel* l : {Panel4, Panel5})
        l->setStyleSheet(QStringLiteral("background: #dfe8f6; padding: 3px;"));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo2 = new QPlainTextEdit(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo1->installEventFilter(this);
    Memo2->installEventFilter(this);

    auto* right = new QVBoxLayout;
    right->addLayout(pad);
    right->addWidget(Panel4);
    right->addWidget(Memo1, 1);
    right->addWidget(Panel5);
    right->addWidget(Memo2, 1);

    auto* body = new QHBoxLayout;
    body->addWidget(ListView1);
    body->addLayout(right, 1);

    LayOutSubjectDialog(this, header, body, Button1, Button2, [this] { OKClick(); });

    // Only the formula is required; a condition may stay empty.
    connect(Memo1, &QPlainTextEdit::textChanged, this,
            [this] { Button1->setEnabled(!Memo1->toPlainText().trimmed().isEmpty()); });
    connect(ListView1, &ui::ListView::itemDoubleClicked, this, [this](int row) {
        if (row < 0 || row >= ListView1->count() || !target_)
            return;
        insertText(ListView1->item(row).caption);
        target_->setFocus();
    });

    // Opening: the numeric subjects of the subject window, the titles, the two texts.
    ui::ListView* subjects = owner->ListView1;
    for (int r = 0; r < subjects->count(); ++r) {
        const ui::ListItem& it = subjects->item(r);
        auto* s = it.dataAs<TSubjectInfo>();
        // Rows without subject data, or of a kind other than 0, are not offered. The copy takes
        // caption and image only, so the subject data stays with the owner's list.
        if (!s || s->SubjectKind != 0)
            continue;
        ui::ListItem copy;
        copy.caption = it.caption;
        copy.imageIndex = it.imageIndex;
        ListView1->addItem(std::move(copy));
    }
    if (const int row = owner->currentSubjectRow(); row >= 0) {
        const QString caption = subjects->item(row).caption;
        Panel4->setText(QStringLiteral(" “") + caption + QStringLiteral("”的计算公式"));
        Panel5->setText(QStringLiteral(" “") + caption + QStringLiteral("”的计算条件"));
    }
    Memo1->setPlainText(owner->Memo1->toPlainText());
    Memo2->setPlainText(owner->Memo2->toPlainText());
    Button1->setEnabled(!Memo1->toPlainText().trimmed().isEmpty());
    // Set directly, since no focus event arrives until the dialog is shown.
    setTarget(Memo1);
    Memo1->setFocus();
}

// Only watches the focus; the event still goes on to the memo.
bool TLExprEdtF::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::FocusIn && (o == Memo1 || o == Memo2))
        setTarget(static_cast<QPlainTextEdit*>(o));
    return QDialog::eventFilter(o, e);
}

// The comparison and logic keys work only while the condition memo is the target.
void TLExprEdtF::setTarget(QPlainTextEdit* edit)
{
    target_ = edit;
    for (int i = FirstConditionKey; i < SpeedButtons.size(); ++i)
        SpeedButtons.at(i)->setEnabled(edit == Memo2);
}

// Rebuilds the whole text around the cursor. With the cursor at 3 in "语文+", inserting "数学" gives
// "语文+数学" and leaves the cursor at 5.
void TLExprEdtF::insertText(const QString& text)
{
    if (!target_)
        return;
    QTextCursor c = target_->textCursor();
    const int at = c.position();
    const QString before = target_->toPlainText();
    target_->setPlainText(before.left(at) + text + before.mid(at));
    // Replacing the text moves the cursor, so it is fetched again and placed behind the insertion,
    // where the next key continues.
    c = target_->textCursor();
    c.setPosition(at + int(text.size()));
    target_->setTextCursor(c);
}

// The names given to the check are those this dialog lists, so only subjects of kind 0 count as
// known. Without a current row the subject is empty.
void TLExprEdtF::OKClick()
{
    QStringList names;
    for (int r = 0; r < ListView1->count(); ++r)
        names << ListView1->item(r).caption;
    const int row = owner_->currentSubjectRow();
    const QString subject = row < 0 ? QString() : owner_->ListView1->item(row).caption;
    bool ok = false;
    try {
        ok = CheckSubjectFormula(LDmlF->ADOConnShared, names, subject, Memo1->toPlainText(), Memo2->toPlainText());
    } catch (const std::exception& e) {
        // An exception and a refused formula both leave the dialog open with the texts as typed,
        // and the owner's memos unchanged.
        ui::Application::showException(e);
        return;
    }
    if (!ok) {
        ui::info(QStringLiteral("您设置的计算公式或计算条件不正确，请重新设置！"), QStringLiteral("提示"));
        if (target_)
            target_->setFocus();
        return;
    }
    owner_->Memo1->setPlainText(Memo1->toPlainText());
    owner_->Memo2->setPlainText(Memo2->toPlainText());
    accept();
}

} // namespace markvane
