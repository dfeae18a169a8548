// What a clerk feels when a long report opens in the editor and the preview and is scrolled
// through: the render benchmark's report (one table of 8 columns of Cyrillic text, 8 pt Arial,
// the header row repeated, "Страница N" in the footer, A4 portrait) over 10,000 and 100,000 rows
// of the host's query answer, fed as CSV through the document component's query event.
//
// Editor: the time to open the report as the editor opens a document file (the file the render
// job saved: read, laid out, first paint),
// then jumps of the scroll area across the whole sheet, page-sized steps and wheel-sized steps,
// each painted at once. Preview: the time to paginate and show the first page, then next page,
// jumps to pages across the document, the last page, and wheel and page steps within a page.
// Every step is one event cycle: the scroll or page change, an immediate repaint of the scrolled
// area and the events that follow; the worst and the 99th-percentile step are reported (a step
// should stay within two frames, 33 ms). Each size runs in a child process of its own, so its
// peak resident memory is its own.
#include <benchmark/benchmark.h>
#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "BenchChild.h"
#include "Cp1251File.h"
#include "Doc.h"
#include "EditForm.h"
#include "PrevForm.h"
#include "Prompt.h"
#include "RenderCommand.h"
#include "ReportWorkload.h"
#include "WorkPlace.h"

namespace {

using namespace platdoc;
using namespace platdoc::bench;
using Clock = std::chrono::steady_clock;
using TFigures = std::map<std::string, double>;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Answers as a clerk who wants the report: yes to the large-result question; an error fails
// the run.
class TBenchPrompt : public IPrompt {
  public:
    PromptAnswer Show(PromptKind kind, PromptButtons buttons, const QString& caption,
                      const QString& text) override {
        std::fprintf(stderr, "%s: %s\n", qPrintable(caption), qPrintable(text));
        if (kind == PromptKind::Error) {
            Failed = true;
            return SafeAnswer(buttons);
        }
        return buttons == PromptButtons::YesNo || buttons == PromptButtons::YesNoCancel
                   ? PromptAnswer::Yes
                   : PromptAnswer::Ok;
    }
    bool Failed = false;
};

// The times of a series of steps, each one event cycle that ends in a repaint of `area`.
class TSteps {
  public:
    explicit TSteps(QWidget* area) : FArea(area) {}

    void Step(const std::function<void()>& change) {
        const auto start = Clock::now();
        change();
        FArea->repaint();
        QCoreApplication::processEvents();
        FTimes.push_back(MsSince(start));
    }

    void Report(TFigures& figures, const std::string& name) {
        if (FTimes.empty()) {
            return;
        }
        std::vector<double> sorted = FTimes;
        std::sort(sorted.begin(), sorted.end());
        const size_t p99 = static_cast<size_t>(std::ceil(0.99 * sorted.size())) - 1;
        figures[name + "_max_ms"] = sorted.back();
        figures[name + "_p99_ms"] = sorted[p99];
        figures[name + "_steps"] = static_cast<double>(sorted.size());
    }

  private:
    QWidget* FArea;
    std::vector<double> FTimes;
};

// Positions spread evenly from 0 to the scroll bar's maximum.
void JumpAcross(TSteps& steps, QScrollBar* bar, int count) {
    const int maximum = bar->maximum();
    for (int i = 0; i < count; ++i) {
        const int value = static_cast<int>(static_cast<long long>(maximum) * i / (count - 1));
        steps.Step([bar, value] { bar->setValue(value); });
    }
}

// `count` steps of `size` from each of the top, the middle and the bottom of the range.
void StepFromThree(TSteps& steps, QScrollBar* bar, int size, int count) {
    for (const int start : {0, bar->maximum() / 2, std::max(0, bar->maximum() - size * count)}) {
        bar->setValue(start);
        for (int i = 0; i < count; ++i) {
            steps.Step([bar, size] { bar->setValue(bar->value() + size); });
        }
    }
}

// A wheel notch scrolls three lines.
int WheelStep(const QScrollBar* bar) {
    return 3 * bar->singleStep();
}

double PeakMiBSoFar() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:")) {
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
        }
    }
    return 0;
}

// True when the area shows no text or rule: a step that painted nothing measured nothing.
bool Blank(QWidget* area) {
    const QImage image = area->grab().toImage();
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            if (qGray(image.pixel(x, y)) < 64) {
                return false;
            }
        }
    }
    return true;
}

int ShownPage(TPrevFrm& preview) {
    for (int i = 0; i < preview.PageCount(); ++i) {
        if (preview.PageView(i) == preview.CurrentPage()) {
            return i + 1;
        }
    }
    return 0;
}

void MeasureEditor(TEditFrm& editor, const QString& document, TFigures& figures) {
    const auto start = Clock::now();
    editor.show();
    if (!editor.Open(document)) {
        throw std::runtime_error("the document was not opened");
    }
    figures["edit_read_ms"] = MsSince(start);
    const auto paint = Clock::now();
    QCoreApplication::processEvents();
    editor.repaint();
    figures["edit_first_paint_ms"] = MsSince(paint);
    figures["edit_open_ms"] = MsSince(start);
    figures["edit_open_peak_MiB"] = PeakMiBSoFar();

    QScrollBar* bar = editor.SB()->verticalScrollBar();
    figures["edit_sheet_px"] = editor.WP()->height();
    TSteps jumps(editor.SB()->viewport());
    JumpAcross(jumps, bar, 200);
    jumps.Report(figures, "edit_jump");
    int blank = 0;
    for (const int value : {0, bar->maximum() / 3, bar->maximum() * 2 / 3, bar->maximum()}) {
        bar->setValue(value);
        blank += Blank(editor.SB()->viewport());
    }
    figures["edit_blank_views"] = blank;
    TSteps pages(editor.SB()->viewport());
    StepFromThree(pages, bar, bar->pageStep(), 40);
    pages.Report(figures, "edit_page");
    TSteps wheel(editor.SB()->viewport());
    StepFromThree(wheel, bar, WheelStep(bar), 50);
    wheel.Report(figures, "edit_wheel");
}

void MeasurePreview(TEditFrm& editor, TFigures& figures) {
    const auto start = Clock::now();
    auto* preview = new TPrevFrm;
    preview->Source = editor.PaginationSource();
    preview->show();
    while (preview->Paginating() || preview->PageCount() == 0 ||
           preview->HowLabel->text() == QStringLiteral("/0")) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        if (MsSince(start) > 30 * 60 * 1000) {
            throw std::runtime_error("the preview did not paginate");
        }
    }
    figures["prev_paginate_ms"] = MsSince(start);
    const auto paint = Clock::now();
    preview->repaint();
    figures["prev_first_paint_ms"] = MsSince(paint);
    figures["prev_pages"] = preview->PageCount();

    QWidget* area = preview->RealSB->viewport();
    TSteps next(area);
    for (int i = 0; i < 200; ++i) {
        next.Step([preview] { preview->NextPageClick(); });
    }
    next.Report(figures, "prev_next");
    // Typed page numbers spread over the document; the page box takes none above its maximum,
    // so the page reached is recorded.
    TSteps jumps(area);
    int furthest = 0, blank = 0;
    for (int i = 0; i < 100; ++i) {
        const int page =
            1 + static_cast<int>(static_cast<long long>(preview->PageCount() - 1) * i / 99);
        jumps.Step([preview, page] { preview->SPE->setValue(page); });
        furthest = std::max(furthest, ShownPage(*preview));
        blank += i % 10 == 0 && Blank(area);
    }
    jumps.Step([preview] { preview->LastPageClick(); });
    figures["prev_last_button_page"] = ShownPage(*preview);
    jumps.Step([preview] { preview->FirstPageClick(); });
    jumps.Report(figures, "prev_jump");
    figures["prev_furthest_typed_page"] = furthest;
    figures["prev_blank_views"] = blank;

    // Down each of forty pages by wheel notches, back up by viewport heights.
    QScrollBar* bar = preview->RealSB->verticalScrollBar();
    TSteps wheel(area);
    const int reachable = std::min(preview->PageCount(), preview->SPE->maximum());
    for (int i = 0; i < 40; ++i) {
        preview->SPE->setValue(1 + (reachable - 1) * i / 39);
        QCoreApplication::processEvents();
        bar->setValue(0);
        while (bar->value() < bar->maximum()) {
            wheel.Step([bar] { bar->setValue(bar->value() + WheelStep(bar)); });
        }
        while (bar->value() > 0) {
            wheel.Step([bar] { bar->setValue(bar->value() - bar->pageStep()); });
        }
    }
    wheel.Report(figures, "prev_in_page");
    figures["prev_page_px"] = preview->CurrentPage() ? preview->CurrentPage()->height() : 0;
}

// One size in this process; prints "name value" lines.
int RunChild(int rows) {
    auto* prompt = new TBenchPrompt;
    const std::unique_ptr<IPrompt> previous = SetPrompt(std::unique_ptr<IPrompt>(prompt));
    QTemporaryDir dir;
    const QString tpl = dir.filePath(QStringLiteral("report.tpl"));
    WriteCp1251Lines(tpl, ReportTemplate());
    QFile csv(CsvFile(dir.path(), rows));
    if (!csv.open(QIODevice::ReadOnly)) {
        return 1;
    }
    const TCsvTable answer = ParseCsv(QString::fromUtf8(csv.readAll()));

    // The document the editor opens, saved as the component's save run saves it.
    TRenderJob job;
    job.TemplateName = tpl;
    job.DataSources[QStringLiteral("Q")] = CsvDataSource(answer, QStringLiteral("Q"));
    job.DcmFile = dir.filePath(QStringLiteral("report.dcm"));
    if (!RunRenderJob(job).Ok) {
        return 1;
    }
    TFigures figures;
    try {
        TEditFrm editor;
        MeasureEditor(editor, job.DcmFile, figures);
        MeasurePreview(editor, figures);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s\n", failure.what());
        return 1;
    }
    for (const auto& [name, value] : figures) {
        std::printf("%s %.3f\n", name.c_str(), value);
    }
    std::fflush(stdout);
    // Freeing a document of this size is not what is measured.
    _exit(prompt->Failed ? 1 : 0);
}

std::map<int, TFigures> GRuns;

void BM_EditorAndPreviewScroll(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const auto start = Clock::now();
        std::string output;
        TChildUsage usage;
        if (!RunChildProcess({"/proc/self/exe", "--child", std::to_string(rows)}, output, usage)) {
            state.SkipWithError("the run failed");
            return;
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        TFigures& figures = GRuns[rows];
        for (const QString& line : QString::fromStdString(output).split('\n')) {
            const QStringList parts = line.split(' ');
            if (parts.size() == 2) {
                figures[parts[0].toStdString()] = parts[1].toDouble();
            }
        }
        figures["peak_MiB"] = usage.PeakMiB;
        figures["cpu_s"] = usage.CpuSeconds;
        for (const auto& [name, value] : figures) {
            state.counters[name] = value;
        }
    }
}
BENCHMARK(BM_EditorAndPreviewScroll)
    ->Arg(10000)
    ->Arg(100000)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    if (argc == 3 && std::string(argv[1]) == "--child") {
        QApplication app(argc, argv);
        return RunChild(std::atoi(argv[2]));
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    if (GRuns.empty()) {
        return 0;
    }
    std::printf("\n%-28s", "figure");
    for (const auto& run : GRuns) {
        std::printf(" %12d", run.first);
    }
    std::printf("\n");
    for (const auto& figure : GRuns.begin()->second) {
        std::printf("%-28s", figure.first.c_str());
        for (const auto& run : GRuns) {
            const auto it = run.second.find(figure.first);
            std::printf(" %12.1f", it == run.second.end() ? 0.0 : it->second);
        }
        std::printf("\n");
    }
    return 0;
}
