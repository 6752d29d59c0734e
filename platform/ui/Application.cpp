/*
 * Shows what escapes an event handler in a message box instead of letting it end the program, and
 * prepares the Chinese locale, translations and font. notify() wraps the delivery of an event, and
 * its two catch branches go through showException() and showUnknownException() to the current
 * Prompter, captioned by title(). At start-up, useChineseLocale() comes before the application
 * object exists and setupAppearance() after, since that one needs the object.
 */
#include "platform/ui/Application.h"
#include "platform/ui/Escape.h"
#include "platform/ui/Prompter.h"

#include <QFont>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace ui {

namespace { QString g_title; }

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

void Application::setTitle(const QString& title) { g_title = title; }
// The fallback is looked up at each call, so an application name set later still shows while no
// title is set.
QString Application::title() { return g_title.isEmpty() ? QApplication::applicationName() : g_title; }

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showException(e);
    } catch (...) {
        showUnknownException();
    }
    return false;
}

void Application::showException(const std::exception& e)
{
    Prompter::current().message(QString::fromUtf8(e.what()), Icon::Error, title());
}

void Application::showUnknownException()
{
    Prompter::current().message(QStringLiteral("发生未知错误。"), Icon::Error, title());
}

void Application::runGuarded(const std::function<void()>& command)
{
    try {
        command();
    } catch (const std::exception& e) {
        showException(e);
    }
}

void useChineseLocale()
{
    for (const char* name : {"LC_ALL", "LC_TIME", "LC_NUMERIC", "LC_MESSAGES", "LANG"})
        qputenv(name, "zh_CN.UTF-8");
    qputenv("LANGUAGE", "zh_CN");
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
}

bool loadQtTranslations(QApplication& app)
{
    const QString name = QStringLiteral("hvQtTranslations");
    // The named child marks the translations as installed, so a second call adds no second
    // translator.
    if (app.findChild<QTranslator*>(name, Qt::FindDirectChildrenOnly))
        return true;
    auto* t = new QTranslator(&app);
    t->setObjectName(name);
    if (!t->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Left as a child, a translator that failed to load would be found by the next call and
        // reported as success.
        delete t;
        return false;
    }
    QApplication::installTranslator(t);
    return true;
}

void setupAppearance(QApplication& app)
{
    loadQtTranslations(app);
    installEscapeRule(app);
    const QStringList families = QFontDatabase::families();
    // In order of preference: the first family installed wins, and with none the application's
    // font stays as it is.
    for (const char* name : {"WenQuanYi Micro Hei", "Noto Sans CJK SC", "Source Han Sans SC"}) {
        const QString n = QString::fromLatin1(name);
        if (families.contains(n)) {
            QFont f(n);
            f.setPointSize(10);
            app.setFont(f);
            break;
        }
    }
}

} // namespace ui
