/*
 * Builds the common parts of the transfer dialogs and handles what they share: filling the list,
 * picking and opening a source file, and starting a log. A derived constructor lays out rows and
 * buttons first and then calls fillList(), which needs ComboBox1. Button and list signals lead to
 * virtual methods, so the derived window decides what happens. For imports the path goes from
 * pickSource() into Edit1, and the file is opened only when OpenSourceFile() calls the derived
 * openSource().
 */
#include "grade/transfer/TransferWindow.h"

#include "framework/startup/LDml.h"
#include "grade/transfer/LDataInMsg.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/ui/Prompter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace markvane {

TransferWindow::TransferWindow(const QString& objectName, const QString& caption, const QString& banner,
                               QWidget* parent)
    : QDialog(parent)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    body_ = new QVBoxLayout(this);
    Banner = new QLabel(banner, this);
    body_->addWidget(Banner);
}

TransferWindow::~TransferWindow()
{
    // list_ may point into LDmlF, so it is touched only while LDmlF still exists; it is null if
    // fillList() was never called.
    if (LDmlF && list_)
        list_->close();
}

void TransferWindow::addFileRow(QGridLayout* grid, int row, const QString& label)
{
    grid->addWidget(new QLabel(label, this), row, 0);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    grid->addWidget(Edit1, row, 1);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("…"));
    grid->addWidget(SpeedButton1, row, 2);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
}

void TransferWindow::addListRow(QGridLayout* grid, int row, const QString& label)
{
    grid->addWidget(new QLabel(label, this), row, 0);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    grid->addWidget(ComboBox1, row, 1, 1, 2);
    // activated comes only from the user, so setCurrentIndex(-1) in fillList() and sourceChosen()
    // does not call ComboBox1Change().
    connect(ComboBox1, &QComboBox::activated, this, [this] { ComboBox1Change(); });
}

void TransferWindow::addButtons(const QString& transferText, bool help)
{
    auto* b = new QHBoxLayout;
    b->addStretch();
    Button1 = new QPushButton(transferText, this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    // Off until the derived window finds its input complete.
    Button1->setEnabled(false);
    Button2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    b->addWidget(Button1);
    b->addWidget(Button2);
    if (help) {
        Button3 = new QPushButton(QStringLiteral("帮助(&H)"), this);
        Button3->setObjectName(QStringLiteral("Button3"));
        Button3->setEnabled(false); // there is no help to show
        b->addWidget(Button3);
    }
    body_->addLayout(b);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TransferWindow::fillList(db::Query& list, const QString& nameField)
{
    list_ = &list;
    if (!list.active())
        list.open();
    // One pass fills both lists, so row 2 of ComboBox1 has its ID in ExamIDs[2]. Neither is
    // cleared first, so a second call would add to them.
    for (list.first(); !list.eof(); list.next()) {
        ComboBox1->addItem(list.fieldByName(nameField).asString());
        ExamIDs << list.fieldByName(QStringLiteral("ID")).asString();
    }
    // QComboBox selects the first item added to an empty box; this undoes that.
    ComboBox1->setCurrentIndex(-1);
}

TransferInWindow::~TransferInWindow()
{
    // LastLog is null if the user has closed the log, and deleting null does nothing.
    delete LastLog.data();
    ADOConnIn.close();
}

QGridLayout* TransferInWindow::addSourceRows()
{
    auto* g = new QGridLayout;
    addFileRow(g, 0, QStringLiteral("源数据："));
    addListRow(g, 1, QStringLiteral("转入到："));
    body()->addLayout(g);
    return g;
}

bool TransferInWindow::OpenSourceFile()
{
    try {
        openSource();
        return true;
    } catch (const db::Error& e) {
        // Only db::Error is turned into a message and false; other exceptions pass through.
        ui::info(e.userMessage(), QStringLiteral("提示"));
        return false;
    }
}

void TransferInWindow::SpeedButton1Click() { pickSource(); }

bool TransferInWindow::pickSource()
{
    const QString path = ui::Prompter::current().openFile(QString(), QStringLiteral("Access File(*.MDB)|*.MDB"),
                                                          LDmlF->DBOutPath);
    if (path.isEmpty())
        return false;
    Edit1->setText(path);
    return true;
}

bool TransferInWindow::sourceChosen()
{
    if (!Edit1->text().isEmpty())
        return true;
    ui::info(QStringLiteral("请先选择源数据！"), QStringLiteral("提示"));
    ComboBox1->setCurrentIndex(-1);
    return false;
}

TLDataInMsgF* TransferInWindow::startLog()
{
    Button1->setEnabled(false);
    auto* log = new TLDataInMsgF(this);
    // Only the newest log is kept here; an older one still open is a child of this window and goes
    // with it.
    LastLog = log;
    log->show();
    return log;
}

} // namespace markvane
