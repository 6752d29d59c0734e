/*
 * Builds the printable form of a report from the generator's data, grid and settings. The base
 * constructor copies the data set, creates the bands with their fixed elements in
 * designElements(), then lets build() apply the settings and add the elements of each visible grid
 * column. That order is required, because build() looks up fields in the copy and resizes elements
 * that must already exist. The two derived classes differ only in the layout they pass: titles in
 * a column header band, or titles repeated with each record. Preview, Print and SavePdf then work
 * on the finished report.
 */
#include "framework/reports/LReportG.h"

#include "framework/reports/Formyl.h"
#include "framework/reports/LRepGrid.h"
#include "platform/report/Render.h"
#include "platform/text/Dates.h"
#include "platform/ui/Clock.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/Modal.h"
#include "platform/ui/WaitCursor.h"

#include <cmath>
#include <stdexcept>
#include <vector>

using report::Alignment;
using report::BandKind;
using report::ShapeKind;

namespace {

// The light grey of the title rectangles: red 191, green 189, blue 185.
constexpr qint64 kTitleFill = 12172735;

// Any number other than 1 and 2 counts as left.
Alignment alignmentOf(int location)
{
    switch (location) {
    case 1: return Alignment::Right;
    case 2: return Alignment::Center;
    default: return Alignment::Left;
    }
}

// A QFont carries no colour, so the colour has to be set separately.
void applyFont(report::TextElement* e, const TRepFont& f)
{
    e->setFont(f.toQFont());
    e->setTextColor(f.color());
}

// Left of a label by its location in a band W wide: 0 left, 1 right, 2 centred.
qreal placedLeft(int location, qreal bandWidth, qreal labelWidth)
{
    // The label width is rounded up so that its last fraction is not cut. With a band of 700 and a
    // label of 99.2, w is 100: right gives 598, leaving a margin of 2, and centred gives 300.
    const int W = int(bandWidth);
    const int w = int(std::ceil(labelWidth));
    switch (location) {
    case 1: return W - w - 2;
    case 2: return (W - w) / 2;
    default: return 0;
    }
}

// The numeric types that may be summed. Unknown is not among them, so a column without a field in
// the data set never gets a total.
bool totalled(db::FieldType t)
{
    using T = db::FieldType;
    return t == T::SmallInt || t == T::Integer || t == T::Word || t == T::Float || t == T::Currency || t == T::BCD
        || t == T::LargeInt;
}

} // namespace

TLReportBase::TLReportBase(TLRepGridF* generator, Layout layout, QWidget* owner) : QDialog(owner), layout_(layout)
{
    // Without a generator of its own the report uses the global one; if that is null too, there is
    // nothing to build from and the constructor throws.
    TLRepGridF* g = generator ? generator : LRepGridF;
    if (!g)
        throw std::runtime_error(QStringLiteral("没有打开的报表生成器。").toStdString());
    ui::WaitCursor wait;
    // The rows as they are stored: a copy through values would hold every printed row twice more.
    if (g->ClientDataSet1.active()) {
        // The two lists run in parallel: each source column with its own definition, all of them
        // in the source's order.
        std::vector<int> fields;
        std::vector<db::FieldDef> defs;
        for (int i = 0; i < g->ClientDataSet1.fieldCount(); ++i) {
            fields.push_back(i);
            defs.push_back(g->ClientDataSet1.field(i).def());
        }
        ClientDataSet1.copyColumns(g->ClientDataSet1, fields, defs);
    }
    // Nothing was copied if the generator's data set is not active; the report's own set is then
    // opened here.
    if (!ClientDataSet1.active())
        ClientDataSet1.open();
    designElements();
    build(*g);
    QuickRep1.setPreviewHandler([this](report::Document& doc) {
        // The preview lives only as long as this handler runs, so it has to be shown modally.
        TFormyl preview(&doc, this);
        ui::showModal(preview);
    });
}

TLReportBase::~TLReportBase() = default;

// Creates the elements with provisional sizes and no settings; build() gives them their texts,
// fonts and final heights.
void TLReportBase::designElements()
{
    report::Report& r = QuickRep1;
    r.setDataSource(&DataSource1);
    r.setFirstPageHeader(true);
    r.setLastPageFooter(true);
    r.setPrintIfEmpty(true);

    PageHeaderBand1 = r.addBand(BandKind::PageHeader);
    HeaderLbl = PageHeaderBand1->addLabel();
    HeaderLbl->setName(QStringLiteral("HeaderLbl"));
    HeaderLbl->setTransparent(true);
    TitleLbl = PageHeaderBand1->addLabel();
    TitleLbl->setName(QStringLiteral("TitleLbl"));
    TitleLbl->setTransparent(true);
    TitleLbl->setAlignment(Alignment::Center);
    TitleLbl->setAlignToBand(true);

    // The title rectangle belongs to the column header band or to the detail band. The two layouts
    // in use each create it in exactly one of these branches, and the code below relies on it
    // being set.
    ColumnHeaderBand1 = nullptr;
    if (layout_ == Layout::ColumnHeader) {
        ColumnHeaderBand1 = r.addBand(BandKind::ColumnHeader);
        spColumn = ColumnHeaderBand1->addShape(ShapeKind::Rectangle);
        spColumn->setGeometry(0, 0, 65, 20);
    }
    DetailBand1 = r.addBand(BandKind::Detail);
    if (layout_ == Layout::RecordTitles) {
        spColumn = DetailBand1->addShape(ShapeKind::Rectangle);
        spColumn->setGeometry(0, -2, 65, 20);
    }
    spColumn->setName(QStringLiteral("spColumn"));
    // The number is 0xB9BDBF with blue in the high byte, the Windows order, so it goes through
    // colorFromWin and not straight into a QColor.
    spColumn->setFillColor(ui::colorFromWin(kTitleFill));
    // Row frames reach one pixel into the band above, so each row's frame covers the bottom edge of
    // the one before and rows share a single ruling line.
    spDetail = DetailBand1->addShape(ShapeKind::Rectangle);
    spDetail->setName(QStringLiteral("spDetail"));
    spDetail->setGeometry(0, -1, 65, 20);

    SummaryBand1 = r.addBand(BandKind::Summary);
    spSummary = SummaryBand1->addShape(ShapeKind::Rectangle);
    spSummary->setName(QStringLiteral("spSummary"));
    spSummary->setGeometry(0, -1, 65, 20);
    SummerLbl = SummaryBand1->addLabel(QStringLiteral("汇总"));
    SummerLbl->setName(QStringLiteral("SummerLbl"));
    SummerLbl->setPosition(2, 3);
    SummerLbl->setTransparent(true);

    PageFooterBand1 = r.addBand(BandKind::PageFooter);
    FooterLbl = PageFooterBand1->addLabel();
    FooterLbl->setName(QStringLiteral("FooterLbl"));
    FooterLbl->setAlignToBand(true);
    LblDate = PageFooterBand1->addLabel(QStringLiteral("打印日期："));
    LblDate->setName(QStringLiteral("LblDate"));
    LblPageNo = PageFooterBand1->addLabel(QStringLiteral("页码："));
    LblPageNo->setName(QStringLiteral("LblPageNo"));
    QRExpr1 = PageFooterBand1->addExpression(QStringLiteral("PAGENUMBER"));
    QRExpr1->setName(QStringLiteral("QRExpr1"));
    // The casts give the list one common element type, which the loop needs.
    for (report::TextElement* e : {static_cast<report::TextElement*>(FooterLbl), static_cast<report::TextElement*>(LblDate),
                                   static_cast<report::TextElement*>(LblPageNo), static_cast<report::TextElement*>(QRExpr1)}) {
        e->setTop(3);
        e->setTransparent(true);
    }
}

// Works from top to bottom: later positions are derived from heights and widths of elements
// already given their font and caption, so those must be set before they are measured.
void TLReportBase::build(TLRepGridF& g)
{
    const TRepInfo& info = *g.ReportInfo;
    report::PageSetup& page = QuickRep1.page();
    page.paper = info.PaperSize;
    page.customLength = info.CustomLength;
    page.customWidth = info.CustomWidth;
    page.leftMargin = info.LeftMargin;
    page.rightMargin = info.RightMargin;
    page.topMargin = info.TopMargin;
    page.bottomMargin = info.BottomMargin;
    page.orientation = info.Orientation == 1 ? report::Orientation::Landscape : report::Orientation::Portrait;
    // An empty title text would leave the report nameless, so the generator's window title takes
    // its place.
    QuickRep1.setTitle(info.TitleText.isEmpty() ? g.windowTitle() : info.TitleText);

    // Header
    applyFont(HeaderLbl, info.PageHeaderFont);
    HeaderLbl->setAlignment(alignmentOf(info.PageHeaderLocation));
    HeaderLbl->setAlignToBand(true);
    HeaderLbl->setTop(0);
    HeaderLbl->setCaption(info.PageHeaderText);
    // An empty header takes no room: the title then starts at 2, directly under the band's top
    // edge.
    if (info.PageHeaderText.isEmpty())
        HeaderLbl->setHeight(0);
    applyFont(TitleLbl, info.TitleFont);
    TitleLbl->setCaption(info.TitleText);
    TitleLbl->setTop(HeaderLbl->height() + 2);
    // The 2 is the gap between the texts. A header and a title of 16 each put the title at 18 and
    // make the band 34 high.
    PageHeaderBand1->setHeight(HeaderLbl->height() + TitleLbl->height() + 2);

    // Columns
    const QColor grid = ui::colorFromWin(quint32(info.GridColor));
    auto vline = [&](report::Band* band, qreal left, qreal top, qreal height) {
        report::Shape* s = band->addShape(ShapeKind::VerticalLine);
        s->setGeometry(left, top, 1, height);
        s->setPenColor(grid);
        return s;
    };
    // Column lines of the title and row bands follow all of the band's texts: the painter then turns
    // from text to line once per band instead of once per column, which is what a row costs in a PDF.
    // Each line still follows its own column's text, and later columns' texts start right of it.
    struct Rule {
        report::Band* band;
        qreal left, top, height;
    };
    // Filled while the columns are laid out and drawn after the loop, in the same order.
    std::vector<Rule> rules;
    auto ruleAfterTexts = [&](report::Band* band, qreal left, qreal top, qreal height) {
        rules.push_back({band, left, top, height});
    };
    // Each column places its text at x and its line at x + w + 1, and the next column starts at x
    // + w + 4. With a width of 50 the first text stands at 1, its line at 52 and the next text at
    // 55.
    qreal x = 1;
    // Stays negative when no column is visible, which the code after the loop checks.
    qreal lastLine = -1;
    bool anyTotal = false;
    ui::DBGrid* columns = g.DBGrid1;
    for (int i = 0; i < columns->columnCount(); ++i) {
        // Hidden columns take no space, since x advances only at the end of the loop body.
        if (!columns->columnVisible(i))
            continue;
        const qreal w = columns->columnPixelWidth(i); // as measured from the texts it prints
        const QString fieldName = columns->columnFieldName(i);
        // May be null when the data set has no field of that name. The cell then keeps the grid's
        // field name, and the column gets neither a number mask nor a total.
        const db::Field* field = ClientDataSet1.findField(fieldName);
        const db::FieldType type = field ? field->dataType() : db::FieldType::Unknown;

        report::Label* title = nullptr;
        if (layout_ == Layout::ColumnHeader) {
            title = ColumnHeaderBand1->addLabel(columns->columnTitle(i));
            applyFont(title, info.ColumnFont);
            title->setPosition(x, 3);
            title->setTransparent(true);
            ColumnHeaderBand1->setHeight(title->height() + 3);
            // A title 16 high gives a band of 19 and a rectangle of 21, which reaches 2 past the
            // band's lower edge.
            spColumn->setHeight(ColumnHeaderBand1->height() + 2);
            ruleAfterTexts(ColumnHeaderBand1, x + w + 1, 0, spColumn->height());
        } else {
            title = DetailBand1->addLabel(columns->columnTitle(i));
            applyFont(title, info.ColumnFont);
            title->setPosition(x, 3);
            title->setTransparent(true);
            spColumn->setHeight(title->height() + 5);
            ruleAfterTexts(DetailBand1, x + w + 1, -1, spColumn->height() + 2);
        }

        report::FieldText* cell = DetailBand1->addFieldText(field ? field->fieldName() : fieldName);
        applyFont(cell, info.GridFont);
        cell->setTransparent(true);
        if (type == db::FieldType::Float || type == db::FieldType::BCD)
            cell->setMask(QStringLiteral("0.00"));
        if (layout_ == Layout::ColumnHeader) {
            cell->setPosition(x, 3);
            DetailBand1->setHeight(cell->height() + 3);
            // With a cell 16 high the band is 19 and the frame 21. Starting at -1, the frame ends
            // at 20, one past the band, where the next row's frame begins.
            spDetail->setHeight(DetailBand1->height() + 2);
            ruleAfterTexts(DetailBand1, x + w + 1, -1, spDetail->height());
        } else {
            // The values stand under the titles within one record. A title of 16 makes spColumn 21
            // high, so spDetail starts at 18 and the cell at 21. With a cell of 16, spDetail ends
            // at 39 and the band is 21 + 21 + 15 = 57 high, which leaves 18 free before the next
            // record.
            spDetail->setTop(spColumn->height() - 3);
            cell->setPosition(x, spDetail->top() + 3);
            spDetail->setHeight(cell->height() + 5);
            ruleAfterTexts(DetailBand1, x + w + 1, spDetail->top() - 1, spDetail->height() + 1);
            DetailBand1->setHeight(spColumn->height() + spDetail->height() + 15);
        }

        SummaryBand1->setHeight(DetailBand1->height());
        spSummary->setHeight(SummaryBand1->height() + 2);
        // Drawn at once and not collected with the others.
        vline(SummaryBand1, x + w + 1, -1, SummaryBand1->height() + 2);
        lastLine = x + w + 1;

        // True only for a known type, so `field` is not null inside this block.
        if (totalled(type)) {
            report::Expression* total = SummaryBand1->addExpression();
            total->setPosition(x, 3);
            applyFont(total, info.GridFont);
            total->setAutoSize(true);
            total->setTransparent(true);
            int at = -1;
            for (int k = 0; k < info.TotalFields.size(); ++k)
                if (info.TotalFields[k].compare(field->fieldName(), Qt::CaseInsensitive) == 0) {
                    at = k;
                    break;
                }
            // The two lists share their index but may differ in length, hence the bound check.
            // With TotalFields "", "Qty" and TotalFieldsChecked "-1", "1", the field Qty is found
            // at 1 and gets Sum(ClientDataset1.Qty). A field that is not found or not ticked keeps
            // an empty expression.
            if (at >= 0 && at < info.TotalFieldsChecked.size() && info.TotalFieldsChecked[at] == QLatin1String("1")) {
                total->setMask(QStringLiteral("0.00"));
                const QString fn = info.TotalKind == tkAvrige ? QStringLiteral("Average") : QStringLiteral("Sum");
                total->setExpression(fn + QStringLiteral("(ClientDataset1.") + field->fieldName() + QStringLiteral(")"));
                anyTotal = true;
                total->setResetAfterPrint(info.TotalValueReset);
            }
        }
        x += w + 4;
    }
    // All column texts exist by now, so the lines come after them in their bands.
    for (const Rule& r : rules)
        vline(r.band, r.left, r.top, r.height);

    // After the columns
    for (report::Shape* s : {spColumn, spDetail, spSummary}) {
        s->setPenColor(grid);
        // The rectangles start at 0 and the last line is 1 wide, so this width ends them together:
        // a last line at 52 gives 53. Without visible columns they keep their initial width.
        if (lastLine >= 0)
            s->setWidth(lastLine + 1);
    }
    applyFont(SummerLbl, info.GridFont);
    // A "汇总" row with nothing in it is left out (lists and statistics whose counts are texts).
    SummaryBand1->setEnabled(anyTotal);

    // Footer
    applyFont(FooterLbl, info.PageFooterFont);
    FooterLbl->setAlignment(alignmentOf(info.PageFooterLocation));
    FooterLbl->setCaption(info.PageFooterText);
    PageFooterBand1->setHeight(FooterLbl->height() + 2);

    // This one width also serves for labels that are moved to the page header band below.
    const qreal W = PageFooterBand1->width();
    applyFont(LblDate, info.DateLblFont);
    // The caption and font must be set before the label is placed, because the right and centred
    // positions depend on its width.
    LblDate->setCaption(QStringLiteral("打印日期：") + text::shortDate(ui::Clock::today()));
    LblDate->setEnabled(info.PrintDateLbl);
    LblDate->setBand(info.DateLblBand == dbTitle ? PageHeaderBand1 : PageFooterBand1);
    LblDate->setLeft(placedLeft(info.DateLblLocation, W, LblDate->width()));

    applyFont(LblPageNo, info.PageNoFont);
    LblPageNo->setCaption(QStringLiteral("页码："));
    LblPageNo->setEnabled(info.PrintPageNo);
    LblPageNo->setBand(info.PageNoBand == dbTitle ? PageHeaderBand1 : PageFooterBand1);
    LblPageNo->setLeft(placedLeft(info.PageNoLocation, W, LblPageNo->width()));

    // The number shares the label's font and print switch. It takes its band and position from
    // LblPageNo, so it has to be handled after that label is placed.
    applyFont(QRExpr1, info.PageNoFont);
    QRExpr1->setEnabled(info.PrintPageNo);
    QRExpr1->setBand(LblPageNo->band());
    QRExpr1->setLeft(LblPageNo->left() + LblPageNo->width() + 2);
}

void TLReportBase::Preview()
{
    QuickRep1.preview();
}

bool TLReportBase::Print(QWidget* parent)
{
    return QuickRep1.print(parent);
}

bool TLReportBase::SavePdf(const QString& path, QString* error)
{
    auto doc = QuickRep1.start();
    // Must be set before writePdf goes through the pages.
    doc->setDropsDrawnPages(true); // nothing shows this document: hold one page at a time
    return report::writePdf(*doc, path, error);
}

// Titles stand in the column header band, apart from the rows.
TLReportGF::TLReportGF(TLRepGridF* generator, QWidget* owner) : TLReportBase(generator, Layout::ColumnHeader, owner)
{
    setObjectName(QStringLiteral("LReportGF"));
}

// Titles stand in the detail band, so each record prints them again above its values.
TLReportG1F::TLReportG1F(TLRepGridF* generator, QWidget* owner) : TLReportBase(generator, Layout::RecordTitles, owner)
{
    setObjectName(QStringLiteral("LReportG1F"));
}
