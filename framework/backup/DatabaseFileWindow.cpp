/*
 * Builds the dialog that the backup and restore windows derive from and screens the file the user
 * picked. The constructor takes its captions from Texts and wires the widgets; the choose and
 * action buttons call virtuals that the derived window fills in. A path placed in Edit1 switches
 * the action on, and chosenFile then hands that path over or returns nothing.
 */
#include "framework/backup/DatabaseFileWindow.h"

#include "framework/backup/LBakDB.h"
#include "framework/startup/LDml.h"
#include "platform/ui/Prompter.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace fw {

DatabaseFileWindow::DatabaseFileWindow(const Texts& texts, QWidget* parent) : QDialog(parent)
{
    setObjectName(texts.objectName);
    setWindowTitle(texts.caption);

    Label1 = new QLabel(texts.intro, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label2 = new QLabel(texts.prompt, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("…"));
    BitBtn1 = new QPushButton(texts.okText, this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    // Edit1 starts empty and textChanged fires only on a change, so the initial state has to be
    // set here.
    BitBtn1->setEnabled(false);
    BitBtn2 = new QPushButton(texts.cancelText, this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);

    auto* file = new QHBoxLayout;
    file->addWidget(Edit1, 1);
    file->addWidget(SpeedButton1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* l = new QVBoxLayout(this);
    l->addWidget(Label1);
    l->addWidget(Label2);
    l->addLayout(file);
    l->addStretch();
    l->addLayout(buttons);
    resize(420, 180);

    connect(Edit1, &QLineEdit::textChanged, this, &DatabaseFileWindow::enableAction);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { chooseFile(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { okClicked(); });
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

QString DatabaseFileWindow::liveFile()
{
    return LDmlF ? LDmlF->DatasPath + QStringLiteral("HVShared.mdb") : QString();
}

// An empty result tells the caller to stop. Only the clash with the live database shows a message;
// the other cases end silently.
QString DatabaseFileWindow::chosenFile(const QString& liveFileMessage) const
{
    const QString file = Edit1->text();
    if (file.isEmpty() || !LDmlF)
        return QString();
    if (sameDatabaseFile(liveFile(), file)) {
        ui::info(liveFileMessage);
        return QString();
    }
    return file;
}

// Setting the same path again emits no textChanged, so a window that disabled the button for a run
// has to call this itself to get it back.
void DatabaseFileWindow::enableAction() { BitBtn1->setEnabled(!Edit1->text().isEmpty()); }

} // namespace fw
