#pragma once
#include "platform/report/Document.h"
#include "platform/report/Report.h"

#include <memory>

namespace reporttest {

// A sheet 960 design pixels high (254 mm, no margins) and 480 wide, so band arithmetic is exact:
// header 100, column header 20, detail 20 a row, summary 40, footer 60 leave 39 rows on a page.
struct GridReport {
    report::VectorDataSource data;
    report::Report rep;

    explicit GridReport(int rows)
    {
        using report::FieldType;
        data.setFields({QStringLiteral("Name"), QStringLiteral("Score"), QStringLiteral("Mark")},
                       {FieldType::String, FieldType::Integer, FieldType::Float});
        for (int i = 1; i <= rows; ++i)
            data.addRow({QStringLiteral("学生%1").arg(i), i, i + 0.5});
        rep.setDataSource(&data);
        auto& p = rep.page();
        p.paper = report::kPaperCustom;
        p.customLength = 254;
        p.customWidth = 127;
        p.leftMargin = p.rightMargin = p.topMargin = p.bottomMargin = 0;
        rep.addBand(report::BandKind::PageHeader)->setHeight(100);
        rep.addBand(report::BandKind::ColumnHeader)->setHeight(20);
        auto* detail = rep.addBand(report::BandKind::Detail);
        detail->setHeight(20);
        detail->addFieldText(QStringLiteral("Name"))->setName(QStringLiteral("name"));
        rep.addBand(report::BandKind::Summary)->setHeight(40);
        rep.addBand(report::BandKind::PageFooter)->setHeight(60);
    }

    std::unique_ptr<report::Document> run() const { return rep.prepare(); }
};

} // namespace reporttest
