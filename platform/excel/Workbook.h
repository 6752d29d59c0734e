#pragma once
#include "platform/excel/SharedStrings.h"
#include "platform/excel/Worksheet.h"

#include <QHash>
#include <QSet>
#include <pugixml.hpp>
#include <QString>
#include <memory>
#include <vector>

namespace excel {

class Package;
class Styles;

// A workbook: an opened .xlsx (every part we do not change is written back as it was read), an
// opened .xls (read through freexl; saved as .xlsx), or a new one. One writer saves all three.
class Workbook {
public:
    ~Workbook();
    Workbook(const Workbook&) = delete;
    Workbook& operator=(const Workbook&) = delete;

    // A new workbook with `sheets` empty sheets named "Sheet1", "Sheet2", ...
    static std::unique_ptr<Workbook> create(int sheets = 1);
    // Opens .xlsx or .xls by content, whatever the name says. Throws excel::Error with a message for
    // users when the file is missing, damaged, password-protected or no workbook; nothing is changed.
    static std::unique_ptr<Workbook> open(const QString& path);

    // Where the workbook was opened from or last saved to; empty for a new one.
    QString path() const { return path_; }
    // "Book1" for a new workbook, else the file name.
    QString name() const;
    // True for a workbook read from .xls.
    bool fromXls() const { return fromXls_; }
    // True when nothing changed since it was opened or saved.
    bool saved() const;

    int sheetCount() const { return int(sheets_.size()); }
    Worksheet* sheet(int index) const;              // 1-based; nullptr outside
    Worksheet* sheet(const QString& name) const;    // names compare without regard to case
    Worksheet* activeSheet() const;
    void setActiveSheet(Worksheet* s);
    // A new sheet after the last; named "SheetN" when name is empty. Throws excel::Error for a bad name.
    Worksheet* addSheet(const QString& name = QString());

    // Saves to path(); throws excel::Error when there is none or the file cannot be written.
    // Returns the path written.
    QString save();
    // Saves under another name; a name ending ".xls" is written with the extension ".xlsx".
    // Returns the path actually written, which becomes path().
    QString saveAs(const QString& path);
    // The path a save under `requested` writes.
    static QString xlsxPath(const QString& requested);

    // Internal: used by the sheets.
    const Package& package() const { return *package_; }
    // What the cells and texts read so far take, roughly, in bytes; reading stops at a bound.
    size_t& keptBytes() { return kept_; }
    Styles& styles() { return *styles_; }
    const Styles& styles() const { return *styles_; }
    QString sharedText(int index) const;
    int addShared(QStringView text);
    bool date1904() const { return date1904_; }
    void sheetChanged() { changed_ = true; }
    bool nameTaken(const QString& name, const Worksheet* except) const;
    void renamed(Worksheet* s);
    int indexOf(const Worksheet* s) const;

private:
    Workbook();
    void loadXlsx(const QString& path, const QString& shown);
    void loadXls(const QString& path, const QString& shown);
    void initNew(int sheets);
    void loadParts(const QString& shown);
    void readSharedStrings(const QString& shown);
    pugi::xml_node sheetNode(const Worksheet* s) const;
    void writeTo(const QString& path);
    void writePictures(Worksheet& s);
    QString addRelationship(const QString& part, const QString& type, const QString& target);
    void addContentOverride(const QString& part, const QString& type);
    void addContentDefault(const QString& ext, const QString& type);
    void removeCalcChain();

    std::unique_ptr<Package> package_;
    std::unique_ptr<Styles> styles_;
    std::unique_ptr<pugi::xml_document> workbookDoc_;
    std::unique_ptr<pugi::xml_document> typesDoc_;
    QString workbookPart_;
    QString stylesPart_;
    QString sstPart_;
    std::vector<std::unique_ptr<Worksheet>> sheets_;
    std::vector<QString> sheetRels_; // each sheet's relationship id in the workbook part
    QString sstPrefix_;
    QSet<QString> stale_; // sheet parts whose bytes were dropped after a save
    int active_ = 0;
    // Shared strings, with the original <si> markup of each read entry (rich text kept).
    SharedStrings sst_;
    bool sstDirty_ = false;
    bool workbookDirty_ = false;
    bool typesDirty_ = false;
    bool changed_ = false;
    bool date1904_ = false;
    bool fromXls_ = false;
    QString path_;
    int newNumber_ = 1;
    size_t kept_ = 0;
};

} // namespace excel
