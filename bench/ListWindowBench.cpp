// The list window over 100,000 orders, on SQLite and (when PLATDOC_PG_CONNSTR names a server)
// PostgreSQL: the time from the window's creation to its first painted grid, and 100 Page Downs
// with a repaint after each, which stay inside the fetched row sets except at block ends.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdlib>

#include "ListP.h"
#include "ODBCConn.h"
#include "ODBCEnvr.h"
#include "ODBCGrid.h"
#include "ODBCStmt.h"
#include "WindowMessage.h"

namespace {

using namespace platdoc;

constexpr int Orders = 100000;

// The application's schema with Orders orders in it, in a SQLite file or a PostgreSQL schema
// of its own (searched first by the connection string).
class TOrdersDatabase {
  public:
    explicit TOrdersDatabase(bool postgres) : FPostgres(postgres) {
        const QString schema =
            QStringLiteral("grid_bench_%1").arg(QRandomGenerator::global()->generate(), 0, 36);
        if (postgres) {
            FSchema = schema;
            FConnectionString = QString::fromUtf8(std::getenv("PLATDOC_PG_CONNSTR")) +
                                QStringLiteral("ConnSettings={SET search_path TO %1};").arg(schema);
        } else {
            FConnectionString = QStringLiteral("DRIVER={SQLite3};Database=%1;")
                                    .arg(FDir.filePath(QStringLiteral("orders.db")));
        }
        FConnection.SetODBCEnvironment(&FEnvironment);
        FConnection.SetConnectionMethod(cmDriverConnect);
        FConnection.SetConnectionString(FConnectionString);
        FStatement.SetODBCConnection(&FConnection);
        if (postgres) {
            Run(QStringLiteral("CREATE SCHEMA ") + schema);
        }
        QFile file(QStringLiteral(PLATDOC_SQL_DIR) +
                   (postgres ? "/postgresql/schema.sql" : "/sqlite/schema.sql"));
        file.open(QIODevice::ReadOnly);
        QString script;
        for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
            script += line.trimmed().startsWith(QLatin1String("--")) ? QString() : line + '\n';
        }
        for (const QString& sql : script.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            if (!sql.trimmed().isEmpty()) {
                Run(sql);
            }
        }
        const QString insert = QStringLiteral(
            "INSERT INTO Platechky (PlatNum, PlatDate, summa, description, Name_debet, "
            "Name_credit) ");
        Run(postgres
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
    }
    ~TOrdersDatabase() {
        if (FPostgres) {
            Run(QStringLiteral("DROP SCHEMA ") + FSchema + QStringLiteral(" CASCADE"));
        }
    }
    const QString& ConnectionString() const { return FConnectionString; }

  private:
    void Run(const QString& sql) {
        FStatement.SetSQLText(sql);
        FStatement.ExecSQL();
    }

    bool FPostgres;
    QTemporaryDir FDir;
    QString FSchema;
    QString FConnectionString;
    TODBCEnvironment FEnvironment;
    TODBCConnection FConnection;
    TODBCStatement FStatement;
};

std::unique_ptr<TListPP> OpenList(const QString& connectionString) {
    auto list = std::make_unique<TListPP>();
    list->SetConnectStr(connectionString);
    list->show();
    PostMessage(list.get(), amCreateObject);
    QCoreApplication::sendPostedEvents();
    return list;
}

void BM_ListFirstScreen(benchmark::State& state, bool postgres) {
    TOrdersDatabase db(postgres);
    for (auto _ : state) {
        auto list = OpenList(db.ConnectionString());
        list->ODBCGrid->viewport()->repaint();
        benchmark::DoNotOptimize(list->ODBCGrid->RowCount());
    }
}

void BM_ListHundredPageDowns(benchmark::State& state, bool postgres) {
    TOrdersDatabase db(postgres);
    auto list = OpenList(db.ConnectionString());
    TODBCStatement* statement = list->ODBCGrid->ODBCStatement();
    for (auto _ : state) {
        statement->First();
        for (int i = 0; i < 100; ++i) {
            QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
            QApplication::sendEvent(list->ODBCGrid, &key);
            list->ODBCGrid->viewport()->repaint();
        }
    }
    state.counters["rows_per_page"] = list->ODBCGrid->VisibleRowCount();
    state.counters["last_recno"] = double(statement->RecNo());
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::RegisterBenchmark("ListFirstScreen/SQLite", BM_ListFirstScreen, false)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("ListHundredPageDowns/SQLite", BM_ListHundredPageDowns, false)
        ->Unit(benchmark::kMillisecond);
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
