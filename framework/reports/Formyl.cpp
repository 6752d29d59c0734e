/*
 * Builds a print preview window whose tool bar and page view keep each other in step. Buttons and
 * the spin box call the preview control, and its signals come back to refresh the zoom figure and
 * the page buttons, so the control holds the current zoom and page and the tool bar only shows
 * them. The constructor wires the signals before it hands over the document, lays out a first page
 * if there is none, and the rest become available while the window is open. Closing through done
 * cancels the document, and the destructor detaches it from the control.
 */
#include "framework/reports/Formyl.h"

#include "framework/helpers/Helpers.h"
#include "framework/reports/ReportWindow.h"
#include "framework/startup/LDml.h"
#include "platform/report/Document.h"
#include "platform/report/PreviewControl.h"
#include "platform/report/Render.h"

#include <QButtonGroup>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The file of that name in the folder, or one whose name differs only in letter case.
QString findFile(const QString& folder, const QString& name)
{
    // An empty path given to QDir means the working directory, so without this check a missing
    // folder setting would pick up files from there.
    if (folder.isEmpty())
        return {};
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(name)).isFile())
        return dir.filePath(name);
    // Reached only when the exact name is not there, which matters on file systems that tell
    // letter cases apart: "ZoomOut.Ico" then still finds "zoomout.ico".
    for (const QString& f : dir.entryList(QDir::Files))
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(f);
    return {};
}

} // namespace

TFormyl::TFormyl(report::Document* doc, QWidget* owner, const QString& imagePath)
    : QDialog(owner, ReportWindowFlags), doc_(doc)
{
    QVBoxLayout* layout = LayOutReportWindow(*this, QStringLiteral("Formyl"), QStringLiteral("打印预览..."), ToolBar1);
    // Each call also appends the button to ToolBar1, so the order of the calls below is the order
    // on the screen. LayOutReportWindow has to come first because ToolBar1 is the parent.
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QToolButton(ToolBar1);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setToolTip(text);
        b->setToolButtonStyle(Qt::ToolButtonTextOnly);
        ToolBar1->addWidget(b);
        return b;
    };
    SBPageWidth = button("SBPageWidth", QStringLiteral("潢宽"));
    SB100 = button("SB100", QStringLiteral("100%"));
    SBWholePage = button("SBWholePage", QStringLiteral("满页"));
    ToolBar1->addSeparator();
    SBZoomIn = button("SBZoomIn", QStringLiteral("放大"));
    SBZoomOut = button("SBZoomOut", QStringLiteral("缩小"));
    for (QToolButton* b : {SBZoomIn, SBZoomOut})
        b->setCheckable(true);
    // The exclusive group keeps one of the two checked, and ClickPage reads that state to decide
    // the direction.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(SBZoomIn);
    group->addButton(SBZoomOut);
    SBZoomIn->setChecked(true);
    ZoomLabel = new QLabel(QStringLiteral("缩放比例"), ToolBar1);
    ZoomLabel->setObjectName(QStringLiteral("ZoomLabel"));
    ToolBar1->addWidget(ZoomLabel);
    SpinEdit1 = new QSpinBox(ToolBar1);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(kMinZoom, kMaxZoom);
    SpinEdit1->setSingleStep(10);
    // Set before valueChanged is connected, so this starting value does not reach the preview
    // control.
    SpinEdit1->setValue(100);
    ToolBar1->addWidget(SpinEdit1);
    auto* percent = new QLabel(QStringLiteral("%"), ToolBar1);
    ToolBar1->addWidget(percent);
    ToolBar1->addSeparator();
    SBFirst = button("SBFirst", QStringLiteral("第一页"));
    SBPrior = button("SBPrior", QStringLiteral("上一页"));
    SBNext = button("SBNext", QStringLiteral("下一页"));
    SBLast = button("SBLast", QStringLiteral("最后一页"));
    PagePanel = new QLabel(ToolBar1);
    PagePanel->setObjectName(QStringLiteral("PagePanel"));
    PagePanel->setMinimumWidth(110);
    PagePanel->setAlignment(Qt::AlignCenter);
    PagePanel->setFrameShape(QFrame::StyledPanel);
    ToolBar1->addWidget(PagePanel);
    ToolBar1->addSeparator();
    SBPrint = button("SBPrint", QStringLiteral("打印"));
    SBHelp = button("SBHelp", QStringLiteral("帮助"));
    SBClose = button("SBClose", QStringLiteral("关闭"));

    qrpreview1 = new report::PreviewControl(this);
    qrpreview1->setObjectName(QStringLiteral("qrpreview1"));
    layout->addWidget(qrpreview1, 1);

    const QString images = !imagePath.isEmpty() ? imagePath : (LDmlF ? LDmlF->ImagePath : QString());
    Cursor1 = report::cursorFromFile(findFile(images, QStringLiteral("ZoomIn.ico")));
    Cursor2 = report::cursorFromFile(findFile(images, QStringLiteral("ZoomOut.Ico")));
    // Matches SBZoomIn, which starts out checked.
    qrpreview1->setPageCursor(Cursor1);

    connect(SBPageWidth, &QToolButton::clicked, qrpreview1, &report::PreviewControl::zoomToWidth);
    connect(SB100, &QToolButton::clicked, this, [this] { qrpreview1->setZoom(100); });
    connect(SBWholePage, &QToolButton::clicked, qrpreview1, &report::PreviewControl::zoomToFit);
    connect(SBZoomIn, &QToolButton::clicked, this, [this] { qrpreview1->setPageCursor(Cursor1); });
    connect(SBZoomOut, &QToolButton::clicked, this, [this] { qrpreview1->setPageCursor(Cursor2); });
    connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int v) { qrpreview1->setZoom(v); });
    connect(qrpreview1, &report::PreviewControl::zoomChanged, this, &TFormyl::showZoom);
    connect(qrpreview1, &report::PreviewControl::clicked, this, [this] { ClickPage(); });
    connect(SBFirst, &QToolButton::clicked, qrpreview1, &report::PreviewControl::first);
    connect(SBPrior, &QToolButton::clicked, qrpreview1, &report::PreviewControl::prior);
    connect(SBNext, &QToolButton::clicked, qrpreview1, &report::PreviewControl::next);
    connect(SBLast, &QToolButton::clicked, qrpreview1, &report::PreviewControl::last);
    connect(qrpreview1, &report::PreviewControl::pageChanged, this, &TFormyl::UpdatePageControls);
    // Page layout continues after the window opens, so each new page can raise the count and
    // enable SBNext and SBLast.
    connect(qrpreview1, &report::PreviewControl::pageAvailable, this, [this] {
        UpdatePageControls();
        showZoom(qrpreview1->zoom());
    });
    connect(SBPrint, &QToolButton::clicked, this, [this] {
        // doc_ is a QPointer and turns null if the document is destroyed first.
        if (doc_)
            report::printWithDialog(*doc_, this);
        UpdatePageControls();
    });
    connect(SBHelp, &QToolButton::clicked, this, [this] {
        if (LDmlF && !LDmlF->HelpFile.isEmpty() && QFileInfo::exists(LDmlF->HelpFile))
            ShowHtmlHelp(this, LDmlF->HelpFile, 0, 0);
    });
    connect(SBClose, &QToolButton::clicked, this, &QDialog::reject);

    // The first page shows at once; the rest is laid out while it is on screen.
    if (doc && doc->pageCount() == 0)
        doc->layoutNextPage();
    qrpreview1->setDocument(doc);
    UpdatePageControls();
    resize(1000, 750);
}

TFormyl::~TFormyl()
{
    // The document is not owned and may live on, so the control lets go of it while both still
    // exist.
    qrpreview1->setDocument(nullptr);
}

void TFormyl::showZoom(int zoom)
{
    // Without the blocker the clamped figure would go back to the control as a command: at a zoom
    // of 350 the box shows 300, and its valueChanged would then set the page to 300.
    const QSignalBlocker block(SpinEdit1);
    SpinEdit1->setValue(std::clamp(zoom, kMinZoom, kMaxZoom));
}

void TFormyl::ClickPage()
{
    // Works from the control's own zoom, not from the clamped figure in the spin box. Zooming out
    // from 15 gives max(10, 5) = 10.
    const int z = qrpreview1->zoom();
    if (SBZoomIn->isChecked())
        qrpreview1->setZoom(z + 10);
    else if (SBZoomOut->isChecked())
        qrpreview1->setZoom(std::max(kMinZoom, z - 10));
}

void TFormyl::UpdatePageControls()
{
    // On page 1 of 3 only the forward buttons are enabled, on page 3 only the backward ones. With
    // a single page all four are off.
    const int page = qrpreview1->pageNumber();
    const int count = qrpreview1->pageCount();
    SBFirst->setEnabled(page > 1);
    SBPrior->setEnabled(page > 1);
    SBNext->setEnabled(page < count);
    SBLast->setEnabled(page < count);
    PagePanel->setText(QStringLiteral("第 %1 / %2 页").arg(page).arg(count));
}

void TFormyl::done(int result)
{
    // Closing the preview stops the report's output.
    if (doc_)
        doc_->cancel();
    // Called after the cancel, because it hides the window and emits the signals that tell others
    // it has finished.
    QDialog::done(result);
}
