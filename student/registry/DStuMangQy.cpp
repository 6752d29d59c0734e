#include "student/registry/DStuMangQy.h"

#include "framework/helpers/DataDict.h"
#include "framework/startup/LDml.h"
#include "platform/db/Query.h"
#include "platform/image/Image.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/Modal.h"
#include "platform/ui/Prompter.h"
#include "platform/ui/TreeView.h"
#include "student/shell/DataLink.h"
#include "student/structure/UnitCodes.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace rolvane {

TDStuMangQyF* DStuMangQyF = nullptr;

QString StudentQueryStatement(const QString& unitCode)
{
    return QStringLiteral("Select * From XStudents Where ClassID in (Select ID from XClassStru where ")
        + UnitBranchCondition(unitCode) + QStringLiteral(") and (StudentKind <> 2) and (StudentKind <>3)");
}

TDStuMangQyF::TDStuMangQyF(QWidget* owner)
    : TStuListBase({TDictGridWindow::StudentQuery, 1, QStringLiteral("Studtnes.Flt"),
                    QStringLiteral("StudentsMangQy.rep"), QStringLiteral("报表管理器 -- 学生学籍报表"), false,
                    StudentQueryStatement},
                   owner)
{
    setObjectName(QStringLiteral("DStuMangQyF"));
    setWindowTitle(QStringLiteral("学生基本情况查询"));
    using S = QStyle;
    addEnterTools(ToolButton1, ToolButton2, QStringLiteral("回车右移"), QStringLiteral("回车下移"));
    ToolButton3 = addTool("ToolButton3", QStringLiteral("显示班级树"), S::SP_DirOpenIcon);
    ToolButton3->setCheckable(true);
    ToolButton3->setChecked(true);
    ToolButton4 = addTool("ToolButton4", QStringLiteral("选择网格显示列"), S::SP_FileDialogDetailedView);
    ToolButton5 = addSortTool("ToolButton5", QStringLiteral("排序对像"));
    ToolButton6 = addTool("ToolButton6", QStringLiteral("过滤"), S::SP_FileDialogContentsView);
    ToolButton7 = addTool("ToolButton7", QStringLiteral("详细信息浏览"), S::SP_FileDialogInfoView);
    ToolButton8 = addTool("ToolButton8", QStringLiteral("打印"), S::SP_FileIcon);
    addEndTools(ToolButton9, "ToolButton9", ToolButton10, "ToolButton10");
    addEnterItems();
    addListItems();
    finishLayout({ToolButton4, ToolButton6, ToolButton8, ToolButton9, ToolButton10});

    runOn(ToolButton3, &QToolButton::clicked, &TDStuMangQyF::toggleTree);
    runOn(ToolButton7, &QToolButton::clicked, &TDStuMangQyF::showDetails);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { guarded([this] { showDetails(); }); });

    openFirstLeaf();
}

void TDStuMangQyF::toggleTree()
{
    TreeView1->setVisible(!TreeView1->isVisible());
    ToolButton3->setChecked(TreeView1->isVisible());
}

void TDStuMangQyF::showDetails()
{
    if (!ClientDataSet1.active()) {
        ui::info(QStringLiteral("还没有进行数据查询,不能进行显示详细信息！"), QStringLiteral("提示"));
        return;
    }
    if (ClientDataSet1.isEmpty())
        return;
    TDStuInfoF info(nullptr);
    info.LoadFieldList(QStringLiteral("XStudents"));
    info.ShowRecord(&ClientDataSet1);
    ui::showModal(info);
}

// ---- TDStuInfoF ----

TDStuInfoF::TDStuInfoF(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("DStuInfoF"));
    setWindowTitle(QStringLiteral("学生详细信息"));
    auto* l = new QVBoxLayout(this);
    HeadLabel = new QLabel(this);
    HeadLabel->setObjectName(QStringLiteral("HeadLabel"));
    QFont f = HeadLabel->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 2);
    HeadLabel->setFont(f);
    HeadLabel->setAlignment(Qt::AlignCenter);
    l->addWidget(HeadLabel);
    auto* body = new QHBoxLayout;
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(150, 200);
    Image1->setScaledContents(true);
    Image1->setFrameShape(QFrame::Box);
    body->addWidget(Memo1, 1);
    body->addWidget(Image1, 0, Qt::AlignTop);
    l->addLayout(body, 1);
    auto* nav = new QHBoxLayout;
    auto navButton = [this, nav](const char* name, const QString& hint, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setToolTip(hint);
        b->setIcon(style()->standardIcon(icon));
        nav->addWidget(b);
        return b;
    };
    NavFirst = navButton("NavFirst", QStringLiteral("第一个"), QStyle::SP_MediaSkipBackward);
    NavPrior = navButton("NavPrior", QStringLiteral("上一个"), QStyle::SP_MediaSeekBackward);
    NavNext = navButton("NavNext", QStringLiteral("下一个"), QStyle::SP_MediaSeekForward);
    NavLast = navButton("NavLast", QStringLiteral("最后一个"), QStyle::SP_MediaSkipForward);
    nav->addStretch();
    BtnClose = new QPushButton(QStringLiteral("关闭(&C)"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    nav->addWidget(BtnClose);
    l->addLayout(nav);
    connect(NavFirst, &QToolButton::clicked, this, [this] { move(&db::Dataset::first); });
    connect(NavPrior, &QToolButton::clicked, this, [this] { move(&db::Dataset::prior); });
    connect(NavNext, &QToolButton::clicked, this, [this] { move(&db::Dataset::next); });
    connect(NavLast, &QToolButton::clicked, this, [this] { move(&db::Dataset::last); });
    connect(BtnClose, &QPushButton::clicked, this, &QDialog::reject);
    resize(560, 420);
}

TDStuInfoF::~TDStuInfoF() = default;

void TDStuInfoF::LoadFieldList(const QString& tableName)
{
    FieldList.clear();
    CaptionList.clear();
    VisibleList.clear();
    if (!LDmlF)
        return;
    db::Query q(&LDmlF->ADOConnShared);
    q.setSql(QStringLiteral("Select * from XDataDict where TableName=:T and SystemField=0 order by FieldIndex"));
    q.paramByName(QStringLiteral("T")).setValue(tableName);
    q.open();
    for (q.first(); !q.eof(); q.next()) {
        FieldList << q.fieldByName(QStringLiteral("FieldName")).asString();
        CaptionList << q.fieldByName(QStringLiteral("FieldName_c")).asString();
        VisibleList << q.fieldByName(QStringLiteral("FieldVisibled")).asString();
        TableCaption = q.fieldByName(QStringLiteral("TableName_c")).asString();
    }
}

void TDStuInfoF::move(void (db::Dataset::*step)())
{
    if (!dataset_ || !dataset_->active())
        return;
    (dataset_->*step)();
    ShowRecord(dataset_);
}

void TDStuInfoF::ShowRecord(db::Dataset* dataset)
{
    if (!dataset)
        return;
    if (!dataset_) {
        dataset_ = dataset;
        HeadLabel->setText(QStringLiteral("【") + TableCaption + QStringLiteral("】"));
    }
    Memo1->clear();
    QStringList lines;
    int n = 0;
    for (int i = 0; i < FieldList.size(); ++i) {
        if (VisibleList.value(i) != QLatin1String("1"))
            continue;
        db::Field* f = dataset->findField(FieldList.at(i));
        lines << QStringLiteral("〖") + QString::number(++n) + QStringLiteral("、") + CaptionList.at(i)
                + QStringLiteral("〗:") + (f ? f->displayText() : QString());
    }
    Memo1->setPlainText(lines.join(QLatin1Char('\n')));
    db::Field* photo = dataset->findField(QStringLiteral("Photo"));
    const QByteArray bytes = photo && !photo->isNull() ? photo->asBytes() : QByteArray();
    const QImage img = image::fromBmpBytes(bytes);
    Image1->setVisible(!bytes.isEmpty());
    Image1->setPixmap(img.isNull() ? QPixmap() : QPixmap::fromImage(img));
}

} // namespace rolvane
