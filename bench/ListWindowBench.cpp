// The list window over 100,000 orders, on SQLite and (when PLATDOC_PG_CONNSTR names a server)
// PostgreSQL: the time from the window's creation to its first painted grid, and 100 Page Downs
// with a repaint after each, which stay inside the fetched row sets except at block ends.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <cstdlib>
#include <memory>

#include "BenchDatabase.h"
#include "DateEdit.h"
#include "DateTime.h"
#include "ListP.h"
#include "ODBCGrid.h"
#include "ODBCStmt.h"
#include "WindowMessage.h"

namespace {

using namespace platdoc;

constexpr int Orders = 100000;

// A fresh database of the application's schema with Orders orders in it.
std::unique_ptr<bench::TBenchDatabase> OrdersDatabase(bool postgres) {
    // Built once per benchmark, before its timed loop, so filling the table is not part of any
    // measured figure.
    auto db = std::make_unique<bench::TBenchDatabase>(postgres);
    const QString insert = QStringLiteral(
        "INSERT INTO Platechky (PlatNum, PlatDate, summa, description, Name_debet, "
        "Name_credit) ");
    // The two servers want the row generator in different places: PostgreSQL takes INSERT and then
    // SELECT from generate_series, while SQLite puts the WITH clause ahead of the INSERT. Both
    // give the same data: order 3 is dated 2020-01-04 with the sum 3.75, and the dates wrap every
    // 1,500 orders, the latest being 2024-02-08.
    db->Exec(postgres
                 ? insert +
                       QStringLiteral("SELECT CAST(n AS VARCHAR), DATE '2020-01-01' + n % 1500, "
                                      "n * 1.25, 'Оплата ' || n, 'Плательщик', 'Получатель' "
                                      "FROM generate_series(1, %1) AS n")
                           .arg(Orders)
                 : QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n "
                                  "WHERE x < %1) ")
                           .arg(Orders) +
                       insert +
                       QStringLiteral("SELECT x, date('2020-01-01', '+' || (x % 1500) || ' days'), "
                                      "printf('%.2f', x * 1.25), 'Оплата ' || x, 'Плательщик', "
                                      "'Получатель' FROM n"));
    return db;
}

// The connection string and dates are set before the window is shown and told to create its
// objects, so its first query already covers the full range.
std::unique_ptr<TListPP> OpenList(const QString& connectionString) {
    auto list = std::make_unique<TListPP>();
    list->SetConnectStr(connectionString);
    // Every order of the database, not the current month a new window opens on.
    list->DateEditStart->SetValue(EncodeDate(2020, 1, 1));
    list->DateEditEnd->SetValue(EncodeDate(2030, 1, 1));
    list->show();
    PostMessage(list.get(), amCreateObject);
    // No event loop runs in this program, so the queued message is delivered here, before the
    // caller uses the grid.
    QCoreApplication::sendPostedEvents();
    return list;
}

void BM_ListFirstScreen(benchmark::State& state, bool postgres) {
    const auto db = OrdersDatabase(postgres);
    for (auto _ : state) {
        // The window is created and destroyed inside the iteration, so its teardown counts in the
        // time too.
        auto list = OpenList(db->ConnectionString());
        // repaint() paints before it returns; update() would only queue the painting, which would
        // then fall outside the measurement.
        list->ODBCGrid->viewport()->repaint();
        benchmark::DoNotOptimize(list->ODBCGrid->RowCount());
    }
}

void BM_ListHundredPageDowns(benchmark::State& state, bool postgres) {
    const auto db = OrdersDatabase(postgres);
    // One window serves all iterations, so opening it is not timed.
    auto list = OpenList(db->ConnectionString());
    TODBCStatement* statement = list->ODBCGrid->ODBCStatement();
    for (auto _ : state) {
        // Back to the first order, so that each iteration pages through the same rows instead of
        // going on from where the last one stopped.
        statement->First();
        for (int i = 0; i < 100; ++i) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            // sendEvent handles the key before returning, which is why the event can live on the
            // stack.
            QApplication::sendEvent(list->ODBCGrid, &key);
            list->ODBCGrid->viewport()->repaint();
        }
    }
    state.counters["rows_per_page"] = list->ODBCGrid->VisibleRowCount();
    state.counters["last_recno"] = double(statement->RecNo());
}

}  // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a platform already set in the environment. It has to be set before
    // QApplication, which loads the platform plugin.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("ListFirstScreen/SQLite", BM_ListFirstScreen, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ListHundredPageDowns/SQLite", BM_ListHundredPageDowns, false)
        ->Unit(benchmark::kMillisecond);
    // Registration at run time lets the PostgreSQL pair be left out when no server is named.
    if (std::getenv("PLATDOC_PG_CONNSTR")) {
        benchmark::RegisterBenchmark("ListFirstScreen/PostgreSQL", BM_ListFirstScreen, true)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark("ListHundredPageDowns/PostgreSQL", BM_ListHundredPageDowns,
                                     true)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
