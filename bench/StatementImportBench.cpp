// Importing the bank's statement beside exporting the same orders. The database holds 4N orders
// over 80 days; the export writes the N orders of the first 20 days, the import reads a statement
// of N documents debiting them. Prints the medians and their ratio, then the peak memory of
// importing N and 4N documents, each in a child process of its own: the statement is read a
// document at a time, so the two differ by little more than a few bytes per document.

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

#include "BankExchange.h"
#include "BenchChild.h"
#include "BenchDatabase.h"
#include "OutputWriter.h"

using namespace platdoc;

namespace {

// N has to stay a multiple of OrdersPerDay: Export turns N / OrdersPerDay into whole days, 20000 /
// 1000 = 20, and accepts exactly N orders from them.
constexpr int N = 20000;
constexpr int OrdersPerDay = 1000;
// The account is stored in the orders and named as the payer in the documents. The head lines in
// WriteStatement spell it out again, so a change here has to be made there too.
const QString PayerAccount = QStringLiteral("40702810100000001234");
const QDate FirstDay(2026, 1, 1);

// Rows and documents both take their sum from here, so order i and document i agree. For i = 12345
// the parts are 100 + 3345 and 45, giving "3445.45"; the zero fill makes i = 7 "107.07" and not
// "107.7".
QString Amount(int i) {
    return QStringLiteral("%1.%2").arg(100 + i % 9000).arg(i % 100, 2, 10, QLatin1Char('0'));
}

// Integer division puts orders 0 to 999 on 1 January and order 19999, with 19999 / 1000 = 19, on
// 20 January.
QDate DayOf(int i) {
    return FirstDay.addDays(i / OrdersPerDay);
}

// Sends the rows in batches, 80000 orders as 400 INSERT statements. The inner bound shortens the
// last batch when count is no multiple of 200, and a count of zero sends nothing.
void InsertOrders(bench::TBenchDatabase& db, int count) {
    constexpr int RowsPerInsert = 200;
    for (int first = 0; first < count; first += RowsPerInsert) {
        QStringList rows;
        for (int i = first; i < std::min(count, first + RowsPerInsert); ++i) {
            // The first arg() fills both places marked %1, the order number and the number in the
            // description; the second call then fills %2 to %4 with date, sum and account in one
            // pass. {d '...'} is the ODBC form of a date literal, hence the ISO date.
            rows
                << QStringLiteral(
                       "('%1', {d '%2'}, '%3', '%4', 'ООО \"Ромашка\"', '7707083893', '773601001', "
                       "'ПАО Сбербанк', '044525225', '30101810400000000225', "
                       "'40702810238000002575', 'ООО \"Лютик\"', '7736207543', '773601001', "
                       "'ПАО Сбербанк', '044525225', '30101810400000000225', 'Оплата по счету "
                       "%1', '5', '01')")
                       .arg(i + 1)
                       .arg(DayOf(i).toString(Qt::ISODate), Amount(i), PayerAccount);
        }
        db.Exec(QStringLiteral(
                    "INSERT INTO Platechky (PlatNum, PlatDate, summa, Acc_debet, Name_debet, "
                    "Inn_debet, Kpp_debet, Name_bank_debet, BIK_bank_debet, Acc_bank_debet, "
                    "Acc_credit, Name_credit, Inn_credit, Kpp_credit, Name_bank_credit, "
                    "BIK_bank_credit, Acc_bank_credit, description, Ocher_plat, vid_op) VALUES ") +
                rows.join(QStringLiteral(", ")));
    }
}

// A statement as a bank client writes it: every document in full, debited the next day.
void WriteStatement(const QString& path, int count) {
    // The whole file is gathered in memory before it is written. That does not touch the memory
    // figures, which are taken in child processes that only read it.
    QByteArray bytes;
    auto line = [&](const QString& text) { bytes += text.toUtf8() + "\r\n"; };
    for (const char* head :
         {"1CClientBankExchange", "ВерсияФормата=1.03", "Кодировка=UTF8", "Отправитель=Банк-клиент",
          "РасчСчет=40702810100000001234", "СекцияРасчСчет", "РасчСчет=40702810100000001234",
          "НачальныйОстаток=0.00", "КонецРасчСчет"}) {
        line(QString::fromUtf8(head));
    }
    // Document i repeats the number, date, sum and account of row i from InsertOrders; the first
    // is number 1 of 01.01.2026 for 100.00. Import counts on these pairs, so the two functions
    // have to change together.
    for (int i = 0; i < count; ++i) {
        line(QStringLiteral("СекцияДокумент=Платежное поручение"));
        line(QStringLiteral("Номер=%1").arg(i + 1));
        line(QStringLiteral("Дата=") + DayOf(i).toString(QStringLiteral("dd.MM.yyyy")));
        line(QStringLiteral("Сумма=") + Amount(i));
        line(QStringLiteral("ПлательщикСчет=") + PayerAccount);
        line(QStringLiteral("Плательщик=ООО \"Ромашка\""));
        line(QStringLiteral("ПлательщикИНН=7707083893"));
        line(QStringLiteral("ПлательщикКПП=773601001"));
        line(QStringLiteral("ПлательщикБанк1=ПАО Сбербанк"));
        line(QStringLiteral("ПлательщикБИК=044525225"));
        line(QStringLiteral("ПлательщикКорсчет=30101810400000000225"));
        line(QStringLiteral("ПолучательСчет=40702810238000002575"));
        line(QStringLiteral("Получатель=ООО \"Лютик\""));
        line(QStringLiteral("ПолучательИНН=7736207543"));
        line(QStringLiteral("ПолучательБИК=044525225"));
        line(QStringLiteral("ВидОплаты=01"));
        line(QStringLiteral("Очередность=5"));
        line(QStringLiteral("НазначениеПлатежа=Оплата по счету %1").arg(i + 1));
        line(QStringLiteral("ДатаСписано=") +
             DayOf(i).addDays(1).toString(QStringLiteral("dd.MM.yyyy")));
        line(QStringLiteral("КонецДокумента"));
    }
    line(QStringLiteral("КонецФайла"));
    WriteOutputFileOrThrow(path, bytes);
}

// Both paths lie inside Dir, which deletes its directory when destroyed, so the statements last
// just as long as the fixture.
struct TFixture {
    std::unique_ptr<bench::TBenchDatabase> Db;
    QTemporaryDir Dir;
    QString Statement;      // N documents
    QString LongStatement;  // 4N documents
};

// Dropped before the program ends, while the ODBC driver manager is still there.
std::map<bool, std::unique_ptr<TFixture>> Fixtures;

// Builds the database and both statements on the first call for each kind of database and returns
// the same fixture afterwards. The reference holds until main clears Fixtures.
TFixture& Fixture(bool postgres) {
    auto& fixture = Fixtures[postgres];
    if (!fixture) {
        fixture = std::make_unique<TFixture>();
        fixture->Db = std::make_unique<bench::TBenchDatabase>(postgres);
        InsertOrders(*fixture->Db, 4 * N);
        fixture->Statement = fixture->Dir.filePath(QStringLiteral("statement.txt"));
        fixture->LongStatement = fixture->Dir.filePath(QStringLiteral("long.txt"));
        WriteStatement(fixture->Statement, N);
        WriteStatement(fixture->LongStatement, 4 * N);
    }
    return *fixture;
}

void Export(benchmark::State& state, bool postgres) {
    // Fetched ahead of the loop, so that filling the database is not counted in the first run's
    // time.
    TFixture& f = Fixture(postgres);
    const QString out = f.Dir.filePath(QStringLiteral("to_bank.txt"));
    // The last day belongs to the range: 20000 / 1000 - 1 = 19 days after 1 January is 20 January.
    const QDate last = FirstDay.addDays(N / OrdersPerDay - 1);
    for (auto _ : state) {
        std::vector<TExchangeOrder> orders;
        for (const TBankOrder& order : OrdersForBank(f.Db->ConnectionString(), FirstDay, last)) {
            orders.push_back(order.Order);
        }
        WriteClientBankFile(out, BankFileHeader(FirstDay, last), orders);
        // A different count would mean that another amount of work was timed, so the run is
        // reported as an error.
        if (orders.size() != N) {
            state.SkipWithError("wrong order count");
        }
    }
}

void Import(benchmark::State& state, bool postgres) {
    TFixture& f = Fixture(postgres);
    for (auto _ : state) {
        // Every run marks the orders anew, their history included.
        state.PauseTiming();
        // Without this reset the second and third repetitions would meet orders already marked by
        // the one before. It touches all 4N rows, so the clock is stopped meanwhile.
        f.Db->Exec(QStringLiteral("UPDATE Platechky SET Status_bank = NULL, Date_spisano = NULL"));
        state.ResumeTiming();
        const TStatementResult result =
            ImportBankStatementFile(f.Db->ConnectionString(), f.Statement);
        if (result.Executed != N) {
            state.SkipWithError("wrong executed count");
        }
    }
}

// Prints as the console reporter does and keeps the medians by benchmark name, for PrintRatio to
// compare once all runs are over.
class MedianReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.aggregate_name == "median") {
                // function_name is the name given at registration, without the suffixes for
                // iterations and repeats, so PrintRatio can look it up directly. The time is in
                // the benchmark's own unit, milliseconds here.
                Medians[run.run_name.function_name] = run.GetAdjustedRealTime();
            }
        }
    }
    void PrintRatio(const char* import, const char* exportName) const {
        const auto a = Medians.find(import);
        const auto b = Medians.find(exportName);
        // Prints nothing when either median is missing, as when PostgreSQL was not registered or a
        // filter left a benchmark out. Medians of 3000 ms and 1500 ms would print 2.00x.
        if (a != Medians.end() && b != Medians.end() && b->second > 0) {
            std::printf(
                "%-22s median %8.0f ms for %d documents   %.2fx %s (goal: under 5000 ms "
                "on SQLite, at most 4x)\n",
                import, a->second, N, a->second / b->second, exportName);
        }
    }
    std::map<std::string, double> Medians;
};

// A process's peak never falls, so two imports in one process could not be told apart. This
// program is started again for each statement instead.
void PrintMemory(const char* self, bool postgres) {
    TFixture& f = Fixture(postgres);
    double peaks[2] = {0, 0};
    const QString paths[2] = {f.Statement, f.LongStatement};
    for (int i = 0; i < 2; ++i) {
        std::string output;
        bench::TChildUsage usage;
        // The order of these arguments is the one main reads in its child branch: flag, connection
        // string, statement path.
        if (!bench::RunChildProcess({self, "--import-child", f.Db->ConnectionString().toStdString(),
                                     paths[i].toStdString()},
                                    output, usage)) {
            std::printf("import child failed: %s\n", output.c_str());
            return;
        }
        peaks[i] = usage.PeakMiB;
    }
    std::printf(
        "%s import peak memory: %.1f MiB for %d documents (%.1f MB file), %.1f MiB for "
        "%d (%.1f MB)\n",
        postgres ? "PostgreSQL" : "SQLite", peaks[0], N, QFile(f.Statement).size() / 1e6, peaks[1],
        4 * N, QFile(f.LongStatement).size() / 1e6);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // The child branch comes before any benchmark or fixture is set up, so the measured peak holds
    // no rows or statements being built. The printed count goes into the parent's output, which is
    // shown only if the child fails.
    if (argc == 4 && std::string(argv[1]) == "--import-child") {
        const TStatementResult result =
            ImportBankStatementFile(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]));
        std::printf("%d\n", result.Executed);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    // Each repetition times a single call, and the median is the middle one of three: 900, 1000
    // and 1400 ms give 1000, so one slow run does not shift it.
    auto add = [](const char* name, void (*fn)(benchmark::State&, bool), bool postgres) {
        benchmark::RegisterBenchmark(name, fn, postgres)
            ->Unit(benchmark::kMillisecond)
            ->Repetitions(3)
            ->Iterations(1)
            ->ReportAggregatesOnly(true);
    };
    add("BM_Sqlite_Export", Export, false);
    add("BM_Sqlite_Import", Import, false);
    // Only the presence of the variable counts; set to an empty value it still adds the PostgreSQL
    // runs.
    const bool postgres = std::getenv("PLATDOC_PG_CONNSTR") != nullptr;
    if (postgres) {
        add("BM_Postgres_Export", Export, true);
        add("BM_Postgres_Import", Import, true);
    }
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.PrintRatio("BM_Sqlite_Import", "BM_Sqlite_Export");
    reporter.PrintRatio("BM_Postgres_Import", "BM_Postgres_Export");
    PrintMemory(argv[0], false);
    if (postgres) {
        PrintMemory(argv[0], true);
    }
    // Fixtures is global and would otherwise be destroyed only after main has returned and app is
    // gone.
    Fixtures.clear();
    benchmark::Shutdown();
    return 0;
}
