/*
 * Drives the import of a registration transfer file: pick the file, pick the target book, confirm,
 * run. The handlers share the connection ADOConnIn. Picking a file closes it, choosing a book
 * opens it, and the import button opens it itself when it is still closed.
 */
#include "grade/books/LSignDataIn.h"
#include "grade/transfer/LDataInMsg.h"
#include "grade/books/SignTransfer.h"

#include "framework/startup/LDml.h"
#include "framework/startup/RuntimeSchema.h"
#include "platform/db/Error.h"
#include "platform/db/Query.h"
#include "platform/ui/Application.h"
#include "platform/ui/Prompter.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace markvane {

namespace {
const QString Title = QStringLiteral("提示");
}

TLSignDataInF::TLSignDataInF(QWidget* parent)
    : TransferInWindow(QStringLiteral("LSignDataInF"), QStringLiteral("招生报名考试数据转入"),
                       QStringLiteral("转入招生报名考试学生数据，以实现数据上报或数据汇集。"), parent)
{
    addSourceRows()->setColumnStretch(1, 1);
    body()->addStretch();
    addButtons(QStringLiteral("转入(&I)"), false);
    resize(480, 180);

    // Has to come before fillList, because the list reads the books, whose tables an older
    // database may lack.
    EnsureRuntimeTables(&LDmlF->ADOCmdCreateExpr, &LDmlF->ADOConnShared, true);
    fillList(LDmlF->DQySigns, QStringLiteral("SignName"));
}

void TLSignDataInF::SpeedButton1Click()
{
    if (!pickSource())
        return;
    // The earlier file is let go at once; the import opens the one shown.
    ADOConnIn.close();
    // The file is not opened here, so a file that cannot be used is noticed only when a book is
    // chosen or the import starts.
    Button1->setEnabled(!Edit1->text().isEmpty() && ComboBox1->currentIndex() >= 0);
}

void TLSignDataInF::openSource() { OpenSignTransferFile(ADOConnIn, Edit1->text()); }

void TLSignDataInF::ComboBox1Change()
{
    if (!sourceChosen())
        return;
    const bool opened = OpenSourceFile();
    Button1->setEnabled(opened);
}

void TLSignDataInF::Button1Click()
{
    if (ComboBox1->currentIndex() < 0 || Edit1->text().isEmpty())
        return;
    if (!ui::ask(QStringLiteral("真的要转入招考数据吗？"), Title))
        return;
    // The connection is closed here when the file was picked after the book. If opening fails, the
    // button stays off until another file or book is chosen.
    if (!ADOConnIn.connected() && !OpenSourceFile()) {
        Button1->setEnabled(false);
        return;
    }
    TLDataInMsgF* log = startLog();
    try {
        ImportSignData(LDmlF->ADOConnShared, ADOConnIn, ExamIDs.value(ComboBox1->currentIndex()).toInt(),
                       ComboBox1->currentText(), log->logger(), log->progress());
    } catch (const std::exception& e) {
        ui::Application::showException(e);
    }
}

} // namespace markvane
