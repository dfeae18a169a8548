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

namespace {

// Lines as a long report's document file holds them: keys, numbers and Cyrillic texts.
QStringList DocumentLines(int count) {
    const QStringList kinds{
        QStringLiteral("@#^cell:"),
        QStringLiteral("Плательщик ООО \"Ромашка\" ИНН 7701234567 КПП 770101001"),
        QStringLiteral("12345.67"),
        QStringLiteral("Назначение платежа: оплата по счету № 17 от 05.01.2001, НДС не облагается"),
        QStringLiteral("0"),
        QStringLiteral("Times New Roman")};
    QStringList lines;
    lines.reserve(count);
    for (int i = 0; i < count; ++i) {
        lines << kinds[i % kinds.size()] + QString::number(i);
    }
    return lines;
}

}  // namespace

// Writing a long report's document file: every line to the code page, joined with CR LF.
static void BM_JoinCp1251Lines(benchmark::State& state) {
    const QStringList lines = DocumentLines(static_cast<int>(state.range(0)));
    qsizetype size = 0;
    for (auto _ : state) {
        const QByteArray bytes = platdoc::JoinCp1251Lines(lines);
        size = bytes.size();
        benchmark::DoNotOptimize(bytes.constData());
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_JoinCp1251Lines)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Reading it back: split into lines and decoded.
static void BM_SplitDocumentLines(benchmark::State& state) {
    const QByteArray bytes =
        platdoc::JoinCp1251Lines(DocumentLines(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        benchmark::DoNotOptimize(platdoc::SplitCp1251Lines(bytes));
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_SplitDocumentLines)->Arg(1000000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
