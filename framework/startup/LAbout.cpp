/*
 * Lays out the About dialog entirely in its constructor: a column of labels worded for the given
 * program, two links and an OK button that accepts the dialog. The link labels take their targets
 * from the two static address functions, and a click on either goes to the desktop's handler for
 * that kind of address.
 */
#include "framework/startup/LAbout.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

QString TLAboutF::homePageUrl() { return QStringLiteral("https://halvern.example.org/"); }
QString TLAboutF::mailUrl() { return QStringLiteral("mailto:support@halvern.example.org"); }

TLAboutF::TLAboutF(fw::Program program, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LAboutF"));
    setWindowTitle(QStringLiteral("关于"));
    auto* l = new QVBoxLayout(this);
    auto* brand = new QLabel(QStringLiteral("<b style='font-size:16pt;color:#1c4ea3'>Halvern</b>"), this);
    auto* series = new QLabel(QStringLiteral("Halvern软件系列"), this);
    auto* title = new QLabel(program == fw::Program::Student ? QStringLiteral("学籍管理信息系统")
                                                             : QStringLiteral("成绩管理信息系统"), this);
    QFont tf = title->font();
    // Sized relative to the label's default font: a 9-point default gives a 13-point title.
    tf.setPointSize(tf.pointSize() + 4);
    tf.setBold(true);
    title->setFont(tf);
    auto* rights = new QLabel(QStringLiteral("版权所有 © Halvern软件工作室。保留所有权利。\n"
                                             "警告：本软件受著作权法保护，未经许可，不得复制、传播本软件的全部或部分。"),
                              this);
    rights->setWordWrap(true);
    HomePage = new QLabel(QStringLiteral("<a href='%1'>%1</a>").arg(homePageUrl()), this);
    HomePage->setObjectName(QStringLiteral("HomePage"));
    EMail = new QLabel(QStringLiteral("<a href='%1'>support@halvern.example.org</a>").arg(mailUrl()), this);
    EMail->setObjectName(QStringLiteral("EMail"));
    for (QLabel* link : {HomePage, EMail}) {
        link->setTextFormat(Qt::RichText);
        link->setTextInteractionFlags(Qt::TextBrowserInteraction);
        // If this were true, QLabel would open the link itself instead of emitting linkActivated,
        // and the handler below would not run.
        link->setOpenExternalLinks(false);
        connect(link, &QLabel::linkActivated, this, [](const QString& url) { QDesktopServices::openUrl(QUrl(url)); });
    }
    Button1 = new QPushButton(QStringLiteral("确定(&O)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    // The list order is the order from top to bottom; the button is added separately so it can sit
    // right-aligned under the gap.
    for (QWidget* w : std::initializer_list<QWidget*>{brand, series, title, rights, HomePage, EMail})
        l->addWidget(w);
    l->addSpacing(8);
    l->addWidget(Button1, 0, Qt::AlignRight);
    setFixedWidth(420);
}
