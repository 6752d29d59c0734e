#include "student/registry/LPhotoIn.h"

#include "framework/helpers/Helpers.h"
#include "framework/startup/LDml.h"
#include "platform/image/Image.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/Screen.h"
#include "platform/ui/WaitCursor.h"
#include "student/shell/DataLink.h"
#include "student/registry/LStuMang.h"
#include "student/shell/QueryWindowParts.h"

#include <QApplication>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace rolvane {

namespace {

// The pasted picture, moved with the left button until the next press on the picture places it.
class TPasteBox : public QWidget {
public:
    TPasteBox(const QImage* bitmap, QWidget* parent) : QWidget(parent), bitmap_(bitmap) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        if (!moving_ && bitmap_ && !bitmap_->isNull())
            p.drawImage(rect(), *bitmap_);
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() != Qt::LeftButton)
            return;
        moving_ = true;
        grab_ = e->position().toPoint();
        setCursor(Qt::SizeAllCursor);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (moving_)
            move(pos() + e->position().toPoint() - grab_);
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        if (!moving_)
            return;
        moving_ = false;
        unsetCursor();
        update();
    }

private:
    const QImage* bitmap_;
    bool moving_ = false;
    QPoint grab_;
};

QLabel* photoLabel(QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QStringLiteral("DBImage1"));
    l->setMinimumSize(120, 160);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    l->setFrameShape(QFrame::Box);
    return l;
}

// The photo window's picture: the whole photo, scaled down to the label and kept in proportion.
class FittedPhoto : public QLabel {
public:
    explicit FittedPhoto(QWidget* parent) : QLabel(parent)
    {
        setObjectName(QStringLiteral("DBImage1"));
        setMinimumSize(120, 160);
        setAlignment(Qt::AlignCenter);
        setFrameShape(QFrame::Box);
    }
    void setPhoto(const QImage& img)
    {
        photo_ = img;
        fit();
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        QLabel::resizeEvent(e);
        fit();
    }

private:
    void fit()
    {
        if (photo_.isNull()) {
            setPixmap(QPixmap());
            return;
        }
        const QSize room = contentsRect().size();
        const bool fits = photo_.width() <= room.width() && photo_.height() <= room.height();
        setPixmap(QPixmap::fromImage(
            fits ? photo_ : photo_.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    }
    QImage photo_;
};

QImage currentPhoto(const ds::MemTable& t)
{
    db::Field* f = t.active() && !t.isEmpty() ? t.findField(QStringLiteral("Photo")) : nullptr;
    return f && !f->isNull() ? image::fromBmpBytes(f->asBytes()) : QImage();
}

QString currentText(const ds::MemTable& t, const char* field)
{
    db::Field* f = t.active() && !t.isEmpty() ? t.findField(QString::fromLatin1(field)) : nullptr;
    return f ? f->displayText() : QString();
}

} // namespace

// ---- TDrawingPad ----

TDrawingPad::TDrawingPad(QWidget* parent) : QWidget(parent) {}

void TDrawingPad::setImage(const QImage& img)
{
    image_ = img;
    setFixedSize(img.size());
    update();
}

void TDrawingPad::setFrame(QPoint a, QPoint b, bool shown)
{
    a_ = a;
    b_ = b;
    frame_ = shown;
    update();
}

void TDrawingPad::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, image_);
    if (frame_ && a_ != b_) {
        // Inverted pixels, as the frame is drawn over any picture.
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRect(a_, b_).normalized());
    }
}

void TDrawingPad::mousePressEvent(QMouseEvent* e)
{
    if (pressed)
        pressed(e);
}
void TDrawingPad::mouseMoveEvent(QMouseEvent* e)
{
    if (moved)
        moved(e);
}
void TDrawingPad::mouseReleaseEvent(QMouseEvent* e)
{
    if (released)
        released(e);
}

// ---- TLPhotoInF ----

TLPhotoInF::TLPhotoInF(TLStuMangF* registry, QWidget* owner) : QDialog(owner), registry_(registry)
{
    setObjectName(QStringLiteral("LPhotoInF"));
    setWindowTitle(QStringLiteral("学生照片录入"));
    auto* l = new QVBoxLayout(this);
    ToolBar1 = NewToolBar(this);
    AddHintButtons(ToolBar1, {
        {&BtnOpen, "BtnOpen", QStringLiteral("打开图片文件"), QStyle::SP_DialogOpenButton},
        {},
        {&BtnCopy, "BtnCopy", QStringLiteral("复制"), QStyle::SP_FileDialogNewFolder},
        {&BtnCut, "BtnCut", QStringLiteral("剪切"), QStyle::SP_TrashIcon},
        {&BtnPaste, "BtnPaste", QStringLiteral("粘贴"), QStyle::SP_FileDialogStart},
        {&BtnSave, "BtnSave", QStringLiteral("保存选中部分"), QStyle::SP_DialogSaveButton},
    });
    AddHelpExit(ToolBar1, BtnHelp, "BtnHelp", BtnExit, "BtnExit");
    for (QToolButton* b : {BtnCopy, BtnCut, BtnPaste, BtnSave})
        b->setEnabled(false);
    l->addWidget(ToolBar1);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    LblName = NewNameLabel(this, "LblName");
    LblNo = new QLabel(this);
    LblSex = new QLabel(this);
    LblFolk = new QLabel(this);
    LblNative = new QLabel(this);
    DBImage1 = photoLabel(this);
    left->addWidget(LblName);
    for (QLabel* x : {LblNo, LblSex, LblFolk, LblNative})
        left->addWidget(x);
    left->addWidget(new QLabel(QStringLiteral("照片："), this));
    left->addWidget(DBImage1);
    BtnPrior = new QPushButton(QStringLiteral("前一学生(&B)"), this);
    BtnPrior->setObjectName(QStringLiteral("BtnPrior"));
    BtnNext = new QPushButton(QStringLiteral("后一学生(&N)"), this);
    BtnNext->setObjectName(QStringLiteral("BtnNext"));
    left->addWidget(BtnPrior);
    left->addWidget(BtnNext);
    left->addStretch();
    body->addLayout(left);

    sbxMain = new QScrollArea(this);
    sbxMain->setObjectName(QStringLiteral("sbxMain"));
    auto* area = new QWidget(sbxMain);
    area->setMinimumSize(400, 300);
    imgDrawingPad = new TDrawingPad(area);
    imgDrawingPad->setObjectName(QStringLiteral("imgDrawingPad"));
    imgDrawingPad->hide();
    pbPasteBox = new TPasteBox(&PastedBitmap, area);
    pbPasteBox->setObjectName(QStringLiteral("pbPasteBox"));
    pbPasteBox->setEnabled(false);
    pbPasteBox->hide();
    sbxMain->setWidget(area);
    sbxMain->setWidgetResizable(true);
    body->addWidget(sbxMain, 1);
    l->addLayout(body, 1);

    imgDrawingPad->pressed = [this](QMouseEvent* e) {
        if (e->button() == Qt::LeftButton)
            pressAt(e->position().toPoint());
    };
    imgDrawingPad->moved = [this](QMouseEvent* e) { dragTo(e->position().toPoint()); };
    imgDrawingPad->released = [this](QMouseEvent* e) { releaseAt(e->position().toPoint()); };
    connect(BtnOpen, &QToolButton::clicked, this, &TLPhotoInF::openPicture);
    connect(BtnCopy, &QToolButton::clicked, this, [this] { CopySelection(false); });
    connect(BtnCut, &QToolButton::clicked, this, [this] { CopySelection(true); });
    connect(BtnPaste, &QToolButton::clicked, this, &TLPhotoInF::paste);
    connect(BtnSave, &QToolButton::clicked, this, &TLPhotoInF::saveSelection);
    connect(BtnHelp, &QToolButton::clicked, this, &TLPhotoInF::showHelp);
    connect(BtnExit, &QToolButton::clicked, this, &QDialog::close);
    connect(BtnPrior, &QPushButton::clicked, this, &TLPhotoInF::priorStudent);
    connect(BtnNext, &QPushButton::clicked, this, &TLPhotoInF::nextStudent);
    // The clipboard tells every change; paste is offered while it holds a picture.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &TLPhotoInF::clipboardChanged);
    clipboardChanged();

    if (registry_)
        link_ = std::make_unique<TDataLink>(&registry_->ClientDataSet1, [this] { showRow(); });
    showRow();
    updateNavigation();
    ui::fillScreen(*this);
}

TLPhotoInF::~TLPhotoInF() = default;

void TLPhotoInF::showRow()
{
    if (!registry_)
        return;
    const ds::MemTable& t = registry_->ClientDataSet1;
    LblName->setText(currentText(t, "Name"));
    LblNo->setText(QStringLiteral("学号：") + currentText(t, "StudentNo"));
    LblSex->setText(QStringLiteral("性别：") + currentText(t, "Sex"));
    LblFolk->setText(QStringLiteral("民族：") + currentText(t, "Folk"));
    LblNative->setText(QStringLiteral("籍贯：") + currentText(t, "NativePlace"));
    const QImage img = currentPhoto(t);
    DBImage1->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
}

void TLPhotoInF::updateNavigation()
{
    const ds::MemTable* t = registry_ ? &registry_->ClientDataSet1 : nullptr;
    const bool rows = t && t->active() && !t->isEmpty();
    BtnPrior->setEnabled(rows && t->recNo() > 1);
    BtnNext->setEnabled(rows && t->recNo() < t->recordCount());
}

void TLPhotoInF::priorStudent()
{
    if (registry_ && registry_->ClientDataSet1.active())
        registry_->ClientDataSet1.prior();
    updateNavigation();
}

void TLPhotoInF::nextStudent()
{
    if (registry_ && registry_->ClientDataSet1.active())
        registry_->ClientDataSet1.next();
    updateNavigation();
}

void TLPhotoInF::openPicture()
{
    const QString file = ui::Prompter::current().openFile(
        QString(),
        QStringLiteral("Bitmaps (*.bmp)|*.bmp|JPEG Image File (*.jpg)|*.jpg|JPEG Image File (*.jpeg)|*.jpeg|"
                       "All (*.bmp;*.jpg;*.jpeg)|*.bmp;*.jpg;*.jpeg"),
        QString());
    if (!file.isEmpty())
        loadPicture(file);
}

bool TLPhotoInF::loadPicture(const QString& fileName)
{
    ui::WaitCursor wait;
    const QString ext = QFileInfo(fileName).suffix().toUpper();
    QImage img;
    QFile f(fileName);
    if ((ext == QLatin1String("JPG") || ext == QLatin1String("JPEG") || ext == QLatin1String("BMP"))
        && f.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = f.readAll();
        img = ext == QLatin1String("BMP") ? image::decodeBmp(bytes) : image::decodeJpeg(bytes);
    }
    if (img.isNull()) {
        ui::info(QStringLiteral("你选择的图像类型不符，请重新选择！"), QStringLiteral("提示"));
        return false;
    }
    start_ = end_ = QPoint();
    imgDrawingPad->setFrame(start_, end_, false);
    imgDrawingPad->setImage(img);
    imgDrawingPad->show();
    mmiEditClick();
    return true;
}

void TLPhotoInF::pressAt(QPoint p)
{
    imgDrawingPad->setFrame(start_, end_, false);
    if (PastePending)
        PlacePastedImage();
    start_ = end_ = p;
    dragging_ = true;
}

void TLPhotoInF::dragTo(QPoint p)
{
    if (!dragging_)
        return;
    end_ = p;
    imgDrawingPad->setFrame(start_, end_, true);
}

void TLPhotoInF::releaseAt(QPoint p)
{
    if (dragging_)
        end_ = p;
    dragging_ = false;
    imgDrawingPad->setFrame(start_, end_, true);
    mmiEditClick();
}

void TLPhotoInF::mmiEditClick()
{
    const bool framed = start_.x() != end_.x() && start_.y() != end_.y() && !imgDrawingPad->image().isNull();
    for (QToolButton* b : {BtnCut, BtnCopy, BtnSave})
        b->setEnabled(framed);
}

void TLPhotoInF::CopySelection(bool cut)
{
    const QImage area = image::framedArea(imgDrawingPad->image(), start_, end_);
    if (area.isNull())
        return;
    QGuiApplication::clipboard()->setImage(area);
    if (cut) {
        const QRect r = QRect(start_, end_).normalized();
        QPainter p(&imgDrawingPad->image());
        p.fillRect(QRect(QPoint(r.left() + 1, r.top() + 1), QPoint(r.right() - 1, r.bottom() - 1)), Qt::white);
        p.end();
        imgDrawingPad->update();
    }
}

void TLPhotoInF::clipboardChanged()
{
    const QMimeData* m = QGuiApplication::clipboard()->mimeData();
    BtnPaste->setEnabled(m && m->hasImage());
}

void TLPhotoInF::paste()
{
    const QImage img = QGuiApplication::clipboard()->image();
    if (img.isNull())
        return;
    pbPasteBox->setEnabled(true);
    imgDrawingPad->setFrame(start_, end_, false);
    PastedBitmap = img.convertToFormat(QImage::Format_RGB32);
    PastePending = true;
    pbPasteBox->setGeometry(QRect(QPoint(0, 0), PastedBitmap.size()));
    pbPasteBox->show();
    pbPasteBox->raise();
    pbPasteBox->update();
}

void TLPhotoInF::PlacePastedImage()
{
    if (!imgDrawingPad->image().isNull()) {
        QPainter p(&imgDrawingPad->image());
        p.drawImage(QRect(pbPasteBox->pos() - imgDrawingPad->pos(), pbPasteBox->size()), PastedBitmap);
    }
    imgDrawingPad->update();
    pbPasteBox->hide();
    pbPasteBox->setEnabled(false);
    PastePending = false;
}

void TLPhotoInF::saveSelection()
{
    const QImage area = image::framedArea(imgDrawingPad->image(), start_, end_);
    if (area.isNull() || !registry_)
        return;
    ds::MemTable& t = registry_->ClientDataSet1;
    if (!t.active() || t.isEmpty())
        return;
    t.edit();
    t.fieldByName(QStringLiteral("Photo")).setAsBytes(image::toBmpBytes(area));
    t.post(); // the registry marks itself changed; the photo is written when it saves
}

void TLPhotoInF::showHelp()
{
    if (LDmlF && !LDmlF->HelpFile.isEmpty() && QFileInfo(LDmlF->HelpFile).isFile())
        ShowHtmlHelp(this, LDmlF->HelpFile, 0, 0);
}

// ---- TLStuMangJPF ----

TLStuMangJPF::TLStuMangJPF(TLStuMangF* registry, QWidget* owner) : QDialog(owner), registry_(registry)
{
    setObjectName(QStringLiteral("LStuMangJPF"));
    setWindowTitle(QStringLiteral("学生照片"));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_DeleteOnClose);
    auto* l = new QVBoxLayout(this);
    LblName = NewNameLabel(this, "LblName");
    LblName->setAlignment(Qt::AlignCenter);
    DBImage1 = new FittedPhoto(this);
    l->addWidget(LblName);
    l->addWidget(DBImage1, 1);
    if (registry_)
        link_ = std::make_unique<TDataLink>(&registry_->ClientDataSet1, [this] { showRow(); });
    showRow();
    resize(200, 260);
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

TLStuMangJPF::~TLStuMangJPF() = default;

void TLStuMangJPF::showRow()
{
    if (!registry_)
        return;
    LblName->setText(currentText(registry_->ClientDataSet1, "Name"));
    static_cast<FittedPhoto*>(DBImage1)->setPhoto(currentPhoto(registry_->ClientDataSet1));
}

} // namespace rolvane
