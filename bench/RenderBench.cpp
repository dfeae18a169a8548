// The render command as users run it: "platdoc render" prints a template whose table repeats its
// data row over 1,000, 10,000 and 100,000 CSV rows (8 columns of Cyrillic text, one to three
// words a cell and more in every seventh row, 8 pt Arial, so that cells take one to three lines;
// the header row repeated on every page, "Страница N" in the footer, A4 portrait) to PDF. Beside
// it the same CSV as a QTextDocument HTML table printed to PDF through QPrinter, in the same
// run. Every run is a child process of its own, so its CPU time and peak resident memory are its
// own (getrusage of the child). Prints wall time, CPU time and peak memory of each run and the
// ratios against the QTextDocument route and between the sizes.
#include <benchmark/benchmark.h>
#include <unistd.h>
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

namespace {

using namespace platdoc;
using Clock = std::chrono::steady_clock;

constexpr int kCols = 8;
constexpr int kColGrid = 4;             // grid cells of 5/26 inch: 19.5 mm
constexpr double kColMm = 19.54;        // the same width for the HTML table
constexpr double kPrintableMm = 180.7;  // A4 within the template's margins
constexpr int kFontPt = 8;

QString CellText(int row, int col) {
    static const QStringList words = {"платежное", "поручение", "получатель", "банк",
                                      "счет",      "сумма",     "назначение", "договор",
                                      "поставка",  "товаров",   "налог",      "стоимость",
                                      "Москва",    "филиал",    "операция",   "очередность"};
    const int count = row % 7 == 0 ? 6 : 1 + (row + col) % 3;
    QStringList text;
    for (int i = 0; i < count; ++i) {
        text << words[(row * 7 + col * 3 + i) % words.size()];
    }
    return text.join(' ');
}

// clang-format off
QStringList ReportTemplate() {
    QStringList t;
    auto font = [&t] {
        t << "@#^font:" << "Arial" << QString::number(kFontPt) << "0" << "false" << "false"
          << "false" << "false" << "@#^end_font";
    };
    auto str = [&t](const QString& s) { t << "@#^str:" << s << "@#^end_str"; };
    t << "*** ZOL Template File ***";
    t << "@#^vars:" << "@#^end_vars" << "@#^styles:" << "@#^end_styles";
    t << "@#^iqueries:" << "@#^iquery:" << "Q" << "q" << "0" << "0";
    t << "@#^invars:" << "0" << "@#^end_invars" << "@#^outvars:" << QString::number(kCols);
    for (int c = 1; c <= kCols; ++c) {
        t << QStringLiteral("A%1").arg(c) << QStringLiteral("a%1").arg(c) << "0" << "2" << "";
    }
    t << "@#^end_outvars" << "@#^end_iquery" << "@#^end_iqueries";
    t << "@#^list:" << "9" << "1" << "20" << "10" << "10" << "10" << "@#^end_list";
    t << "@#^headerfooters:";
    font();
    str(QString());
    t << "0" << "0" << "0" << "0" << "0" << "0" << "16777215" << "0";
    str(QStringLiteral("Страница {Нумерация_страниц(1,1)}"));
    t << "2" << "1" << "0" << "0" << "0" << "0" << "16777215" << "0";
    t << "@#^end_headerfooter";
    t << "@#^components:" << "@#^table:" << "1" << "0/1" << QString::number(kCols) << "2";
    t << "1" << "32" << "2" << "true" << "true" << "1" << "1" << "2" << "@#^widths:";
    for (int c = 0; c < kCols; ++c) {
        t << QString::number(kColGrid);
    }
    t << "@#^end_widths:";
    for (int r = 0; r < 2; ++r) {
        for (int c = 1; c <= kCols; ++c) {
            t << "@#^cell:";
            font();
            t << "0.1" << QString::number(kColGrid) << "2" << "2" << "2" << "2" << "0";
            t << (r == 0 ? "15132390" : "16777215") << "0" << "0" << "0" << "0" << "0" << "0";
            str(r == 0 ? QStringLiteral("Графа %1").arg(c) : QStringLiteral("{Q.A%1}").arg(c));
            t << "@#^end_cell";
        }
    }
    t << "@#^end_table" << "@#^end_components";
    return t;
}
// clang-format on

QString CsvFile(const QString& dir, int rows) {
    const QString name = QStringLiteral("%1/rows%2.csv").arg(dir).arg(rows);
    if (QFile::exists(name)) {
        return name;
    }
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly)) {
        return QString();
    }
    QTextStream out(&file);
    QStringList header;
    for (int c = 1; c <= kCols; ++c) {
        header << QStringLiteral("A%1").arg(c);
    }
    out << header.join(',') << '\n';
    for (int r = 1; r <= rows; ++r) {
        QStringList row;
        for (int c = 1; c <= kCols; ++c) {
            row << CellText(r, c);
        }
        out << row.join(',') << '\n';
    }
    return name;
}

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

int PdfPages(const QString& pdf) {
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    info.waitForFinished(120000);
    for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split('\n')) {
        if (line.startsWith(QStringLiteral("Pages:"))) {
            return line.mid(6).trimmed().toInt();
        }
    }
    return -1;
}
std::map<std::pair<std::string, int>, TRun> GRuns;

// Runs a command as a child and takes its wall time, CPU time and peak memory.
bool RunChild(const std::vector<std::string>& argv, TRun& run) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    const auto start = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(args[0], args.data());
        _exit(127);
    }
    bench::TChildUsage usage;
    const bool ok = bench::WaitChild(pid, usage);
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
