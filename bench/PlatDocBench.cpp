// Saving orders through TPlatDocOne and opening the list of 100,000 orders up to its first row,
// on SQLite and (when PLATDOC_PG_CONNSTR names a server) PostgreSQL.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <cstdlib>
#include <memory>

#include "BenchDatabase.h"
#include "DateTime.h"
#include "PlatDoc.h"

namespace {

using namespace platdoc;

constexpr int ListOrders = 100000;

// The bench database with ListOrders orders spread over one year, written by the database.
class TListDatabase : public bench::TBenchDatabase {
  public:
    using TBenchDatabase::TBenchDatabase;

    void FillList() {
        const QString columns = QStringLiteral(
            "INSERT INTO Platechky (PlatNum, PlatDate, summa, vid, description, Name_debet, "
            "Name_credit, Inn_debet, Inn_credit)");
        if (IsPostgres()) {
            Exec(columns +
                 QStringLiteral(
                     " SELECT CAST(n AS VARCHAR), DATE '2026-01-01' + n % 365, "
                     "n * 1.25, 'электронно', 'Оплата по счёту ' || n, 'ООО ''Ромашка''', "
                     "'АО ''Лютик''', '7701234567', '7809876543' "
                     "FROM generate_series(1, %1) AS n")
                     .arg(ListOrders));
        } else {
            Exec(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
                                "WHERE x < %1) ")
                     .arg(ListOrders) +
                 columns +
                 QStringLiteral(" SELECT CAST(x AS TEXT), date('2026-01-01', '+' || (x % 365) || "
                                "' days'), printf('%.2f', x * 1.25), 'электронно', "
                                "'Оплата по счёту ' || x, 'ООО ''Ромашка''', 'АО ''Лютик''', "
                                "'7701234567', '7809876543' FROM n"));
        }
    }
};

void FillOrder(TPlatDoc& doc, int number) {
    doc.PlatNum().SetValue(QString::number(number));
    doc.PlatDate().SetValue(EncodeDate(2026, 12, 18));
    doc.summa().SetValue(QStringLiteral("1234.50"));
    doc.description().SetValue(QStringLiteral("Оплата по счёту №%1 за 'услуги'").arg(number));
    doc.Name_debet().SetValue(QStringLiteral("ООО 'Ромашка'"));
    doc.Name_credit().SetValue(QStringLiteral("АО 'Лютик'"));
}

// Each iteration saves one new order: INSERT, the new key, commit.
void BM_SaveNewOrder(benchmark::State& state, bool postgres) {
    bench::TBenchDatabase db(postgres);
    TPlatDocOne doc(db.ConnectionString());
    int number = 0;
    for (auto _ : state) {
        FillOrder(doc, ++number);
        doc.Insert(-1);
    }
    state.SetItemsProcessed(state.iterations());
}

// Each iteration saves a change to one loaded order: UPDATE of the changed column, commit, and
// the re-read of the order, whose opening reconnects the read connection (auto-commit on).
void BM_SaveChangedOrder(benchmark::State& state, bool postgres) {
    bench::TBenchDatabase db(postgres);
    TPlatDocOne doc(db.ConnectionString());
    FillOrder(doc, 1);
    doc.Insert(-1);
    doc.Load();
    int number = 1;
    for (auto _ : state) {
        doc.PlatNum().SetValue(QString::number(++number));
        doc.Update(-1);
    }
    state.SetItemsProcessed(state.iterations());
}

// The list window's load: the range query over 100,000 orders, standing on the first row.
void BM_ListLoad(benchmark::State& state, bool postgres) {
    TListDatabase db(postgres);
    db.FillList();
    TPlatDocList list(db.ConnectionString());
    list.SetPeriodStart(EncodeDate(2025, 1, 1));
    list.SetPeriodEnd(EncodeDate(2027, 1, 1));
    for (auto _ : state) {
        list.Load();
        benchmark::DoNotOptimize(list.PlatNum().Value());
    }
    state.counters["rows"] = ListOrders;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::pair<const char*, bool>> databases{{"SQLite", false}};
    if (std::getenv("PLATDOC_PG_CONNSTR")) {
        databases.emplace_back("PostgreSQL", true);
    }
    for (const auto& [name, postgres] : databases) {
        benchmark::RegisterBenchmark((std::string("BM_SaveNewOrder/") + name).c_str(),
                                     BM_SaveNewOrder, postgres)
            ->Iterations(10000)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("BM_SaveChangedOrder/") + name).c_str(),
                                     BM_SaveChangedOrder, postgres)
            ->Iterations(1000)
            ->Unit(benchmark::kMicrosecond);
        benchmark::RegisterBenchmark((std::string("BM_ListLoad/") + name).c_str(), BM_ListLoad,
                                     postgres)
            ->Repetitions(5)
            ->ReportAggregatesOnly(true)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
