// Peak memory of printing a long table: "platdoc render" prints the benchmarks' long report (one
// table repeating its data row over the CSV rows, 8 Cyrillic columns, one to three lines a cell,
// the header row repeated, "Страница N" in the footer, A4) to PDF, each size in a child process
// of its own whose peak resident memory the kernel reports (wait4). Prints the peak of each size,
// what every further 1,000 rows add, and the goals: under 250 MiB at 100,000 rows and under
// 500 MiB at 1,000,000. PLATDOC_BENCH_ROWS="10000,100000,1000000" chooses the sizes (1,000,000
// takes some minutes and is left out unless asked for); PLATDOC_BENCH_DIR keeps the CSV files
// and the PDFs there, to compare the text of two builds with pdftotext.
#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "BenchChild.h"
#include "Cp1251File.h"
#include "ReportWorkload.h"

namespace {

using namespace platdoc;
using namespace platdoc::bench;

struct TRun {
    double Seconds = 0, CpuSeconds = 0, PeakMiB = 0;
    int Pages = 0;
};

std::map<int, TRun>& Runs() {
    static std::map<int, TRun> runs;
    return runs;
}

QString WorkDir() {
    const QString kept = qEnvironmentVariable("PLATDOC_BENCH_DIR");
    if (!kept.isEmpty()) {
        QDir().mkpath(kept);
        return kept;
    }
    static QTemporaryDir dir;
    return dir.path();
}

void BM_RenderPeakMemory(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const QString dir = WorkDir();
    const QString csv = CsvFile(dir, rows);
    const QString tpl = dir + QStringLiteral("/report.tpl");
    WriteCp1251Lines(tpl, ReportTemplate());
    const QString pdf = dir + QStringLiteral("/render-%1.pdf").arg(rows);
    const std::vector<std::string> argv{
        PLATDOC_BINARY,           "render", tpl.toStdString(), "--data",
        "Q=" + csv.toStdString(), "--pdf",  pdf.toStdString()};
    for (auto _ : state) {
        TRun run;
        std::string output;
        TChildUsage usage;
        const auto start = std::chrono::steady_clock::now();
        if (!RunChildProcess(argv, output, usage)) {
            state.SkipWithError("the render command failed");
            return;
        }
        run.Seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        run.CpuSeconds = usage.CpuSeconds;
        run.PeakMiB = usage.PeakMiB;
        run.Pages = PdfPages(pdf);
        if (qEnvironmentVariableIsEmpty("PLATDOC_BENCH_DIR")) {
            QFile::remove(pdf);
        }
        Runs()[rows] = run;
        state.SetIterationTime(run.Seconds);
        state.counters["peak_MiB"] = run.PeakMiB;
        state.counters["pages"] = run.Pages;
    }
}

void PrintSummary() {
    std::printf("\n%-9s %9s %9s %10s %8s %18s\n", "rows", "wall s", "cpu s", "peak MiB", "pages",
                "KiB / 1,000 rows");
    const TRun* previous = nullptr;
    int previousRows = 0;
    for (const auto& [rows, run] : Runs()) {
        std::printf("%-9d %9.2f %9.2f %10.1f %8d", rows, run.Seconds, run.CpuSeconds, run.PeakMiB,
                    run.Pages);
        if (previous) {
            std::printf(" %18.1f", (run.PeakMiB - previous->PeakMiB) * 1024.0 /
                                       ((rows - previousRows) / 1000.0));
        }
        std::printf("\n");
        previous = &run;
        previousRows = rows;
    }
    for (const auto& [rows, limit] : std::map<int, double>{{100000, 250}, {1000000, 500}}) {
        const auto it = Runs().find(rows);
        if (it != Runs().end()) {
            std::printf("goal at %d rows: under %.0f MiB: %.1f MiB, %s\n", rows, limit,
                        it->second.PeakMiB, it->second.PeakMiB < limit ? "met" : "NOT met");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication core(argc, argv);
    std::vector<int> sizes{10000, 100000};
    if (const char* chosen = std::getenv("PLATDOC_BENCH_ROWS")) {
        sizes.clear();
        for (const QString& size : QString::fromUtf8(chosen).split(QLatin1Char(','))) {
            sizes.push_back(size.toInt());
        }
    }
    for (int size : sizes) {
        benchmark::RegisterBenchmark("render_peak_memory", BM_RenderPeakMemory)
            ->Arg(size)
            ->Iterations(1)
            ->UseManualTime()
            ->Unit(benchmark::kSecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    PrintSummary();
    return 0;
}
