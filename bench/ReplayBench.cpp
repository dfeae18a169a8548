// The render against its floor: the long report of the render benchmark (8 columns of Cyrillic
// text, one to three lines a cell, the header row repeated, "Страница N" in the footer, A4) is
// rendered from its template and CSV to PDF in this process, and the paint operations of the
// same job, recorded once, are played back straight onto a QPdfWriter: what the PDF engine and
// its compression cost for the same pages. The playback draws each text item as its text at its
// baseline in its font (shaped again as it is drawn, as a QPicture plays text back), and again
// as the glyph runs shaped when it was recorded (the PDF engine alone). Render and playbacks
// alternate; each takes the least process CPU time of its runs. Prints render ÷ playback per row
// count for both, the pages of each and whether the PDFs hold the same text.
//
// 1,000 and 10,000 rows in BM_RenderOverReplay; 100,000 rows (a minute or more) in
// BM_RenderOverReplayLong.
#include <benchmark/benchmark.h>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <map>

#include "Cp1251File.h"
#include "CsvData.h"
#include "Diagnostics.h"
#include "PaintRecorder.h"
#include "RenderJob.h"
#include "ReportWorkload.h"

namespace {

using namespace platdoc;
using namespace platdoc::bench;

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

QString WorkDir() {
    static QTemporaryDir dir;
    return dir.path();
}

// The job of the render command for the report over that many rows; device set: recorded.
TRenderResult Render(int rows, const QString& pdf, TPrintDevice* device) {
    const QString dir = WorkDir();
    const QString tpl = dir + QStringLiteral("/report.tpl");
    if (!QFile::exists(tpl)) {
        WriteCp1251Lines(tpl, ReportTemplate());
    }
    TDiagnostics read;
    TRenderJob job;
    job.TemplateName = tpl;
    job.PdfFile = pdf;
    job.Device = device;
    job.Title = QStringLiteral("report");
    job.DataSources[QStringLiteral("Q")] =
        CsvDataSource(ReadCsvFile(CsvFile(dir, rows), read), QStringLiteral("Q"));
    return RunRenderJob(job);
}

QString PdfText(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    process.waitForFinished(600000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

struct TFigures {
    double Render = 0, Replay = 0, ReplayGlyphs = 0;
    int RenderPages = 0, ReplayPages = 0;
    bool SameText = false;
};
std::map<int, TFigures> GFigures;

void Measure(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    const QString render = WorkDir() + QStringLiteral("/render-%1.pdf").arg(rows);
    const QString replay = WorkDir() + QStringLiteral("/replay-%1.pdf").arg(rows);
    const QString replayGlyphs = WorkDir() + QStringLiteral("/replay-glyphs-%1.pdf").arg(rows);
    // Fonts and caches are warm for both.
    Render(50, render, nullptr);
    TRecordingPdfDevice recorder;
    const TRenderResult recorded = Render(rows, QString(), &recorder);
    if (!recorded.Ok) {
        state.SkipWithError("recording the job failed");
        return;
    }
    TFigures figures;
    figures.Render = figures.Replay = figures.ReplayGlyphs = 1e30;
    for (auto _ : state) {
        double start = ProcessCpuSeconds();
        const TRenderResult result = Render(rows, render, nullptr);
        figures.Render = std::min(figures.Render, ProcessCpuSeconds() - start);
        if (!result.Ok) {
            state.SkipWithError("the render failed");
            return;
        }
        figures.RenderPages = result.Pages;
        start = ProcessCpuSeconds();
        QString failure = ReplayToPdf(recorder.Record, recorder.Layout(), recorder.Title(), replay,
                                      TTextPlayback::Text);
        figures.Replay = std::min(figures.Replay, ProcessCpuSeconds() - start);
        start = ProcessCpuSeconds();
        failure += ReplayToPdf(recorder.Record, recorder.Layout(), recorder.Title(), replayGlyphs,
                               TTextPlayback::GlyphRuns);
        figures.ReplayGlyphs = std::min(figures.ReplayGlyphs, ProcessCpuSeconds() - start);
        if (!failure.isEmpty()) {
            state.SkipWithError("the playback failed");
            return;
        }
        figures.ReplayPages = recorder.Record.Pages;
    }
    const QString text = PdfText(render);
    figures.SameText = text == PdfText(replay) && text == PdfText(replayGlyphs);
    state.counters["render_cpu_s"] = figures.Render;
    state.counters["replay_cpu_s"] = figures.Replay;
    state.counters["replay_glyphs_cpu_s"] = figures.ReplayGlyphs;
    state.counters["render_over_replay"] = figures.Render / figures.Replay;
    state.counters["render_over_replay_glyphs"] = figures.Render / figures.ReplayGlyphs;
    state.counters["pages"] = figures.RenderPages;
    GFigures[rows] = figures;
}

void BM_RenderOverReplay(benchmark::State& state) {
    Measure(state);
}
BENCHMARK(BM_RenderOverReplay)->Arg(1000)->Arg(10000)->Iterations(3)->Unit(benchmark::kSecond);

void BM_RenderOverReplayLong(benchmark::State& state) {
    Measure(state);
}
BENCHMARK(BM_RenderOverReplayLong)->Arg(100000)->Iterations(2)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nCPU seconds; playback of the text as text, and as glyph runs shaped before\n");
    std::printf("%-8s %8s %8s %8s %16s %16s %6s %6s %5s\n", "rows", "render", "text", "glyphs",
                "render / text", "render / glyphs", "pages", "played", "text");
    for (const auto& [rows, f] : GFigures) {
        std::printf("%-8d %8.2f %8.2f %8.2f %16.3f %16.3f %6d %6d %5s\n", rows, f.Render, f.Replay,
                    f.ReplayGlyphs, f.Render / f.Replay, f.Render / f.ReplayGlyphs, f.RenderPages,
                    f.ReplayPages, f.SameText ? "same" : "DIFF");
    }
    return 0;
}
