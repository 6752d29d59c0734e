// Report generator end to end: a 5,000-row, 8-column list laid out by the run-time layout (TLReportGF)
// and written to a PDF, against drawing the same table with a bare QPainter loop into a QPdfWriter (the
// floor: same page, fonts, texts and lines, no layout objects). Goal: at most 2x the floor's time.
// Also reports the peak resident memory and the heap the laid-out pages hold.
// With --install, the registry's print on an installation made by tools/mkscale (see district()).
// Usage: bench_report [rows] [runs] | bench_report --install DIR
#include "RegistryPrint.h"
#include "framework/reports/LRepGrid.h"
#include "framework/startup/LDml.h"
#include "student/registry/LStuMang.h"
#include "platform/ui/Scripted.h"
#include "framework/reports/LReportG.h"
#include "platform/report/Render.h"
#include "platform/text/Dates.h"
#include "platform/text/Numbers.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/TreeView.h"

#include <QApplication>
#include <QAction>
#include <QDate>
#include <QFile>
#include <QPrinter>
#include <QTreeWidgetItem>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

// ru_maxrss is in kilobytes on Linux and is a high-water mark that never falls. Readings therefore
// make sense only in order, with the cheaper stage measured first.
double peakRssMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

double heapMb()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// Names and captions are paired by position and follow the column order of fill(). bareLoop relies
// on that when it numbers the columns itself.
const QStringList kFields = {"StudentNo", "Name", "Sex", "BornDate", "ClassName", "Chinese", "Maths", "Total"};
const QStringList kCaptions = {"学号", "姓名", "性别", "出生日期", "班级", "语文", "数学", "总分"};

void fill(ds::MemTable& t, int rows)
{
    using db::FieldType;
    static const char* names[] = {"张伟", "王芳", "李娜", "刘洋", "陈静", "杨帆", "赵磊", "黄敏"};
    t.addFieldDef("StudentNo", FieldType::String, 15);
    t.addFieldDef("Name", FieldType::String, 12);
    t.addFieldDef("Sex", FieldType::String, 2);
    t.addFieldDef("BornDate", FieldType::Date);
    t.addFieldDef("ClassName", FieldType::String, 20);
    t.addFieldDef("Chinese", FieldType::Integer);
    t.addFieldDef("Maths", FieldType::Float);
    t.addFieldDef("Total", FieldType::Float);
    t.createDataset();
    t.setLogChanges(false);
    for (int i = 0; i < rows; ++i) {
        // Row 13 gives 13 * 37 % 400 = 81, so 68.1 in Maths; with 63 in Chinese the Total is
        // 131.1.
        const double maths = 60 + (i * 37 % 400) / 10.0;
        t.appendRecord({QStringLiteral("2026%1").arg(i, 6, 10, QChar('0')),
                        QString::fromUtf8(names[i % 8]) + QString::number(i % 97), QString::fromUtf8(i % 2 ? "男" : "女"),
                        QDate(2010, 1 + i % 12, 1 + i % 28), QString::fromUtf8("初一(%1)班").arg(1 + i % 12), 50 + i % 50,
                        maths, 50 + i % 50 + maths});
    }
}

// The floor: the same sheet as the layout, its texts and rules drawn straight from the table's
// columns `fields` (all of them when empty).
void bareLoop(const db::Dataset& t, const TLReportBase& layout, const QList<int>& widths, const QString& path,
              const QStringList& captions = kCaptions, std::vector<int> fields = {})
{
    // Entry c of fields, widths and captions describes the same printed column, so the three lists
    // must be equally long.
    if (fields.empty())
        for (int c = 0; c < t.fieldCount(); ++c)
            fields.push_back(c);
    // The layout is used just for its measurements, the page setup and band heights. Nothing is
    // laid out or drawn through it.
    const report::PageSetup& setup = layout.QuickRep1.page();
    QPdfWriter w(path);
    constexpr int dpi = 600;
    w.setResolution(dpi);
    w.setPageLayout(setup.pageLayout());
    QPainter p(&w);
    // Positions are computed in the layout's design pixels and multiplied by s when drawn, so the
    // layout's numbers can be used unchanged at 600 dpi.
    const double s = dpi / report::kDesignDpi;
    const QFont font = report::resolveFont(report::defaultReportFont());
    p.setFont(font);
    const double left = report::mmToPixels(setup.leftMargin);
    const double top = report::mmToPixels(setup.topMargin);
    // The lowest point a detail row may reach: page height less the bottom margin and the footer
    // band.
    const double bottom = setup.pageSizePixels().height() - report::mmToPixels(setup.bottomMargin)
        - layout.PageFooterBand1->height();
    const double rowH = layout.DetailBand1->height();
    const double headH = layout.PageHeaderBand1->height();
    const double colH = layout.ColumnHeaderBand1->height();
    double tableW = 0;
    // The 4 is the gap after each column and must match the step in rules(), header() and the row
    // loop. Widths of 60 and 80 give a table 148 wide.
    for (int wd : widths)
        tableW += wd + 4;
    const int cols = int(fields.size());
    const QColor grey(191, 189, 185);
    // Draws the line after each column. Widths of 60 and 80 put the lines at 62 and 146 from the
    // left margin, the last just inside the frame of 148.
    auto rules = [&](double y, double h) {
        double x = 1;
        for (int c = 0; c < cols; ++c) {
            x += widths[c];
            p.drawLine(QPointF((left + x + 1) * s, y * s), QPointF((left + x + 1) * s, (y + h) * s));
            x += 4;
        }
    };
    // Draws everything on a page that isn't a row, the footer included, since its place doesn't
    // depend on the rows. Returns the y at which the first row starts.
    auto header = [&](int page) {
        p.drawText(QPointF(left * s, (top + 12) * s), QStringLiteral("报表页眉"));
        p.drawText(QPointF((left + 300) * s, (top + 28) * s), QStringLiteral("报表标题"));
        double y = top + headH;
        p.fillRect(QRectF(left * s, y * s, tableW * s, (colH + 2) * s), grey);
        p.drawRect(QRectF(left * s, y * s, tableW * s, (colH + 2) * s));
        double x = 1;
        for (int c = 0; c < cols; ++c) {
            p.drawText(QPointF((left + x) * s, (y + 15) * s), captions[c]);
            x += widths[c] + 4;
        }
        rules(y, colH + 2);
        const double fy = bottom + 15;
        p.drawText(QPointF(left * s, fy * s), QStringLiteral("打印日期：2026-12-21"));
        p.drawText(QPointF((left + 330) * s, fy * s), QStringLiteral("页码： %1").arg(page));
        p.drawText(QPointF((left + 650) * s, fy * s), QStringLiteral("报表页脚"));
        return y + colH;
    };
    int page = 1;
    double y = header(page);
    for (int r = 0; r < t.rowCount(); ++r) {
        // Checked before drawing, so a row is never split or run into the footer. With y = 700, a
        // row height of 20 and bottom at 715 the row moves to a new page.
        if (y + rowH > bottom) {
            w.newPage();
            y = header(++page);
        }
        // The frame starts one pixel above the row and is two taller, so neighbouring frames
        // overlap and leave no gap.
        p.drawRect(QRectF(left * s, (y - 1) * s, tableW * s, (rowH + 2) * s));
        double x = 1;
        for (int c = 0; c < cols; ++c) {
            // A blob is never fetched and prints as empty text. An invalid value in a Float
            // column, on the other hand, reaches formatFloat as 0.
            const QVariant v = t.field(fields[size_t(c)]).isBlob() ? QVariant() : t.valueAt(r, fields[size_t(c)]);
            QString text;
            switch (t.field(fields[size_t(c)]).dataType()) {
            case db::FieldType::Float: text = text::formatFloat(QStringLiteral("0.00"), v.toDouble()); break;
            case db::FieldType::Date:
            case db::FieldType::DateTime: text = text::shortDate(v.toDate()); break;
            default: text = v.toString(); break;
            }
            p.drawText(QPointF((left + x) * s, (y + 15) * s), text);
            x += widths[c] + 4;
        }
        rules(y - 1, rowH + 2);
        y += rowH;
    }
    p.end();
}

// The key includes its colon: "VmRSS:" is memory resident now, "VmHWM:" the peak so far. A line
// with 204800 kB gives 200. Returns 0 if the file can't be opened or has no such line.
double residentMb(const char* key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(int(std::strlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

// The user's path on an installation made by tools/mkscale: the registry at the top unit with the
// columns its grid shows, "数据打印", and "打印报表" in the report generator to a PDF printer, timed from
// the command to the last page; against the bare loop over the same rows and columns on the same sheet.
// Goals: at most 200 MB peak resident memory for the whole run, at most 1.5x the floor's time.
int district(const QString& folder)
{
    TLDmlF dml(fw::Program::Student, folder + QLatin1Char('/'));
    if (!dml.open()) {
        std::fprintf(stderr, "the data module did not open\n");
        return 1;
    }
    ui::ScriptedPrompter prompter; // "continue although wider than the page": yes
    prompter.onUnexpected = [](const QString& what) { std::fprintf(stderr, "unexpected: %s\n", qPrintable(what)); };
    ui::ModalScript modal;
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("print.pdf"));
    printDialogToPdf(pdf);
    // Created after the data module is open and, being declared later, destroyed before it.
    RegistryOverEveryStudent registry;
    rolvane::TLStuMangF& w = registry.w;
    const double listed = residentMb("VmRSS:");
    QStringList fields, captions;
    GridVisibleColumns(w.DBGrid1, fields, captions);
    double ours = 0, floor = 1e9, atGenerator = 0, peak = 0;
    Clock::time_point t0;
    // Registered before printData() because the generator is a modal dialog: this body runs while
    // that call is still in progress, and fills the outer variables by reference.
    modal.once(QStringLiteral("TLRepGridF"), [&](QDialog& d) {
        auto& g = static_cast<TLRepGridF&>(d);
        atGenerator = residentMb("VmHWM:");
        // The answer must be queued before the trigger, which may raise the question while it
        // runs.
        prompter.yes();
        g.ToolButton5->trigger();
        // t0 was set just before printData(), so this covers opening the generator and handing
        // over the data as well as writing the PDF.
        ours = since(t0);
        peak = residentMb("VmHWM:");
        // the floor, after the peak was taken
        auto probe = g.CreateLayout();
        QList<int> widths;
        std::vector<int> cols;
        for (int i = 0; i < g.DBGrid1->columnCount(); ++i) {
            widths << g.DBGrid1->columnWidth(i);
            // Grid columns are matched to the registry's dataset by field name, since a column's
            // place in the grid needn't be its index in the dataset.
            cols.push_back(w.ClientDataSet1.fieldByName(g.DBGrid1->columnFieldName(i)).index());
        }
        for (int i = 0; i < 3; ++i) {
            const auto f0 = Clock::now();
            bareLoop(w.ClientDataSet1, *probe, widths, dir.filePath(QStringLiteral("floor.pdf")), captions, cols);
            floor = std::min(floor, since(f0));
        }
        return 0;
    });
    t0 = Clock::now();
    w.printData();
    std::printf("print %d rows x %d columns through the report generator: %.3f s (%.1f MB PDF), floor %.3f s: "
                "ratio %.2f, goal <= 1.5\n",
                w.ClientDataSet1.rowCount(), int(fields.size()), ours, QFileInfo(pdf).size() / 1048576.0, floor,
                ours / floor);
    std::printf("peak RSS %.0f MB (goal <= 200): %.0f MB with the list shown, %.0f MB when the generator opened\n",
                peak, listed, atGenerator);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    if (argc > 2 && std::strcmp(argv[1], "--install") == 0)
        return district(QString::fromLocal8Bit(argv[2]));
    const int rows = argc > 1 ? std::atoi(argv[1]) : 5000;
    // At least one run, so the minimums below are replaced by real times.
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    QTemporaryDir dir;

    ds::MemTable table;
    fill(table, rows);
    TLRepGridF g;
    // The program reaches the generator through this global. It points to a local, so it is
    // cleared again before main returns normally.
    LRepGridF = &g;
    auto t0 = Clock::now();
    g.PrepareReport(QStringLiteral("报表管理器 -- 测试"), 0, &table, kFields, kCaptions);
    std::printf("prepared the generator over %d rows x %d columns in %.3f s\n", rows, int(kFields.size()), since(t0));
    // Read after PrepareReport, which sets up the grid's columns; the 8 is the length of kFields.
    QList<int> widths;
    for (int i = 0; i < 8; ++i)
        widths << g.DBGrid1->columnWidth(i);

    const double rss0 = peakRssMb();
    double floor = 1e9;
    {
        // The scope frees this layout before the report's own runs begin, and the floor runs first
        // so that its peak memory can be told apart from the report's.
        auto probe = g.CreateLayout();
        for (int i = 0; i < runs; ++i) {
            t0 = Clock::now();
            bareLoop(g.ClientDataSet1, *probe, widths, dir.filePath(QStringLiteral("floor.pdf")));
            floor = std::min(floor, since(t0));
        }
    }
    const double rssFloor = peakRssMb();

    double ours = 1e9, layoutOnly = 1e9, build = 1e9, heldMb = 0;
    int pages = 0;
    for (int i = 0; i < runs; ++i) {
        t0 = Clock::now();
        // A new layout for each run, so that building it counts in the total; `build` is a part of
        // `ours`, not an addition to it.
        auto layout = g.CreateLayout();
        build = std::min(build, since(t0));
        QString error;
        if (!layout->SavePdf(dir.filePath(QStringLiteral("report.pdf")), &error)) {
            std::fprintf(stderr, "%s\n", error.toUtf8().constData());
            return 1;
        }
        ours = std::min(ours, since(t0));

        const double before = heapMb();
        t0 = Clock::now();
        // Paginates once more without writing a PDF, after `ours` has been taken, to show what the
        // layout alone costs.
        auto doc = layout->QuickRep1.prepare();
        layoutOnly = std::min(layoutOnly, since(t0));
        // Read while doc is still alive, so the difference is what the laid-out pages occupy. The
        // last run's figure is the one printed.
        heldMb = heapMb() - before;
        pages = doc->pageCount();
    }
    const double rssOurs = peakRssMb();

    // What the preview shows first: the layout built, one page laid out and drawn at 100%.
    t0 = Clock::now();
    {
        auto layout = g.CreateLayout();
        // start() is used in place of prepare() so that a single page is laid out, and the time
        // doesn't include paginating the whole list.
        auto doc = layout->QuickRep1.start();
        doc->layoutNextPage();
        benchmark::DoNotOptimize(report::renderPageImage(*doc, 1));
    }
    const double firstPage = since(t0);

    std::printf("bare QPainter loop to PDF:       %.3f s\n", floor);
    std::printf("TLReportGF layout + PDF:         %.3f s (%d pages; copy and build %.3f s, pagination alone %.3f s)\n",
                ours, pages, build, layoutOnly);
    std::printf("ratio %.2f, goal <= 2\n", ours / floor);
    std::printf("preview's first page (build, lay out, draw): %.3f s\n", firstPage);
    std::printf("peak RSS: %.1f MB before, %.1f MB after the floor, %.1f MB after the report; "
                "laid-out pages hold %.1f MB of heap (no page images)\n",
                rss0, rssFloor, rssOurs, heldMb);
    LRepGridF = nullptr;
    return 0;
}
