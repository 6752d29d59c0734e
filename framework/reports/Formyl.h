#pragma once
#include "platform/ui/WidgetsFwd.h"

#include <QCursor>
#include <QDialog>
#include <QPointer>

namespace report {
class Document;
class PreviewControl;
} // namespace report

// The print preview ("打印预览..."): the pages of a report under a tool bar of zoom, page and print
// commands. Pages are drawn as they are shown; a long report is laid out while the first page shows.
class TFormyl : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinZoom = 10;
    static constexpr int kMaxZoom = 300;

    // `doc` is not owned and must outlive the window. The zoom cursors come from `imagePath` (the data
    // module's Image folder when empty); a missing file gives the default cursor.
    explicit TFormyl(report::Document* doc, QWidget* owner = nullptr, const QString& imagePath = {});
    ~TFormyl() override;

    report::Document* document() const { return doc_; }

    // What a click on the page does: zoom in or out by 10, never below 10.
    void ClickPage();
    // The buttons and the page panel for the current page.
    void UpdatePageControls();

    report::PreviewControl* qrpreview1;
    QToolBar* ToolBar1;
    QToolButton* SBPageWidth; // 潢宽
    QToolButton* SB100;       // 100%
    QToolButton* SBWholePage; // 满页
    QToolButton* SBZoomIn;    // 放大
    QToolButton* SBZoomOut;   // 缩小
    QLabel* ZoomLabel;        // 缩放比例        %
    QSpinBox* SpinEdit1;
    QToolButton* SBFirst;     // 第一页
    QToolButton* SBPrior;     // 上一页
    QToolButton* SBNext;      // 下一页
    QToolButton* SBLast;      // 最后一页
    QLabel* PagePanel;        // 第 n / m 页
    QToolButton* SBPrint;     // 打印
    QToolButton* SBHelp;      // 帮助
    QToolButton* SBClose;     // 关闭

    QCursor Cursor1; // zoom in
    QCursor Cursor2; // zoom out

protected:
    void done(int result) override;

private:
    void showZoom(int zoom);
    QPointer<report::Document> doc_;
};
