#include "student/registry/DStuDataPrint.h"

#include "framework/reports/Formyl.h"
#include "platform/report/Document.h"
#include "platform/ui/Modal.h"
#include "platform/ui/WaitCursor.h"
#include "student/registry/LStuMang.h"

#include <QFont>
#include <QFontMetrics>

#include <algorithm>

namespace rolvane {

namespace {

const db::Dataset* registryRowsOr(const db::Dataset* rows)
{
    return rows ? rows : (LStuMangF ? &LStuMangF->ClientDataSet1 : nullptr);
}

QStringList numbered(const char* unit)
{
    QStringList out;
    for (const char* n : {"一", "二", "三", "四", "五", "六"})
        out << QStringLiteral("第") + QString::fromUtf8(n) + QString::fromUtf8(unit);
    return out;
}

} // namespace

TStuDataSheet::TStuDataSheet(const db::Dataset* registryRows, const QStringList& terms, bool halves, QWidget* owner)
    : QDialog(owner)
{
    setWindowTitle(QStringLiteral("学籍资料打印"));
    ui::WaitCursor wait;
    if (registryRows && registryRows->active())
        ClientDataSet1.copyFrom(*registryRows);
    else
        for (const char* f : {"StudentNo", "Name", "Sex", "BornDate", "Folk", "NativePlace", "HomeAddress"})
            ClientDataSet1.addFieldDef(QString::fromLatin1(f), db::FieldType::String, 100);
    if (ClientDataSet1.fieldCount() == 0 && !ClientDataSet1.fieldDefs().empty())
        ClientDataSet1.createDataset();
    if (!ClientDataSet1.active())
        ClientDataSet1.open();
    ClientDataSet1.setIndexFieldNames(QStringLiteral("StudentNo"));
    design(terms, halves);
    QuickRep1.setPreviewHandler([this](report::Document& doc) {
        TFormyl preview(&doc, this);
        ui::showModal(preview);
    });
}

TStuDataSheet::~TStuDataSheet() = default;

void TStuDataSheet::Preview() { QuickRep1.preview(); }

void TStuDataSheet::design(const QStringList& terms, bool halves)
{
    using namespace report;
    PageSetup page;
    page.paper = kPaperA4;
    page.orientation = Orientation::Landscape;
    QuickRep1.setPage(page);
    QuickRep1.setTitle(QStringLiteral("学籍资料打印"));
    QuickRep1.setDataSource(&DataSource1);
    QuickRep1.setFirstPageHeader(true);
    QuickRep1.setLastPageFooter(true);
    QuickRep1.setPrintIfEmpty(true);
    QFont font(QStringLiteral("宋体"), 9);

    ColumnHeaderBand1 = QuickRep1.addBand(BandKind::ColumnHeader);
    DetailBand1 = QuickRep1.addBand(BandKind::Detail);
    PageFooterBand1 = QuickRep1.addBand(BandKind::PageFooter);
    const qreal width = ColumnHeaderBand1->width();
    const qreal row = 20;
    const int headRows = halves ? 3 : 2;
    ColumnHeaderBand1->setHeight(row * headRows);
    DetailBand1->setHeight(row * 1.5);

    // The basic columns take about 45% of the width, the change cells the rest.
    struct Col {
        const char* title;
        const char* field;
        qreal share;
    };
    // Six undivided term cells need less room than twelve halves: the address takes it.
    const qreal addressShare = halves ? 10 : 18;
    const Col cols[] = {{"学  号", "StudentNo", 8}, {"姓  名", "Name", 6},     {"性别", "Sex", 3},
                        {"出生年月", "BornDate", 7}, {"民族", "Folk", 4},       {"籍  贯", "NativePlace", 7},
                        {"家庭住址", "HomeAddress", addressShare}};
    qreal basic = 0;
    for (const Col& c : cols)
        basic += c.share;
    const qreal basicWidth = width * (halves ? 0.45 : 0.55);
    auto cell = [&](Band* band, qreal x, qreal y, qreal w, qreal h) {
        Shape* s = band->addShape(ShapeKind::Rectangle);
        s->setGeometry(x, y, w, h);
        s->setPenWidth(1);
    };
    auto label = [&](Band* band, const QString& text, qreal x, qreal y, qreal w, qreal h) {
        cell(band, x, y, w, h);
        Label* l = band->addLabel(text);
        l->setFont(font);
        l->setAutoSize(false);
        l->setTransparent(true);
        l->setAlignment(Alignment::Center);
        l->setGeometry(x + 1, y + (h - 12) / 2, w - 2, 14);
    };
    qreal x = 0;
    for (const Col& c : cols) {
        const qreal w = basicWidth * c.share / basic;
        label(ColumnHeaderBand1, QString::fromUtf8(c.title), x, 0, w, row * headRows);
        cell(DetailBand1, x, 0, w, DetailBand1->height());
        FieldText* t = DetailBand1->addFieldText(QString::fromLatin1(c.field));
        // A column's longest value is printed whole: its type shrinks to fit, down to 6 points.
        QFont own = font;
        if (db::Field* f = ClientDataSet1.findField(QString::fromLatin1(c.field))) {
            int widest = 0;
            for (int r = 0; r < ClientDataSet1.rowCount(); ++r)
                widest = std::max(widest, QFontMetrics(font).horizontalAdvance(
                                              ClientDataSet1.valueAt(r, f->index()).toString()));
            if (widest > w - 4)
                own.setPointSizeF(std::max(6.0, font.pointSizeF() * (w - 4) / widest));
        }
        t->setFont(own);
        t->setAutoSize(false);
        t->setTransparent(true);
        t->setGeometry(x + 2, (DetailBand1->height() - 12) / 2, w - 4, 14);
        x += w;
    }
    const qreal changeWidth = width - x;
    label(ColumnHeaderBand1, QStringLiteral("学籍变动情况"), x, 0, changeWidth, row);
    const qreal termWidth = changeWidth / terms.size();
    for (int i = 0; i < terms.size(); ++i) {
        const qreal tx = x + i * termWidth;
        label(ColumnHeaderBand1, terms.at(i), tx, row, termWidth, row);
        if (halves) {
            label(ColumnHeaderBand1, QStringLiteral("上期"), tx, row * 2, termWidth / 2, row);
            label(ColumnHeaderBand1, QStringLiteral("下期"), tx + termWidth / 2, row * 2, termWidth / 2, row);
            cell(DetailBand1, tx, 0, termWidth / 2, DetailBand1->height());
            cell(DetailBand1, tx + termWidth / 2, 0, termWidth / 2, DetailBand1->height());
        } else {
            cell(DetailBand1, tx, 0, termWidth, DetailBand1->height());
        }
    }

    PageFooterBand1->setHeight(row);
    Label* pageLabel = PageFooterBand1->addLabel(QStringLiteral("页号："));
    pageLabel->setFont(font);
    pageLabel->setPosition(width / 2 - 30, 4);
    Expression* pageNo = PageFooterBand1->addExpression(QStringLiteral("PAGENUMBER"));
    pageNo->setFont(font);
    pageNo->setPosition(width / 2 + 10, 4);
}

TDStuDataPrintF::TDStuDataPrintF(const db::Dataset* registryRows, QWidget* owner)
    : TStuDataSheet(registryRowsOr(registryRows), numbered("学期"), false, owner)
{
    setObjectName(QStringLiteral("DStuDataPrintF"));
}

TDXiaoStuDataPrintF::TDXiaoStuDataPrintF(const db::Dataset* registryRows, QWidget* owner)
    : TStuDataSheet(registryRowsOr(registryRows), numbered("学年"), true, owner)
{
    setObjectName(QStringLiteral("DXiaoStuDataPrintF"));
}

} // namespace rolvane
