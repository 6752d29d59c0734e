// Export of a 50,000-row, 20-column grid's texts to a workbook through the workbook layer, against
// libxlsxwriter's constant-memory mode writing the same cells (the floor). Goal: at most 1.5x in time.
// Usage: bench_excel [rows]
#include "platform/excel/Address.h"
#include "platform/excel/Application.h"
#include "platform/excel/Workbook.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <xlsxwriter.h>
#include <malloc.h>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;
double since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }
constexpr int Cols = 20;

QString cellText(int r, int c) { return QStringLiteral("%1-%2学生").arg(r, 5, 10, QLatin1Char('0')).arg(c); }

size_t heapInUse() { return mallinfo2().uordblks; }
// Large blocks (big arrays) are mapped outside the heap: counted too, so the figure is the whole.
size_t mappedInUse() { return mallinfo2().hblkhd; }

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 50000;
    QTemporaryDir dir;

    // Ours: new workbook, "@" on A:IV, titles and texts, saved.
    size_t before = heapInUse();
    size_t peak = before;
    const size_t mappedBefore = mappedInUse();
    size_t mappedPeak = mappedBefore;
    auto t0 = Clock::now();
    {
        excel::Application xl;
        excel::Workbook* book = xl.addWorkbook();
        excel::Worksheet* s = book->sheet(1);
        s->setNumberFormat(*excel::parseRange(QStringLiteral("A:IV")), QStringLiteral("@"));
        for (int c = 1; c <= Cols; ++c)
            s->setValue(1, c, QStringLiteral("列%1").arg(c));
        for (int r = 2; r <= rows + 1; ++r)
            for (int c = 1; c <= Cols; ++c)
                s->setValue(r, c, cellText(r, c));
        peak = std::max(peak, heapInUse());
        mappedPeak = std::max(mappedPeak, mappedInUse());
        const double filled = since(t0);
        std::printf("filled in %.2f s\n", filled);
        book->saveAs(dir.filePath(QStringLiteral("ours.xlsx")));
        std::printf("saved in %.2f s\n", since(t0) - filled);
    }
    const double ours = since(t0);

    // The floor: libxlsxwriter, constant memory.
    t0 = Clock::now();
    {
        lxw_workbook_options opts{};
        opts.constant_memory = LXW_TRUE;
        opts.tmpdir = nullptr;
        const QByteArray path = dir.filePath(QStringLiteral("floor.xlsx")).toLocal8Bit();
        lxw_workbook* wb = workbook_new_opt(path.constData(), &opts);
        lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
        lxw_format* text = workbook_add_format(wb);
        format_set_num_format(text, "@");
        for (int c = 0; c < Cols; ++c)
            worksheet_write_string(ws, 0, lxw_col_t(c), QStringLiteral("列%1").arg(c + 1).toUtf8().constData(), text);
        for (int r = 1; r <= rows; ++r)
            for (int c = 0; c < Cols; ++c)
                worksheet_write_string(ws, lxw_row_t(r), lxw_col_t(c), cellText(r + 1, c + 1).toUtf8().constData(), text);
        workbook_close(wb);
    }
    const double floor = since(t0);
    std::printf("export %d x %d: workbook layer %.2f s, libxlsxwriter constant-memory %.2f s, ratio %.2f (goal <= 1.5)\n",
                rows, Cols, ours, floor, ours / floor);
    std::printf("heap held by the workbook before saving: %.1f MB\n", double(peak - before) / 1e6);
    std::printf("with mapped blocks: %.1f MB (%.0f bytes per cell)\n", double(peak - before + mappedPeak - mappedBefore) / 1e6,
                double(peak - before + mappedPeak - mappedBefore) / (double(rows + 1) * Cols));
    return 0;
}
