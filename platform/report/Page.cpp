/*
 * Turns a paper index, margins and orientation into the sheet sizes used for layout and output.
 * The paper table feeds paperSizeMm; pageSizeMm picks from it or from the custom size, then turns
 * the result for landscape. The pixel sizes and the Qt layout both start from pageSizeMm, so its
 * fallback reaches them too.
 */
#include "platform/report/Page.h"

#include <QPageSize>
#include <array>

namespace report {

namespace {

struct Paper {
    const char* name;
    double width;  // portrait, mm
    double height; // portrait, mm
};

constexpr double in(double inches) { return inches * kMmPerInch; }

// A row's position is the paper index held in PageSetup, so reordering or inserting rows changes
// what stored settings mean; kPaperA4 and kPaperCustom must keep matching rows 9 and 27.
const std::array<Paper, 28> kPapers = {{
    {"Default", 210, 297},
    {"Letter", in(8.5), in(11)},
    {"LetterSmall", in(8.5), in(11)},
    {"Tabloid", in(11), in(17)},
    {"Ledger", in(17), in(11)},
    {"Legal", in(8.5), in(14)},
    {"Statement", in(5.5), in(8.5)},
    {"Executive", in(7.25), in(10.5)},
    {"A3", 297, 420},
    {"A4", 210, 297},
    {"A4Small", 210, 297},
    {"A5", 148, 210},
    {"B4", 250, 354},
    {"B5", 182, 257},
    {"Folio", in(8.5), in(13)},
    {"Quarto", 215, 275},
    {"qr10X14", in(10), in(14)},
    {"qr11X17", in(11), in(17)},
    {"Note", in(8.5), in(11)},
    {"Env9", in(3.875), in(8.875)},
    {"Env10", in(4.125), in(9.5)},
    {"Env11", in(4.5), in(10.375)},
    {"Env12", in(4.75), in(11)},
    {"Env14", in(5), in(11.5)},
    {"CSheet", in(17), in(22)},
    {"DSheet", in(22), in(34)},
    {"ESheet", in(34), in(44)},
    {"自定义纸张", 0, 0},
}};

} // namespace

int paperCount() { return int(kPapers.size()); }

QString paperName(int index)
{
    if (index < 0 || index >= paperCount())
        return {};
    return QString::fromUtf8(kPapers[size_t(index)].name);
}

QStringList paperNames()
{
    QStringList names;
    for (int i = 0; i < paperCount(); ++i)
        names << paperName(i);
    return names;
}

QSizeF paperSizeMm(int index)
{
    // Stops before the custom row, whose 0 by 0 QSizeF would count as valid; a default QSizeF does
    // not.
    if (index < 0 || index >= kPaperCustom)
        return {};
    return {kPapers[size_t(index)].width, kPapers[size_t(index)].height};
}

QSizeF PageSetup::pageSizeMm() const
{
    QSizeF s;
    if (paper == kPaperCustom)
        s = QSizeF(customWidth, customLength);
    else
        s = paperSizeMm(paper);
    // Catches an index out of range as well as a custom size with a zero or negative side.
    if (!s.isValid() || s.isEmpty())
        s = paperSizeMm(kPaperA4);
    // Comes after the fallback so that a substituted A4 is turned too: 210 x 297 becomes 297 x
    // 210.
    if (orientation == Orientation::Landscape)
        s.transpose();
    return s;
}

QSizeF PageSetup::pageSizePixels() const
{
    const QSizeF mm = pageSizeMm();
    return {mmToPixels(mm.width()), mmToPixels(mm.height())};
}

double PageSetup::printableWidthPixels() const
{
    return pageSizePixels().width() - mmToPixels(leftMargin) - mmToPixels(rightMargin);
}

QPageLayout PageSetup::pageLayout() const
{
    // QPageSize keeps a custom size as given, so the sheet is handed over upright and turned by the
    // layout's orientation.
    QSizeF upright = pageSizeMm();
    if (orientation == Orientation::Landscape)
        upright.transpose();
    // ExactMatch keeps Qt from snapping a custom size to a standard one close to it.
    const QPageSize size(upright, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
    return QPageLayout(size, orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

} // namespace report
