/*
 * Builds the list, progress bar and close button that a long run shows, and adds lines to the list
 * while the run goes on. The widgets belong to their Qt parent, so the struct's pointers hold only
 * as long as that parent lives.
 */
#include "student/enrolment/RunLog.h"

#include "platform/ui/ListView.h"

#include <QAbstractItemView>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace rolvane {

RunLog::RunLog(QVBoxLayout* l, QWidget* parent, int width, const QList<QIcon>& images, const QString& closeName)
{
    list = new ui::ListView(parent);
    list->setObjectName(QStringLiteral("InfoListView"));
    list->setViewStyle(ui::ListView::ViewStyle::Report);
    list->setColumns({QStringLiteral("处理信息")}, {width});
    list->setImages(images);
    l->addWidget(list, 1);
    progress = new QProgressBar(parent);
    progress->setObjectName(QStringLiteral("ProgressBar1"));
    l->addWidget(progress);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    close = new QPushButton(QStringLiteral("关闭(&C)"), parent);
    close->setObjectName(closeName);
    row->addWidget(close);
    l->addLayout(row);
}

void AddRunLine(ui::ListView* list, const QString& text, int image)
{
    ui::ListItem it;
    it.caption = text;
    it.imageIndex = image;
    const int row = list->addItem(std::move(it));
    if (QAbstractItemView* v = list->view())
        v->scrollTo(list->model()->index(row, 0));
    // repaint() draws at once; update() would wait for the event loop, which a run in progress
    // holds up.
    list->window()->repaint();
}

} // namespace rolvane
