#pragma once
#include "framework/reports/LRepGrid.h"
#include "framework/reports/LReportG.h"
#include "platform/dataset/MemTable.h"
#include "platform/report/Document.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/ListView.h"

#include <QDate>
#include <algorithm>
#include <memory>

namespace reptest {

// A list to print: an auto-increment key, a text, an integer, a float and a date, `rows` rows.
struct Pupils {
    ds::MemTable table;
    QStringList fields{"FID", "Name", "Score", "Mark", "Born"};
    QStringList captions{"序号", "姓名", "成绩", "平均分", "出生日期"};

    explicit Pupils(int rows = 4)
    {
        using db::FieldType;
        table.addFieldDef("FID", FieldType::AutoInc);
        table.addFieldDef("Name", FieldType::String, 20);
        table.addFieldDef("Score", FieldType::Integer);
        table.addFieldDef("Mark", FieldType::Float);
        table.addFieldDef("Born", FieldType::Date);
        table.createDataset();
        for (int i = 1; i <= rows; ++i)
            table.appendRecord({QVariant(), QStringLiteral("学生%1").arg(i), i, i + 0.25, QDate(2010, 1, i % 28 + 1)});
        table.mergeChangeLog();
        table.last(); // the generator starts from the first row itself
    }
};

// A prepared generator over the list, made current while it exists.
struct Generator {
    Pupils pupils;
    TLRepGridF g;

    explicit Generator(int rows = 4) : pupils(rows)
    {
        LRepGridF = &g;
        g.PrepareReport(QStringLiteral("报表管理器 -- 测试"), 0, &pupils.table, pupils.fields, pupils.captions);
    }
    ~Generator()
    {
        if (LRepGridF == &g)
            LRepGridF = nullptr;
    }

    // Unchecks (hides) the columns of these captions.
    void uncheck(const QStringList& titles)
    {
        for (int row = 0; row < g.CheckListBox1->count(); ++row)
            if (titles.contains(g.CheckListBox1->item(row).caption))
                g.CheckListBox1->item(row).checked = false;
        g.UpdateColumnsFromChecks();
    }
    int width(const QString& title) const
    {
        for (int i = 0; i < g.DBGrid1->columnCount(); ++i)
            if (g.DBGrid1->columnTitle(i) == title)
                return g.DBGrid1->columnPixelWidth(i);
        return -1;
    }
};

// Elements of one band of a page, of a kind.
inline QList<const report::PlacedElement*> placed(const report::Page& p, report::BandKind band,
                                                   report::ElementKind kind)
{
    QList<const report::PlacedElement*> out;
    for (const report::PlacedElement* e : p.elementsIn(band))
        if (e->kind == kind)
            out << e;
    return out;
}

// The first occurrence of a band's elements on a page: those of its first printing.
inline QList<const report::PlacedElement*> firstBand(const report::Page& p, report::BandKind band,
                                                      report::ElementKind kind)
{
    QList<const report::PlacedElement*> out;
    int row = -2;
    for (const report::PlacedElement* e : placed(p, band, kind)) {
        if (row == -2)
            row = e->row;
        if (e->row == row)
            out << e;
    }
    return out;
}

inline QList<const report::PlacedElement*> lines(const report::Page& p, report::BandKind band)
{
    QList<const report::PlacedElement*> out;
    for (const report::PlacedElement* e : firstBand(p, band, report::ElementKind::Shape))
        if (e->shape == report::ShapeKind::VerticalLine)
            out << e;
    return out;
}

} // namespace reptest
