#pragma once
#include <QPageLayout>
#include <QSizeF>
#include <QString>
#include <QStringList>

namespace report {

// Geometry of bands and elements is in design pixels: screen pixels at 96 dpi, as report layouts were
// drawn on screen. The page itself is set in millimetres.
inline constexpr double kDesignDpi = 96.0;
inline constexpr double kMmPerInch = 25.4;
inline constexpr double kPointsPerInch = 72.0;

inline double mmToPixels(double mm, double dpi = kDesignDpi) { return mm * dpi / kMmPerInch; }
inline double pixelsToMm(double px, double dpi = kDesignDpi) { return px * kMmPerInch / dpi; }
inline double mmToPoints(double mm) { return mm * kPointsPerInch / kMmPerInch; }
inline double pointsToMm(double pt) { return pt * kMmPerInch / kPointsPerInch; }
// Design pixels at another resolution (a printer's, a PDF's, a zoomed screen's).
inline double designToDevice(double px, double dpi) { return px * dpi / kDesignDpi; }

// The paper list by index, as the report settings store it; the last index is the custom size.
inline constexpr int kPaperDefault = 0;
inline constexpr int kPaperA4 = 9;
inline constexpr int kPaperCustom = 27;
int paperCount();
// "Default", "Letter", ..., "ESheet", "自定义纸张"; empty for an index out of range.
QString paperName(int index);
QStringList paperNames();
// Portrait width and height in millimetres; invalid for the custom entry and for indexes out of range.
// "Default" is A4, the paper the suite's printers are set up with.
QSizeF paperSizeMm(int index);

enum class Orientation { Portrait = 0, Landscape = 1 };

struct PageSetup {
    int paper = kPaperA4;      // index into the paper list; out of range falls back to A4
    double customLength = 350; // mm, used with kPaperCustom
    double customWidth = 250;  // mm, used with kPaperCustom
    double leftMargin = 10;    // mm
    double rightMargin = 10;
    double topMargin = 10;
    double bottomMargin = 10;
    Orientation orientation = Orientation::Portrait;

    // The sheet as it lies for printing (landscape swaps the sides), in millimetres.
    QSizeF pageSizeMm() const;
    // The sheet and its printable width inside the margins, in design pixels.
    QSizeF pageSizePixels() const;
    double printableWidthPixels() const;
    // A page layout for QPrinter and QPdfWriter: our size and orientation, no printer margins (the report
    // keeps its own margins inside the full page).
    QPageLayout pageLayout() const;

    bool operator==(const PageSetup&) const = default;
};

} // namespace report
