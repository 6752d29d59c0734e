// A data grid over 100,000 rows against a plain table view over a trivial model of the same size:
// the time to show the first screen and to scroll to the end. The grid should stay within twice the
// plain view's time.
#include "platform/dataset/MemTable.h"
#include "platform/ui/DBGrid.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QTableView>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Shared by the trivial model and the table in students(), so both views face the same number of
// rows. kCols has to match the eight fields defined there.
constexpr int kRows = 100000;
constexpr int kCols = 8;

// Stores nothing and computes a cell when asked, so the plain view's time is almost purely the
// view's own. Row 2, column 3 gives 2 * 8 + 3 = 19.
class TrivialModel : public QAbstractTableModel {
public:
    int rowCount(const QModelIndex& = {}) const override { return kRows; }
    int columnCount(const QModelIndex& = {}) const override { return kCols; }
    QVariant data(const QModelIndex& i, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        return QString::number(i.row() * kCols + i.column());
    }
};

// Built on the first call and then shared by every grid. The benchmarks call it before their timed
// part, otherwise the first DBGrid would be charged for filling 100,000 rows.
ds::MemTable& students()
{
    static std::unique_ptr<ds::MemTable> t = [] {
        auto m = std::make_unique<ds::MemTable>();
        m->addFieldDef("ID", db::FieldType::AutoInc);
        m->addFieldDef("StudentNo", db::FieldType::String, 12);
        m->addFieldDef("Name", db::FieldType::String, 20);
        m->addFieldDef("Sex", db::FieldType::String, 2);
        m->addFieldDef("BornDate", db::FieldType::Date);
        m->addFieldDef("Score", db::FieldType::Float);
        m->addFieldDef("ClassID", db::FieldType::Integer);
        m->addFieldDef("NoteText", db::FieldType::String, 40);
        m->createDataset();
        // Change logging and control updates are off while the rows go in, and both are turned
        // back on before the table is handed out, so grids see it in its normal state.
        m->setLogChanges(false);
        m->disableControls();
        // Row 401 gets number 2024000401, birth date 2011-02-06, score 60.1 and class 2.
        for (int i = 0; i < kRows; ++i)
            m->appendRecord({QVariant(), QStringLiteral("2024%1").arg(i, 6, 10, QLatin1Char('0')), QStringLiteral("学生%1").arg(i),
                             i % 2 ? QStringLiteral("男") : QStringLiteral("女"), QDate(2010, 1, 1).addDays(i % 3000),
                             60 + (i % 400) / 10.0, 1 + i % 40, QString()});
        m->enableControls();
        m->setLogChanges(true);
        m->first();
        return m;
    }();
    return *t;
}

struct Timing {
    double firstScreen = 0, scrollToEnd = 0;
};

// repaint() draws at once instead of queueing a paint, and processEvents() then runs what showing
// or scrolling has posted, so the clock stops after that work is done.
void paintNow(QTableView& v)
{
    v.viewport()->repaint();
    QApplication::processEvents();
}

Timing timeView(bool dataGrid)
{
    QElapsedTimer clock;
    Timing t;
    // Declared before the view, so the view is destroyed first and its model outlives it.
    TrivialModel trivial;
    // Started before the view is built: attaching the dataset or model counts towards the first
    // screen.
    clock.start();
    std::unique_ptr<QTableView> view;
    if (dataGrid) {
        auto g = std::make_unique<ui::DBGrid>();
        g->setDataset(&students());
        view = std::move(g);
    } else {
        view = std::make_unique<QTableView>();
        view->setModel(&trivial);
    }
    view->resize(1000, 700);
    view->show();
    paintNow(*view);
    t.firstScreen = double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    view->scrollToBottom();
    paintNow(*view);
    t.scrollToEnd = double(clock.nsecsElapsed()) / 1e6;
    return t;
}

void BM_Show(benchmark::State& state)
{
    students();
    for (auto _ : state) {
        const Timing t = timeView(state.range(0) != 0);
        // Timing is in milliseconds, while SetIterationTime expects seconds.
        state.SetIterationTime(t.firstScreen / 1e3);
    }
}
// Argument 0 is the plain view, 1 the DBGrid. Manual time is needed because timeView also scrolls
// and tears the view down, which mustn't count here.
BENCHMARK(BM_Show)->Arg(0)->Arg(1)->ArgName("dbgrid")->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ScrollToEnd(benchmark::State& state)
{
    students();
    for (auto _ : state) {
        const Timing t = timeView(state.range(0) != 0);
        state.SetIterationTime(t.scrollToEnd / 1e3);
    }
}
BENCHMARK(BM_ScrollToEnd)->Arg(0)->Arg(1)->ArgName("dbgrid")->UseManualTime()->Unit(benchmark::kMillisecond);

// Takes a copy because it sorts. Nine values give the fifth smallest; the list must not be empty.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    // Has to be set before QApplication is constructed, which picks the platform plugin. A value
    // from the environment wins.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // the ratio, from runs taken in turns so both see the same machine
    std::vector<double> gShow, gScroll, pShow, pScroll;
    students();
    for (int i = 0; i < 9; ++i) {
        const Timing p = timeView(false), g = timeView(true);
        pShow.push_back(p.firstScreen);
        pScroll.push_back(p.scrollToEnd);
        gShow.push_back(g.firstScreen);
        gScroll.push_back(g.scrollToEnd);
    }
    const double rs = median(gShow) / median(pShow), rc = median(gScroll) / median(pScroll);
    std::printf("%d rows: first screen DBGrid %.2f ms, QTableView %.2f ms, ratio %.2f\n", kRows, median(gShow), median(pShow), rs);
    std::printf("%d rows: scroll to end DBGrid %.2f ms, QTableView %.2f ms, ratio %.2f\n", kRows, median(gScroll), median(pScroll), rc);
    // Both ratios must hold for "met". The verdict is just printed; the exit code stays 0 either
    // way.
    std::printf("goal: at most 2.00 -> %s\n", rs <= 2.0 && rc <= 2.0 ? "met" : "NOT met");
    return 0;
}
