/*
 * Shows the result of a batch as a list of lines with icons and can save the texts to a file. Code
 * that processes students reports through the free function AddInfoLine(), which reaches the
 * window through the global DProcessInfoF, so the global must be set before the first line is
 * reported. SaveInfo() asks for a file name and passes the captions to SaveInfoLines(), which can
 * also be used without the window.
 */
#include "student/changes/DProcessInfo.h"

#include "framework/startup/LDml.h"
#include "platform/text/Gbk.h"
#include "platform/ui/ListView.h"
#include "platform/ui/Prompter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace rolvane {

TDProcessInfoF* DProcessInfoF = nullptr;

TDProcessInfoF::TDProcessInfoF(QWidget* owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("DProcessInfoF"));
    setWindowTitle(QStringLiteral("处理结果"));
    auto* l = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("已完成操作，处理结果如下面的列表所示。"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    l->addWidget(Label1);
    InfoListView = new ui::ListView(this);
    InfoListView->setObjectName(QStringLiteral("InfoListView"));
    InfoListView->setViewStyle(ui::ListView::ViewStyle::Report);
    InfoListView->setColumns({QStringLiteral("信息")}, {500});
    InfoListView->setMultiSelect(true);
    // The order defines the image indexes callers pass: 0 information, 1 done, 2 warning.
    InfoListView->setImages({style()->standardIcon(QStyle::SP_FileDialogInfoView),
                             style()->standardIcon(QStyle::SP_DialogApplyButton),
                             style()->standardIcon(QStyle::SP_MessageBoxWarning)});
    l->addWidget(InfoListView, 1);
    auto* buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("保存信息(&S)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->hide();
    Button4 = new QPushButton(QStringLiteral("关闭(&C)"), this);
    Button4->setObjectName(QStringLiteral("Button4"));
    Button3 = new QPushButton(QStringLiteral("帮助(&H)"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    Button3->setEnabled(false); // there is no help to show
    buttons->addWidget(Button1);
    buttons->addStretch(1);
    buttons->addWidget(Button4);
    buttons->addWidget(Button3);
    l->addLayout(buttons);
    connect(Button1, &QPushButton::clicked, this, &TDProcessInfoF::SaveInfo);
    connect(Button4, &QPushButton::clicked, this, &QDialog::accept);
    resize(560, 400);
}

TDProcessInfoF::~TDProcessInfoF()
{
    // Clears the global only if it still points to this window, so that a newer one stays
    // reachable and AddInfoLine() never uses a destroyed one.
    if (DProcessInfoF == this)
        DProcessInfoF = nullptr;
}

void TDProcessInfoF::AddLine(const QString& text, int imageIndex)
{
    ui::ListItem it;
    it.caption = text;
    it.imageIndex = imageIndex;
    InfoListView->addItem(std::move(it));
}

// Captions from top to bottom; imageIndexes() walks the list in the same order, so equal positions
// belong to the same line.
QStringList TDProcessInfoF::lines() const
{
    QStringList out;
    for (int i = 0; i < InfoListView->count(); ++i)
        out << InfoListView->item(i).caption;
    return out;
}

QList<int> TDProcessInfoF::imageIndexes() const
{
    QList<int> out;
    for (int i = 0; i < InfoListView->count(); ++i)
        out << InfoListView->item(i).imageIndex;
    return out;
}

void TDProcessInfoF::SaveInfo()
{
    // Without LDmlF the dialog gets an empty folder.
    const QString folder = LDmlF ? LDmlF->TempPath : QString();
    const QString file = ui::Prompter::current().saveFile(QStringLiteral("保存信息"),
                                                          QStringLiteral("ProcessInfo File(*.Txt)|*.Txt"), folder,
                                                          QStringLiteral("txt"), QStringLiteral("Default"));
    // An empty name means that no file was chosen, and nothing is written.
    if (file.isEmpty())
        return;
    SaveInfoLines(lines(), file);
    Button4->setFocus();
}

// Does nothing while no result window exists, so the text is dropped and callers need no check of
// their own.
void AddInfoLine(const QString& text, int imageIndex)
{
    if (DProcessInfoF)
        DProcessInfoF->AddLine(text, imageIndex);
}

// Writes the lines in GBK. On failure it tells the user itself and returns false, so a caller
// needs no second message.
bool SaveInfoLines(const QStringList& lines, const QString& fileName)
{
    if (text::writeGbkLines(fileName, lines))
        return true;
    ui::error(QStringLiteral("不能写入文件“%1”，请检查文件夹是否存在、是否可写。").arg(fileName));
    return false;
}

} // namespace rolvane
