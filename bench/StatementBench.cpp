// Reading a large result row by row: TODBCStatement (First, then Next until Eof, every field
// read) beside a hand-written loop over the same ODBC calls (the statement options the class
// sets, SQLPrepare and SQLExecute, SQLBindCol with the class's C types and buffer sizes, one
// SQLExtendedFetch per row set of the same size), and on SQLite beside the sqlite3 C API.
//
// The variants run interleaved, round after round (the order alternating), after a warm-up
// round; each keeps its fastest round, and the ratios of those minima to the hand loop are
// printed at the end. PLATDOC_BENCH_ROUNDS sets the rounds (7), PLATDOC_PG_CONNSTR adds
// PostgreSQL.

#include <benchmark/benchmark.h>
#include <sql.h>
#include <sqlext.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "ODBCConn.h"
#include "ODBCEnvr.h"
#include "ODBCStmt.h"

using namespace platdoc;

namespace {

// A million rows on each database; PLATDOC_BENCH_ROWS sets another count (for a profiler's run).
int Rows() {
    // Unset, zero, negative or non-numeric text gives the million, since atoi returns 0 for text
    // that does not begin with a number.
    const char* text = std::getenv("PLATDOC_BENCH_ROWS");
    return text && std::atoi(text) > 0 ? std::atoi(text) : 1000000;
}
// Both the class and the hand loop fetch this many rows at a time. It also sizes the hand loop's
// buffers, indicators and status array, which must hold a full row set.
constexpr int RowSet = 100;

// The readers take the columns by position (0 id, 1 name, 2 amount), so a change of the select
// list must be followed in each of them.
QString Query(const QString& table) {
    return QStringLiteral("SELECT id, name, amount FROM %1 ORDER BY id").arg(table);
}

struct Databases {
    QTemporaryDir Dir;
    QString SqlitePath;
    QString PostgresConnStr;
    QString PostgresTable = QStringLiteral("bench_rows");
};

// Built at the first call. The temporary directory, with the SQLite file in it, is removed when
// this static is destroyed at exit.
Databases& Db() {
    static Databases db;
    return db;
}

// One transaction of prepared inserts: a few seconds for a million rows. Written only when its
// benchmark runs.
void CreateSqlite() {
    Databases& db = Db();
    db.SqlitePath = db.Dir.filePath(QStringLiteral("bench.db"));
    sqlite3* handle = nullptr;
    sqlite3_open(db.SqlitePath.toUtf8().constData(), &handle);
    // BEGIN leaves the transaction open until the COMMIT below; without it each insert would
    // commit by itself, which is far slower.
    sqlite3_exec(handle,
                 "CREATE TABLE rows (id integer, name varchar(20), amount decimal(12,2));"
                 "BEGIN;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(handle, "INSERT INTO rows VALUES (?, ?, ?)", -1, &insert, nullptr);
    char name[32];
    char amount[32];
    for (int i = 1; i <= Rows(); ++i) {
        std::snprintf(name, sizeof name, "name %d", i);
        // Row 123456 gives 123456 % 100000 = 23456 and 123456 % 100 = 56, so "23456.56". The
        // declared decimal type has numeric affinity in SQLite, so the text is stored as a number:
        // row 50 binds "50.50" and reads back as "50.5".
        std::snprintf(amount, sizeof amount, "%d.%02d", i % 100000, i % 100);
        sqlite3_bind_int(insert, 1, i);
        // SQLITE_STATIC makes SQLite use the buffer without copying it, so name and amount must
        // stay unchanged until the step has run. They are rewritten in the next turn, after the
        // reset.
        sqlite3_bind_text(insert, 2, name, -1, SQLITE_STATIC);
        sqlite3_bind_text(insert, 3, amount, -1, SQLITE_STATIC);
        sqlite3_step(insert);
        sqlite3_reset(insert);
    }
    // The statement goes before the connection: sqlite3_close refuses to close while a prepared
    // statement is left.
    sqlite3_finalize(insert);
    sqlite3_exec(handle, "COMMIT;", nullptr, nullptr, nullptr);
    sqlite3_close(handle);
}

// Holds a usable path only after CreateSqlite has set it.
QString SqliteConnStr() {
    return QStringLiteral("DRIVER={SQLite3};Database=%1;").arg(Db().SqlitePath);
}

struct Connection {
    // Declared before Link, so destroyed after it: Link is given a bare pointer to the
    // environment.
    std::unique_ptr<TODBCEnvironment> Environment = std::make_unique<TODBCEnvironment>();
    std::unique_ptr<TODBCConnection> Link = std::make_unique<TODBCConnection>();
    explicit Connection(const QString& connStr) {
        Link->SetODBCEnvironment(Environment.get());
        Link->SetConnectionMethod(cmDriverConnect);
        Link->SetConnectionString(connStr);
        // Keeps the connection (and the prepared statement) across the rounds, as the
        // hand-written loop does.
        Link->SetAutoCommit(acAutoCommit_Off);
        Link->Connect();
    }
};

// Fills the table with the amounts CreateSqlite computes: row 123456 gives 23456 + 56 / 100.0 =
// 23456.56. The divisor is 100.0 because an integer division would drop the fraction.
void CreatePostgres() {
    Connection c(Db().PostgresConnStr);
    TODBCStatement statement;
    statement.SetODBCConnection(c.Link.get());
    statement.SetExecuteMethod(emExecDirect);
    // The doubled percent signs are no escape for QString::arg, which fills only the numbered
    // markers; the closing replace turns them into SQL's modulo sign. The statements run in list
    // order: drop, create, fill.
    for (const QString& sql :
         {QStringLiteral("DROP TABLE IF EXISTS %1").arg(Db().PostgresTable),
          QStringLiteral("CREATE TABLE %1 (id integer, name varchar(20), amount decimal(12,2))")
              .arg(Db().PostgresTable),
          QStringLiteral("INSERT INTO %1 SELECT i, 'name ' || i, (i %% 100000) + (i %% 100) / "
                         "100.0 FROM generate_series(1, %2) AS i")
              .arg(Db().PostgresTable)
              .arg(Rows())
              .replace(QStringLiteral("%%"), QStringLiteral("%"))}) {
        statement.SetSQLText(sql);
        statement.ExecSQL();
    }
    // Auto-commit is off, and the readers open connections of their own, which would not see the
    // new table before this commit.
    statement.Commit();
}

// What one pass over the result read: the row count and a sum over every value, equal for
// every variant that read the same rows.
struct Tally {
    int Rows = 0;
    std::int64_t Sum = 0;
    // Takes something from each value, so that no variant can skip the conversion to QString. Id 7
    // with "name 7" and "7.07" adds 7 + (6 + 55) + (4 + 55) = 127, 55 being the code of '7'.
    // back() needs a non-empty string, hence the tests; a null string and an empty one both add 0.
    void Add(std::int32_t id, const QString& name, const QString& amount) {
        Sum += id;
        Sum += name.size() + (name.isEmpty() ? 0 : name.back().unicode());
        Sum += amount.size() + (amount.isEmpty() ? 0 : amount.back().unicode());
        ++Rows;
    }
};

// How the class binds a column: its C type and bytes per row.
struct ColumnBinding {
    SQLSMALLINT CType = 0;
    // With column-wise binding this is also the distance between two rows' values: at 21 bytes,
    // row index 3 begins at byte 63.
    SQLLEN Size = 0;
};

// The variant under test. One statement on one connection serves all rounds; FStatement is
// declared after FConnection so that it is destroyed first.
class StatementReader {
  public:
    StatementReader(const QString& connStr, const QString& table) : FConnection(connStr) {
        FStatement.SetODBCConnection(FConnection.Link.get());
        FStatement.SetSQLText(Query(table));
        FStatement.SetRowSetSize(RowSet);
    }
    // Opens and closes the result in every call, so a round's time includes executing the query as
    // well as fetching.
    Tally Read() {
        Tally tally;
        FStatement.Open();
        for (FStatement.First(); !FStatement.Eof(); FStatement.Next()) {
            tally.Add(FStatement.Fields(0)->AsInteger(), FStatement.Fields(1)->AsString(),
                      FStatement.Fields(2)->AsString());
        }
        FStatement.Close();
        return tally;
    }
    // Taken while the result is open and handed to HandLoopReader, so that both variants convert
    // to the same C types in buffers of the same size.
    std::vector<ColumnBinding> Bindings() {
        FStatement.Open();
        std::vector<ColumnBinding> bindings;
        for (int i = 0; i < FStatement.FieldCount(); ++i) {
            bindings.push_back({FStatement.Fields(i)->CType(), FStatement.Fields(i)->BufferSize()});
        }
        FStatement.Close();
        return bindings;
    }

  private:
    Connection FConnection;
    TODBCStatement FStatement;
};

// The loop an ODBC programmer writes by hand over the calls the class makes.
class HandLoopReader {
  public:
    HandLoopReader(const QString& connStr, const QString& table,
                   const std::vector<ColumnBinding>& bindings)
        : FConnection(connStr), FBindings(bindings) {
        SQLAllocStmt(FConnection.Link->ConnectionHandle(), &FHandle);
        // One array per column, which is the layout FData is built in and Read steps through.
        SQLSetStmtOption(FHandle, SQL_BIND_TYPE, SQL_BIND_BY_COLUMN);
        SQLSetStmtOption(FHandle, SQL_CONCURRENCY, SQL_CONCUR_READ_ONLY);
        SQLSetStmtOption(FHandle, SQL_CURSOR_TYPE, SQL_CURSOR_STATIC);
        SQLSetStmtOption(FHandle, SQL_ROWSET_SIZE, RowSet);
        const QByteArray sql = Query(table).toUtf8() + "\r\n";
        SQLPrepare(FHandle, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.constData())),
                   SQL_NTS);
        // Growing FData may move the inner vectors, but their heap buffers stay where they are, so
        // the addresses already given to SQLBindCol remain valid. After this loop no inner vector
        // may be resized.
        for (std::size_t i = 0; i < FBindings.size(); ++i) {
            FData.emplace_back(std::size_t(FBindings[i].Size) * RowSet);
            FIndicators.emplace_back(RowSet);
            SQLBindCol(FHandle, SQLUSMALLINT(i + 1), FBindings[i].CType, FData[i].data(),
                       FBindings[i].Size, FIndicators[i].data());
        }
    }
    // Runs before the members are destroyed, so the statement handle is dropped while its
    // connection still exists.
    ~HandLoopReader() { SQLFreeStmt(FHandle, SQL_DROP); }
    // A copy would drop the same handle twice, and the driver would still write into the first
    // object's buffers.
    HandLoopReader(const HandLoopReader&) = delete;
    HandLoopReader& operator=(const HandLoopReader&) = delete;

    Tally Read() {
        Tally tally;
        SQLExecute(FHandle);
        // Rows delivered by the latest fetch, fewer than RowSet in a last partial set: 250 rows
        // come as 100, 100 and 50, and a fourth fetch reports no data.
        SQLULEN fetched = 0;
        SQLUSMALLINT status[RowSet];
        const SQLLEN nameSize = FBindings[1].Size;
        const SQLLEN amountSize = FBindings[2].Size;
        // An error ends the loop just as the end of the data does; RunInterleaved then sees it as
        // a wrong row count.
        while (SQL_SUCCEEDED(SQLExtendedFetch(FHandle, SQL_FETCH_NEXT, 0, &fetched, status))) {
            // Relies on the class binding id as a 32-bit integer; another C type in the first
            // binding would make this cast read wrong values.
            const auto* ids = reinterpret_cast<const std::int32_t*>(FData[0].data());
            for (SQLULEN i = 0; i < fetched; ++i) {
                const char* name = FData[1].data() + i * nameSize;
                const char* amount = FData[2].data() + i * amountSize;
                // The indicator must be looked at first, since a null leaves no value in the
                // buffer. strnlen stops at the terminating zero and looks at no more than Size - 1
                // bytes.
                tally.Add(
                    FIndicators[0][i] == SQL_NULL_DATA ? 0 : ids[i],
                    FIndicators[1][i] == SQL_NULL_DATA
                        ? QString()
                        : QString::fromUtf8(name, qsizetype(strnlen(name, nameSize - 1))),
                    FIndicators[2][i] == SQL_NULL_DATA
                        ? QString()
                        : QString::fromUtf8(amount, qsizetype(strnlen(amount, amountSize - 1))));
            }
        }
        // SQL_CLOSE ends the cursor but keeps the prepared statement and the bound columns, so the
        // next round needs only SQLExecute.
        SQLFreeStmt(FHandle, SQL_CLOSE);
        return tally;
    }

  private:
    Connection FConnection;
    std::vector<ColumnBinding> FBindings;
    SQLHSTMT FHandle = SQL_NULL_HSTMT;
    std::vector<std::vector<char>> FData;
    std::vector<std::vector<SQLLEN>> FIndicators;
};

// Runs the same query with no ODBC layer in between, which shows how much of the other variants'
// time is SQLite itself. The file must be written before this is constructed.
class CApiReader {
  public:
    CApiReader() {
        sqlite3_open(Db().SqlitePath.toUtf8().constData(), &FHandle);
        sqlite3_prepare_v2(FHandle, Query(QStringLiteral("rows")).toUtf8().constData(), -1,
                           &FSelect, nullptr);
    }
    ~CApiReader() {
        sqlite3_finalize(FSelect);
        sqlite3_close(FHandle);
    }
    CApiReader(const CApiReader&) = delete;
    CApiReader& operator=(const CApiReader&) = delete;
    Tally Read() {
        Tally tally;
        // SQLite converts the stored number to text here. Its pointer lasts only until the next
        // step, so the text is copied into a QString at once; a null pointer gives a null string.
        auto text = [&](int column) {
            return QString::fromUtf8(
                reinterpret_cast<const char*>(sqlite3_column_text(FSelect, column)));
        };
        while (sqlite3_step(FSelect) == SQLITE_ROW) {
            tally.Add(sqlite3_column_int(FSelect, 0), text(1), text(2));
        }
        // Rewinds the statement so that the next round starts again at the first row.
        sqlite3_reset(FSelect);
        return tally;
    }

  private:
    sqlite3* FHandle = nullptr;
    sqlite3_stmt* FSelect = nullptr;
};

// Counts all threads of this process but no other process, so a PostgreSQL server's own work is
// left out.
double ProcessCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Variant {
    std::string Name;
    // The lambdas capture the readers of the benchmark function by reference. The variants outlive
    // that function in Summaries, where only the names and times may still be used.
    std::function<Tally()> Read;
    double BestWall = std::numeric_limits<double>::infinity();
    double BestCpu = std::numeric_limits<double>::infinity();
};

int Rounds() {
    const char* text = std::getenv("PLATDOC_BENCH_ROUNDS");
    const int rounds = text ? std::atoi(text) : 7;
    // At least one measured round is needed, or the best times would stay infinite and their
    // ratios would mean nothing.
    return std::max(rounds, 1);
}

struct Summary {
    std::string Database;
    std::vector<Variant> Variants;  // the hand loop first
};
std::vector<Summary>& Summaries() {
    static std::vector<Summary> summaries;
    return summaries;
}

// Runs the variants interleaved and keeps each one's fastest round; the first variant is the
// hand loop the others are compared with.
void RunInterleaved(benchmark::State& state, const std::string& database,
                    std::vector<Variant> variants, int expectedRows) {
    const int rounds = Rounds();
    for (auto _ : state) {
        Tally reference;
        // Seven rounds make eight passes, -1 to 6. In C++ -1 % 2 is -1, so the warm-up runs in
        // reverse: with three variants the orders are 2 1 0, then 0 1 2, then 2 1 0 again.
        for (int round = -1; round < rounds; ++round) {
            // Alternate the order, so that no variant always runs after the same one.
            std::vector<std::size_t> order(variants.size());
            for (std::size_t i = 0; i < order.size(); ++i) {
                order[i] = round % 2 == 0 ? i : order.size() - 1 - i;
            }
            for (const std::size_t i : order) {
                Variant& v = variants[i];
                const double cpu = ProcessCpuSeconds();
                const auto wall = std::chrono::steady_clock::now();
                const Tally tally = v.Read();
                const double wallSeconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - wall).count();
                const double cpuSeconds = ProcessCpuSeconds() - cpu;
                // Leaving here or at the next check skips the summary, so a failed database does
                // not appear in the closing table.
                if (tally.Rows != expectedRows) {
                    state.SkipWithError((v.Name + ": wrong row count").c_str());
                    return;
                }
                // Zero rows means no reference yet. The reversed warm-up makes the last variant of
                // the list the first to be read, so the others are compared with its sum.
                if (reference.Rows == 0) {
                    reference = tally;
                } else if (tally.Sum != reference.Sum) {
                    state.SkipWithError((v.Name + ": other values than the first").c_str());
                    return;
                }
                if (round >= 0) {  // the first round only warms up
                    // The two minima are kept apart and may come from different rounds.
                    v.BestWall = std::min(v.BestWall, wallSeconds);
                    v.BestCpu = std::min(v.BestCpu, cpuSeconds);
                }
            }
        }
    }
    // Refers into variants, so its last use must come before the move below.
    const Variant& loop = variants.front();
    for (const Variant& v : variants) {
        state.counters[v.Name + "_ms"] = v.BestWall * 1000;
        if (&v != &loop) {
            state.counters[v.Name + "/loop"] = v.BestWall / loop.BestWall;
        }
    }
    Summaries().push_back({database, std::move(variants)});
}

void BM_Sqlite(benchmark::State& state) {
    // The order matters: this sets the path that the readers connect to, and the statement reader
    // must exist before the hand loop can take its bindings.
    CreateSqlite();
    StatementReader statement(SqliteConnStr(), QStringLiteral("rows"));
    HandLoopReader loop(SqliteConnStr(), QStringLiteral("rows"), statement.Bindings());
    CApiReader capi;
    std::vector<Variant> variants;
    variants.push_back({"loop", [&] { return loop.Read(); }});
    variants.push_back({"statement", [&] { return statement.Read(); }});
    variants.push_back({"sqlite3", [&] { return capi.Read(); }});
    RunInterleaved(state, "SQLite", std::move(variants), Rows());
}

void BM_Postgres(benchmark::State& state) {
    CreatePostgres();
    StatementReader statement(Db().PostgresConnStr, Db().PostgresTable);
    HandLoopReader loop(Db().PostgresConnStr, Db().PostgresTable, statement.Bindings());
    std::vector<Variant> variants;
    variants.push_back({"loop", [&] { return loop.Read(); }});
    variants.push_back({"statement", [&] { return statement.Read(); }});
    RunInterleaved(state, "PostgreSQL", std::move(variants), Rows());
}

void PrintSummaries() {
    std::printf("\nfastest of %d interleaved rounds, wall (process CPU):\n", Rounds());
    for (const Summary& summary : Summaries()) {
        // Relies on the hand loop being first in the list; its own line therefore shows a ratio of
        // 1.000.
        const Variant& loop = summary.Variants.front();
        for (const Variant& v : summary.Variants) {
            std::printf("%-11s %-10s %8.1f ms (%8.1f ms)   %.3fx the hand loop (CPU %.3fx)\n",
                        summary.Database.c_str(), v.Name.c_str(), v.BestWall * 1000,
                        v.BestCpu * 1000, v.BestWall / loop.BestWall, v.BestCpu / loop.BestCpu);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    auto add = [](const char* name, void (*fn)(benchmark::State&)) {
        // One iteration, because the rounds are repeated inside. Left to choose a count, the
        // library could call the function several times, and each call would fill the database and
        // add a summary again.
        benchmark::RegisterBenchmark(name, fn)->Unit(benchmark::kMillisecond)->Iterations(1);
    };
    add("BM_Sqlite_StatementVsHandLoop", BM_Sqlite);
    if (const char* pg = std::getenv("PLATDOC_PG_CONNSTR")) {
        // Stored before the benchmarks run, since BM_Postgres reads it from there; without the
        // variable that benchmark is not registered at all.
        Db().PostgresConnStr = QString::fromUtf8(pg);
        add("BM_Postgres_StatementVsHandLoop", BM_Postgres);
    }
    benchmark::RunSpecifiedBenchmarks();
    PrintSummaries();
    benchmark::Shutdown();
    return 0;
}
