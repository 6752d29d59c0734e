/*
 * Decides after a failed unit whether a batch goes on; a chosen stop holds for the object's
 * lifetime and is answered without asking again.
 */
#include "framework/helpers/BusyBatch.h"

#include "platform/db/Error.h"
#include "platform/ui/Prompter.h"

namespace fw {

QString busyBatchQuestion(const QString& item)
{
    return QStringLiteral("其他用户正在写入数据库，[") + item +
           QStringLiteral("] 没有处理，也没有更改任何数据。\r\r要继续处理其余的数据吗？（选“否”停止处理）");
}

bool BusyBatch::goOn(const std::exception& e, const QString& item)
{
    if (stopped_)
        return false;
    if (!db::isBusy(e))
        return true;
    stopped_ = !ui::ask(busyBatchQuestion(item));
    return !stopped_;
}

} // namespace fw
