// What the percentage line of "platdoc render" costs: the report of 10,000 CSV rows (8 columns of
// Cyrillic text, the workload of bench_render) rendered to PDF with the child's error stream on a
// pseudo-terminal, where the line is drawn, and on a pipe, where nothing is. The two run
// interleaved, round after round after a warm-up round; each keeps its fastest CPU time (user and
// system, the child's own) and the ratio terminal / pipe is printed with the redraws counted.
// PLATDOC_BENCH_ROWS sets the rows, PLATDOC_BENCH_ROUNDS the rounds (5). Beside it, the cost of
// one reported step in this process.
#include <benchmark/benchmark.h>
#include <pty.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "BenchChild.h"
#include "Cp1251File.h"
#include "ReportWorkload.h"
#include "TerminalProgress.h"

namespace {

using namespace platdoc;
using namespace platdoc::bench;

struct TBest {
    double Cpu = std::numeric_limits<double>::infinity();
    double Wall = std::numeric_limits<double>::infinity();
    long Redraws = 0;
};

int EnvNumber(const char* name, int fallback) {
    const int value = qEnvironmentVariableIntValue(name);
    return value > 0 ? value : fallback;
}

// Runs the command with its error stream on a pseudo-terminal (terminal) or a pipe, reads all
// it writes there and takes the child's usage.
bool RunOnce(const std::vector<std::string>& argv, bool terminal, TChildUsage& usage, double& wall,
             long& redraws) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    int parent = -1, child = -1;
    if (terminal) {
        if (openpty(&parent, &child, nullptr, nullptr, nullptr) != 0) {
            return false;
        }
    } else {
        int ends[2];
        if (pipe(ends) != 0) {
            return false;
        }
        parent = ends[0];
        child = ends[1];
    }
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(child, STDERR_FILENO);
        close(parent);
        close(child);
        execv(args[0], args.data());
        _exit(127);
    }
    close(child);
    std::string written;
    char buffer[4096];
    ssize_t n;
    while ((n = read(parent, buffer, sizeof buffer)) > 0) {  // a terminal ends in EIO
        written.append(buffer, std::size_t(n));
    }
    close(parent);
    const bool ok = WaitChild(pid, usage);
    wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    redraws = long(std::count(written.begin(), written.end(), '%'));
    return ok;
}

TBest GTerminal, GPipe;

void BM_RenderProgress(benchmark::State& state) {
    const int rows = EnvNumber("PLATDOC_BENCH_ROWS", 10000);
    const int rounds = EnvNumber("PLATDOC_BENCH_ROUNDS", 5);
    QTemporaryDir dir;
    const QString csv = CsvFile(dir.path(), rows);
    const QString tpl = dir.filePath(QStringLiteral("report.tpl"));
    WriteCp1251Lines(tpl, ReportTemplate());
    const std::vector<std::string> argv = {
        PLATDOC_BINARY,
        "render",
        tpl.toStdString(),
        "--data",
        "Q=" + csv.toStdString(),
        "--yes",
        "--pdf",
        dir.filePath(QStringLiteral("report.pdf")).toStdString()};
    for (auto _ : state) {
        for (int round = -1; round < rounds; ++round) {
            for (int k = 0; k < 2; ++k) {
                const bool terminal = (round % 2 == 0) == (k == 0);  // the order alternates
                TChildUsage usage;
                double wall = 0;
                long redraws = 0;
                if (!RunOnce(argv, terminal, usage, wall, redraws)) {
                    state.SkipWithError("the run failed");
                    return;
                }
                TBest& best = terminal ? GTerminal : GPipe;
                if (round >= 0) {
                    best.Cpu = std::min(best.Cpu, usage.CpuSeconds);
                    best.Wall = std::min(best.Wall, wall);
                    best.Redraws = redraws;
                }
            }
        }
    }
    state.counters["terminal_cpu_s"] = GTerminal.Cpu;
    state.counters["pipe_cpu_s"] = GPipe.Cpu;
    state.counters["terminal/pipe"] = GTerminal.Cpu / GPipe.Cpu;
}
BENCHMARK(BM_RenderProgress)->Iterations(1)->Unit(benchmark::kSecond);

// One step of a phase as the engine reports it for every row, drawn lines included: the cost
// a run pays per row for the line.
void BM_TerminalProgressStep(benchmark::State& state) {
    QString out;
    QTextStream stream(&out);
    TTerminalProgress progress(stream);
    const QString text = QStringLiteral("идет вставка выборки в таблицу...");
    constexpr int kSteps = 100000;
    int position = 0;
    for (auto _ : state) {
        progress.Show(text, position, kSteps);
        if (++position > kSteps) {
            position = 0;
            out.clear();
        }
    }
}
BENCHMARK(BM_TerminalProgressStep);

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication core(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nfastest of the rounds, child CPU (wall):\n");
    std::printf("pipe      %8.3f s (%8.3f s)\n", GPipe.Cpu, GPipe.Wall);
    std::printf("terminal  %8.3f s (%8.3f s), %ld redraws\n", GTerminal.Cpu, GTerminal.Wall,
                GTerminal.Redraws);
    std::printf("terminal / pipe: CPU %.4fx, wall %.4fx\n", GTerminal.Cpu / GPipe.Cpu,
                GTerminal.Wall / GPipe.Wall);
    return 0;
}
