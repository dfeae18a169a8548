// Laying out and drawing a big table: 2,000 rows x 6 columns of Cyrillic text that wraps into
// two or three lines per cell, on the fallback A4 page at 600 dpi shown at Scale 100.
#include <benchmark/benchmark.h>
#include <QApplication>

#include "BrixTable.h"
#include "Printer.h"
#include "WorkPlace.h"

namespace {

using namespace platdoc;

constexpr int kRows = 2000;
constexpr int kCols = 6;

QString CellText(int row, int col) {
    static const QStringList words = {"платеж",   "поручение", "получатель", "банк",
                                      "счет",     "сумма",     "назначение", "договор",
                                      "поставка", "товаров",   "налог",      "стоимость"};
    QString text;
    for (int i = 0; i < 4; ++i) {
        text += words[(row * 7 + col * 3 + i) % words.size()] + ' ';
    }
    return text + QString::number(row * kCols + col);
}

struct BigTable {
    BigTable() : Metrics(TPrinterMetrics{}) {
        Place.UpdateMetrics();
        Table = Place.NewTable();
        Table->SetColCount(kCols);
        for (int c = 0; c < kCols; ++c) {
            Table->ColGridWidth[c] = 6;
        }
        Table->UpdateColumnWidths();
        Table->BeginUpdate();
        Table->SetRowCount(kRows);
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kCols; ++c) {
                Table->GetCell(c, r)->SetText(CellText(r, c));
            }
        }
        Table->UpdateLock = false;
    }
    ScopedPrinterMetrics Metrics;
    TWorkPlace View;  // shows the sheet and owns it
    TSheet& Place = View.Sheet();
    TSheetTable* Table;
};

BigTable* GShared = nullptr;

BigTable& Shared() {
    if (!GShared) {
        GShared = new BigTable();
    }
    return *GShared;
}

// Bulk filling as the template reader does it, up to the one layout and drawing at the end.
void BM_FillLayoutAndRender(benchmark::State& state) {
    ScopedPrinterMetrics metrics(TPrinterMetrics{});
    for (auto _ : state) {
        TWorkPlace view;
        TSheet& place = view.Sheet();
        place.UpdateMetrics();
        TSheetTable* table = place.NewTable();
        table->SetColCount(kCols);
        for (int c = 0; c < kCols; ++c) {
            table->ColGridWidth[c] = 6;
        }
        table->UpdateColumnWidths();
        table->BeginUpdate();
        table->SetRowCount(kRows);
        for (int r = 0; r < kRows; ++r) {
            for (int c = 0; c < kCols; ++c) {
                table->GetCell(c, r)->SetText(CellText(r, c));
            }
        }
        table->EndUpdate();
        benchmark::DoNotOptimize(table->PrnHeight);
    }
    state.counters["cells"] = kRows * kCols;
}

// A full layout with every cell re-wrapped.
void BM_Layout(benchmark::State& state) {
    BigTable& big = Shared();
    for (auto _ : state) {
        big.Table->LayoutDirty = true;
        big.Table->Layout();
        benchmark::DoNotOptimize(big.Table->PrnHeight);
    }
    state.counters["rows_per_s"] =
        benchmark::Counter(kRows, benchmark::Counter::kIsIterationInvariantRate);
}

// Repainting the laid-out table: a layout without re-wrapping and the drawing walk; the screen
// is drawn only where it is exposed.
void BM_Paint(benchmark::State& state) {
    BigTable& big = Shared();
    big.Table->Layout();
    for (auto _ : state) {
        big.Table->Repaint();
    }
}

BENCHMARK(BM_FillLayoutAndRender)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(BM_Layout)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_Paint)->Unit(benchmark::kMillisecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete GShared;
    return 0;
}
