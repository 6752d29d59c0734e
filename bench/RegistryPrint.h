#pragma once
// What the print benchmarks share: the print dialog answered with a PDF file, and the registry window
// listing every student, as a clerk opens it before "数据打印".
#include "platform/report/Render.h"
#include "platform/ui/TreeView.h"
#include "student/registry/LStuMang.h"

#include <QPrinter>
#include <QTreeWidgetItem>

// Every print of the rest of the run goes to `pdf`.
inline void printDialogToPdf(const QString& pdf)
{
    report::setPrintDialogRunner([pdf](QPrinter& p, QWidget*) {
        p.setOutputFormat(QPrinter::PdfFormat);
        p.setOutputFileName(pdf);
        return true;
    });
}

// The registry window over the whole tree, known to the program while it lives.
struct RegistryOverEveryStudent {
    rolvane::TLStuMangF w;
    RegistryOverEveryStudent()
    {
        rolvane::LStuMangF = &w;
        w.TreeView1->setCurrentItem(w.TreeView1->topLevelItem(0));
    }
    ~RegistryOverEveryStudent() { rolvane::LStuMangF = nullptr; }
};
