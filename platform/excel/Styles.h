#pragma once
#include <QByteArray>
#include <QHash>
#include <QString>
#include <pugixml.hpp>
#include <vector>

namespace excel {

// The workbook's cell formats (xl/styles.xml): what a cell's style index means for its number
// format, and new formats derived from existing ones. The part is rewritten only when a format was
// added.
class Styles {
public:
    Styles();
    // From the part's bytes; false when they are no style sheet.
    bool load(const QByteArray& bytes);
    // The style sheet of a new workbook.
    static QByteArray newPart();

    bool dirty() const { return dirty_; }
    QByteArray save() const;

    int count() const { return int(xfNumFmt_.size()); }
    QString numberFormat(int xf) const;
    int numberFormatId(int xf) const;
    // Date and time formats: the built-in ones and codes showing years, months, days, hours or seconds.
    bool isDate(int xf) const;
    bool hasTime(int xf) const;
    bool hasDate(int xf) const;

    // The index of a format like xf but with the number format `code`, added when the workbook has none.
    int withNumberFormat(int xf, const QString& code);

    // The widest digit of the workbook's default font in pixels, on which column widths are built.
    int maxDigitWidth() const { return mdw_; }
    // The default font's size in points.
    double fontSize() const { return fontSize_; }

    static bool codeIsDate(const QString& code, bool* time = nullptr, bool* date = nullptr);

private:
    pugi::xml_document doc_;
    std::vector<int> xfNumFmt_;
    QHash<int, QString> customCodes_;
    QHash<QString, int> derived_;
    int mdw_ = 7;
    double fontSize_ = 11;
    bool dirty_ = false;
};

} // namespace excel
