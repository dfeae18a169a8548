// A long report end to end: a table whose data row expanded over 10,000 and 100,000 result rows
// (8 columns of Cyrillic text wrapping into two or three lines, a header row repeated on every
// page) is built on the editor's sheet, paginated and printed to PDF at 600 dpi. Beside it the
// same 10,000 rows as a QTextDocument HTML table printed to PDF, as a Qt developer would
// otherwise write it. Reports the time and the peak resident memory of each run, and the
// ratios: the 100,000-row run must stay within 12 times the 10,000-row run.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTextDocument>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>

#include "BrixTable.h"
#include "Paginator.h"
#include "Printer.h"
#include "WorkPlace.h"

namespace {

using namespace platdoc;

constexpr int kCols = 8;

const QStringList& Words() {
    static const QStringList words = {"платежное", "поручение", "получатель", "банк",
                                      "счет",      "сумма",     "назначение", "договор",
                                      "поставка",  "товаров",   "налог",      "стоимость",
                                      "Москва",    "филиал",    "операция",   "очередность"};
    return words;
}

QString CellText(int row, int col) {
    QString text;
    const int words = 3 + (row + col) % 3;
    for (int i = 0; i < words; ++i) {
        text += Words()[(row * 7 + col * 3 + i) % Words().size()] + ' ';
    }
    return text + QString::number(row);
}

// Peak resident set since the last reset, in MiB (Linux: VmHWM, reset through clear_refs).
void ResetPeakMemory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double PeakMemoryMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::stod(line.substr(6)) / 1024.0;
        }
    }
    return 0;
}

struct TRun {
    double Seconds = 0;
    double PeakMiB = 0;
    int Pages = 0;
};
std::map<std::string, TRun> GRuns;

// The sheet as the template builder leaves it after expanding the data row.
void BuildSheet(TWorkPlace& sheet, int dataRows) {
    sheet.FullPage = false;
    sheet.NetTotal = 100;
    sheet.SetOutScaleNet(false);
    // Layout is in printer pixels; at the smallest scale the sheet's images stay small, so the
    // figures are the pagination's and not a screen image of a table thousands of pages long.
    sheet.SetScale(1);
    sheet.FooterHeight = 2;
    sheet.SetFooterStr(QStringLiteral("Страница {Нумерация_страниц(1,1)}"));
    sheet.UpdateMetrics();
    auto* table = new TBrixTable(&sheet);
    table->SetColCount(kCols);
    for (int c = 0; c < kCols; ++c) {
        table->ColGridWidth[c] = 4;
    }
    table->UpdateColumnWidths();
    table->BeginUpdate();
    table->SetRowCount(dataRows + 1);
    for (int c = 0; c < kCols; ++c) {
        table->GetCell(c, 0)->SetText(QStringLiteral("Графа %1").arg(c + 1));
    }
    for (int r = 1; r <= dataRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
            table->GetCell(c, r)->SetText(CellText(r, c));
        }
    }
    table->RepeatHeader = true;
    table->HeaderFirst = table->HeaderLast = 1;
    table->LayoutDirty = true;
    table->EndUpdate();
}

void BM_PaginateAndPrint(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    ScopedPrinterMetrics metrics(TPrinterMetrics{});
    QTemporaryDir dir;
    for (auto _ : state) {
        ResetPeakMemory();
        const auto start = std::chrono::steady_clock::now();
        Printer().SetPdfOutput(dir.filePath("report.pdf"));
        TWorkPlace sheet;
        BuildSheet(sheet, rows);
        QWidget parking;
        TPaginator paginator(&parking);
        TPaginationSource source;
        source.Sheet = &sheet;
        paginator.Paginate(source);
        paginator.PrintPages(1);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        TRun& run = GRuns["generator " + std::to_string(rows)];
        run = TRun{seconds, PeakMemoryMiB(), paginator.PageCount()};
        state.SetIterationTime(seconds);
        state.counters["pages"] = run.Pages;
        state.counters["peak_MiB"] = run.PeakMiB;
    }
}
BENCHMARK(BM_PaginateAndPrint)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

void BM_QTextDocumentHtmlTable(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    QTemporaryDir dir;
    for (auto _ : state) {
        ResetPeakMemory();
        const auto start = std::chrono::steady_clock::now();
        QString html = QStringLiteral(
            "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\"><thead><tr>");
        for (int c = 0; c < kCols; ++c) {
            html += QStringLiteral("<th>Графа %1</th>").arg(c + 1);
        }
        html += QStringLiteral("</tr></thead>");
        for (int r = 1; r <= rows; ++r) {
            html += QStringLiteral("<tr>");
            for (int c = 0; c < kCols; ++c) {
                html += QStringLiteral("<td>") + CellText(r, c).toHtmlEscaped() +
                        QStringLiteral("</td>");
            }
            html += QStringLiteral("</tr>");
        }
        html += QStringLiteral("</table>");
        QTextDocument document;
        document.setDefaultFont(QFont(QStringLiteral("Arial"), 10));
        document.setHtml(html);
        QPrinter printer(QPrinter::HighResolution);
        printer.setResolution(600);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("html.pdf"));
        printer.setPageSize(QPageSize(QPageSize::A4));
        document.print(&printer);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        TRun& run = GRuns["qtextdocument " + std::to_string(rows)];
        run = TRun{seconds, PeakMemoryMiB(), document.pageCount()};
        state.SetIterationTime(seconds);
        state.counters["pages"] = run.Pages;
        state.counters["peak_MiB"] = run.PeakMiB;
    }
}
BENCHMARK(BM_QTextDocumentHtmlTable)
    ->Arg(10000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\n%-22s %10s %10s %8s\n", "run", "seconds", "peak MiB", "pages");
    for (const auto& [name, run] : GRuns) {
        std::printf("%-22s %10.2f %10.1f %8d\n", name.c_str(), run.Seconds, run.PeakMiB, run.Pages);
    }
    const auto small = GRuns.find("generator 10000");
    const auto large = GRuns.find("generator 100000");
    const auto html = GRuns.find("qtextdocument 10000");
    if (small != GRuns.end() && large != GRuns.end() && small->second.Seconds > 0) {
        const double ratio = large->second.Seconds / small->second.Seconds;
        std::printf("100,000 / 10,000 rows: time x%.2f (at most x12: %s), peak memory x%.2f\n",
                    ratio, ratio <= 12 ? "met" : "NOT MET",
                    large->second.PeakMiB / std::max(1.0, small->second.PeakMiB));
    }
    if (small != GRuns.end() && html != GRuns.end() && html->second.Seconds > 0) {
        std::printf("10,000 rows, generator / QTextDocument: time x%.2f, peak memory x%.2f\n",
                    small->second.Seconds / html->second.Seconds,
                    small->second.PeakMiB / std::max(1.0, html->second.PeakMiB));
    }
    return 0;
}
