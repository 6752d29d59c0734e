/*
 * Times text::formatFloat on one grouped two-decimal pattern, with a value that grows on each
 * pass.
 */
#include "platform/text/Numbers.h"

#include <benchmark/benchmark.h>

static void FormatFloat(benchmark::State& state)
{
    double v = 0.001;
    for (auto _ : state) {
        benchmark::DoNotOptimize(text::formatFloat(QStringLiteral("#,##0.00"), v));
        v += 1.37;
    }
}
BENCHMARK(FormatFloat);

BENCHMARK_MAIN();
