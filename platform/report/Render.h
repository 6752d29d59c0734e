#pragma once
#include "platform/report/Document.h"

#include <QImage>
#include <QString>
#include <functional>
#include <memory>

class QPainter;
class QPrinter;
class QWidget;

namespace report {

// Draws a page with the sheet's top-left corner at the painter's origin, at `dpi` device pixels per
// inch (the painter's device should report the same logical dpi, so fonts in points come out right).
void renderPage(QPainter& painter, const Page& page, double dpi);

// One page as an image at a resolution, white paper; a null image for a page that does not exist.
QImage renderPageImage(const Document& doc, int number, double dpi = kDesignDpi);

// Every page to a PDF file at 600 dpi, laying out the rest of the document first. False with a message
// (for users) when the file cannot be written; the file is then not left half-written under its name.
bool writePdf(Document& doc, const QString& path, QString* error = nullptr);

// The pages to a printer that is ready (its page range and copies are honoured), one page at a time;
// stops when the document is cancelled. False when the printer could not be started.
bool printDocument(Document& doc, QPrinter& printer);

// A printer set up for the document's sheet and orientation, full page, high resolution.
void setUpPrinter(const Document& doc, QPrinter& printer);

// The system's print dialog. Tests replace it so no dialog opens; the runner returns whether the user
// chose OK, after changing the printer as the dialog would. An empty runner restores the real dialog.
using PrintDialogRunner = std::function<bool(QPrinter& printer, QWidget* parent)>;
void setPrintDialogRunner(PrintDialogRunner runner);
// With a page count the dialog offers a page range.
bool runPrintDialog(QPrinter& printer, QWidget* parent, int pageCount = 0);

// The print dialog and, on OK, the pages to the chosen printer; false when cancelled or failed.
bool printWithDialog(Document& doc, QWidget* parent = nullptr);
// The same for a document made by `start` (twice: to count the pages, then to print), holding one
// page at a time.
bool printWithDialog(const std::function<std::unique_ptr<Document>()>& start, QWidget* parent = nullptr);

} // namespace report
