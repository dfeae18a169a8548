// What the progress bar of a window costs a long render: the report of the benchmarks with
// 10,000 rows rendered to PDF in this process, by turns without a host and with the host a
// window gives its job (the gauge and its text on a shown window, the window's events handled
// between rows about 25 times a second). Runs alternate so that both see the same machine;
// the minimum CPU time of each is kept. Prints both, the ratio (at most 1.01) and how often the
// window's events were handled.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "Cp1251File.h"
#include "CsvData.h"
#include "RenderJob.h"
#include "ReportWorkload.h"
#include "WindowRunHost.h"

namespace {

using namespace platdoc;
using namespace platdoc::bench;

double Seconds(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double CpuSeconds() {
    return Seconds(CLOCK_PROCESS_CPUTIME_ID);
}

// The clerk says yes to the large result.
class TBenchHost : public TWindowRunHost {
  public:
    using TWindowRunHost::TWindowRunHost;
    bool GoOn(const QString&, const QString&, const QString&) override { return true; }
    void Progress(const QString& text, int position, int maximum) override {
        TWindowRunHost::Progress(text, position, maximum);
        ++Calls;
    }
    int Calls = 0;
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10000;
    const int turns = argc > 2 ? std::atoi(argv[2]) : 3;
    QTemporaryDir dir;
    const QString tpl = dir.filePath(QStringLiteral("report.tpl"));
    if (!WriteCp1251Lines(tpl, ReportTemplate())) {
        return 1;
    }
    TDiagnostics read;
    const TCsvTable table = ReadCsvFile(CsvFile(dir.path(), rows), read);

    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* text = new QLabel(&window);
    auto* gauge = new QProgressBar(&window);
    layout->addWidget(text);
    layout->addWidget(gauge);
    window.resize(300, 100);
    window.show();
    QApplication::processEvents();

    double bare = 1e9, hosted = 1e9;
    int pumps = 0, pages = 0, calls = 0;
    for (int turn = 0; turn < turns; ++turn) {
        for (const bool withHost : {false, true}) {
            TRenderJob job;
            job.TemplateName = tpl;
            job.DataSources[QStringLiteral("Q")] = CsvDataSource(table, QStringLiteral("Q"));
            job.PdfFile = dir.filePath(QStringLiteral("report.pdf"));
            TBenchHost host(text, gauge);
            if (withHost) {
                job.Host = &host;
            }
            const double start = CpuSeconds();
            const TRenderResult result = RunRenderJob(job);
            const double spent = CpuSeconds() - start;
            if (!result.Ok) {
                for (const TDiagnostic& finding : result.Diagnostics) {
                    std::fprintf(stderr, "%s\n", qPrintable(finding.Text()));
                }
                return 1;
            }
            pages = result.Pages;
            if (withHost) {
                hosted = std::min(hosted, spent);
                pumps = host.Pumps();
                calls = host.Calls;
            } else {
                bare = std::min(bare, spent);
            }
            std::printf("turn %d %-12s cpu %.3f s\n", turn + 1,
                        withHost ? "window host" : "no host", spent);
        }
    }
    // The host's own share, apart from the noise of whole runs: as many calls as a run makes,
    // moving through one phase, and as many rounds of the window's events, each timed alone.
    double perCall = 1e9, perPump = 1e9;
    for (int turn = 0; turn < turns; ++turn) {
        TWindowRunHost host(text, gauge);
        const double start = CpuSeconds();
        for (int i = 0; i < calls; ++i) {
            host.Progress(QStringLiteral("идет вставка выборки в таблицу..."), i, calls);
        }
        perCall = std::min(perCall, (CpuSeconds() - start) / std::max(1, calls));
        const double pumpStart = CpuSeconds();
        for (int i = 0; i < 100; ++i) {
            gauge->setValue(i % 100);
            QApplication::processEvents();
        }
        perPump = std::min(perPump, (CpuSeconds() - pumpStart) / 100);
    }
    const double inHost = (perCall * calls + perPump * pumps) / std::max(1e-9, bare);
    const double ratio = hosted / std::max(1e-9, bare);
    std::printf(
        "%d rows, %d pages: cpu %.3f s without a host, %.3f s with the window's "
        "progress (events handled %d times): x%.4f (at most x1.01: %s)\n",
        rows, pages, bare, hosted, pumps, ratio, ratio <= 1.01 ? "met" : "NOT MET");
    std::printf("time in the window's progress (%d calls): %.3f%% of the run (at most 1%%: %s)\n",
                calls, inHost * 100, inHost <= 0.01 ? "met" : "NOT MET");
    return 0;
}
