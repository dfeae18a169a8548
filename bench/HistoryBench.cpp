// Years of orders: the clerk's steps over databases of 10,000, 100,000 and 1,000,000 orders
// spread over the ten years up to today (valid requisites, 300 recipients, 2,000 banks), on
// SQLite and (when PLATDOC_PG_CONNSTR names a server) PostgreSQL. Each step is timed and its
// peak resident memory taken: for the steps run here what the process's peak rises above the
// memory it held before the step, for the register, printed by the render command in a child
// process, the child's whole peak. The summary after the run gives the
// growth of both from 100,000 to 1,000,000 orders. PLATDOC_BENCH_ORDERS="10000,100000" limits
// the sizes.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QCompleter>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BankExchange.h"
#include "BenchChild.h"
#include "BenchDatabase.h"
#include "DateEdit.h"
#include "DateTime.h"
#include "ListP.h"
#include "ODBCField.h"
#include "ODBCGrid.h"
#include "ODBCStmt.h"
#include "OrderBankState.h"
#include "OrderDirectoryAssist.h"
#include "PPOnly.h"
#include "PlatDoc.h"
#include "Requisites.h"
#include "SqlSession.h"
#include "WindowMessage.h"

namespace {

using namespace platdoc;

constexpr int Recipients = 300;
constexpr int Banks = 2000;
// Ten years of 365 days; DayOffset spreads the orders over this many dates.
constexpr int Days = 3650;

// ---- generated requisites ---------------------------------------------------------------------

// The digit at `position` that makes `check` accept the text.
QString WithCheckDigit(QString text, int position,
                       const std::function<QString(const QString&)>& check) {
    // The check functions return a complaint, or an empty text when the value passes, so the first
    // digit without a complaint wins. The position counts from zero and overwrites the placeholder
    // x. If no digit passes, the text keeps the last one tried, 9, and generation goes on.
    for (char digit = '0'; digit <= '9'; ++digit) {
        text[position] = QLatin1Char(digit);
        if (check(text).isEmpty()) {
            return text;
        }
    }
    std::fprintf(stderr, "no check digit for %s\n", qPrintable(text));
    return text;
}

struct TBank {
    QString Bik, Name, Corr;
};

// The bank is not owned: the pointer leads into the bank list, which must outlive the recipient
// and must not grow while one exists.
struct TRecipient {
    QString Inn, Kpp, Name, Account;
    const TBank* Bank;
};

// Bank 1234 gets the BIK 04 46 00234: region 45 + 1234 / 1000 = 46, then 1234 % 1000 = 234 padded
// to five digits.
TBank MakeBank(int n) {
    // 2,000 distinct BIKs of two regions.
    const QString bik =
        QStringLiteral("04%1%2").arg(45 + n / 1000).arg(n % 1000, 5, 10, QLatin1Char('0'));
    // Eight leading digits, the check digit at index 8, eight zeros and the last three digits of
    // the BIK make 20. The check needs the BIK too, so the lambda binds it.
    const QString corr =
        WithCheckDigit(QStringLiteral("30101810x00000000") + bik.right(3), 8,
                       [&bik](const QString& a) { return CheckCorrAccount(a, bik); });
    return {bik, QStringLiteral("Банк № %1, г. Москва").arg(n), corr};
}

TRecipient MakeRecipient(int n, const std::vector<TBank>& banks) {
    // Steps of 7 through 2,000 banks share no factor with that number, so the 300 recipients get
    // 300 different banks; recipient 286 wraps round to 2002 % 2000 = 2.
    const TBank& bank = banks[static_cast<size_t>(n * 7 % Banks)];
    // Recipient 5 starts from 771000005x. Adding 1,000,000 keeps the middle part at seven digits,
    // so the check digit is always the tenth, at index 9.
    const QString inn = WithCheckDigit(
        QStringLiteral("77%1x").arg(n + 1000000, 7, 10, QLatin1Char('0')), 9, CheckInn);
    // The account carries the recipient's number plus one, which makes it distinct, and its check
    // digit is sought against the BIK of the recipient's own bank.
    const QString account =
        WithCheckDigit(QStringLiteral("40702810x0000%1").arg(n + 1, 7, 10, QLatin1Char('0')), 8,
                       [&bank](const QString& a) { return CheckAccount(a, bank.Bik); });
    return {inn, QStringLiteral("770%1001").arg(n % 100, 2, 10, QLatin1Char('0')),
            QStringLiteral("ООО \"Получатель %1\"").arg(n), account, &bank};
}

// Makes an SQL text literal by doubling the quotes inside: a'b becomes 'a''b'. The text is copied
// first because replace changes the string it is called on.
QString Quoted(const QString& text) {
    return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) +
           QLatin1Char('\'');
}

// A database of `orders` orders, the last of them today, numbered by their key.
class THistory {
  public:
    THistory(bool postgres, int orders) : Db(postgres), Orders(orders) {
        // The schema is already in place here, as Db is built before the constructor's body; the
        // time covers only the generated data.
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < Banks; ++i) {
            BankList.push_back(MakeBank(i));
        }
        // The bank list is complete before the first recipient is made, since a later push_back
        // could move the banks and leave the recipients' pointers dangling.
        std::vector<TRecipient> recipients;
        for (int i = 0; i < Recipients; ++i) {
            recipients.push_back(MakeRecipient(i, BankList));
        }
        // Recipient 0 is also the payer of all generated orders. Its copy still points into
        // BankList, which lives as long as this object.
        Payer = recipients[0];
        QStringList rows;
        for (const TBank& bank : BankList) {
            rows << QStringLiteral("(%1, %2, 'г. Москва', %3, 1)")
                        .arg(Quoted(bank.Bik), Quoted(bank.Name), Quoted(bank.Corr));
        }
        Db.Exec(QStringLiteral(
                    "INSERT INTO banks (BIK, Name, Settlement, Corr_account, Active) VALUES ") +
                rows.join(QLatin1Char(',')));
        // A helper table with keys 0 to 299. Order x takes the recipient with key x % 300, so
        // order 301 goes to recipient 1 and order 300 to recipient 0.
        Db.Exec(QStringLiteral(
            "CREATE TABLE bench_recipients (k INTEGER PRIMARY KEY, inn VARCHAR(12), kpp "
            "VARCHAR(9), name VARCHAR(160), acc VARCHAR(20), bank VARCHAR(160), bik VARCHAR(9), "
            "corr VARCHAR(20))"));
        rows.clear();
        for (int i = 0; i < Recipients; ++i) {
            const TRecipient& r = recipients[static_cast<size_t>(i)];
            rows << QStringLiteral("(%1, %2, %3, %4, %5, %6, %7, %8)")
                        .arg(i)
                        .arg(Quoted(r.Inn), Quoted(r.Kpp), Quoted(r.Name), Quoted(r.Account),
                             Quoted(r.Bank->Name), Quoted(r.Bank->Bik), Quoted(r.Bank->Corr));
        }
        Db.Exec(QStringLiteral("INSERT INTO bench_recipients VALUES ") +
                rows.join(QLatin1Char(',')));
        // The orders in one statement, made by the database itself.
        const QString columns = QStringLiteral(
            "INSERT INTO Platechky (PlatNum, PlatDate, summa, vid, description, Inn_debet, "
            "Kpp_debet, Name_debet, Acc_debet, Name_bank_debet, BIK_bank_debet, Acc_bank_debet, "
            "Inn_credit, Kpp_credit, Name_credit, Acc_credit, Name_bank_credit, BIK_bank_credit, "
            "Acc_bank_credit, vid_op, naz_op, kod, Srok_plat, Ocher_plat, Reserve) ");
        const QString payer = QStringLiteral("%1, %2, %3, %4, %5, %6, %7")
                                  .arg(Quoted(Payer.Inn), Quoted(Payer.Kpp), Quoted(Payer.Name),
                                       Quoted(Payer.Account), Quoted(Payer.Bank->Name),
                                       Quoted(Payer.Bank->Bik), Quoted(Payer.Bank->Corr));
        // The SELECT is put together from pieces that must follow the column list above: number,
        // date, sum, then this kind and description, the seven payer columns, the seven recipient
        // columns, and the rest. Moving a column means moving its value in both the PostgreSQL and
        // the SQLite statement.
        const QString common = QStringLiteral(
            "'электронно', 'Оплата по счету № ' || x || ' за товары, в т.ч. НДС 20%', ");
        const QString recipient =
            QStringLiteral("r.inn, r.kpp, r.name, r.acc, r.bank, r.bik, r.corr, '01', '', '', ");
        if (postgres) {
            // The sum varies with the order's number: order 1 gets 101.37, and order 100,000 gets
            // 100 + 9 * 1.37 = 112.33, as 100000 % 99991 is 9. The SQLite branch uses the same
            // formula.
            Db.Exec(columns +
                    QStringLiteral("SELECT CAST(x AS VARCHAR), CURRENT_DATE - %1, "
                                   "round(100 + (x % 99991) * 1.37, 2), ")
                        .arg(DayOffset(QStringLiteral("CAST(x AS BIGINT)"), true)) +
                    common + payer + QStringLiteral(", ") + recipient +
                    QStringLiteral("CURRENT_DATE - %1, '5', '' FROM generate_series(1, %2) AS x "
                                   "JOIN bench_recipients r ON r.k = x % %3")
                        .arg(DayOffset(QStringLiteral("CAST(x AS BIGINT)"), true))
                        .arg(orders)
                        .arg(Recipients));
        } else {
            // The localtime modifier makes the database's today the local one, the day
            // QDate::currentDate gives the steps when they choose their date ranges.
            const QString date = QStringLiteral("date('now', 'localtime', '-' || %1 || ' days')")
                                     .arg(DayOffset(QStringLiteral("x")));
            // The recursive query counts x from 1 to the number of orders, the part
            // generate_series plays in the PostgreSQL statement.
            Db.Exec(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM "
                                   "n WHERE x < %1) ")
                        .arg(orders) +
                    columns +
                    QStringLiteral("SELECT CAST(x AS TEXT), %1, printf('%.2f', 100 + "
                                   "(x % 99991) * 1.37), ")
                        .arg(date) +
                    common + payer + QStringLiteral(", ") + recipient + date +
                    QStringLiteral(", '5', '' FROM n JOIN bench_recipients r ON r.k = x % %1")
                        .arg(Recipients));
        }
        Db.Exec(
            QStringLiteral("INSERT INTO recipients SELECT inn, kpp, name, acc, bank, bik, corr "
                           "FROM bench_recipients"));
        Db.Exec(QStringLiteral("DROP TABLE bench_recipients"));
        // Gathers planner statistics after the bulk load, so that the measured queries are planned
        // for the sizes the tables now have.
        Db.Exec(QStringLiteral("ANALYZE"));
        GeneratedSeconds = timer.elapsed() / 1000.0;
    }

    // Days before today of order x: the first ten years ago, the last today.
    QString DayOffset(const QString& x, bool postgres = false) const {
        // Integer division puts neighbouring orders on the same day. With 10,000 orders, order 1
        // is 3649 days back, order 5000 is 3649 - 4999 * 3650 / 10000 = 3649 - 1824 = 1825 days
        // back and order 10,000 is 0. It takes at least 3650 orders for the last one to reach
        // today.
        const QString days =
            QStringLiteral("(%1 - 1 - (%2 - 1) * %1 / %3)").arg(Days).arg(x).arg(Orders);
        // PostgreSQL subtracts an integer from a date but not a bigint, hence the cast back. The
        // caller passes x as BIGINT because 999,999 * 3650 does not fit into 32 bits.
        return postgres ? QStringLiteral("CAST(%1 AS INTEGER)").arg(days) : days;
    }

    bench::TBenchDatabase Db;
    int Orders;
    std::vector<TBank> BankList;  // the recipients point into it
    TRecipient Payer;
    double GeneratedSeconds = 0;
};

// ---- one database at a time -------------------------------------------------------------------

std::unique_ptr<THistory>& Current() {
    // Holds at most one history, so databases of different sizes do not lie side by side.
    static std::unique_ptr<THistory> history;
    return history;
}

THistory& History(bool postgres, int orders) {
    std::unique_ptr<THistory>& history = Current();
    // Steps with the same database and size share one history, and so see what earlier steps wrote
    // to it: saved orders, sent marks and the applied statement.
    if (!history || history->Db.IsPostgres() != postgres || history->Orders != orders) {
        // Dropped before the new one is built; the assignment alone would generate the new
        // database while the old one still existed.
        history.reset();
        history = std::make_unique<THistory>(postgres, orders);
        std::fprintf(stderr, "%s, %d orders generated in %.1f s\n",
                     postgres ? "PostgreSQL" : "SQLite", orders, history->GeneratedSeconds);
    }
    return *history;
}

// ---- memory -----------------------------------------------------------------------------------

// A figure of /proc/self/status in MiB ("VmHWM:", "VmRSS:").
double StatusMiB(const char* key) {
    QFile file(QStringLiteral("/proc/self/status"));
    if (!file.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        // A line such as "VmRSS:   204800 kB" loses its key and outer blanks and is cut at the
        // next space: 204800 / 1024 gives 200 MiB. A key that is not found gives 0, as does a file
        // that cannot be opened.
        if (line.startsWith(key)) {
            return line.mid(static_cast<int>(std::strlen(key)))
                       .trimmed()
                       .split(' ')
                       .value(0)
                       .toDouble() /
                   1024.0;
        }
    }
    return 0;
}

// The process's peak resident memory starts again from what it holds now, which is returned:
// a step's figure is what it adds above that.
double ResetPeak() {
    malloc_trim(0);  // what earlier steps freed goes back, so it cannot hide a step's own use
    QFile file(QStringLiteral("/proc/self/clear_refs"));
    // Writing 5 here makes the Linux kernel set VmHWM back to the present resident size. If the
    // file cannot be opened, the old peak stays and the step's figure may include that of earlier
    // steps.
    if (file.open(QIODevice::WriteOnly)) {
        file.write("5");
    }
    return StatusMiB("VmRSS:");
}

double PeakMiB() {
    return StatusMiB("VmHWM:");
}

// ---- the steps --------------------------------------------------------------------------------

QDate MonthStart() {
    // Read once, so year and month come from the same day even when midnight passes.
    const QDate today = QDate::currentDate();
    return QDate(today.year(), today.month(), 1);
}

std::unique_ptr<TListPP> OpenList(const QString& connectStr, const QDate& from = QDate()) {
    auto list = std::make_unique<TListPP>();
    list->SetConnectStr(connectStr);
    // Without a valid date the window keeps its own start date. The date is set before the message
    // below, so it is there when the window handles it.
    if (from.isValid()) {
        list->DateEditStart->SetValue(DateTimeFromQDate(from));
    }
    list->show();
    PostMessage(list.get(), amCreateObject);
    // Handles the posted message at once instead of waiting for an event loop. The repaint after
    // it is immediate too, so drawing the visible rows belongs to the step's time.
    QCoreApplication::sendPostedEvents();
    list->ODBCGrid->viewport()->repaint();
    return list;
}

// What the order window tells the lists before it writes: they note the order as it was.
void Saving(TListPP& list, int key) {
    // Sent, so the list has finished with it when the call returns and the caller may write. Key 0
    // stands for an order not yet inserted.
    SendMessage(&list, amOrderChanging, 0, key);
}

void Saved(TListPP& list, int key) {
    // Posted and then flushed, so whatever the list does about the saved order, and its repaint,
    // are over when this returns and fall into the measured time.
    PostMessage(&list, amOrderSaved, 0, key);
    QCoreApplication::sendPostedEvents();
    list.ODBCGrid->viewport()->repaint();
}

int KeyOfThisMonth(THistory& history) {
    // Counts back from the highest key, so with keys 1 to 10,000 it takes 9997. An aggregate query
    // returns a row even for an empty table, so front() has one to read.
    return TSqlSession(history.Db.ConnectionString())
        .Rows(QStringLiteral("SELECT max(id) - 3 FROM Platechky"))
        .front()
        .value(0)
        .toInt();
}

QDate YearStart() {
    return QDate(QDate::currentDate().year(), 1, 1);
}

int OrdersSince(THistory& history, const QDate& from) {
    // The {d '...'} form is the ODBC date escape, which the driver turns into its database's own
    // syntax; one query serves both databases.
    return TSqlSession(history.Db.ConnectionString())
        .Rows(QStringLiteral("SELECT count(*) FROM Platechky WHERE PlatDate >= {d '%1'}")
                  .arg(from.toString(Qt::ISODate)))
        .front()
        .value(0)
        .toInt();
}

int OrdersOfThisMonth(THistory& history) {
    return OrdersSince(history, MonthStart());
}

// What a step does: `prepare` builds what it needs outside the measurement and returns the
// measured action. `rows` tells how many orders it handled, for the summary.
struct TStep {
    std::string Name;
    int Iterations;
    bool Child;  // the figures are the child process's
    // Zero means no limit, as in the steps below; main leaves out sizes above any other value.
    int MaxOrders;
    // RunStep owns the usage and the row count, and both outlive the action, so an action may
    // capture them by reference and fill them while it runs.
    std::function<std::function<void()>(THistory&, bench::TChildUsage&, int& rows)> Prepare;
};

// Builds only the descriptions; the work starts when Prepare is called. That matters because
// PrintSummary calls this again just for the names. The order here is the order of running, and
// later steps find the orders that earlier ones saved.
std::vector<TStep> Steps() {
    std::vector<TStep> steps;
    steps.push_back(
        {"list open (this month)", 3, false, 0, [](THistory& h, bench::TChildUsage&, int& rows) {
             rows = OrdersOfThisMonth(h);
             // The window is a temporary, so destroying it is measured along with opening it.
             return std::function<void()>(
                 [&h] { benchmark::DoNotOptimize(OpenList(h.Db.ConnectionString())); });
         }});
    steps.push_back(
        {"list of ten years", 1, false, 0, [](THistory& h, bench::TChildUsage&, int& rows) {
             return std::function<void()>([&h, &rows] {
                 // Eleven years back lies before the first order, 3649 days ago, so the whole
                 // history is in range.
                 auto list = OpenList(h.Db.ConnectionString(), QDate::currentDate().addYears(-11));
                 rows = h.Orders;
             });
         }});
    // An order of this month edited and saved while a list window shows the month, or ten years;
    // and one from the middle of the ten years, the farthest from either end of the list.
    for (const int shown : {0, 1, 2}) {
        const bool tenYears = shown != 0;
        steps.push_back(
            {shown == 0   ? "save an edited order (list open)"
             : shown == 1 ? "save an edited order (ten years open)"
                          : "save an order of five years ago (ten years open)",
             tenYears ? 3 : 5, false, 0,
             [tenYears, shown](THistory& h, bench::TChildUsage&, int& rows) {
                 const QDate from = tenYears ? QDate::currentDate().addYears(-11) : QDate();
                 // A shared pointer because std::function must be able to copy what it holds. It
                 // also keeps the window open until RunStep lets go of the action.
                 auto list = std::shared_ptr<TListPP>(OpenList(h.Db.ConnectionString(), from));
                 rows = tenYears ? h.Orders : OrdersOfThisMonth(h);
                 // The middle is taken by date, with the key to settle the order within a day: of
                 // 10,000 orders the query skips 5,000 and returns the next.
                 const int key = shown == 2
                                     ? TSqlSession(h.Db.ConnectionString())
                                           .Rows(QStringLiteral("SELECT id FROM Platechky ORDER BY "
                                                                "PlatDate, id LIMIT 1 OFFSET %1")
                                                     .arg(h.Orders / 2))
                                           .front()
                                           .value(0)
                                           .toInt()
                                     : KeyOfThisMonth(h);
                 // The clerk opens the order from the list: the cursor stands on it.
                 Saved(*list, key);
                 return std::function<void()>([&h, list, key] {
                     // One counter for the three variants and their repeats, so a save never
                     // writes the text an earlier one left.
                     static int edit = 0;
                     TPlatDocOne order(h.Db.ConnectionString());
                     order.id().SetValue(key);
                     order.Load();
                     order.description().SetValue(QStringLiteral("Оплата, правка %1").arg(++edit));
                     // The order of these three calls matters: the list is told while the old row
                     // is still in the database, then the row is written, then the list hears that
                     // it has changed.
                     Saving(*list, key);
                     order.Update(-1);
                     Saved(*list, key);
                 });
             }});
    }
    steps.push_back(
        {"save a new order (list open)", 5, false, 0, [](THistory& h, bench::TChildUsage&, int&) {
             auto list = std::shared_ptr<TListPP>(OpenList(h.Db.ConnectionString()));
             return std::function<void()>([&h, list] {
                 TPlatDocOne order(h.Db.ConnectionString());
                 // The payer's valid requisites serve as the recipient's here, which saves keeping
                 // the whole recipient list.
                 const TRecipient& r = h.Payer;
                 order.PlatNum().SetValue(order.NextNumber(QDate::currentDate().year()));
                 order.PlatDate().SetValue(DateTimeFromQDate(QDate::currentDate()));
                 order.summa().SetValue(QStringLiteral("1500.00"));
                 order.description().SetValue(QStringLiteral("Новое поручение"));
                 order.Inn_credit().SetValue(r.Inn);
                 order.Name_credit().SetValue(r.Name);
                 order.Acc_credit().SetValue(r.Account);
                 order.BIK_bank_credit().SetValue(r.Bank->Bik);
                 // The order has no key before Insert, hence 0 here; afterwards its id is the new
                 // key, which the list is given below.
                 Saving(*list, 0);
                 order.Insert(-1);
                 Saved(*list, order.id().Value());
             });
         }});
    // The order's own part of that: its number and its save, no window re-reading its list.
    steps.push_back({"save a new order (numbered, no list)", 5, false, 0,
                     [](THistory& h, bench::TChildUsage&, int&) {
                         // Sets the same values as the step before, so the difference between the
                         // two figures is the cost of the open list.
                         return std::function<void()>([&h] {
                             TPlatDocOne order(h.Db.ConnectionString());
                             const TRecipient& r = h.Payer;
                             order.PlatNum().SetValue(
                                 order.NextNumber(QDate::currentDate().year()));
                             order.PlatDate().SetValue(DateTimeFromQDate(QDate::currentDate()));
                             order.summa().SetValue(QStringLiteral("1500.00"));
                             order.description().SetValue(QStringLiteral("Новое поручение"));
                             order.Inn_credit().SetValue(r.Inn);
                             order.Name_credit().SetValue(r.Name);
                             order.Acc_credit().SetValue(r.Account);
                             order.BIK_bank_credit().SetValue(r.Bank->Bik);
                             order.Insert(-1);
                         });
                     }});
    steps.push_back({"recipient completion (first focus)", 5, false, 0,
                     [](THistory& h, bench::TChildUsage&, int& rows) {
                         auto form = std::make_shared<TFormPPOnly>();
                         form->SetConnectStr(h.Db.ConnectionString());
                         // Messages to one receiver are handled in posting order, so the form has
                         // its object before it shows a new order. Both are over before the
                         // measurement, which covers only the loading of the recipients.
                         PostMessage(form.get(), amCreateObject);
                         PostMessage(form.get(), amNewOrder);
                         QCoreApplication::sendPostedEvents();
                         return std::function<void()>([form, &rows] {
                             form->DirectoryAssist()->LoadRecipients();
                             rows = form->DirectoryAssist()->InnCompleter()->model()->rowCount();
                         });
                     }});
    steps.push_back(
        {"export of this month", 3, false, 0, [](THistory& h, bench::TChildUsage&, int& rows) {
             // Shared with the action, so the directory exists as long as the action and is
             // removed after the clock has stopped.
             auto dir = std::make_shared<QTemporaryDir>();
             // What the export command does: read, check, write the file, mark the orders sent.
             return std::function<void()>([&h, &rows, dir] {
                 const std::vector<TBankOrder> orders =
                     OrdersForBank(h.Db.ConnectionString(), MonthStart(), QDate::currentDate());
                 // Splits what was read: the order's values go into the file, its key into the
                 // list of orders to mark.
                 std::vector<TExchangeOrder> values;
                 QList<int> sent;
                 for (const TBankOrder& order : orders) {
                     values.push_back(order.Order);
                     sent.append(order.Id);
                 }
                 WriteClientBankFile(dir->filePath(QStringLiteral("to_bank.txt")),
                                     BankFileHeader(MonthStart(), QDate::currentDate()), values);
                 MarkOrdersSent(h.Db.ConnectionString(), sent, QDate::currentDate());
                 rows = static_cast<int>(values.size());
             });
         }});
    // The register through the render command in a child process, whose peak is its own.
    const auto registerFrom = [](QDate (*from)()) {
        // Takes a function instead of a date, so the start is worked out when the step runs and
        // one body serves both month and year. It is captured by value because the outer call has
        // returned by then.
        return [from](THistory& h, bench::TChildUsage& child, int& rows) {
            auto dir = std::make_shared<QTemporaryDir>();
            rows = OrdersSince(h, from());
            return std::function<void()>([&h, &child, dir, from] {
                std::string output;
                // The program's path comes first, as RunChildProcess expects; the two parameters
                // are the first and last day of the register, in that order.
                const std::vector<std::string> argv{
                    PLATDOC_BINARY,
                    "render",
                    PLATDOC_TEMPLATE_DIR "/Реестр платежных поручений.tpl",
                    "--param",
                    from().toString(Qt::ISODate).toStdString(),
                    "--param",
                    QDate::currentDate().toString(Qt::ISODate).toStdString(),
                    "--connect",
                    h.Db.ConnectionString().toStdString(),
                    "--pdf",
                    dir->filePath(QStringLiteral("register.pdf")).toStdString()};
                // A failed child only leaves this message; the step still ends normally and its
                // figures are kept.
                if (!bench::RunChildProcess(argv, output, child)) {
                    std::fprintf(stderr, "the register was not printed\n");
                }
            });
        };
    };
    steps.push_back({"register of this month", 1, true, 0, registerFrom(&MonthStart)});
    steps.push_back({"register of this year", 1, true, 0, registerFrom(&YearStart)});
    steps.push_back(
        {"statement of 1,000 documents", 1, false, 0,
         [](THistory& h, bench::TChildUsage&, int& rows) {
             QString text = QStringLiteral("1CClientBankExchange\r\nКодировка=UTF8\r\n");
             // Builds the bank's statement from the 1,000 orders with the highest keys, so that
             // its documents have orders to match. Reading and parsing stay in the preparation;
             // only applying the statement is measured.
             TSqlSession(h.Db.ConnectionString())
                 .ForEachRow(QStringLiteral("SELECT PlatNum, PlatDate, summa, Acc_debet FROM "
                                            "Platechky ORDER BY id DESC LIMIT 1000"),
                             [&text](TODBCStatement& order) {
                                 const QString date =
                                     QDateFromDateTime(order.Fields(1)->AsDateTime())
                                         .toString(QStringLiteral("dd.MM.yyyy"));
                                 // The four values are filled in by one call, so a percent sign
                                 // inside a value is not taken for a place marker, and %2 puts the
                                 // same date in both places.
                                 text += QStringLiteral(
                                             "СекцияДокумент=Платежное поручение\r\nНомер=%1\r\n"
                                             "Дата=%2\r\nСумма=%3\r\nПлательщикСчет=%4\r\n"
                                             "ДатаСписано=%2\r\nКонецДокумента\r\n")
                                             .arg(order.Fields(0)->AsString(), date,
                                                  TZOLCustomObject::DecimalFromResultText(
                                                      order.Fields(2)->AsString()),
                                                  order.Fields(3)->AsString());
                             });
             text += QStringLiteral("КонецФайла\r\n");
             auto statement = std::make_shared<TBankStatement>(ParseBankStatement(text.toUtf8()));
             rows = static_cast<int>(statement->Documents.size());
             return std::function<void()>([&h, statement] {
                 const TStatementResult result =
                     ApplyBankStatement(h.Db.ConnectionString(), *statement);
                 // A history of 500 orders cannot supply 1,000 documents, so the message appears
                 // for such a size as well.
                 if (result.Executed != 1000) {
                     std::fprintf(stderr, "the statement matched %d orders: %s\n", result.Executed,
                                  qPrintable(result.Unmatched.value(0)));
                 }
             });
         }});
    return steps;
}

// ---- results ----------------------------------------------------------------------------------

struct TFigure {
    double Milliseconds = 0;  // median
    // The highest of the step's iterations, whereas Rows is what the last of them reported.
    double PeakMiB = 0;
    int Rows = 0;
};

// step -> database -> orders -> figure
std::map<std::string, std::map<std::string, std::map<int, TFigure>>>& Figures() {
    static std::map<std::string, std::map<std::string, std::map<int, TFigure>>> figures;
    return figures;
}

void RunStep(benchmark::State& state, const TStep& step, bool postgres, int orders) {
    // Fetched before the loop, where the benchmark's clock is not yet running, so generating a
    // database is not charged to the step that happens to need it first.
    THistory& history = History(postgres, orders);
    std::vector<double> times;
    TFigure figure;
    std::string failed;
    for (auto _ : state) {
        state.PauseTiming();
        bench::TChildUsage child;
        std::function<void()> action = step.Prepare(history, child, figure.Rows);
        // Taken after Prepare, so windows and data built there count as the starting level and not
        // as the step's own use.
        const double startMiB = ResetPeak();
        state.ResumeTiming();
        // A clock of its own beside the library's, because the summary needs single times for a
        // median and the library reports a mean.
        QElapsedTimer timer;
        timer.start();
        // An exception must not escape through the benchmark library. Its text is kept and
        // reported after the loop, since the remaining iterations still run.
        try {
            action();
        } catch (const std::exception& failure) {
            failed = failure.what();
        }
        times.push_back(timer.nsecsElapsed() / 1e6);
        state.PauseTiming();
        figure.PeakMiB =
            std::max(figure.PeakMiB, step.Child ? child.PeakMiB : PeakMiB() - startMiB);
        // Releases what the action holds, such as windows and temporary directories, while the
        // clock is stopped.
        action = nullptr;
        state.ResumeTiming();
    }
    if (!failed.empty()) {
        // A failed step stores no figure, so the summary shows a dash for that size, or no line at
        // all if no size succeeded.
        state.SkipWithError(failed.c_str());
        return;
    }
    std::sort(times.begin(), times.end());
    // The iteration counts in Steps are odd, so this is the true median: index 2 of five times, 1
    // of three, 0 of one.
    figure.Milliseconds = times[times.size() / 2];
    state.counters["peak_MiB"] = figure.PeakMiB;
    state.counters["rows"] = figure.Rows;
    Figures()[step.Name][postgres ? "PostgreSQL" : "SQLite"][orders] = figure;
}

void PrintSummary(const std::vector<int>& sizes) {
    std::printf("\n%-40s %-11s", "step", "database");
    for (int size : sizes) {
        std::printf(" %22s", (std::to_string(size) + " orders").c_str());
    }
    std::printf("   100k -> 1M\n");
    // Walks the steps rather than the figures, whose map is sorted by name, to print them in
    // running order. A step without figures gets an empty entry from the lookup and prints
    // nothing.
    for (const TStep& step : Steps()) {
        for (const auto& [database, bySize] : Figures()[step.Name]) {
            std::printf("%-40s %-11s", step.Name.c_str(), database.c_str());
            for (int size : sizes) {
                const auto it = bySize.find(size);
                if (it == bySize.end()) {
                    std::printf(" %22s", "-");
                    continue;
                }
                char cell[64];
                std::snprintf(cell, sizeof cell, "%.0f ms %.0f MiB", it->second.Milliseconds,
                              it->second.PeakMiB);
                std::printf(" %22s", cell);
            }
            // The growth is shown only when both sizes have figures; runs limited to other sizes
            // leave the column empty.
            const auto small = bySize.find(100000), large = bySize.find(1000000);
            if (small != bySize.end() && large != bySize.end()) {
                // The floor of 0.1 ms keeps a step too short to time from dividing by zero or
                // giving a huge factor.
                std::printf("   time x%.2f, memory %+.0f MiB",
                            large->second.Milliseconds / std::max(small->second.Milliseconds, 0.1),
                            large->second.PeakMiB - small->second.PeakMiB);
                // The growth shared out over the added rows: 450 MiB more for 900,000 more rows is
                // 450 * 1024 / 900000, about 0.5 KiB a row. The divisor is kept at 1 or more in
                // case the count fell.
                if (large->second.Rows != small->second.Rows) {
                    std::printf(" (%d -> %d rows, %.1f KiB a row)", small->second.Rows,
                                large->second.Rows,
                                (large->second.PeakMiB - small->second.PeakMiB) * 1024.0 /
                                    std::max(1, large->second.Rows - small->second.Rows));
                }
            }
            std::printf("\n");
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Set before QApplication, which reads it when it starts; the last argument 0 leaves a
    // platform chosen by the user in force.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    std::vector<int> sizes{10000, 100000, 1000000};
    if (const char* chosen = std::getenv("PLATDOC_BENCH_ORDERS")) {
        sizes.clear();
        for (const QString& size : QString::fromUtf8(chosen).split(QLatin1Char(','))) {
            sizes.push_back(size.toInt());
        }
    }
    std::vector<bool> databases{false};
    if (std::getenv("PLATDOC_PG_CONNSTR")) {
        databases.push_back(true);
    }
    static const std::vector<TStep> steps = Steps();
    // Database, then size, then step: neighbouring benchmarks share a history, and History
    // rebuilds it only when the size or database changes. With the steps outermost, each would
    // generate all the databases again.
    for (bool postgres : databases) {
        for (int size : sizes) {
            for (const TStep& step : steps) {
                if (step.MaxOrders != 0 && size > step.MaxOrders) {
                    continue;
                }
                const std::string name = step.Name + "/" + (postgres ? "PostgreSQL" : "SQLite") +
                                         "/" + std::to_string(size);
                // The fixed count stops the library from repeating a step until it has run long
                // enough, which would also add more orders to the shared database.
                benchmark::RegisterBenchmark(name.c_str(), RunStep, step, postgres, size)
                    ->Iterations(step.Iterations)
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Done while the application object still exists, because it runs SQL to drop the PostgreSQL
    // schema; left to static destruction, it would come after app is gone.
    Current().reset();
    PrintSummary(sizes);
    return 0;
}
