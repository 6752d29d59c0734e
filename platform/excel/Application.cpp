/*
 * Keeps the open workbooks with the index of the active one, and brings a workbook to disk and
 * onto the desktop. Adding or opening appends to the list and makes the newcomer active; cell
 * access and save work on the active one, as does show when given no workbook. show writes a file
 * first, then passes its path to the opener that was set or, without one, to the desktop commands.
 * The temp folder and the opener are static, so all Application objects share them.
 */
#include "platform/excel/Application.h"

#include "platform/excel/Error.h"
#include "platform/ui/Prompter.h"

#include <QMimeDatabase>
#include <QProcess>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

namespace excel {

namespace {

QString& tempFolderSetting()
{
    static QString folder;
    return folder;
}

Application::Opener& openerSetting()
{
    static Application::Opener opener;
    return opener;
}

} // namespace

Application::Application() = default;
Application::~Application() = default;

Workbook* Application::addWorkbook()
{
    books_.push_back(Workbook::create(sheetsInNew_));
    active_ = int(books_.size()) - 1;
    return books_.back().get();
}

Workbook* Application::openWorkbook(const QString& path)
{
    // When open throws, nothing has been appended and the active workbook stays as it was. The
    // pointer returned stays valid as the list grows, since the list holds owning pointers, but
    // quit ends it.
    books_.push_back(Workbook::open(path));
    active_ = int(books_.size()) - 1;
    return books_.back().get();
}

Workbook* Application::workbook(int index) const
{
    return index >= 1 && index <= workbookCount() ? books_[size_t(index - 1)].get() : nullptr;
}

// active_ counts from 0 and workbook() from 1; with nothing open, -1 becomes 0 and gives null.
Workbook* Application::activeWorkbook() const { return workbook(active_ + 1); }

Worksheet* Application::activeSheet() const
{
    Workbook* b = activeWorkbook();
    return b ? b->activeSheet() : nullptr;
}

Range Application::cells(int row, int column) const
{
    Worksheet* s = activeSheet();
    if (!s)
        throw Error(QStringLiteral("没有打开的工作簿。"));
    return s->cells(row, column);
}

Range Application::range(const QString& address) const
{
    Worksheet* s = activeSheet();
    if (!s)
        throw Error(QStringLiteral("没有打开的工作簿。"));
    return s->range(address);
}

QString Application::saveToTemp(Workbook& book)
{
    QDir().mkpath(tempFolder());
    // Creating the file reserves a unique name. It must outlive this object, so automatic removal
    // is off, and it is closed before saveAs writes to that path.
    QTemporaryFile f(QDir(tempFolder()).filePath(QFileInfo(book.name()).completeBaseName() + "-XXXXXX.xlsx"));
    f.setAutoRemove(false);
    if (!f.open())
        throw Error(QStringLiteral("无法在临时文件夹“%1”中保存工作簿。").arg(tempFolder()));
    const QString path = f.fileName();
    f.close();
    return book.saveAs(path);
}

QString Application::save()
{
    Workbook* b = activeWorkbook();
    if (!b)
        throw Error(QStringLiteral("没有打开的工作簿。"));
    return b->path().isEmpty() ? saveToTemp(*b) : b->save();
}

QString Application::show(Workbook* book)
{
    if (!book)
        book = activeWorkbook();
    if (!book)
        throw Error(QStringLiteral("没有打开的工作簿。"));
    // A workbook read from xls goes to the temp folder even though it has a path; save() makes no
    // such distinction.
    const QString path = book->path().isEmpty() || book->fromXls() ? saveToTemp(*book) : book->save();
    visible_ = true;
    if (!openOnDesktop(path))
        ui::info(QStringLiteral("没有找到可以打开Excel文件的程序，工作簿已保存在：\r%1").arg(QDir::toNativeSeparators(path)));
    return path;
}

void Application::quit()
{
    books_.clear();
    active_ = -1;
    visible_ = false;
}

void Application::setTempFolder(const QString& folder) { tempFolderSetting() = folder; }

QString Application::tempFolder()
{
    return tempFolderSetting().isEmpty() ? QDir::tempPath() : tempFolderSetting();
}

void Application::setOpener(Opener opener) { openerSetting() = std::move(opener); }

bool Application::openOnDesktop(const QString& path)
{
    if (openerSetting())
        return openerSetting()(path);
    return openWithDesktop(path, desktopCommands());
}

bool Application::openWithDesktop(const QString& path, const Commands& commands)
{
    const QString type = QMimeDatabase().mimeTypeForFile(path).name();
    QString program;
    // A failed query or a blank answer ends here, before xdg-open is started.
    if (commands.run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type}, &program) != 0 ||
        program.trimmed().isEmpty())
        return false;
    return commands.start(QStringLiteral("xdg-open"), {QFileInfo(path).absoluteFilePath()});
}

Application::Commands Application::desktopCommands()
{
    Commands c;
    c.run = [](const QString& program, const QStringList& args, QString* output) {
        QProcess p;
        p.start(program, args);
        if (!p.waitForStarted(5000))
            return -1;
        // A command still running after ten seconds is killed and then waited for briefly, so that
        // the process has ended before p is destroyed. A crash also answers -1.
        if (!p.waitForFinished(10000)) {
            p.kill();
            p.waitForFinished(1000);
            return -1;
        }
        if (output)
            *output = QString::fromLocal8Bit(p.readAllStandardOutput());
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    };
    c.start = [](const QString& program, const QStringList& args) { return QProcess::startDetached(program, args); };
    return c;
}

} // namespace excel
