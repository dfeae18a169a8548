// Breaking one unbroken word of 32,000 and 100,000 characters into the lines of a label 60 mm
// wide at 600 dpi: the time grows with the length, not with its square.
#include <benchmark/benchmark.h>
#include <QFont>
#include <QGuiApplication>

#include "TextBox.h"

namespace {

using namespace platdoc;

void BM_BreakLongWord(benchmark::State& state) {
    const TTextMeasure measure(QFont(QStringLiteral("Arial"), 10));
    const TTextWrapper wrapper(measure, 0, 1417);
    const QString word(static_cast<int>(state.range(0)), QChar(0x0416));
    for (auto _ : state) {
        benchmark::DoNotOptimize(wrapper.Wrap(word));
    }
    state.SetComplexityN(state.range(0));
}

BENCHMARK(BM_BreakLongWord)
    ->Arg(32000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
