#include "grade/books/LSignDataOut.h"
#include "grade/books/SignTransfer.h"

#include "framework/startup/LDml.h"
#include "framework/startup/RuntimeSchema.h"

namespace markvane {

namespace {
TransferOutKind signKind()
{
    // The books' tables may be missing in a database restored from an older installation.
    EnsureRuntimeTables(&LDmlF->ADOCmdCreateExpr, &LDmlF->ADOConnShared, true);
    TransferOutKind k;
    k.objectName = QStringLiteral("LSignDataOutF");
    k.caption = QStringLiteral("招考数据转出");
    k.banner = QStringLiteral("转出学生招生报名考试数据，以实现数据上报或数据汇集。");
    k.listLabel = QStringLiteral("转出招考：");
    k.list = &LDmlF->DQySigns;
    k.nameField = QStringLiteral("SignName");
    k.filePrefix = QStringLiteral("招生报名考试");
    k.question = QStringLiteral("您真的要转出招考数据吗？");
    k.exportFile = &ExportSignData;
    return k;
}
} // namespace

TLSignDataOutF::TLSignDataOutF(QWidget* parent) : TLDataOutF(signKind(), parent) {}

} // namespace markvane
