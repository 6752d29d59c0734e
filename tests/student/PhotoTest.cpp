/*
 * Exercises the windows around a student's photo, and the printed sheets, against one open
 * registry window. Its ClientDataSet1 is the shared state: the crop window writes into the current
 * row, the photo window follows that row, and the sheets are built from the same table. Edits stay
 * in this dataset until saveData() sends them to the database, so the tests check the dataset and
 * the database separately.
 */
#include "student/registry/DStuDataPrint.h"
#include "student/registry/LPhotoIn.h"
#include "student/registry/LStuMang.h"

#include "SchoolFixture.h"
#include "platform/image/Image.h"
#include "platform/report/Document.h"
#include "platform/report/Render.h"

#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QAction>
#include <QToolButton>

using namespace rolvane;

namespace {

// Adds an open registry window and a picture file to the school data. The tests share the registry
// through reg and through the global LStuMangF, which must point to a live window while a test
// runs.
struct Photos : testsupport::School {
    std::unique_ptr<TLStuMangF> reg;
    QString picture;
    Photos()
    {
        // Built in the body, after the School constructor has opened the database and inserted the
        // students.
        reg = std::make_unique<TLStuMangF>();
        LStuMangF = reg.get();
        // A 40 by 30 picture: a grey frame line around a blue inside.
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(Qt::blue);
        picture = inst.path() + "/face.bmp";
        // EXPECT and not ASSERT: the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(image::saveBmp(img, picture));
    }
    ~Photos() override
    {
        // The registry goes first, while the connection in the base class is still alive; base
        // members are destroyed after this body.
        reg.reset();
        LStuMangF = nullptr;
    }
    // Plays one mouse gesture from a to b. Equal points make a plain click, and b may lie above or
    // left of a.
    void frame(TLPhotoInF& w, QPoint a, QPoint b)
    {
        w.pressAt(a);
        w.dragTo(b);
        w.releaseAt(b);
    }
    // Reads the current row, so the caller must have positioned the dataset first.
    QByteArray storedPhoto() { return reg->ClientDataSet1.fieldByName("Photo").asBytes(); }
};

} // namespace

// Follows a photo from the framed area through the dataset into the database. The same area is
// framed in both directions and must give identical bytes.
TEST_F(Photos, TheFramedAreaBecomesTheStudentsPhotoWhenTheRegistrySaves)
{
    TLPhotoInF w(reg.get());
    // BtnPaste is left out because its state depends on the clipboard and not on a frame.
    for (QToolButton* b : {w.BtnCopy, w.BtnCut, w.BtnSave})
        EXPECT_FALSE(b->isEnabled());
    ASSERT_TRUE(w.loadPicture(picture));
    // A click without dragging frames nothing.
    frame(w, {5, 5}, {5, 5});
    EXPECT_FALSE(w.BtnSave->isEnabled());
    frame(w, {15, 12}, {5, 4}); // drawn from bottom-right to top-left
    EXPECT_TRUE(w.BtnSave->isEnabled());
    // Save writes into the registry's current row, so the student is chosen before the click.
    ASSERT_TRUE(reg->ClientDataSet1.locate("StudentNo", "S001"));
    w.BtnSave->click();
    const QByteArray reversed = storedPhoto();
    frame(w, {5, 4}, {15, 12});
    w.BtnSave->click();
    EXPECT_EQ(storedPhoto(), reversed);
    const QImage stored = image::fromBmpBytes(reversed);
    // The size is the difference of the corners: 15 - 5 = 10 wide and 12 - 4 = 8 high.
    EXPECT_EQ(stored.size(), QSize(10, 8));
    EXPECT_EQ(QColor(stored.pixel(0, 0)), QColor(Qt::blue));
    EXPECT_TRUE(reg->dataChanged());
    reg->saveData();
    // Read with a query of its own, past the registry's dataset, to show that the bytes reached
    // the table.
    EXPECT_EQ(c->scalar("Select Photo from XStudents where StudentNo='S001'").toByteArray(), reversed);
    w.resize(900, 600);
    w.grab().save(QStringLiteral("/tmp/LPhotoInF.png"));
}

TEST_F(Photos, AFileOfAnotherKindIsRefusedAndThePictureStays)
{
    TLPhotoInF w(reg.get());
    ASSERT_TRUE(w.loadPicture(picture));
    const QString bad = inst.path() + "/face.jpg";
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    // Three ways to fail with the same message: a .jpg that exists but holds text, a .png that
    // does not exist, and a missing file with the accepted extension.
    for (const QString& file : {bad, inst.path() + "/face.png", inst.path() + "/missing.bmp"}) {
        // Cleared for every file, so that exactly one message per refusal is required.
        seams.prompter.clear();
        EXPECT_FALSE(w.loadPicture(file)) << file.toStdString();
        EXPECT_EQ(seams.prompter.messages(), QStringList{"你选择的图像类型不符，请重新选择！"});
    }
    EXPECT_EQ(w.imgDrawingPad->image().size(), QSize(40, 30));
}

// Cut fills both the clipboard and the hole in the picture; Paste then works in two steps, a
// pending box first and a press that fixes it in place.
TEST_F(Photos, PasteFollowsTheClipboardAndCutWhitensTheInside)
{
    TLPhotoInF w(reg.get());
    ASSERT_TRUE(w.loadPicture(picture));
    // Text first, so that the button is known to be off before Cut puts an image on the clipboard.
    QGuiApplication::clipboard()->setText(QStringLiteral("text"));
    EXPECT_FALSE(w.BtnPaste->isEnabled());
    frame(w, {0, 0}, {10, 8});
    w.BtnCut->click();
    EXPECT_TRUE(w.BtnPaste->isEnabled());
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(10, 8));
    EXPECT_EQ(QColor(w.imgDrawingPad->image().pixel(5, 4)), QColor(Qt::white));
    EXPECT_EQ(QColor(w.imgDrawingPad->image().pixel(0, 0)), QColor(Qt::blue)); // the frame line stays
    w.BtnPaste->click();
    EXPECT_TRUE(w.PastePending);
    EXPECT_TRUE(w.pbPasteBox->isEnabled());
    w.pressAt({20, 20}); // places the paste
    EXPECT_FALSE(w.PastePending);
    EXPECT_FALSE(w.pbPasteBox->isVisible());
    // The pasted blue covers (5, 4), which Cut had whitened; it does not land at the pressed point
    // (20, 20).
    EXPECT_EQ(QColor(w.imgDrawingPad->image().pixel(5, 4)), QColor(Qt::blue));
    QGuiApplication::clipboard()->setText(QStringLiteral("text"));
    EXPECT_FALSE(w.BtnPaste->isEnabled());
}

TEST_F(Photos, NavigationStopsAtTheEnds)
{
    TLPhotoInF w(reg.get());
    // The window moves the registry's own cursor, so the start is set there. Record numbers count
    // from 1, and one step gives 2.
    reg->ClientDataSet1.first();
    w.BtnNext->click();
    EXPECT_EQ(reg->ClientDataSet1.recNo(), 2);
    EXPECT_FALSE(w.BtnNext->isEnabled()); // 张三, 李四: the last
    EXPECT_TRUE(w.BtnPrior->isEnabled());
    EXPECT_EQ(w.LblName->text(), QStringLiteral("李四"));
    w.BtnPrior->click();
    EXPECT_TRUE(w.BtnNext->isEnabled());
    EXPECT_FALSE(w.BtnPrior->isEnabled());
    EXPECT_EQ(w.LblNo->text(), QStringLiteral("学号：S001"));
}

// The window is never told of a change directly: moving the cursor, posting a new photo and
// resizing must each refresh it.
TEST_F(Photos, ThePhotoWindowFollowsTheRegistryRow)
{
    TLStuMangJPF* w = reg->showPhoto();
    EXPECT_EQ(w->LblName->text(), QStringLiteral("张三"));
    reg->ClientDataSet1.next();
    EXPECT_EQ(w->LblName->text(), QStringLiteral("李四"));
    // A photo larger than the window is shown whole, scaled down in proportion.
    QImage big(600, 800, QImage::Format_RGB32);
    big.fill(Qt::darkCyan);
    reg->ClientDataSet1.edit();
    reg->ClientDataSet1.fieldByName("Photo").setValue(image::toBmpBytes(big));
    reg->ClientDataSet1.post();
    const QSize room = w->DBImage1->contentsRect().size();
    const QSize shown = w->DBImage1->pixmap().size();
    EXPECT_LE(shown.width(), room.width());
    EXPECT_LE(shown.height(), room.height());
    // One side must fill the room exactly; with the two limits above this rules out a picture that
    // is merely small.
    EXPECT_TRUE(shown.width() == room.width() || shown.height() == room.height());
    // 600 / 800 = 0.75; the tolerance absorbs the rounding to whole pixels.
    EXPECT_NEAR(double(shown.width()) / shown.height(), 0.75, 0.02);
    w->resize(400, 560);
    EXPECT_GT(w->DBImage1->pixmap().height(), shown.height());
    w->grab().save(QStringLiteral("/tmp/LStuMangJPF.png"));
    // After this the pointer must not be used or deleted.
    w->close(); // frees itself
}

TEST_F(Photos, RegistrySheetsPrintTheListingInStudentNoOrderWithUnsavedValues)
{
    // Gives the grid an order that differs from the student numbers, so that the sheet's own
    // sorting shows.
    reg->ClientDataSet1.setIndexFieldNames(QStringLiteral("Name")); // 李四 before 张三 in the grid
    ASSERT_TRUE(reg->ClientDataSet1.locate("StudentNo", "S002"));
    reg->ClientDataSet1.edit();
    reg->ClientDataSet1.fieldByName("HomeAddress").setValue(QStringLiteral("新地址"));
    reg->ClientDataSet1.post();
    TDStuDataPrintF sheet(&reg->ClientDataSet1);
    EXPECT_EQ(sheet.windowTitle(), QStringLiteral("学籍资料打印"));
    EXPECT_EQ(names(sheet.ClientDataSet1), (QStringList{"张三", "李四"}));
    ASSERT_TRUE(sheet.ClientDataSet1.locate("StudentNo", "S002"));
    EXPECT_EQ(sheet.ClientDataSet1.fieldByName("HomeAddress").asString(), QStringLiteral("新地址"));
    const auto doc = sheet.QuickRep1.prepare();
    EXPECT_EQ(doc->pageCount(), 1);
    report::renderPageImage(*doc, 1).save(QStringLiteral("/tmp/DStuDataPrintF.png"));
    // a long address is printed whole in its cell
    {
        const QString address = QStringLiteral("石家庄市长安区建设北大街一百二十八号三单元");
        reg->ClientDataSet1.edit();
        reg->ClientDataSet1.fieldByName("HomeAddress").setValue(address);
        reg->ClientDataSet1.post();
        // A second sheet is built after the edit, so that the long address is in the table it
        // starts from.
        TDStuDataPrintF longer(&reg->ClientDataSet1);
        const auto d = longer.QuickRep1.prepare();
        bool found = false;
        for (const report::PlacedElement& e : d->page(1).elements)
            if (e.text == address) {
                found = true;
                EXPECT_LE(QFontMetrics(e.font).horizontalAdvance(e.text), e.local.width());
            }
        // Without this the width check could pass by never meeting the address.
        EXPECT_TRUE(found);
    }
    EXPECT_EQ(sheet.QuickRep1.page().orientation, report::Orientation::Landscape);

    // Primary sheet: twelve half-year cells; an empty listing still gives one page.
    ds::MemTable none;
    none.copyFrom(reg->ClientDataSet1);
    // The copy is emptied but keeps its fields, which the sheet needs to bind its columns.
    none.emptyDataset();
    TDXiaoStuDataPrintF empty(&none);
    EXPECT_EQ(empty.ClientDataSet1.recordCount(), 0);
    int halves = 0;
    for (const auto& e : empty.ColumnHeaderBand1->elements())
        if (e->kind() == report::ElementKind::Label) {
            const QString cap = static_cast<report::Label*>(e.get())->caption();
            // Adds 1 when either caption matches, since a bool counts as 0 or 1.
            halves += cap == QStringLiteral("上期") || cap == QStringLiteral("下期");
        }
    EXPECT_EQ(halves, 12);
    const auto emptyDoc = empty.QuickRep1.prepare();
    EXPECT_EQ(emptyDoc->pageCount(), 1);
    report::renderPageImage(*emptyDoc, 1).save(QStringLiteral("/tmp/DXiaoStuDataPrintF.png"));
}

// Every command is tied to the dialog it opens by its place in the list: the first two give the
// crop window, the last two TFormyl. The handlers close each dialog at once.
TEST_F(Photos, TheRegistryCommandsOpenTheWindows)
{
    seams.modal.on("TLPhotoInF", [](QDialog&) { return 0; });
    seams.modal.on("TFormyl", [](QDialog&) { return 0; });
    reg->ToolButton7->click();
    reg->N_Photo->trigger();
    reg->ToolButton14->click();
    reg->ToolButton15->click();
    EXPECT_EQ(seams.modal.opened(), (QStringList{"TLPhotoInF", "TLPhotoInF", "TFormyl", "TFormyl"}));
}
