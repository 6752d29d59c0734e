/*
 * Builds a wizard's page stack: NewStepPages lays the stack out in the window, then each
 * AddStepPage call appends one page, and the first page added becomes current.
 */
#include "framework/helpers/StepPages.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace fw {

QStackedWidget* NewStepPages(QWidget* window)
{
    auto* l = new QVBoxLayout(window);
    auto* pages = new QStackedWidget(window);
    pages->setObjectName(QStringLiteral("Notebook1"));
    l->addWidget(pages);
    return pages;
}

QWidget* AddStepPage(QStackedWidget* pages, const char* name)
{
    auto* page = new QWidget(pages);
    page->setObjectName(QString::fromLatin1(name));
    pages->addWidget(page);
    return page;
}

} // namespace fw
