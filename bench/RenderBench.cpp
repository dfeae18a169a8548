// The render command as users run it: "platdoc render" prints a template whose table repeats its
// data row over 1,000, 10,000 and 100,000 CSV rows (8 columns of Cyrillic text, one to three
// words a cell and more in every seventh row, 8 pt Arial, so that cells take one to three lines;
// the header row repeated on every page, "Страница N" in the footer, A4 portrait) to PDF. Beside
// it the same CSV as a QTextDocument HTML table printed to PDF through QPrinter, in the same
// run. Every run is a child process of its own, so its CPU time and peak resident memory are its
// own (getrusage of the child). Prints wall time, CPU time and peak memory of each run and the
// ratios against the QTextDocument route and between the sizes.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTextStream>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "BenchChild.h"
#include "Cp1251File.h"
#include "RenderCommand.h"
#include "ReportWorkload.h"

namespace {

using namespace platdoc;
using namespace platdoc::bench;
using Clock = std::chrono::steady_clock;

constexpr double kColMm = 19.54;        // a template column as wide in the HTML table
constexpr double kPrintableMm = 180.7;  // A4 within the template's margins

// The QTextDocument route, in this process: the CSV as an HTML table with a repeated header.
int PrintHtml(const QString& csv, const QString& pdf) {
    QFile file(csv);
    if (!file.open(QIODevice::ReadOnly)) {
        return 1;
    }
    const TCsvTable table = ParseCsv(QString::fromUtf8(file.readAll()));
    QString html =
        QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\"><thead><tr>");
    // Percent of the printable width, which the printer's page gives at print time.
    const QString width =
        QStringLiteral(" width=\"%1%\"").arg(kColMm / kPrintableMm * 100, 0, 'f', 1);
    for (int c = 1; c <= kCols; ++c) {
        html += QStringLiteral("<th%1>Графа %2</th>").arg(width).arg(c);
    }
    html += QStringLiteral("</tr></thead>");
    for (const QStringList& row : table.Rows) {
        html += QStringLiteral("<tr>");
        for (const QString& cell : row) {
            html += QStringLiteral("<td>") + cell.toHtmlEscaped() + QStringLiteral("</td>");
        }
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");
    QTextDocument document;
    document.setDefaultFont(QFont(QStringLiteral("Arial"), kFontPt));
    QPrinter printer(QPrinter::HighResolution);
    printer.setResolution(600);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    document.setHtml(html);
    document.print(&printer);
    return 0;
}

struct TRun {
    double Seconds = 0, CpuSeconds = 0, PeakMiB = 0;
    int Pages = 0;
};

std::map<std::pair<std::string, int>, TRun> GRuns;

// Runs a command as a child and takes its wall time, CPU time and peak memory.
bool RunChild(const std::vector<std::string>& argv, TRun& run) {
    const auto start = Clock::now();
    std::string output;
    bench::TChildUsage usage;
    const bool ok = bench::RunChildProcess(argv, output, usage);
    run.Seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.PeakMiB = usage.PeakMiB;
    run.CpuSeconds = usage.CpuSeconds;
    return ok;
}

// PLATDOC_BENCH_DIR keeps the template, the CSV files and the PDFs there, to compare the pages
// of two builds; otherwise they go to a temporary folder.
QString WorkDir() {
    const QString kept = qEnvironmentVariable("PLATDOC_BENCH_DIR");
    if (!kept.isEmpty()) {
        return kept;
    }
    static QTemporaryDir dir;
    return dir.path();
}

void Measure(benchmark::State& state, const std::string& route) {
    const int rows = static_cast<int>(state.range(0));
    const QString dir = WorkDir();
    const QString csv = CsvFile(dir, rows);
    const std::string pdf =
        (dir + QStringLiteral("/%1-%2.pdf").arg(QString::fromStdString(route)).arg(rows))
            .toStdString();
    std::vector<std::string> argv;
    if (route == "render") {
        const QString tpl = dir + QStringLiteral("/report.tpl");
        WriteCp1251Lines(tpl, ReportTemplate());
        argv = {PLATDOC_BINARY, "render", tpl.toStdString(), "--data", "Q=" + csv.toStdString(),
                "--pdf",        pdf};
    } else {
        argv = {"/proc/self/exe", "--html", csv.toStdString(), pdf};
    }
    for (auto _ : state) {
        TRun run;
        if (!RunChild(argv, run)) {
            state.SkipWithError("the run failed");
            return;
        }
        run.Pages = PdfPages(QString::fromStdString(pdf));
        if (qEnvironmentVariableIsEmpty("PLATDOC_BENCH_DIR")) {
            QFile::remove(QString::fromStdString(pdf));
        }
        GRuns[{route, rows}] = run;
        state.SetIterationTime(run.Seconds);
        state.counters["cpu_s"] = run.CpuSeconds;
        state.counters["peak_MiB"] = run.PeakMiB;
        state.counters["pages"] = run.Pages;
    }
}

void BM_PlatdocRender(benchmark::State& state) {
    Measure(state, "render");
}
BENCHMARK(BM_PlatdocRender)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

void BM_QTextDocumentHtmlTable(benchmark::State& state) {
    Measure(state, "html");
}
BENCHMARK(BM_QTextDocumentHtmlTable)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

double Ratio(double a, double b) {
    return b > 0 ? a / b : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--html") {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        return PrintHtml(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    }
    QCoreApplication core(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n%-8s %8s %10s %10s %10s %7s   %s\n", "rows", "route", "wall s", "cpu s",
                "peak MiB", "pages", "render / QTextDocument: wall, cpu, peak");
    for (const auto& [key, run] : GRuns) {
        std::printf("%-8d %8s %10.2f %10.2f %10.1f %7d", key.second, key.first.c_str(), run.Seconds,
                    run.CpuSeconds, run.PeakMiB, run.Pages);
        const auto html = GRuns.find({"html", key.second});
        if (key.first == "render" && html != GRuns.end()) {
            std::printf("   x%.2f, x%.2f, x%.2f", Ratio(run.Seconds, html->second.Seconds),
                        Ratio(run.CpuSeconds, html->second.CpuSeconds),
                        Ratio(run.PeakMiB, html->second.PeakMiB));
        }
        std::printf("\n");
    }
    const auto small = GRuns.find({"render", 10000});
    const auto large = GRuns.find({"render", 100000});
    if (small != GRuns.end() && large != GRuns.end()) {
        std::printf("render 100,000 / 10,000 rows: wall x%.2f, cpu x%.2f, peak memory x%.2f\n",
                    Ratio(large->second.Seconds, small->second.Seconds),
                    Ratio(large->second.CpuSeconds, small->second.CpuSeconds),
                    Ratio(large->second.PeakMiB, small->second.PeakMiB));
    }
    return 0;
}
