/*
 * Answers questions, file dialogs and modal windows from queues and handlers prepared beforehand,
 * so code that asks the user can run unattended. Both scripting classes register themselves on
 * construction and restore the former holder on destruction, so nested instances must go in
 * reverse order of creation. ScriptedPrompter records what is shown and takes the next answer or
 * path from the front of a queue. ModalScript finds a handler by class name, shows the dialog and
 * lets the handler decide its result.
 */
#include "platform/ui/Scripted.h"
#include "platform/ui/Modal.h"

#include <QDialog>

namespace ui {

ScriptedPrompter::ScriptedPrompter() : previous_(nullptr)
{
    previous_ = &Prompter::current();
    Prompter::install(this);
}

ScriptedPrompter::~ScriptedPrompter()
{
    Prompter::install(previous_);
}

QStringList ScriptedPrompter::texts() const
{
    QStringList out;
    for (const auto& s : shown_)
        out << s.text;
    return out;
}

QStringList ScriptedPrompter::messages() const
{
    // Told apart by icon alone: a message shown with the Question icon is left out as well.
    QStringList out;
    for (const auto& s : shown_)
        if (s.icon != Icon::Question)
            out << s.text;
    return out;
}

bool ScriptedPrompter::saw(const QString& part) const
{
    for (const auto& s : shown_)
        if (s.text.contains(part))
            return true;
    return false;
}

QString ScriptedPrompter::last() const { return shown_.empty() ? QString() : shown_.back().text; }

// If onUnexpected returns instead of throwing, the caller goes on as if the user had cancelled:
// Answer::Cancel or an empty path.
void ScriptedPrompter::unexpected(const QString& what)
{
    if (onUnexpected)
        onUnexpected(what);
    else
        throw ScriptError(what);
}

void ScriptedPrompter::message(const QString& text, Icon icon, const QString& title)
{
    shown_.push_back({text, title.isEmpty() ? defaultTitle() : title, icon});
}

Answer ScriptedPrompter::nextAnswer(const QString& question)
{
    if (answers_.empty()) {
        unexpected(QStringLiteral("unexpected question: ") + question);
        return Answer::Cancel;
    }
    Answer a = answers_.front();
    answers_.pop_front();
    return a;
}

bool ScriptedPrompter::askYesNo(const QString& text, const QString& title)
{
    // Recorded before the answer is taken, so the question is in shown() even when nextAnswer
    // throws.
    shown_.push_back({text, title.isEmpty() ? defaultTitle() : title, Icon::Question});
    return nextAnswer(text) == Answer::Yes;
}

Answer ScriptedPrompter::askYesNoCancel(const QString& text, const QString& title)
{
    shown_.push_back({text, title.isEmpty() ? defaultTitle() : title, Icon::Question});
    return nextAnswer(text);
}

QString ScriptedPrompter::nextFile(const QString& caption)
{
    // Open, save and folder dialogs share one queue, so paths must be queued in the order the
    // dialogs appear.
    if (files_.empty()) {
        unexpected(QStringLiteral("unexpected file dialog: ") + caption);
        return {};
    }
    QString f = files_.front();
    files_.pop_front();
    return f;
}

QString ScriptedPrompter::openFile(const QString& caption, const QString& filter, const QString& folder)
{
    lastFilter = filter;
    lastFolder = folder;
    return nextFile(caption);
}

QString ScriptedPrompter::saveFile(const QString& caption, const QString& filter, const QString& folder,
                                   const QString& defaultExt, const QString& fileName, bool confirmOverwrite)
{
    lastConfirmOverwrite = confirmOverwrite;
    lastFilter = filter;
    lastFolder = folder;
    lastDefaultExt = defaultExt;
    lastFileName = fileName;
    return nextFile(caption);
}

QString ScriptedPrompter::chooseFolder(const QString& caption, const QString& folder)
{
    lastFolder = folder;
    return nextFile(caption);
}

// ---- ModalScript

namespace { ModalScript* g_script = nullptr; }

ModalScript* currentModalScript() { return g_script; }

ModalScript::ModalScript() : previous_(g_script) { g_script = this; }
ModalScript::~ModalScript() { g_script = previous_; }

ModalScript& ModalScript::on(const QString& className, Handler h)
{
    always_[className] = std::move(h);
    return *this;
}

ModalScript& ModalScript::once(const QString& className, Handler h)
{
    queued_[className].push_back(std::move(h));
    return *this;
}

int ModalScript::run(QDialog& d)
{
    // Scripts name a window by its class, without the program's namespace.
    QString name = QString::fromLatin1(d.metaObject()->className());
    // "ui::FindDialog" has its last colon at index 3, so the text from 4 on, "FindDialog", is
    // kept; without a colon -1 + 1 = 0 keeps the whole name.
    name = name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
    opened_ << name;
    Handler h;
    auto q = queued_.find(name);
    if (q != queued_.end() && !q->second.empty()) {
        // Taken off the queue before it runs, so a handler that opens the same class again gets
        // the next one.
        h = std::move(q->second.front());
        q->second.pop_front();
    } else if (auto a = always_.find(name); a != always_.end()) {
        h = a->second;
    }
    if (!h) {
        const QString what = QStringLiteral("window opened without a script: ") + name;
        if (onUnexpected)
            onUnexpected(what);
        else
            throw ScriptError(what);
        return QDialog::Rejected;
    }
    // Shown (offscreen in tests) so that show handlers run, but without a nested event loop.
    d.setModal(false);
    d.show();
    // The destructor hides the dialog also when the handler throws, and skips one the handler has
    // already closed.
    struct Hide {
        QDialog& d;
        ~Hide() { if (d.isVisible()) d.hide(); }
    } hide{d};
    const int r = h(d);
    // The handler's return value replaces any result the dialog set itself through accept or
    // reject.
    d.setResult(r);
    return r;
}

} // namespace ui
