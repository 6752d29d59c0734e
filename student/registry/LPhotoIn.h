#pragma once
#include "platform/ui/WidgetsFwd.h"
#include <QDialog>
#include <QImage>
#include <QPoint>
#include <QWidget>
#include <memory>

namespace db { class Dataset; }

namespace rolvane {

class TDataLink;
class TLStuMangF;

// The picture being framed: shows the image and the frame between two corners over it.
class TDrawingPad : public QWidget {
    Q_OBJECT
public:
    explicit TDrawingPad(QWidget* parent = nullptr);
    void setImage(const QImage& img);
    QImage& image() { return image_; }
    void setFrame(QPoint a, QPoint b, bool shown);
    std::function<void(QMouseEvent*)> pressed, moved, released;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    QImage image_;
    QPoint a_, b_;
    bool frame_ = false;
};

// "学生照片录入": frames part of a picture file and stores it as the registry's current photo.
class TLPhotoInF : public QDialog {
    Q_OBJECT
public:
    explicit TLPhotoInF(TLStuMangF* registry, QWidget* owner = nullptr);
    ~TLPhotoInF() override;

    // The commands, as their controls run them.
    void openPicture(); // 打开图片文件
    bool loadPicture(const QString& fileName);
    void CopySelection(bool cut);
    void paste();
    void PlacePastedImage();
    void saveSelection(); // 保存选中部分
    void priorStudent();
    void nextStudent();
    void showHelp();
    void mmiEditClick();
    void clipboardChanged();

    // Framing with the mouse (picture coordinates).
    void pressAt(QPoint p);
    void dragTo(QPoint p);
    void releaseAt(QPoint p);
    QPoint startPoint() const { return start_; }
    QPoint endPoint() const { return end_; }

    QLabel *LblName, *LblNo, *LblSex, *LblFolk, *LblNative, *DBImage1;
    QPushButton* BtnPrior; // 前一学生(&B)
    QPushButton* BtnNext;  // 后一学生(&N)
    QToolBar* ToolBar1;
    QToolButton *BtnOpen, *BtnCopy, *BtnCut, *BtnPaste, *BtnSave, *BtnHelp, *BtnExit;
    QScrollArea* sbxMain;
    TDrawingPad* imgDrawingPad;
    QWidget* pbPasteBox;
    QImage PastedBitmap;
    bool PastePending = false;

private:
    void showRow();
    void updateNavigation();
    TLStuMangF* registry_;
    QPoint start_, end_;
    bool dragging_ = false;
    std::unique_ptr<TDataLink> link_;
};

// "学生照片": the registry's current student and photo, on top, until closed.
class TLStuMangJPF : public QDialog {
    Q_OBJECT
public:
    explicit TLStuMangJPF(TLStuMangF* registry, QWidget* owner = nullptr);
    ~TLStuMangJPF() override;
    QLabel* LblName;
    QLabel* DBImage1;

private:
    void showRow();
    TLStuMangF* registry_;
    std::unique_ptr<TDataLink> link_;
};

} // namespace rolvane
