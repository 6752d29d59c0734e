/*
 * Shows an import's messages and progress while it runs, and can save them as text. The importer
 * works through callbacks: logger() and progress() return functions that lead to addLine() and
 * ProgressBar1. InfoListView is the store of the messages, so lines() and saveLines() read them
 * back from there. LDataInMsgF follows the newest window, for callers of the static AddLogLine.
 */
#include "grade/transfer/LDataInMsg.h"

#include "framework/startup/LDml.h"
#include "platform/text/Gbk.h"
#include "platform/ui/Prompter.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace markvane {

TLDataInMsgF* LDataInMsgF = nullptr;

namespace {
QIcon lineIcon(int image)
{
    QStyle* s = QApplication::style();
    switch (image) {
    case 0: return s->standardIcon(QStyle::SP_FileDialogInfoView);
    case 1: return s->standardIcon(QStyle::SP_DialogApplyButton);
    case 2: return s->standardIcon(QStyle::SP_MessageBoxCritical);
    default: return {};
    }
}
} // namespace

TLDataInMsgF::TLDataInMsgF(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("LDataInMsgF"));
    setWindowTitle(QStringLiteral("数据转入"));
    // Closing deletes the object, so a holder needs a guarded pointer such as the QPointer
    // LastLog.
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    auto* v = new QVBoxLayout(this);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    v->addWidget(ProgressBar1);
    Label1 = new QLabel(QStringLiteral("正在转入数据，请稍候。。。。。。"), this);
    v->addWidget(Label1);
    InfoListView = new QTreeWidget(this);
    InfoListView->setObjectName(QStringLiteral("InfoListView"));
    InfoListView->setHeaderLabels({QStringLiteral("处理信息")});
    InfoListView->setColumnWidth(0, 500);
    InfoListView->setRootIsDecorated(false);
    v->addWidget(InfoListView, 1);
    auto* h = new QHBoxLayout;
    h->addStretch();
    Button1 = new QPushButton(QStringLiteral("保存信息(&S)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button4 = new QPushButton(QStringLiteral("关闭(&C)"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button5 = new QPushButton(QStringLiteral("帮助(&H)"), this);
    Button5->setObjectName(QStringLiteral("Button5"));
    Button5->setEnabled(false); // there is no help to show
    h->addWidget(Button1);
    h->addWidget(Button4);
    h->addWidget(Button5);
    v->addLayout(h);
    connect(Button1, &QPushButton::clicked, this, &TLDataInMsgF::Button1Click);
    connect(Button4, &QPushButton::clicked, this, &QDialog::close);
    resize(560, 420);
    LDataInMsgF = this;
}

TLDataInMsgF::~TLDataInMsgF()
{
    // With windows A and B created in that order, closing A must leave the pointer on B; only the
    // window it names may clear it.
    if (LDataInMsgF == this)
        LDataInMsgF = nullptr;
}

void TLDataInMsgF::AddLogLine(const QString& text, int image)
{
    // Without an open log window the line is dropped.
    if (LDataInMsgF)
        LDataInMsgF->addLine(text, image);
}

void TLDataInMsgF::addLine(const QString& text, int image)
{
    auto* item = new QTreeWidgetItem(InfoListView, {text});
    item->setIcon(0, lineIcon(image));
    item->setData(0, Qt::UserRole, image);
    InfoListView->scrollToItem(item); // the newest line stays in view, down to the closing one
    // Draws at once, since an ordinary update would wait until the import returns to the event
    // loop.
    if (isVisible())
        repaint();
}

QStringList TLDataInMsgF::lines() const
{
    QStringList out;
    for (int i = 0; i < InfoListView->topLevelItemCount(); ++i)
        out << InfoListView->topLevelItem(i)->text(0);
    return out;
}

bool TLDataInMsgF::saveLines(const QString& path) const { return text::writeGbkLines(path, lines()); }

void TLDataInMsgF::Button1Click()
{
    const QString path = ui::Prompter::current().saveFile(
        QString(), QStringLiteral("ProcessInfo File(*.Txt)|*.Txt"), LDmlF ? LDmlF->TempPath : QString(),
        QStringLiteral("txt"), QStringLiteral("Default"));
    // An empty path means the dialog was cancelled; the focus then stays where it is.
    if (path.isEmpty())
        return;
    if (!saveLines(path))
        ui::info(QStringLiteral("不能写入文件“%1”，请检查文件夹是否存在、是否可写。").arg(path));
    Button4->setFocus();
}

ImportLog TLDataInMsgF::logger()
{
    // The callback holds a bare this, so it must not be called once the window has closed.
    return [this](const QString& text, int image) { addLine(text, image); };
}

ImportProgress TLDataInMsgF::progress()
{
    ImportProgress p;
    // Can be called again for each stage: restart(40) sets the range to 40 and the value to 0, and
    // forty calls of step then fill the bar.
    p.restart = [this](int max) {
        ProgressBar1->setMaximum(max);
        ProgressBar1->setValue(0);
        ProgressBar1->repaint();
    };
    p.step = [this] { ProgressBar1->setValue(ProgressBar1->value() + 1); };
    return p;
}

} // namespace markvane
