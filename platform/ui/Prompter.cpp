/*
 * Puts messages, questions and file choices to the user through Qt's modal dialogs. The short
 * forms at the end go through Prompter::current(), which picks the installed prompter or, failing
 * that, one shared dialog prompter, so callers need not know which one answers. On the way to Qt,
 * message texts pass through displayText() and file filters through qtFilter(), while an empty
 * title or caption gets a Chinese default. The dialogs block until the user has answered.
 */
#include "platform/ui/Prompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

namespace ui {
namespace {

DialogPrompter& dialogPrompter()
{
    // Built on first use and kept until the program ends, so the reference current() hands out
    // stays valid.
    static DialogPrompter p;
    return p;
}

// Not owned, and followed on each current() call: whoever installs a prompter must call
// install(nullptr) before destroying it.
Prompter* g_installed = nullptr;

QString titleOr(const QString& t) { return t.isEmpty() ? defaultTitle() : t; }

// Null when no window of the application is active; the dialog then opens without a parent.
QWidget* parentWindow() { return QApplication::activeWindow(); }

} // namespace

Prompter& Prompter::current() { return g_installed ? *g_installed : dialogPrompter(); }
void Prompter::install(Prompter* p) { g_installed = p; }

QString defaultTitle() { return QStringLiteral("提示"); }

QString displayText(const QString& text)
{
    QString t = text;
    // The pair goes first: replacing lone returns before it would turn "a\r\nb" into two line
    // breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QString qtFilter(const QString& filter)
{
    if (!filter.contains(QLatin1Char('|')))
        return filter;
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    // Takes description and patterns in pairs. A last part without a partner is left out, such as
    // the empty one after the closing bar in "A|*.x|".
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString name = parts[i];
        // A description that already shows its patterns ("Bitmaps (*.bmp)") keeps them once.
        const int open = name.lastIndexOf(QLatin1Char('('));
        // The star after the bracket tells patterns from plain words: "A(*.x)" is cut to "A" and
        // gets its patterns back below, while "Reports (old)" stays whole.
        if (open >= 0 && name.endsWith(QLatin1Char(')')) && name.indexOf(QLatin1Char('*'), open) > open)
            name = name.left(open).trimmed();
        out << name + QLatin1String(" (") + patterns + QLatin1Char(')');
    }
    return out.join(QLatin1String(";;"));
}

void DialogPrompter::message(const QString& text, Icon icon, const QString& title)
{
    QMessageBox box(parentWindow());
    box.setWindowTitle(titleOr(title));
    box.setText(displayText(text));
    switch (icon) {
    case Icon::Information: box.setIcon(QMessageBox::Information); break;
    case Icon::Warning: box.setIcon(QMessageBox::Warning); break;
    case Icon::Error: box.setIcon(QMessageBox::Critical); break;
    case Icon::Question: box.setIcon(QMessageBox::Question); break;
    case Icon::None: box.setIcon(QMessageBox::NoIcon); break;
    }
    box.setStandardButtons(QMessageBox::Ok);
    // button() returns null until the standard button exists, so the label comes after
    // setStandardButtons().
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

bool DialogPrompter::askYesNo(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::Question, titleOr(title), displayText(text),
                    QMessageBox::Yes | QMessageBox::No, parentWindow());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    // With No the one rejecting button, Esc or closing the box counts as No and gives false.
    return box.exec() == QMessageBox::Yes;
}

Answer DialogPrompter::askYesNoCancel(const QString& text, const QString& title)
{
    QMessageBox box(QMessageBox::Question, titleOr(title), displayText(text),
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parentWindow());
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    box.setEscapeButton(QMessageBox::Cancel); // Esc never answers No, which drops work
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    default: return Answer::Cancel;
    }
}

QString DialogPrompter::openFile(const QString& caption, const QString& filter, const QString& folder)
{
    return QFileDialog::getOpenFileName(parentWindow(), caption.isEmpty() ? QStringLiteral("打开") : caption,
                                        folder, qtFilter(filter));
}

QString DialogPrompter::saveFile(const QString& caption, const QString& filter, const QString& folder,
                                 const QString& defaultExt, const QString& fileName, bool confirmOverwrite)
{
    // A dialog object, because the static getSaveFileName() takes no default suffix. The suffix is
    // added to a name typed without one.
    QFileDialog dlg(parentWindow(), caption.isEmpty() ? QStringLiteral("保存") : caption, folder, qtFilter(filter));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, !confirmOverwrite);
    dlg.setDefaultSuffix(defaultExt);
    if (!fileName.isEmpty())
        dlg.selectFile(fileName);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().first();
}

QString DialogPrompter::chooseFolder(const QString& caption, const QString& folder)
{
    return QFileDialog::getExistingDirectory(parentWindow(), caption.isEmpty() ? QStringLiteral("选择文件夹") : caption,
                                             folder);
}

void info(const QString& text, const QString& title) { Prompter::current().message(text, Icon::Information, title); }
void warning(const QString& text, const QString& title) { Prompter::current().message(text, Icon::Warning, title); }
void error(const QString& text, const QString& title) { Prompter::current().message(text, Icon::Error, title); }
bool ask(const QString& text, const QString& title) { return Prompter::current().askYesNo(text, title); }
Answer askCancel(const QString& text, const QString& title) { return Prompter::current().askYesNoCancel(text, title); }

} // namespace ui
