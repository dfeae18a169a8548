// Building a template's components when its table's data row is repeated for a large query
// result: the full fixture with 1,000 and 4,000 result rows. The time should grow with the
// rows, not with their square; the run prints the ratio per row of the larger to the smaller.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <cstdio>
#include <vector>

#include "Printer.h"
#include "TemplateLoader.h"
#include "WorkPlace.h"

namespace {

using namespace platdoc;

void BM_BuildWithExpansion(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    QStringList values;
    for (int i = 0; i < rows; ++i) {
        values << QStringLiteral("значение %1").arg(i);
    }
    ScopedPrinterMetrics metrics{TPrinterMetrics{}};
    for (auto _ : state) {
        TWorkPlace view;  // shows the sheet and owns it
        TSheet& sheet = view.Sheet();
        sheet.FullPage = false;
        sheet.SetOutScaleNet(false);
        sheet.SetScale(1);
        TTemplateLoader loader(&sheet);
        loader.OnApplyPaper = [](int, int) {};
        loader.ProcessMessages = nullptr;
        loader.LoadTemplate(QStringLiteral(PLATDOC_FIXTURE_DIR "/full.tpl"));
        FindQuery(loader.Queries, "Q")->OutVars.Find("A")->Values = values;
        FindQuery(loader.Queries, "P")->OutVars.Find("C")->Values = values;
        loader.BuildComponents();
        benchmark::DoNotOptimize(loader.Tables.front()->RowCount());
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_BuildWithExpansion)
    ->Arg(1000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

// Adds the ratio of the median time per row of the larger run to that of the smaller.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.aggregate_name == "median") {
                FMedians.push_back(run.GetAdjustedRealTime());
            }
        }
        if (FMedians.size() == 2) {
            std::printf("median per row, 4000 rows against 1000 rows: %.2f\n",
                        (FMedians[1] / 4000) / (FMedians[0] / 1000));
        }
    }

  private:
    std::vector<double> FMedians;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
