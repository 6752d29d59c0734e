#include "framework/backup/LCompactDB.h"

#include <QApplication>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TLCompactDBF::TLCompactDBF(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setObjectName(QStringLiteral("LCompactDBF"));
    setWindowTitle(QStringLiteral("压缩数据库"));
    auto* l = new QVBoxLayout(this);
    auto* text = new QLabel(QStringLiteral("为使系统达到最佳性能，Halvern正在压缩您的数据，请稍候……"), this);
    text->setObjectName(QStringLiteral("Label1"));
    l->addWidget(text);
    l->setContentsMargins(24, 20, 24, 20);
    setFixedSize(sizeHint());
}

void TLCompactDBF::showAndPaint()
{
    if (QScreen* s = QGuiApplication::primaryScreen())
        move(s->availableGeometry().center() - rect().center());
    show();
    repaint();
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}
