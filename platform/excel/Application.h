#pragma once
#include "platform/excel/Workbook.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

namespace excel {

// Stands in for the spreadsheet program driven by automation: it holds the workbooks the program
// opened or added. Quitting discards whatever was not saved, without a question.
class Application {
public:
    Application();
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Kept for callers that switch alerts off before quitting; this layer never asks.
    bool displayAlerts() const { return displayAlerts_; }
    void setDisplayAlerts(bool on) { displayAlerts_ = on; }
    int sheetsInNewWorkbook() const { return sheetsInNew_; }
    void setSheetsInNewWorkbook(int n) { sheetsInNew_ = std::max(1, n); }

    // Workbooks.Add: a new workbook of sheetsInNewWorkbook() sheets, which becomes the active one.
    Workbook* addWorkbook();
    // Workbooks.Open: throws excel::Error (a message for users) when the file cannot be opened.
    Workbook* openWorkbook(const QString& path);
    int workbookCount() const { return int(books_.size()); }
    Workbook* workbook(int index) const; // 1-based
    Workbook* activeWorkbook() const;
    Worksheet* activeSheet() const;
    // Cells(row, column) of the active sheet; throws excel::Error when no workbook is open.
    Range cells(int row, int column) const;
    Range range(const QString& address) const;

    // Application.Save: saves the active workbook where it came from (a new one into the Temp folder).
    // Returns the path written.
    QString save();
    // Makes the workbook visible: saved (a new one under a unique name in the Temp folder) and opened
    // with the desktop's spreadsheet program; when none can be started, a message gives the path.
    // Returns the path of the file shown.
    QString show(Workbook* book = nullptr);
    bool visible() const { return visible_; }
    // Closes every workbook without saving.
    void quit();

    // The folder for workbooks that are shown before they have a name (the installation's Temp).
    static void setTempFolder(const QString& folder);
    static QString tempFolder();
    // How a saved workbook is opened on the desktop; true when a program was started. Tests replace it.
    using Opener = std::function<bool(const QString& path)>;
    static void setOpener(Opener opener); // an empty function restores the desktop's
    static bool openOnDesktop(const QString& path);

    // The desktop's way, in two commands a test can replace: "xdg-mime query default TYPE" names the
    // program for the file's type (nothing when there is none), then "xdg-open PATH" is started and
    // left to run. The opener reports a failure only for these reasons: the desktop's own launch
    // reports success as soon as it starts, whether or not a program opens the file.
    struct Commands {
        // Runs a command to its end; its exit code (-1 when it could not be started) and output.
        std::function<int(const QString& program, const QStringList& args, QString* output)> run;
        // Starts a command without waiting for it; false when it could not be started.
        std::function<bool(const QString& program, const QStringList& args)> start;
    };
    static bool openWithDesktop(const QString& path, const Commands& commands);
    static Commands desktopCommands();

private:
    QString saveToTemp(Workbook& book);

    std::vector<std::unique_ptr<Workbook>> books_;
    int active_ = -1;
    bool displayAlerts_ = true;
    bool visible_ = false;
    int sheetsInNew_ = 1;
};

} // namespace excel
