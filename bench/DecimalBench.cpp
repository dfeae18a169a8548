/*
 * Measures three text-based money operations: spelling an amount in words, adding up decimal
 * strings and fixed two-digit formatting. Each benchmark builds the same 1000 amounts before its
 * timed loop, so generating them costs nothing in the result, and reports throughput per amount
 * rather than per pass over the list.
 */
#include <benchmark/benchmark.h>

#include <QStringList>
#include <random>

#include "DecimalText.h"
#include "MoneyFormat.h"
#include "MoneyWords.h"

// Amounts as a payment-order list holds them: up to twelve integer digits and two fraction
// digits, some negative. The same inputs for every run.
static QStringList SampleAmounts(int count) {
    // The constant seed makes the sequence repeat from run to run.
    std::mt19937 engine(7);
    std::uniform_int_distribution<long long> integer(0, 999999999999LL);
    std::uniform_int_distribution<int> cents(0, 99);
    QStringList amounts;
    for (int i = 0; i < count; ++i) {
        // Shifting by 0 to 35 bits varies the length: 999999999999 stays twelve digits at shift 0
        // and becomes 29 at shift 35.
        const long long units = integer(engine) >> (engine() % 36);
        QString text =
            QStringLiteral("%1.%2").arg(units).arg(cents(engine), 2, 10, QLatin1Char('0'));
        if (i % 5 == 0) {
            text.prepend(QLatin1Char('-'));
        }
        amounts << text;
    }
    return amounts;
}

static void BM_MoneyToWords(benchmark::State& state) {
    const QStringList amounts = SampleAmounts(1000);
    for (auto _ : state) {
        for (const QString& amount : amounts) {
            benchmark::DoNotOptimize(platdoc::MoneyToWords(amount, platdoc::ctRUB, 2));
        }
    }
    state.SetItemsProcessed(state.iterations() * amounts.size());
}
BENCHMARK(BM_MoneyToWords)->Repetitions(5)->ReportAggregatesOnly(true);

static void BM_AddDecimalTexts(benchmark::State& state) {
    const QStringList amounts = SampleAmounts(1000);
    for (auto _ : state) {
        // Restarting from zero keeps the operands' size equal between iterations; within one,
        // every addition needs the previous sum, so only the final one is kept alive.
        QString sum = QStringLiteral("0");
        for (const QString& amount : amounts) {
            sum = platdoc::AddDecimalTexts(sum, amount);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * amounts.size());
}
BENCHMARK(BM_AddDecimalTexts)->Repetitions(5)->ReportAggregatesOnly(true);

static void BM_FormatFixedText(benchmark::State& state) {
    const QStringList amounts = SampleAmounts(1000);
    for (auto _ : state) {
        for (const QString& amount : amounts) {
            benchmark::DoNotOptimize(platdoc::FormatFixedText(amount, 2));
        }
    }
    state.SetItemsProcessed(state.iterations() * amounts.size());
}
BENCHMARK(BM_FormatFixedText)->Repetitions(5)->ReportAggregatesOnly(true);

BENCHMARK_MAIN();
