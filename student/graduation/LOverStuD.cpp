/*
 * Lists the students of graduated classes by class and shows their photos. The listing window
 * hands GraduateStatement and its other settings to TStuListBase, then adds its tools, menu items
 * and tree pictures. Its photo command opens TLPhotoViewF over the same ClientDataSet1, so the
 * panels show the rows that the listing holds at that moment. The photo window borrows the dataset
 * without owning it and builds its panels once, in its constructor.
 */
#include "student/graduation/LOverStuD.h"

#include "framework/helpers/ClassTree.h"
#include "framework/startup/LDml.h"
#include "platform/image/Image.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Screen.h"
#include "platform/ui/TreeView.h"
#include "student/shell/ListWindowParts.h"
#include "student/structure/UnitCodes.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace rolvane {

// The inner select turns the unit code into the IDs of the classes in that branch, so one
// statement serves a single class as well as a unit above it.
QString GraduateStatement(const QString& unitCode)
{
    return QStringLiteral("Select * From XOverStudents Where ClassID in (Select ID from XClassStru where ")
        + UnitBranchCondition(unitCode) + QStringLiteral(")");
}

TLOverStuDF::TLOverStuDF(QWidget* owner)
    : TStuListBase({TDictGridWindow::Graduates, 2, QStringLiteral("OverStudtnes.Flt"),
                    QStringLiteral("OverStudentsMang.rep"), QStringLiteral("报表管理器 -- 毕业学生学籍报表"), true,
                    GraduateStatement},
                   owner)
{
    setObjectName(QStringLiteral("LOverStuDF"));
    setWindowTitle(QStringLiteral("毕业学生管理"));
    DBGrid1->setRowSelect(true);
    using S = QStyle;
    addEnterTools(ToolButton1, ToolButton2, QStringLiteral("按回车键右移"), QStringLiteral("按回车键下移"));
    ToolButton3 = addTool("ToolButton3", QStringLiteral("学生照片游览"), S::SP_DesktopIcon);
    ToolButton4 = addTool("ToolButton4", QStringLiteral("数据过滤"), S::SP_FileDialogContentsView);
    ToolButton5 = addSortTool("ToolButton5", QStringLiteral("排序方式"));
    ToolButton6 = addTool("ToolButton6", QStringLiteral("设置数据网格"), S::SP_FileDialogDetailedView);
    ToolButton7 = addTool("ToolButton7", QStringLiteral("数据打印"), S::SP_FileIcon);
    addEndTools(ToolButton8, "ToolButton8", ToolButton9, "ToolButton9");
    addEnterItems();
    N_Photo = addItem("N_Photo", QStringLiteral("照片游览(&H)"));
    addListItems();
    finishLayout({ToolButton6, ToolButton4, ToolButton7, ToolButton8, ToolButton9});

    runOn(ToolButton3, &QToolButton::clicked, &TLOverStuDF::showPhotos);
    runOn(N_Photo, &QAction::triggered, &TLOverStuDF::showPhotos);

    openFirstLeaf();
    // Graduated classes show the class picture.
    for (ui::TreeNode* n : TreeView1->allNodes()) {
        // Nodes without info, top nodes and those of CodeKind 0 or -1 keep the picture they have.
        const auto* info = n->dataAs<TClassTreeNodeInfo>();
        if (info && info->CodeKind != 0 && info->CodeKind != -1 && n->parent())
            TreeView1->setImageIndex(n, 2);
    }
}

void TLOverStuDF::closeEvent(QCloseEvent* e)
{
    // The grid's layout is saved before the base class handles the close, while the grid still
    // stands as the user left it.
    guarded([this] { SaveGridLayout(); });
    TStuListBase::closeEvent(e);
}

// The view lives on the stack and reads ClientDataSet1 by pointer. Running it modally keeps the
// user from changing the listing underneath it.
void TLOverStuDF::showPhotos()
{
    TLPhotoViewF view(&ClientDataSet1, this);
    ui::showModal(view);
}

// ---- TLPhotoViewF ----

TLPhotoViewF::TLPhotoViewF(db::Dataset* dataset, QWidget* owner) : QDialog(owner), dataset_(dataset)
{
    setObjectName(QStringLiteral("LPhotoViewF"));
    setWindowTitle(QStringLiteral("学生照片游览"));
    auto* l = new QVBoxLayout(this);
    DBCtrlGrid1 = new QScrollArea(this);
    DBCtrlGrid1->setObjectName(QStringLiteral("DBCtrlGrid1"));
    DBCtrlGrid1->setWidgetResizable(true);
    auto* inner = new QWidget(DBCtrlGrid1);
    grid_ = new QGridLayout(inner);
    DBCtrlGrid1->setWidget(inner);
    l->addWidget(DBCtrlGrid1);
    ui::fillScreen(*this);
    fill();
}

TLPhotoViewF::~TLPhotoViewF() = default;

// Reads every cell by row number, so the dataset's current record stays where the listing has it.
// A missing column gives an empty text or a blank picture, and a null or closed dataset gives no
// panels at all. A panel is made for each row up front, so a long listing costs time and memory
// here.
void TLPhotoViewF::fill()
{
    if (!dataset_ || !dataset_->active())
        return;
    const db::Field* no = dataset_->findField(QStringLiteral("StudentNo"));
    const db::Field* sex = dataset_->findField(QStringLiteral("Sex"));
    const db::Field* name = dataset_->findField(QStringLiteral("Name"));
    const db::Field* photo = dataset_->findField(QStringLiteral("Photo"));
    auto text = [this](const db::Field* f, int row) { return f ? dataset_->displayTextAt(row, f->index()) : QString(); };
    for (int row = 0; row < dataset_->rowCount(); ++row) {
        auto* p = new QFrame(grid_->parentWidget());
        p->setFrameShape(QFrame::StyledPanel);
        auto* v = new QVBoxLayout(p);
        QLabel* n = NewNameLabel(p, "Name", text(name, row));
        v->addWidget(new QLabel(QStringLiteral("学号：") + text(no, row), p));
        v->addWidget(new QLabel(QStringLiteral("性别：") + text(sex, row), p));
        v->addWidget(n);
        auto* pic = new QLabel(p);
        pic->setObjectName(QStringLiteral("Photo"));
        pic->setFixedSize(120, 160);
        // Stretches a photo to the fixed 120 by 160 whatever its own proportions. An image that
        // cannot be read leaves the label blank but the panel in place.
        pic->setScaledContents(true);
        if (photo) {
            const QImage img = image::fromBmpBytes(dataset_->valueAt(row, photo->index()).toByteArray());
            if (!img.isNull())
                pic->setPixmap(QPixmap::fromImage(img));
        }
        v->addWidget(pic);
        // Five panels to a row: dataset row 7 goes to grid row 1, column 2.
        grid_->addWidget(p, row / 5, row % 5);
        panels_.push_back(p);
    }
}

} // namespace rolvane
