#pragma once
#include <QApplication>
#include <exception>
#include <functional>

namespace ui {

// The application object: an error that escapes an event handler is shown in one error box with
// its text, and the program goes on.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;

    // The application's title (the error box's caption). Kept apart from Qt's display name, which
    // the desktop would append to every window title.
    static void setTitle(const QString& title);
    static QString title();

    // Shows the error box for an escaped exception (also used by code that catches at its top).
    static void showException(const std::exception& e);
    static void showUnknownException();
    // Runs a user command and shows what it throws, so that no exception crosses Qt's event code.
    static void runGuarded(const std::function<void()>& command);
};

// A slot that runs `command` guarded.
template <class F>
auto guarded(F command)
{
    return [command = std::move(command)] { Application::runGuarded(command); };
}
// A slot that runs a member function of `owner` guarded.
template <class T>
auto guarded(T* owner, void (T::*member)())
{
    return guarded([owner, member] { (owner->*member)(); });
}

// Makes Chinese (China) the locale of the run, whatever the desktop's: dates, month and day names,
// file sizes and key names in Qt's own dialogs follow it. Called before the application object is
// made, since the system locale is read then.
void useChineseLocale();

// Installs Qt's own Chinese translations, so the standard dialogs (files, printing, message-box
// buttons, the edit boxes' context menu) speak Chinese. False when the system has none.
bool loadQtTranslations(QApplication& app);
// Sets up fonts, looks, Qt's Chinese translations and the Esc rule (ui/Escape.h), shared by both
// programs (a CJK font when the system has one).
void setupAppearance(QApplication& app);

} // namespace ui
