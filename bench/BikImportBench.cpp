// Importing a BIK directory of 5,000 participants (the real one holds about that many): reading
// the XML, and reading it plus replacing the table `banks`, on SQLite and (when
// PLATDOC_PG_CONNSTR names a server) PostgreSQL. The target is under one second for the whole.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <cstdlib>

#include "BankTable.h"
#include "BenchDatabase.h"
#include "BikDirectory.h"

namespace {

using namespace platdoc;

QByteArray Directory() {
    QFile file(QStringLiteral(PLATDOC_BIK_5000));
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

void BM_ReadDirectory(benchmark::State& state) {
    const QByteArray xml = Directory();
    for (auto _ : state) {
        benchmark::DoNotOptimize(ParseBikDirectory(xml).size());
    }
}

void BM_ImportDirectory(benchmark::State& state, bool postgres) {
    bench::TBenchDatabase db(postgres);
    TBankTable table(db.ConnectionString());
    const QByteArray xml = Directory();
    for (auto _ : state) {
        table.Replace(ParseBikDirectory(xml));
    }
    if (table.Count() != 5005) {
        state.SkipWithError("the table does not hold the directory");
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::RegisterBenchmark("BM_ReadDirectory/5000", BM_ReadDirectory)
        ->Repetitions(5)
        ->ReportAggregatesOnly(true)
        ->Unit(benchmark::kMillisecond);
    std::vector<std::pair<const char*, bool>> databases{{"SQLite", false}};
    if (std::getenv("PLATDOC_PG_CONNSTR")) {
        databases.emplace_back("PostgreSQL", true);
    }
    for (const auto& [name, postgres] : databases) {
        benchmark::RegisterBenchmark((std::string("BM_ImportDirectory/5000/") + name).c_str(),
                                     BM_ImportDirectory, postgres)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
