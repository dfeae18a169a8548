// A long report end to end: a template whose table data row expands over 10,000 and over
// 100,000 result rows (8 columns of Cyrillic text wrapping into two or three lines, the header
// row repeated on every page, a page number in the footer) is built, paginated and printed to
// PDF at 600 dpi. Beside it the same 10,000 rows as a QTextDocument HTML table printed to PDF,
// as a Qt developer would otherwise write it. Every run happens in a child process of its own so
// that its peak resident memory is its own. Prints time (with the build, paginate and print
// phases) and peak memory of each run, and the ratios: the 100,000-row run must stay within 12
// times the 10,000-row run.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>

#include "BenchChild.h"
#include "Cp1251File.h"
#include "Paginator.h"
#include "Printer.h"
#include "ReportWorkload.h"
#include "TemplateLoader.h"
#include "WorkPlace.h"

namespace {

using namespace platdoc;
using bench::kCols;
using bench::PdfPages;
using Clock = std::chrono::steady_clock;

QString CellText(int row, int col) {
    static const QStringList words = {"платежное", "поручение", "получатель", "банк",
                                      "счет",      "сумма",     "назначение", "договор",
                                      "поставка",  "товаров",   "налог",      "стоимость",
                                      "Москва",    "филиал",    "операция",   "очередность"};
    QString text;
    const int count = 3 + (row + col) % 3;
    for (int i = 0; i < count; ++i) {
        text += words[(row * 7 + col * 3 + i) % words.size()] + ' ';
    }
    return text + QString::number(row);
}

double Since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// One run in this process; prints "seconds build paginate print pages".
int RunChild(const QString& kind, int rows) {
    QTemporaryDir dir;
    const QString pdf = dir.filePath("report.pdf");
    const auto start = Clock::now();
    double build = 0, paginate = 0;
    if (kind == QStringLiteral("generator")) {
        ScopedPrinterMetrics metrics(TPrinterMetrics{});
        Printer().SetPdfOutput(pdf);
        const QString file = dir.filePath("report.tpl");
        WriteCp1251Lines(file, bench::ReportTemplate(10));
        TWorkPlace view;  // shows the sheet and owns it
        TSheet& sheet = view.Sheet();
        sheet.FullPage = false;
        sheet.SetOutScaleNet(false);
        // Layout is in printer pixels; at the smallest scale the sheet's image of a table
        // thousands of pages long stays small, as the editor would need to keep it.
        sheet.SetScale(1);
        TTemplateLoader loader(&sheet);
        loader.OnApplyPaper = [](int, int) {};
        loader.ProcessMessages = nullptr;
        if (!loader.LoadTemplate(file)) {
            return 1;
        }
        TQue* query = FindQuery(loader.Queries, QStringLiteral("Q"));
        for (int c = 1; c <= kCols; ++c) {
            QStringList values;
            values.reserve(rows);
            for (int r = 1; r <= rows; ++r) {
                values << CellText(r, c);
            }
            query->OutVars.Find(QStringLiteral("A%1").arg(c))->Values = values;
        }
        loader.BuildComponents();
        build = Since(start);

        TPaginator paginator;
        const TPaginationSource source = loader.PaginationSource();
        paginator.Paginate(source);
        paginate = Since(start) - build;
        paginator.PrintPages(1);
    } else {
        QString html = QStringLiteral(
            "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\"><thead><tr>");
        for (int c = 1; c <= kCols; ++c) {
            html += QStringLiteral("<th>Графа %1</th>").arg(c);
        }
        html += QStringLiteral("</tr></thead>");
        for (int r = 1; r <= rows; ++r) {
            html += QStringLiteral("<tr>");
            for (int c = 1; c <= kCols; ++c) {
                html += QStringLiteral("<td>") + CellText(r, c).toHtmlEscaped() +
                        QStringLiteral("</td>");
            }
            html += QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table>");
        QTextDocument document;
        document.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
        document.setHtml(html);
        build = Since(start);
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(600);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setPageSize(QPageSize(QPageSize::A4));
        document.print(&printer);
    }
    const double total = Since(start);
    std::printf("%.3f %.3f %.3f %.3f %d\n", total, build, paginate, total - build - paginate,
                PdfPages(pdf));
    return 0;
}

struct TRun {
    double Seconds = 0, Build = 0, Paginate = 0, Print = 0;
    double CpuSeconds = 0;  // user and system time of the child: what a loaded machine skews least
    double PeakMiB = 0;
    int Pages = 0;
};
std::map<std::string, TRun> GRuns;

// Runs this program as a child for one run and takes its figures and its peak memory.
bool RunInChild(const char* kind, int rows, TRun& run) {
    std::string text;
    bench::TChildUsage usage;
    if (!bench::RunChildProcess({"/proc/self/exe", "--child", kind, std::to_string(rows)}, text,
                                usage)) {
        return false;
    }
    run.PeakMiB = usage.PeakMiB;
    run.CpuSeconds = usage.CpuSeconds;
    return std::sscanf(text.c_str(), "%lf %lf %lf %lf %d", &run.Seconds, &run.Build, &run.Paginate,
                       &run.Print, &run.Pages) == 5;
}

void Measure(benchmark::State& state, const char* kind) {
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        TRun run;
        if (!RunInChild(kind, rows, run)) {
            state.SkipWithError("the run failed");
            return;
        }
        GRuns[std::string(kind) + " " + std::to_string(rows)] = run;
        state.SetIterationTime(run.Seconds);
        state.counters["pages"] = run.Pages;
        state.counters["peak_MiB"] = run.PeakMiB;
        state.counters["cpu_s"] = run.CpuSeconds;
    }
}

void BM_TemplatePaginatePrint(benchmark::State& state) {
    Measure(state, "generator");
}
BENCHMARK(BM_TemplatePaginatePrint)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

void BM_QTextDocumentHtmlTable(benchmark::State& state) {
    Measure(state, "html");
}
BENCHMARK(BM_QTextDocumentHtmlTable)
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 4 && std::string(argv[1]) == "--child") {
        QApplication app(argc, argv);
        return RunChild(QString::fromLocal8Bit(argv[2]), std::atoi(argv[3]));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n%-18s %9s %9s %9s %9s %9s %10s %7s\n", "run", "seconds", "cpu", "build",
                "paginate", "print", "peak MiB", "pages");
    for (const auto& [name, run] : GRuns) {
        std::printf("%-18s %9.2f %9.2f %9.2f %9.2f %9.2f %10.1f %7d\n", name.c_str(), run.Seconds,
                    run.CpuSeconds, run.Build, run.Paginate, run.Print, run.PeakMiB, run.Pages);
    }
    const auto small = GRuns.find("generator 10000");
    const auto large = GRuns.find("generator 100000");
    const auto html = GRuns.find("html 10000");
    if (small != GRuns.end() && large != GRuns.end() && small->second.Seconds > 0) {
        const double ratio = large->second.Seconds / small->second.Seconds;
        const double cpu = large->second.CpuSeconds / std::max(1e-9, small->second.CpuSeconds);
        std::printf(
            "100,000 / 10,000 rows: time x%.2f, cpu time x%.2f (at most x12: %s), peak "
            "memory x%.2f\n",
            ratio, cpu, std::max(ratio, cpu) <= 12 ? "met" : "NOT MET",
            large->second.PeakMiB / std::max(1.0, small->second.PeakMiB));
    }
    if (small != GRuns.end() && html != GRuns.end() && html->second.Seconds > 0) {
        std::printf("10,000 rows, generator / QTextDocument: time x%.2f, peak memory x%.2f\n",
                    small->second.Seconds / html->second.Seconds,
                    small->second.PeakMiB / std::max(1.0, html->second.PeakMiB));
    }
    return 0;
}
