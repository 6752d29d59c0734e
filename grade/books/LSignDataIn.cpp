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

TLSignDataInF::TLSignDataInF(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LSignDataInF"));
    setWindowTitle(QStringLiteral("招生报名考试数据转入"));
    auto* v = new QVBoxLayout(this);
    Banner = new QLabel(QStringLiteral("转入招生报名考试学生数据，以实现数据上报或数据汇集。"), this);
    v->addWidget(Banner);
    auto* g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("源数据："), this), 0, 0);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setReadOnly(true);
    g->addWidget(Edit1, 0, 1);
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("…"));
    g->addWidget(SpeedButton1, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("转入到："), this), 1, 0);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    g->addWidget(ComboBox1, 1, 1, 1, 2);
    g->setColumnStretch(1, 1);
    v->addLayout(g);
    v->addStretch();
    auto* b = new QHBoxLayout;
    b->addStretch();
    Button1 = new QPushButton(QStringLiteral("转入(&I)"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button1->setEnabled(false);
    Button2 = new QPushButton(QStringLiteral("取消(&C)"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    b->addWidget(Button1);
    b->addWidget(Button2);
    v->addLayout(b);
    connect(SpeedButton1, &QToolButton::clicked, this, &TLSignDataInF::SpeedButton1Click);
    connect(ComboBox1, &QComboBox::activated, this, &TLSignDataInF::ComboBox1Change);
    connect(Button1, &QPushButton::clicked, this, &TLSignDataInF::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    resize(480, 180);

    EnsureRuntimeTables(&LDmlF->ADOCmdCreateExpr, &LDmlF->ADOConnShared, true);
    db::Query& signs = LDmlF->DQySigns;
    if (!signs.active())
        signs.open();
    for (signs.first(); !signs.eof(); signs.next()) {
        ComboBox1->addItem(signs.fieldByName(QStringLiteral("SignName")).asString());
        SignIDs << signs.fieldByName(QStringLiteral("ID")).asString();
    }
    ComboBox1->setCurrentIndex(-1);
}

TLSignDataInF::~TLSignDataInF()
{
    delete LastLog.data();
    ADOConnIn.close();
    if (LDmlF)
        LDmlF->DQySigns.close();
}

void TLSignDataInF::SpeedButton1Click()
{
    const QString path = ui::Prompter::current().openFile(QString(), QStringLiteral("Access File(*.MDB)|*.MDB"),
                                                          LDmlF->DBOutPath);
    if (path.isEmpty())
        return;
    Edit1->setText(path);
    // The earlier file is let go at once; the import opens the one shown.
    ADOConnIn.close();
    Button1->setEnabled(!Edit1->text().isEmpty() && ComboBox1->currentIndex() >= 0);
}

bool TLSignDataInF::OpenSourceFile()
{
    try {
        OpenSignTransferFile(ADOConnIn, Edit1->text());
        return true;
    } catch (const db::Error& e) {
        ui::info(e.message(), Title);
        return false;
    }
}

void TLSignDataInF::ComboBox1Change()
{
    if (Edit1->text().isEmpty()) {
        ui::info(QStringLiteral("请先选择源数据！"), Title);
        ComboBox1->setCurrentIndex(-1);
        return;
    }
    const bool opened = OpenSourceFile();
    Button1->setEnabled(opened);
}

void TLSignDataInF::Button1Click()
{
    if (ComboBox1->currentIndex() < 0 || Edit1->text().isEmpty())
        return;
    if (!ui::ask(QStringLiteral("真的要转入招考数据吗？"), Title))
        return;
    if (!ADOConnIn.connected() && !OpenSourceFile()) {
        Button1->setEnabled(false);
        return;
    }
    Button1->setEnabled(false);
    auto* log = new TLDataInMsgF(this);
    LastLog = log;
    log->show();
    ImportProgress progress;
    progress.restart = [log](int max) {
        log->ProgressBar1->setMaximum(max);
        log->ProgressBar1->setValue(0);
        log->ProgressBar1->repaint();
    };
    progress.step = [log] { log->ProgressBar1->setValue(log->ProgressBar1->value() + 1); };
    try {
        ImportSignData(LDmlF->ADOConnShared, ADOConnIn, SignIDs.value(ComboBox1->currentIndex()).toInt(),
                       ComboBox1->currentText(), [log](const QString& text, int image) { log->addLine(text, image); },
                       progress);
    } catch (const std::exception& e) {
        ui::Application::showException(e);
    }
}

} // namespace markvane
