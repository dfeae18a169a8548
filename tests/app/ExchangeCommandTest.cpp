/*
 * Runs the platdoc commands export, import-statement, bik and check on a copy of the demo
 * database, and judges them by exit code, both output streams, the files written and the rows left
 * behind. The fixture registers the copy as the data source and signs its orders before a test
 * starts a command. Exported files are read back by a strict reader and compared with values built
 * straight from SQL rows. For the return trip, a bank statement is made out of the exported file
 * and imported again.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "ExchangeFileReader.h"
#include "PrintOrderRun.h"
#include "PrivateNodes.h"
#include "SqlSession.h"
#include "TestDatabases.h"

namespace platdoc {
namespace {

// A file that cannot be opened gives empty bytes, the same as an empty file, so callers rely on
// their later checks of the content to notice it.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A copy of the demo database registered as the start-up data source.
class ExchangeCommand : public ::testing::Test {
  protected:
    // The order matters: the copy must exist before it is registered, and the signatures must be
    // in place before an export, which leaves unsigned orders out. A failed assertion here keeps
    // the test body from running.
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FDatabase = FDir.filePath(QStringLiteral("accdemo.db"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(PLATDOC_DEMO_DB), FDatabase));
        // QFile::copy takes the permissions along, so a demo database kept read-only would give a
        // copy that neither the tests nor the commands could write to.
        QFile::setPermissions(FDatabase, QFile::ReadOwner | QFile::WriteOwner);
        FDataSource = std::make_unique<test::TScopedDemoDataSource>(FDatabase);
        ASSERT_TRUE(FDataSource->Registered);
        // Signed twice, as orders go to the bank.
        TSqlSession session(test::SqliteConnectionString(FDatabase));
        // Each text is the signature's number and the signer, put into the SELECT list as it
        // stands. One statement thus signs each order in Platechky, and two passes give it both
        // signatures.
        for (const char* signer : {"1, 'Руководитель'", "2, 'Бухгалтер'"}) {
            session.Exec(QStringLiteral("INSERT INTO order_signatures SELECT id, %1, "
                                        "'2026-12-01 10:00:00' FROM Platechky")
                             .arg(QLatin1String(signer)));
        }
    }

    QString Path(const char* name) const { return FDir.filePath(QString::fromUtf8(name)); }
    // Opens a session for this one query, so it reads what a finished command left in the file and
    // keeps no connection open while the next one runs.
    std::vector<QStringList> Rows(const QString& sql) {
        return TSqlSession(test::SqliteConnectionString(FDatabase)).Rows(sql);
    }
    // The range is wide enough for the five demo orders, and extra arguments come last. The output
    // name is always the same, so a later export in a test writes over the earlier file.
    test::TCommandRun Export(QStringList extra) {
        return test::RunPlatdoc(QStringList{QStringLiteral("export"), QStringLiteral("--from"),
                                            QStringLiteral("01.01.1998"), QStringLiteral("--to"),
                                            QStringLiteral("31.12.2026"), QStringLiteral("--out"),
                                            Path("to_bank.txt")} +
                                extra);
    }

    // Members are destroyed in reverse order: the data source registration goes first, and the
    // directory with the database in it is removed last.
    QTemporaryDir FDir;
    QString FDatabase;
    std::unique_ptr<test::TScopedDemoDataSource> FDataSource;
};

// The demo orders as the database holds them, each turned into the exchange file's keys here,
// independently of the exporter.
QList<QHash<QString, QString>> ExpectedDemoDocuments(const std::vector<QStringList>& rows) {
    QList<QHash<QString, QString>> documents;
    // The columns are taken by position, so the indexes below hold only for the column order of
    // the SELECT in the test that calls this.
    for (const QStringList& r : rows) {
        // Cuts a time part off before parsing, so 1998-05-12 00:00:00 becomes 12.05.1998. An empty
        // date stays empty instead of turning into an invalid one.
        const auto date = [](const QString& iso) {
            return iso.isEmpty() ? QString()
                                 : QDate::fromString(iso.left(10), Qt::ISODate)
                                       .toString(QStringLiteral("dd.MM.yyyy"));
        };
        QHash<QString, QString> d;
        d["Номер"] = r[0];
        d["Дата"] = date(r[1]);
        // Two decimals and a point whatever the column returns: 1234.5 becomes 1234.50.
        d["Сумма"] = QString::number(r[2].toDouble(), 'f', 2);
        // The payer's account is expected under two keys with the same value, and so is the
        // recipient's further down.
        d["ПлательщикСчет"] = d["ПлательщикРасчСчет"] = r[5];
        d["Плательщик"] = r[4];
        d["ПлательщикИНН"] = r[3];
        d["ПлательщикБанк1"] = r[6];
        d["ПлательщикБИК"] = r[7];
        d["ПлательщикКорсчет"] = r[8];
        d["ПолучательИНН"] = r[9];
        d["Получатель"] = r[10];
        d["ПолучательСчет"] = d["ПолучательРасчСчет"] = r[11];
        d["ПолучательБанк1"] = r[12];
        d["ПолучательБИК"] = r[13];
        d["ПолучательКорсчет"] = r[14];
        // This key and the payment term are expected only when filled, unlike the keys set without
        // a condition, which must be present even with an empty value.
        if (!r[15].isEmpty()) {
            d["ВидПлатежа"] = r[15];
        }
        d["ВидОплаты"] = r[16];
        if (!r[17].isEmpty()) {
            d["СрокПлатежа"] = date(r[17]);
        }
        d["Очередность"] = r[18];
        d["НазначениеПлатежа"] = r[19];
        // The keys of today's requisites appear only where the order has them.
        const char* const optional[] = {
            "ПлательщикКПП",       "ПолучательКПП",     "Код",
            "СтатусСоставителя",   "ПоказательКБК",     "ОКАТО",
            "ПоказательОснования", "ПоказательПериода", "ПоказательНомера",
            "ПоказательДаты"};
        // The names run parallel to columns 20 to 29. For example, k = 5 takes r[25], the OKTMO
        // column, and expects it under the key "ОКАТО". The last of them, Date_doc, is compared as
        // stored, without the date conversion used above.
        for (int k = 0; k < 10; ++k) {
            if (!r[20 + k].isEmpty()) {
                d[QString::fromUtf8(optional[k])] = r[20 + k];
            }
        }
        documents.append(d);
    }
    return documents;
}

TEST_F(ExchangeCommand, DemoOrdersReadBackFieldByFieldAsCp1251WithCrLf) {
    const test::TCommandRun run = Export({});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // The error stream need not be empty after a successful export: orders that fail their checks
    // are named there, one to a line, and still written.
    for (const QString& line : run.Err.split('\n', Qt::SkipEmptyParts)) {
        EXPECT_TRUE(line.contains(QRegularExpression("^№ \\d+ от \\d\\d\\.\\d\\d\\.\\d{4}: ")))
            << "only orders failing their checks are listed: " << line.toStdString();
    }
    EXPECT_EQ(run.Out.trimmed(), QStringLiteral("Выгружено поручений: 5"));

    const QByteArray bytes = ReadAll(Path("to_bank.txt"));
    // Looks at raw bytes, because a reader that decodes the file could hide a wrong encoding.
    EXPECT_TRUE(bytes.contains(QByteArray("\xB8\xA8")) && bytes.contains("\xAB\xEA\xE0"))
        << "ёЁ and «ка… are code page 1251 bytes";
    const test::TExchangeFile file = test::ReadExchangeFileStrictly(bytes);
    ASSERT_TRUE(file.Error.isEmpty()) << file.Error.toStdString();
    EXPECT_EQ(file.Header.value("ВерсияФормата"), "1.03");
    EXPECT_EQ(file.Header.value("Кодировка"), "Windows");
    EXPECT_EQ(file.Header.value("ДатаНачала"), "01.01.1998");
    EXPECT_EQ(file.Header.value("ДатаКонца"), "31.12.2026");
    // The lists are compared in sequence, so the accounts must come in this order and without
    // repeats.
    EXPECT_EQ(file.Accounts, QStringList({"40702810600000001234", "40702810400000005678"}));

    // The column order is what ExpectedDemoDocuments counts on, and the sorting has to match the
    // order of documents in the file, since the two are compared by index. Dates are cast to text
    // so that they arrive in ISO form.
    const QList<QHash<QString, QString>> expected = ExpectedDemoDocuments(Rows(QStringLiteral(
        "SELECT PlatNum, CAST(PlatDate AS TEXT), summa, Inn_debet, Name_debet, Acc_debet, "
        "Name_bank_debet, "
        "BIK_bank_debet, Acc_bank_debet, Inn_credit, Name_credit, Acc_credit, Name_bank_credit, "
        "BIK_bank_credit, Acc_bank_credit, vid, vid_op, CAST(Srok_plat AS TEXT), Ocher_plat, "
        "description, Kpp_debet, Kpp_credit, kod, Status_sost, KBK, OKTMO, Osn_plat, "
        "Nalog_period, Nom_doc, Date_doc FROM Platechky ORDER BY PlatDate, PlatNum")));
    // Stops the test on a different count, because the loop uses the same index for both lists.
    ASSERT_EQ(file.Documents.size(), static_cast<size_t>(expected.size()));
    for (int i = 0; i < expected.size(); ++i) {
        const QHash<QString, QString>& got = file.Documents[i].Values;
        EXPECT_EQ(file.Documents[i].Kind, "Платежное поручение");
        for (auto it = expected[i].begin(); it != expected[i].end(); ++it) {
            // value() gives an empty text for an absent key, so a missing key whose expected value
            // is empty passes here and can show only in the comparison of sizes below.
            EXPECT_EQ(got.value(it.key()), it.value())
                << "order " << i << " key " << it.key().toStdString();
        }
        EXPECT_EQ(got.size(), expected[i].size()) << "order " << i << ": no other key";
    }
}

TEST_F(ExchangeCommand, ChosenOrdersOnlyAndFailingOrdersListed) {
    // Sorted by id, with order 1 expected first, as the checks of the two documents below need.
    const std::vector<QStringList> ids =
        Rows(QStringLiteral("SELECT id FROM Platechky WHERE PlatNum IN ('1', '9') ORDER BY id"));
    ASSERT_EQ(ids.size(), 2u);
    // The option --id is repeated, once for each order chosen, and narrows the wide date range.
    test::TCommandRun run = Export({"--id", ids[0][0], "--id", ids[1][0]});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    test::TExchangeFile file = test::ReadExchangeFileStrictly(ReadAll(Path("to_bank.txt")));
    ASSERT_EQ(file.Documents.size(), 2u);
    EXPECT_EQ(file.Documents[0].Values.value("Номер"), "1");
    EXPECT_EQ(file.Documents[1].Values.value("Номер"), "9");

    // Every order with sound requisites but one without purpose or recipient account, which
    // the bank would refuse.
    TSqlSession session(test::SqliteConnectionString(FDatabase));
    // Makes each order pass, so that the next update alone decides which one fails. The accounts
    // have to fit the BIK: with weights 7, 1, 3 repeated over 225 and 40702810938000000001, the
    // last digits of the products add up to 50, and a sum ending in zero is what the key requires.
    // 40702810238000000002 gives 50 as well.
    session.Exec(QStringLiteral(
        "UPDATE Platechky SET Inn_debet = '7707083893', Inn_credit = '7707083893', "
        "BIK_bank_debet = '044525225', BIK_bank_credit = '044525225', "
        "Acc_bank_debet = '30101810400000000225', Acc_bank_credit = '30101810400000000225', "
        "Acc_debet = '40702810938000000001', Acc_credit = '40702810238000000002', "
        "Ocher_plat = '5', Kpp_debet = '', Kpp_credit = '', Status_sost = '', KBK = '', "
        "OKTMO = '', kod = ''"));
    // Two faults in one order, to see that both are named and that they share a line.
    session.Exec(
        QStringLiteral("UPDATE Platechky SET description = '', Acc_credit = '' "
                       "WHERE PlatNum = '2'"));
    run = Export({});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    const QStringList failing = run.Err.split('\n', Qt::SkipEmptyParts);
    // One line for the order, not one for each fault.
    ASSERT_EQ(failing.size(), 1) << run.Err.toStdString();
    EXPECT_TRUE(failing[0].startsWith(QStringLiteral("№ 2 от 12.05.1998: ")) &&
                failing[0].contains("Назначение платежа") &&
                failing[0].contains("№ счета получателя"))
        << run.Err.toStdString();
    EXPECT_EQ(test::ReadExchangeFileStrictly(ReadAll(Path("to_bank.txt"))).Documents.size(), 5u)
        << "written anyway without --skip-invalid";

    // The same data with the option: order 2 is still named, now as not exported, and the file
    // holds 5 − 1 = 4 documents.
    run = Export({"--skip-invalid"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Err.count(QStringLiteral("не выгружено")), failing.size());
    file = test::ReadExchangeFileStrictly(ReadAll(Path("to_bank.txt")));
    EXPECT_EQ(file.Documents.size(), static_cast<size_t>(5 - failing.size()));
    EXPECT_EQ(run.Out.trimmed(), QStringLiteral("Выгружено поручений: %1").arg(5 - failing.size()));
    for (const test::TExchangeDocument& document : file.Documents) {
        EXPECT_NE(document.Values.value("Номер"), "2");
    }
}

// An order without its two signatures is named and stays out, unless --unsigned.
TEST_F(ExchangeCommand, OrdersWithoutBothSignaturesStayOutUnlessAsked) {
    const std::vector<QStringList> ids =
        Rows(QStringLiteral("SELECT id FROM Platechky WHERE PlatNum IN ('1', '9') ORDER BY id"));
    ASSERT_EQ(ids.size(), 2u);
    // Only the second signature of order 1 is removed. With one left the order is still unsigned,
    // since both are needed.
    TSqlSession(test::SqliteConnectionString(FDatabase))
        .Exec(QStringLiteral("DELETE FROM order_signatures WHERE signature = 2 AND order_id = ") +
              ids[0][0]);
    test::TCommandRun run = Export({"--id", ids[0][0], "--id", ids[1][0]});
    // Leaving one order out is no failure as long as another one was written.
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QStringLiteral("№ 1 от ")) &&
                run.Err.contains(QStringLiteral(": не подписано — не выгружено")))
        << run.Err.toStdString();
    EXPECT_EQ(run.Out.trimmed(), QStringLiteral("Выгружено поручений: 1"));
    test::TExchangeFile file = test::ReadExchangeFileStrictly(ReadAll(Path("to_bank.txt")));
    ASSERT_EQ(file.Documents.size(), 1u);
    EXPECT_EQ(file.Documents[0].Values.value("Номер"), "9");
    // For a NULL status the comparison is not true either, so the count is 0 whether the column is
    // NULL or empty.
    EXPECT_EQ(Rows(QStringLiteral("SELECT count(*) FROM Platechky WHERE Status_bank <> '' AND "
                                  "id = ") +
                   ids[0][0])[0][0],
              QStringLiteral("0"))
        << "what stayed out is not marked sent";

    // The earlier file has to go first, or its presence would say nothing about the next run.
    ASSERT_TRUE(QFile::remove(Path("to_bank.txt")));
    // The only order chosen is unsigned, so nothing remains to export: the command fails and
    // creates no file.
    run = Export({"--id", ids[0][0]});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_FALSE(QFile::exists(Path("to_bank.txt")));

    // With --unsigned the order is written, yet the missing signature is still mentioned, without
    // the words that it was not exported.
    run = Export({"--id", ids[0][0], "--unsigned"});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QStringLiteral(": не подписано"))) << run.Err.toStdString();
    EXPECT_FALSE(run.Err.contains(QStringLiteral("не выгружено")));
    EXPECT_EQ(test::ReadExchangeFileStrictly(ReadAll(Path("to_bank.txt"))).Documents.size(), 1u);
}

TEST_F(ExchangeCommand, WrongUsageAndFailuresWriteNothing) {
    struct Case {
        QStringList Args;
        int ExitCode;
    };
    // Code 2 is for arguments the command cannot accept: a date in ISO form, no --out, a reversed
    // range, an id that is no number, a missing operand, an unknown subcommand. Code 1 is for
    // well-formed requests that cannot be met: an id without an order, a period without orders, a
    // folder that does not exist.
    const QList<Case> cases = {
        {{"export", "--from", "1998-01-01", "--to", "31.12.2026", "--out", Path("x.txt")}, 2},
        {{"export", "--from", "01.01.1998", "--to", "31.12.2026"}, 2},
        // A range that ends before it starts is a slip of the hand, not an empty range.
        {{"export", "--from", "01.01.2027", "--to", "01.12.2026", "--out", Path("x.txt")}, 2},
        {{"export", "--from", "01.01.1998", "--to", "31.12.2026", "--out", Path("x.txt"), "--id",
          "x"},
         2},
        {{"export", "--from", "01.01.1998", "--to", "31.12.2026", "--out", Path("x.txt"), "--id",
          "99999"},
         1},
        {{"export", "--from", "01.01.2000", "--to", "31.12.2000", "--out", Path("x.txt")}, 1},
        {{"export", "--from", "01.01.1998", "--to", "31.12.2026", "--out",
          Path("no/such/dir/x.txt")},
         1},
        {{"import-statement"}, 2},
        {{"bik", "show"}, 2},
        {{"bik", "drop", "x"}, 2},
    };
    for (const Case& c : cases) {
        const test::TCommandRun run = test::RunPlatdoc(c.Args);
        EXPECT_EQ(run.ExitCode, c.ExitCode) << c.Args.join(' ').toStdString();
        // A failing code alone is not enough: each case has to say something on the error stream.
        EXPECT_FALSE(run.Err.isEmpty()) << c.Args.join(' ').toStdString();
    }
    // Checked once after the loop, since the cases that could write to an existing folder share
    // this name.
    EXPECT_FALSE(QFile::exists(Path("x.txt")));
}

// The export goes through the one output writer: a device is written in place and stays a
// device, a full one is reported; a folder is refused; a path with %1 stands in the message.
TEST_F(ExchangeCommand, ExportToWhatIsNotARegularFileNeverReplacesIt) {
    ASSERT_TRUE(QDir().mkdir(Path("folder")));
    const test::TCommandRun folder = test::RunPlatdoc(
        {"export", "--from", "01.01.1998", "--to", "31.12.2026", "--out", Path("folder")});
    EXPECT_EQ(folder.ExitCode, 1);
    EXPECT_TRUE(folder.Err.contains("это имя папки")) << folder.Err.toStdString();
    // The refusal must leave the folder as it was, not remove it or put a file in its place.
    EXPECT_TRUE(QFileInfo(Path("folder")).isDir());

    // The name holds %1, %2 and a line break. A message built by substituting arguments one after
    // another could replace the markers inside the path, so the path is looked for unchanged.
    const QString odd = Path("нет %1 %2\nпапка/x.txt");
    const test::TCommandRun missing =
        test::RunPlatdoc({"export", "--from", "01.01.1998", "--to", "31.12.2026", "--out", odd});
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_TRUE(missing.Err.contains("Не удалось записать файл \"" + odd + "\""))
        << missing.Err.toStdString();

    // Devices 1, 3 and 1, 7 are the Linux null and full devices. Making them needs rights an
    // ordinary user lacks, so the rest is skipped then, after the folder and path checks have
    // already run.
    if (!test::MakeCharacterNode(Path("null"), 1, 3)) {
        GTEST_SKIP() << "device nodes need the superuser";
    }
    ASSERT_TRUE(test::MakeCharacterNode(Path("full"), 1, 7));
    const test::TCommandRun null = test::RunPlatdoc(
        {"export", "--from", "01.01.1998", "--to", "31.12.2026", "--out", Path("null")});
    EXPECT_EQ(null.ExitCode, 0) << null.Err.toStdString();
    // Writes to the full device fail as on a disk without space, which gives a repeatable way to
    // reach that error.
    const test::TCommandRun full = test::RunPlatdoc(
        {"export", "--from", "01.01.1998", "--to", "31.12.2026", "--out", Path("full")});
    EXPECT_EQ(full.ExitCode, 1);
    EXPECT_TRUE(full.Err.contains("на диске нет места")) << full.Err.toStdString();
    // A writer that makes a temporary file and renames it over the target would leave a regular
    // file here.
    EXPECT_TRUE(test::IsCharacterNode(Path("null")));
    EXPECT_TRUE(test::IsCharacterNode(Path("full")));
}

// The bank's statement written from what was exported, as a bank client would: an account
// section, each exported order debited the next day, and one payment to us that is no order.
QByteArray StatementFromExport(const test::TExchangeFile& exported) {
    // The section gives an opening balance but no turnovers or closing balance, so there are no
    // totals for the documents to be held against. Its account is the recipient of the incoming
    // payment added at the end.
    QStringList lines = {
        "1CClientBankExchange",          "ВерсияФормата=1.03",    "Кодировка=UTF8",
        "Отправитель=Банк-клиент",       "ДатаНачала=01.01.1998", "ДатаКонца=31.12.2026",
        "РасчСчет=40702810100000001234", "СекцияРасчСчет",        "РасчСчет=40702810100000001234",
        "НачальныйОстаток=0.00",         "КонецРасчСчет"};
    for (const test::TExchangeDocument& document : exported.Documents) {
        lines << "СекцияДокумент=Платежное поручение";
        // The keys come in the order of the hash, which is arbitrary, so the import may not depend
        // on their sequence within a document.
        for (auto it = document.Values.begin(); it != document.Values.end(); ++it) {
            lines << it.key() + "=" + it.value();
        }
        const QDate date = QDate::fromString(document.Values.value("Дата"), "dd.MM.yyyy");
        // The debit falls one day after the order's own date: 12.05.1998 gives 13.05.1998. The
        // tests compare the stored dates with this.
        lines << "ДатаСписано=" + date.addDays(1).toString("dd.MM.yyyy") << "КонецДокумента";
    }
    // A payment from a foreign account to the section's account, with a received date and no payer
    // name, so the import has to word the message without one.
    lines << "СекцияДокумент=Платежное поручение"
          << "Номер=77"
          << "Дата=02.12.2026"
          << "Сумма=500.00"
          << "ПлательщикСчет=40702810555500000001"
          << "ПолучательСчет=40702810100000001234"
          << "ДатаПоступило=02.12.2026"
          << "КонецДокумента"
          << "КонецФайла";
    // A byte order mark and UTF-8 text, matching the encoding named in the header. The export was
    // in code page 1251, so the return trip covers the other encoding.
    return "\xEF\xBB\xBF" + lines.join("\r\n").toUtf8() + "\r\n";
}

TEST_F(ExchangeCommand, StatementRoundTripMarksTheExportedOrdersExecuted) {
    const std::vector<QStringList> chosen =
        Rows(QStringLiteral("SELECT id FROM Platechky WHERE PlatNum IN ('1', '3') ORDER BY id"));
    ASSERT_EQ(chosen.size(), 2u);
    // Two of the five orders are exported. The remaining three show later that neither the export
    // nor the import touches others.
    ASSERT_EQ(Export({"--id", chosen[0][0], "--id", chosen[1][0]}).ExitCode, 0);
    // The exported orders are sent today; the others stay as they were.
    EXPECT_EQ(Rows(QStringLiteral("SELECT PlatNum, Status_bank, CAST(Date_otpravleno AS TEXT) "
                                  "FROM Platechky WHERE Status_bank IS NOT NULL ORDER BY id")),
              (std::vector<QStringList>{
                  {"1", "Отправлено", QDate::currentDate().toString(Qt::ISODate)},
                  {"3", "Отправлено", QDate::currentDate().toString(Qt::ISODate)}}));
    QFile statement(Path("statement.txt"));
    ASSERT_TRUE(statement.open(QIODevice::WriteOnly));
    statement.write(
        StatementFromExport(test::ReadExchangeFileStrictly(ReadAll(Path("to_bank.txt")))));
    // Closed before the command runs, so that the whole text is on disk when it is read.
    statement.close();

    const test::TCommandRun run =
        test::RunPlatdoc({QStringLiteral("import-statement"), Path("statement.txt")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.contains("Отмечено исполненными: 2")) << run.Out.toStdString();
    // The payment to us is listed as received, with its payer and amount, not as unmatched.
    EXPECT_FALSE(run.Out.contains("Не сопоставлены")) << run.Out.toStdString();
    EXPECT_TRUE(run.Out.contains("Поступления на счет: 1")) << run.Out.toStdString();
    // The line number is left open because it depends on how many keys the exported documents
    // have.
    EXPECT_TRUE(
        run.Out.contains(QRegularExpression("Строка \\d+: № 77 от 02.12.2026 на 500.00, "
                                            "счет плательщика 40702810555500000001 — "
                                            "поступило 500.00 от плательщика без имени")))
        << run.Out.toStdString();

    const std::vector<QStringList> rows =
        Rows(QStringLiteral("SELECT PlatNum, Status_bank, CAST(Date_spisano AS TEXT) FROM "
                            "Platechky ORDER BY PlatDate, PlatNum"));
    ASSERT_EQ(rows.size(), 5u);
    for (const QStringList& row : rows) {
        if (row[0] == "1") {
            EXPECT_EQ(row[1], "Исполнено");
            // Order 1 is dated 12 May 1998, and the statement debits it a day later. The text is
            // cut to ten characters in case the driver adds a time.
            EXPECT_EQ(row[2].left(10), "1998-05-13");
        } else if (row[0] == "3") {
            EXPECT_EQ(row[1], "Исполнено");
            EXPECT_EQ(row[2].left(10), "2026-12-02");
        } else {
            // An order that was not exported has no status, and its NULL is read as an empty text.
            EXPECT_TRUE(row[1].isEmpty()) << row[0].toStdString();
        }
    }

    // A broken statement changes nothing and names its line.
    ASSERT_TRUE(statement.open(QIODevice::WriteOnly));
    // Opening for writing has emptied the file of the earlier statement. The fourth line has a key
    // and a value but no equals sign between them, and that is the line the message must name.
    statement.write(
        "1CClientBankExchange\r\nКодировка=UTF8\r\nСекцияДокумент=Платежное "
        "поручение\r\nНомер 2\r\n");
    statement.close();
    const test::TCommandRun broken =
        test::RunPlatdoc({QStringLiteral("import-statement"), Path("statement.txt")});
    EXPECT_EQ(broken.ExitCode, 1);
    EXPECT_TRUE(broken.Err.startsWith("Строка 4: ")) << broken.Err.toStdString();
}

TEST_F(ExchangeCommand, BikImportAndShow) {
    test::TCommandRun run = test::RunPlatdoc(
        {QStringLiteral("bik"), QStringLiteral("import"), QStringLiteral(PLATDOC_BIK_SMALL)});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // Five added and none unchanged means that the copied database held none of these banks
    // before.
    EXPECT_EQ(
        run.Out.trimmed(),
        QStringLiteral("Справочник БИК: добавлено 5, изменено 0, закрыто 0, без изменений 0"));

    run = test::RunPlatdoc(
        {QStringLiteral("bik"), QStringLiteral("show"), QStringLiteral("044525225")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // Compared whole, with its line ends: name, city and correspondent account, one to a line, and
    // no restriction after them.
    EXPECT_EQ(run.Out, QStringLiteral("ПАО Сбербанк\nг. Москва\n30101810400000000225\n"));

    // The restrictions of the bank and of its account are shown.
    run = test::RunPlatdoc(
        {QStringLiteral("bik"), QStringLiteral("show"), QStringLiteral("044525123")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // The bank's own restriction comes before that of its account, each with the day it starts.
    EXPECT_TRUE(run.Out.endsWith(
        QStringLiteral("Ограничение: URRS с 01.11.2026\n"
                       "Ограничение: счет 30101810100000000123: LMRS с 01.12.2026\n")))
        << run.Out.toStdString();

    // The check warns of a restricted bank or account, and still passes the value.
    run = test::RunPlatdoc(
        {QStringLiteral("check"), QStringLiteral("bik"), QStringLiteral("044525123")});
    EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // The warning goes to the error stream and leaves the answer on the output as a plain ok, so
    // whoever reads only the output sees no difference.
    EXPECT_EQ(run.Out, QStringLiteral("ok\n"));
    EXPECT_EQ(run.Err, QStringLiteral("предупреждение: на банк с БИК 044525123 наложено "
                                      "ограничение URRS с 01.11.2026\n"));
    // The account ends in 123, the last digits of the BIK given with it, so the value itself is
    // sound and the restriction is the only thing to report.
    run = test::RunPlatdoc({QStringLiteral("check"), QStringLiteral("corr"),
                            QStringLiteral("30101810100000000123"), QStringLiteral("--bik"),
                            QStringLiteral("044525123")});
    EXPECT_TRUE(
        run.Err.contains(QStringLiteral("на счет 30101810100000000123 в справочнике БИК "
                                        "наложено ограничение LMRS с 01.12.2026")))
        << run.Err.toStdString();
    run = test::RunPlatdoc(
        {QStringLiteral("check"), QStringLiteral("bik"), QStringLiteral("045004001")});
    // A bank excluded from the directory gives a warning too, not a failure, because the check
    // concerns the form of the value.
    EXPECT_EQ(run.ExitCode, 0);
    EXPECT_TRUE(run.Err.contains(QStringLiteral("исключен из справочника БИК")))
        << run.Err.toStdString();

    // The same directory in its zip changes nothing; a changes file adds, changes and closes.
    run = test::RunPlatdoc(
        {QStringLiteral("bik"), QStringLiteral("import"), QStringLiteral(PLATDOC_BIK_ZIP)});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // The five entries are recognised as equal to the stored ones, so a repeated import neither
    // adds nor rewrites them.
    EXPECT_EQ(
        run.Out.trimmed(),
        QStringLiteral("Справочник БИК: добавлено 0, изменено 0, закрыто 0, без изменений 5"));
    run = test::RunPlatdoc(
        {QStringLiteral("bik"), QStringLiteral("import"), QStringLiteral(PLATDOC_BIK_CHANGES)});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // The heading differs from that of a full directory, and the unchanged count is 0 because only
    // the three entries in the changes are counted.
    EXPECT_EQ(run.Out.trimmed(), QStringLiteral("Изменения справочника БИК: добавлено 1, "
                                                "изменено 1, закрыто 1, без изменений 0"));
    // 5 + 1 = 6: the closed bank keeps its row, and only the added one changes the count.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM banks")).at(0).at(0), "6");

    run = test::RunPlatdoc(
        {QStringLiteral("bik"), QStringLiteral("show"), QStringLiteral("049999999")});
    // For a BIK that is not in the table the command fails and leaves the output empty, so nothing
    // can be mistaken for a bank.
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Out.isEmpty());

    // A broken directory is refused with its line; the table keeps the last import.
    QFile broken(Path("broken.xml"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("<?xml version=\"1.0\"?>\n<ED807>\n<BICDirectoryEntry BIC=\"044525225\">\n");
    broken.close();
    run = test::RunPlatdoc({QStringLiteral("bik"), QStringLiteral("import"), Path("broken.xml")});
    EXPECT_EQ(run.ExitCode, 1);
    EXPECT_TRUE(run.Err.startsWith("Строка 4: ")) << run.Err.toStdString();
    // Still 6: an import that cleared the table before reading the file to its end would show up
    // here.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM banks")).at(0).at(0), "6");
}

}  // namespace
}  // namespace platdoc
