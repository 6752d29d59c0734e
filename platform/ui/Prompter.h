#pragma once
#include <QString>
#include <QStringList>

class QWidget;

namespace ui {

enum class Icon { None, Information, Warning, Error, Question };
enum class Answer { Yes, No, Cancel };

// The one way code shows a message box, asks a question or lets the user pick a file or folder.
// Tests install a scripted prompter in its place (see Scripted.h).
class Prompter {
public:
    virtual ~Prompter() = default;

    // A message; title "提示" when none is given. Carriage returns in the text are line breaks.
    virtual void message(const QString& text, Icon icon, const QString& title) = 0;
    virtual bool askYesNo(const QString& text, const QString& title) = 0;
    virtual Answer askYesNoCancel(const QString& text, const QString& title) = 0;

    // Filters may be given as the old platform wrote them ("Access Database Files(*.mdb)|*.mdb")
    // or as Qt writes them. An empty result means the user cancelled.
    virtual QString openFile(const QString& caption, const QString& filter, const QString& folder) = 0;
    // confirmOverwrite false: an existing name is returned without the dialog's question whether to
    // replace it (for callers that never replace a file and say so themselves).
    virtual QString saveFile(const QString& caption, const QString& filter, const QString& folder,
                             const QString& defaultExt, const QString& fileName, bool confirmOverwrite = true) = 0;
    virtual QString chooseFolder(const QString& caption, const QString& folder) = 0;

    // The prompter in force: the dialog one unless a test installed another.
    static Prompter& current();
    // Installs p (not owned); nullptr restores the dialog prompter.
    static void install(Prompter* p);
};

// The dialog prompter, over QMessageBox and QFileDialog.
class DialogPrompter : public Prompter {
public:
    void message(const QString& text, Icon icon, const QString& title) override;
    bool askYesNo(const QString& text, const QString& title) override;
    Answer askYesNoCancel(const QString& text, const QString& title) override;
    QString openFile(const QString& caption, const QString& filter, const QString& folder) override;
    QString saveFile(const QString& caption, const QString& filter, const QString& folder,
                     const QString& defaultExt, const QString& fileName, bool confirmOverwrite = true) override;
    QString chooseFolder(const QString& caption, const QString& folder) override;
};

QString defaultTitle(); // "提示"
// "\r\n" and "\r" as line breaks.
QString displayText(const QString& text);
// "A(*.x)|*.x|B|*.y;*.z" -> "A (*.x);;B (*.y *.z)" (patterns shown once); a Qt filter is returned
// as given.
QString qtFilter(const QString& filter);

// Short forms used everywhere.
void info(const QString& text, const QString& title = QString());
void warning(const QString& text, const QString& title = QString());
void error(const QString& text, const QString& title = QString());
bool ask(const QString& text, const QString& title = QString());
Answer askCancel(const QString& text, const QString& title = QString());

} // namespace ui
