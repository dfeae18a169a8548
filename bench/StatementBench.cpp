// Reading a large result row by row: TODBCStatement (First, then Next until Eof, every field
// read) beside a hand-written SQLExtendedFetch loop over the same driver and query, and beside
// the sqlite3 C API. Prints the medians and the ratios against the hand-written loop.

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "ODBCConn.h"
#include "ODBCEnvr.h"
#include "ODBCStmt.h"

using namespace platdoc;

namespace {

// The row counts double as the expected totals that the readers check, so filling the tables and
// checking the reads cannot drift apart.
constexpr int SqliteRows = 1000000;
constexpr int PostgresRows = 100000;
// Sets both the rowset size given to the driver and the length of the arrays bound for it. The two
// have to agree, since the driver writes up to this many elements into each array.
constexpr int RowSet = 100;

// The readers pick the columns by position (id, name, amount), so a change of order here has to be
// followed in each of them.
QString Query(const QString& table) {
    return QStringLiteral("SELECT id, name, amount FROM %1 ORDER BY id").arg(table);
}

struct Databases {
    QTemporaryDir Dir;
    QString SqlitePath;
    QString PostgresConnStr;
    QString PostgresTable = QStringLiteral("bench_rows");
};

// Built on first use, which main reaches after creating the application object, and destroyed
// after main returns, when QTemporaryDir removes the SQLite file.
Databases& Db() {
    static Databases db;
    return db;
}

// One transaction of prepared inserts: a few seconds for a million rows.
void CreateSqlite() {
    Databases& db = Db();
    db.SqlitePath = db.Dir.filePath(QStringLiteral("bench.db"));
    sqlite3* handle = nullptr;
    sqlite3_open(db.SqlitePath.toUtf8().constData(), &handle);
    // The declared type decimal(12,2) gives the column numeric affinity, so SQLite turns the
    // amount texts into numbers: row 110 is bound as "110.10" and stored as 110.1.
    sqlite3_exec(handle,
                 "CREATE TABLE rows (id integer, name varchar(20), amount decimal(12,2));"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(handle, "INSERT INTO rows VALUES (?, ?, ?)", -1, &insert, nullptr);
    char name[32];
    char amount[32];
    for (int i = 1; i <= SqliteRows; ++i) {
        std::snprintf(name, sizeof name, "name %d", i);
        // Row 123456 gets "23456.56": the whole part wraps at 100000 and the two decimals are the
        // last two digits of the row number.
        std::snprintf(amount, sizeof amount, "%d.%02d", i % 100000, i % 100);
        sqlite3_bind_int(insert, 1, i);
        // SQLITE_STATIC makes SQLite use the buffer in place instead of copying it. That holds
        // here because the buffers are not rewritten until the step has run and the statement has
        // been reset.
        sqlite3_bind_text(insert, 2, name, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, amount, -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    // The statement has to be finalized before the handle is closed, as sqlite3_close refuses
    // while one is still open.
    sqlite3_finalize(insert);
    sqlite3_exec(handle, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(handle);
}

QString SqliteConnStr() {
    return QStringLiteral("DRIVER={SQLite3};Database=%1;").arg(Db().SqlitePath);
}

// Link works with a raw pointer to Environment, so the order of the members matters: they are
// destroyed in reverse, the connection before its environment.
struct Connection {
    std::unique_ptr<TODBCEnvironment> Environment = std::make_unique<TODBCEnvironment>();
    std::unique_ptr<TODBCConnection> Link = std::make_unique<TODBCConnection>();
    explicit Connection(const QString& connStr) {
        Link->SetODBCEnvironment(Environment.get());
        Link->SetConnectionMethod(cmDriverConnect);
        Link->SetConnectionString(connStr);
        // Keeps the connection (and the prepared statement) across the iterations, as the
        // hand-written loop does.
        Link->SetAutoCommit(acAutoCommit_Off);
        Link->Connect();
    }
};

void CreatePostgres() {
    Connection c(Db().PostgresConnStr);
    TODBCStatement statement;
    statement.SetODBCConnection(c.Link.get());
    statement.SetExecuteMethod(emExecDirect);
    // Drop, create, fill, in that order, so a table from an earlier run does not get in the way.
    // The amounts follow the SQLite rule: row 123 gives 123 + 23 / 100.0 = 123.23, where 100.0
    // keeps the division from being an integer one. QString::arg has no escape for a percent sign,
    // so the doubled ones are turned into SQL's modulo operator by the final replace.
    for (const QString& sql :
         {QStringLiteral("DROP TABLE IF EXISTS %1").arg(Db().PostgresTable),
          QStringLiteral("CREATE TABLE %1 (id integer, name varchar(20), amount decimal(12,2))")
              .arg(Db().PostgresTable),
          QStringLiteral("INSERT INTO %1 SELECT i, 'name ' || i, (i %% 100000) + (i %% 100) / "
                         "100.0 FROM generate_series(1, %2) AS i")
              .arg(Db().PostgresTable)
              .arg(PostgresRows)
              .replace(QStringLiteral("%%"), QStringLiteral("%"))}) {
        statement.SetSQLText(sql);
        statement.ExecSQL();
    }
    // Connection turns auto-commit off, and the readers use connections of their own, so the table
    // has to be committed for them to see it.
    statement.Commit();
}

// Connecting and setting the query text happen before the timed loop; opening, reading and closing
// are inside it. The sum takes in a value or length from each field, so no read can be skipped as
// unused.
void ReadWithStatement(benchmark::State& state, const QString& connStr, const QString& table,
                       int expected) {
    Connection c(connStr);
    TODBCStatement statement;
    statement.SetODBCConnection(c.Link.get());
    statement.SetSQLText(Query(table));
    for (auto _ : state) {
        statement.Open();
        int rows = 0;
        std::int64_t sum = 0;
        for (statement.First(); !statement.Eof(); statement.Next()) {
            sum += statement.Fields(0)->AsInteger();
            sum += statement.Fields(1)->AsString().size();
            sum += statement.Fields(2)->AsString().size();
            ++rows;
        }
        statement.Close();
        benchmark::DoNotOptimize(sum);
        if (rows != expected) {
            state.SkipWithError("wrong row count");
        }
    }
}

// The loop an ODBC programmer writes by hand: the same options, column-wise binding of the same
// buffers, one block fetch per 100 rows, and the texts turned into QString.
void ReadWithHandLoop(benchmark::State& state, const QString& connStr, const QString& table,
                      int expected) {
    Connection c(connStr);
    SQLHSTMT handle = SQL_NULL_HSTMT;
    SQLAllocStmt(c.Link->ConnectionHandle(), &handle);
    SQLSetStmtOption(handle, SQL_CURSOR_TYPE, SQL_CURSOR_STATIC);
    SQLSetStmtOption(handle, SQL_ROWSET_SIZE, RowSet);
    const QByteArray sql = Query(table).toUtf8();
    SQLPrepare(handle, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.constData())), SQL_NTS);
    // Column-wise binding puts row i of a block into element i of each array. The 81 passed to
    // SQLBindCol is also the distance between elements, so it must equal the inner array size; it
    // leaves 80 bytes for text and one for the terminator.
    static std::int32_t ids[RowSet];
    static char names[RowSet][81];
    static char amounts[RowSet][81];
    static SQLLEN idInd[RowSet], nameInd[RowSet], amountInd[RowSet];
    SQLBindCol(handle, 1, SQL_C_SLONG, ids, 4, idInd);
    SQLBindCol(handle, 2, SQL_C_CHAR, names, 81, nameInd);
    SQLBindCol(handle, 3, SQL_C_CHAR, amounts, 81, amountInd);
    SQLUSMALLINT status[RowSet];
    for (auto _ : state) {
        SQLExecute(handle);
        int rows = 0;
        std::int64_t sum = 0;
        SQLULEN fetched = 0;
        // Each call fills up to RowSet rows and sets fetched to the number delivered: a million
        // rows take 10,000 full blocks and one more call that finds no data. An error ends the
        // loop too and then shows up as a wrong row count.
        while (SQL_SUCCEEDED(SQLExtendedFetch(handle, SQL_FETCH_NEXT, 0, &fetched, status))) {
            for (SQLULEN i = 0; i < fetched; ++i) {
                // For a NULL the driver sets the indicator and need not touch the value, which
                // could still hold a number from the previous block.
                sum += idInd[i] == SQL_NULL_DATA ? 0 : ids[i];
                sum += QString::fromUtf8(names[i]).size();
                sum += QString::fromUtf8(amounts[i]).size();
                ++rows;
            }
        }
        // SQL_CLOSE ends the cursor but keeps the prepared statement and the bindings, so the next
        // iteration can execute again at once.
        SQLFreeStmt(handle, SQL_CLOSE);
        benchmark::DoNotOptimize(sum);
        if (rows != expected) {
            state.SkipWithError("wrong row count");
        }
    }
    SQLFreeStmt(handle, SQL_DROP);
}

void BM_Sqlite_Statement(benchmark::State& state) {
    ReadWithStatement(state, SqliteConnStr(), QStringLiteral("rows"), SqliteRows);
}
void BM_Sqlite_HandLoop(benchmark::State& state) {
    ReadWithHandLoop(state, SqliteConnStr(), QStringLiteral("rows"), SqliteRows);
}
void BM_Sqlite_CApi(benchmark::State& state) {
    sqlite3* handle = nullptr;
    sqlite3_open(Db().SqlitePath.toUtf8().constData(), &handle);
    sqlite3_stmt* select = nullptr;
    sqlite3_prepare_v2(handle, Query(QStringLiteral("rows")).toUtf8().constData(), -1, &select,
                       nullptr);
    for (auto _ : state) {
        int rows = 0;
        std::int64_t sum = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            sum += sqlite3_column_int(select, 0);
            // SQLite owns the returned text and may release it at the next step, so it is copied
            // into a QString straight away.
            sum += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 1)))
                       .size();
            sum += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(select, 2)))
                       .size();
            ++rows;
        }
        sqlite3_reset(select);
        benchmark::DoNotOptimize(sum);
        if (rows != SqliteRows) {
            state.SkipWithError("wrong row count");
        }
    }
    sqlite3_finalize(select);
    sqlite3_close(handle);
}
void BM_Postgres_Statement(benchmark::State& state) {
    ReadWithStatement(state, Db().PostgresConnStr, Db().PostgresTable, PostgresRows);
}
void BM_Postgres_HandLoop(benchmark::State& state) {
    ReadWithHandLoop(state, Db().PostgresConnStr, Db().PostgresTable, PostgresRows);
}

// Keeps the median of every benchmark and prints the ratios after the run.
class MedianReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.aggregate_name == "median") {
                // The function name comes without the suffixes for iterations and repetitions, so
                // it equals the name given at registration, which PrintRatios looks up. The time
                // is in the unit set there, milliseconds.
                Medians[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
    }
    void PrintRatios() const {
        // Prints nothing when either median is absent, as when Postgres is not configured or a
        // filter left a benchmark out. Medians of 900 and 600 ms print as 1.500x.
        auto ratio = [&](const char* name, const char* base) {
            const auto a = Medians.find(name);
            const auto b = Medians.find(base);
            if (a != Medians.end() && b != Medians.end() && b->second > 0) {
                std::printf("%-24s median %10.1f ms   %.3fx %s\n", name, a->second,
                            a->second / b->second, base);
            }
        };
        std::printf("\n");
        ratio("BM_Sqlite_Statement", "BM_Sqlite_HandLoop");
        ratio("BM_Sqlite_CApi", "BM_Sqlite_HandLoop");
        // The base against itself gives 1.000x; the line is there to show its own median.
        ratio("BM_Sqlite_HandLoop", "BM_Sqlite_HandLoop");
        ratio("BM_Postgres_Statement", "BM_Postgres_HandLoop");
        ratio("BM_Postgres_HandLoop", "BM_Postgres_HandLoop");
    }
    std::map<std::string, double> Medians;
};

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    CreateSqlite();
    // One iteration is one full read of the table, and the median is the middle of five such
    // reads. Each repetition calls the function anew, so it connects and prepares again outside
    // the timed loop.
    auto add = [](const char* name, void (*fn)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name, fn)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(5)
            ->Iterations(1)
            ->ReportAggregatesOnly(true);
    };
    add("BM_Sqlite_Statement", BM_Sqlite_Statement);
    add("BM_Sqlite_HandLoop", BM_Sqlite_HandLoop);
    add("BM_Sqlite_CApi", BM_Sqlite_CApi);
    // Postgres takes part only when this variable is set. The string has to be stored before
    // CreatePostgres, which connects with it.
    if (const char* pg = std::getenv("PLATDOC_PG_CONNSTR")) {
        Db().PostgresConnStr = QString::fromUtf8(pg);
        CreatePostgres();
        add("BM_Postgres_Statement", BM_Postgres_Statement);
        add("BM_Postgres_HandLoop", BM_Postgres_HandLoop);
    }
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
