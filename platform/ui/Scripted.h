#pragma once
#include "platform/ui/Prompter.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

class QDialog;

namespace ui {

// Raised when a script meets a question or window it has no answer for.
class ScriptError : public std::runtime_error {
public:
    explicit ScriptError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

// A prompter for tests: records every message and question, answers from a queue. Installs itself
// for its lifetime. A question without a queued answer calls onUnexpected (throws by default).
class ScriptedPrompter : public Prompter {
public:
    struct Shown {
        QString text, title;
        Icon icon;
    };

    ScriptedPrompter();
    ~ScriptedPrompter() override;

    ScriptedPrompter& yes() { answers_.push_back(Answer::Yes); return *this; }
    ScriptedPrompter& no() { answers_.push_back(Answer::No); return *this; }
    ScriptedPrompter& cancel() { answers_.push_back(Answer::Cancel); return *this; }
    // The next file or folder choice returns path; an empty path is a cancelled dialog.
    ScriptedPrompter& file(const QString& path) { files_.push_back(path); return *this; }

    const std::vector<Shown>& shown() const { return shown_; }
    QStringList texts() const;               // every text shown, questions included, in order
    QStringList messages() const;            // message boxes only
    bool saw(const QString& part) const;     // some text contains part
    QString last() const;
    int pendingAnswers() const { return int(answers_.size() + files_.size()); }
    void clear() { shown_.clear(); }

    std::function<void(const QString&)> onUnexpected;

    void message(const QString& text, Icon icon, const QString& title) override;
    bool askYesNo(const QString& text, const QString& title) override;
    Answer askYesNoCancel(const QString& text, const QString& title) override;
    QString openFile(const QString& caption, const QString& filter, const QString& folder) override;
    QString saveFile(const QString& caption, const QString& filter, const QString& folder,
                     const QString& defaultExt, const QString& fileName, bool confirmOverwrite = true) override;
    QString chooseFolder(const QString& caption, const QString& folder) override;

    // What the last file dialog was given.
    QString lastFilter, lastFolder, lastDefaultExt, lastFileName;
    bool lastConfirmOverwrite = true;

private:
    Answer nextAnswer(const QString& question);
    QString nextFile(const QString& caption);
    void unexpected(const QString& what);

    Prompter* previous_;
    std::vector<Shown> shown_;
    std::deque<Answer> answers_;
    std::deque<QString> files_;
};

// Modal scripts for tests: a handler per window class drives the dialog (sets fields, clicks
// buttons) and returns its result. Installs itself for its lifetime; while installed, showModal
// shows the dialog without a nested event loop and calls the handler. A window that opens without
// a handler calls onUnexpected (throws by default).
class ModalScript {
public:
    using Handler = std::function<int(QDialog&)>;

    ModalScript();
    ~ModalScript();

    // A handler for every opening of the class.
    ModalScript& on(const QString& className, Handler h);
    // A handler for the next opening only; used before any `on` handler of the class.
    ModalScript& once(const QString& className, Handler h);

    const QStringList& opened() const { return opened_; } // class names, in order
    std::function<void(const QString&)> onUnexpected;

    int run(QDialog& d);

private:
    ModalScript* previous_;
    std::map<QString, Handler> always_;
    std::map<QString, std::deque<Handler>> queued_;
    QStringList opened_;
};

} // namespace ui
