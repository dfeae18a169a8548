#include <benchmark/benchmark.h>

#include "Cp1251File.h"

// A template of a few thousand lines must load at once: splitting and decoding is its first step.
static void BM_SplitCp1251Lines(benchmark::State& state) {
    QByteArray bytes;
    const QByteArray line =
        platdoc::ToCp1251(QStringLiteral("Ячейка=Плательщик ИНН 7701234567\r\n"));
    for (int i = 0; i < state.range(0); ++i) {
        bytes.append(line);
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(platdoc::SplitCp1251Lines(bytes));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_SplitCp1251Lines)->Arg(1000)->Arg(10000);

BENCHMARK_MAIN();
