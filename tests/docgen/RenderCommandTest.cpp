#include "RenderCommand.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "Diagnostics.h"
#include "EditorTestSupport.h"
#include "TestDatabases.h"
#include "VarsObj.h"

namespace platdoc {
namespace {

// ExitCode holds -1 until a run has finished normally, so a default or crashed result cannot pass
// for success.
struct RunResult {
    int ExitCode = -1;
    QString Err;
};

// Blocks until the child ends, for at most 60 seconds. Without connectEnv the child inherits this
// process's environment unchanged. Both output channels are buffered by QProcess during the wait,
// so stderr can be read in one piece afterwards.
RunResult Render(const QStringList& args, const QString& connectEnv = QString()) {
    QProcess process;
    if (!connectEnv.isEmpty()) {
        // setProcessEnvironment replaces the whole environment, so the variable is added to a copy
        // of the current one; otherwise the child would start with nothing but PLATDOC_CONNECT.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("PLATDOC_CONNECT"), connectEnv);
        process.setProcessEnvironment(env);
    }
    process.start(QStringLiteral(PLATDOC_BINARY), QStringList{QStringLiteral("render")} + args);
    EXPECT_TRUE(process.waitForFinished(60000));
    // exitCode() is meaningful only after a normal exit. A crash becomes -1, which still counts as
    // non-zero in the failure test, so that test checks the message as well.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardError())};
}

QString Fixture(const QString& name) {
    return test::FixturePath(QStringLiteral("editor/") + name);
}

class RenderCommandRun : public ::testing::Test {
  protected:
    // gtest builds a new fixture object for each test, so equal file names such as a.pdf in two
    // tests lie in different folders. The folder is removed with the fixture.
    QString Out(const QString& name) const { return FDir.filePath(name); }
    // The two --param values are given in order, without names: 17 becomes the number and
    // 05/01/2001 the date in the printed title. No output option is included; callers append their
    // own, and further options may follow in the same way.
    QStringList InvoiceArgs() const {
        return {Fixture(QStringLiteral("invoice.tpl")),
                QStringLiteral("--param"),
                QStringLiteral("17"),
                QStringLiteral("--param"),
                QStringLiteral("05/01/2001"),
                QStringLiteral("--data"),
                QStringLiteral("Orders=") + Fixture(QStringLiteral("orders.csv"))};
    }

  private:
    QTemporaryDir FDir;
};

// A template filled from CSV prints every row, the variables and the row count; copies are
// pages of their own.
TEST_F(RenderCommandRun, TemplateWithCsvDataPrintsToPdf) {
    test::TempSqliteDatabase database;  // an accepted connection the template does not need
    ASSERT_TRUE(test::WriteBytes(database.Path(), QByteArray()));
    const RunResult run =
        Render(InvoiceArgs() + QStringList{QStringLiteral("--connect"), database.ConnectionString(),
                                           QStringLiteral("--pdf"), Out("a.pdf"),
                                           QStringLiteral("--copies"), QStringLiteral("2")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
    const QString text = test::PdfLayoutText(Out("a.pdf"));
    EXPECT_EQ(text.count(QLatin1Char('\f')), 2);
    EXPECT_EQ(text.count(QStringLiteral("Реестр № 17 от 05/01/2001, плательщик:")), 2);
    EXPECT_TRUE(text.contains(QStringLiteral("ООО \"Ромашка\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Иванов, И.И.")));
    // The money column is read as money and printed in the money form.
    EXPECT_TRUE(text.contains(QStringLiteral("100=50"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2.000=00")));
    EXPECT_TRUE(text.contains(QStringLiteral("Строк: 3")));
}

// Data files as people save them are read as meant; what the command cannot be sure of, or a
// column the template names that the file lacks, is told on the error stream and the document
// still printed.
TEST_F(RenderCommandRun, DataFilesInOtherFormsAreReadOrReported) {
    const QByteArray cp1251Semicolons =
        "N;S\r\n\xCE\xCE\xCE \xD0\xEE\xEC\xE0\xF8\xEA\xE0;237750,80\r\n";
    const QByteArray noAmountColumn = "N,Sum\n\xD0\xB8,1.00\n";
    const QByteArray strangeBytes = "N,S\n\x81\x83,1.00\n";
    struct Case {
        const char* Name;
        QByteArray Csv;
        QString Printed;  // in the PDF
        QString Told;     // on the error stream; empty: nothing
    } cases[] = {
        {"Windows-1251 with semicolons", cp1251Semicolons, QStringLiteral("ООО Ромашка"), {}},
        {"money in the decimal form", cp1251Semicolons, QStringLiteral("237.750=80"), {}},
        {"column missing", noAmountColumn, QStringLiteral("Строк: 1"),
         QStringLiteral(": warning: нет столбца \"S\" выборки \"Orders\": его значения пусты")},
        {"encoding unsure", strangeBytes, QStringLiteral("Строк: 1"),
         QStringLiteral(": warning: файл не в UTF-8 и прочитан в кодировке Windows-1251")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ASSERT_TRUE(test::WriteBytes(Out("data.csv"), c.Csv));
        QStringList args = InvoiceArgs();
        args.last() = QStringLiteral("Orders=") + Out("data.csv");
        const RunResult run = Render(args + QStringList{QStringLiteral("--pdf"), Out("d.pdf")});
        ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        const QString text = test::PdfLayoutText(Out("d.pdf"));
        EXPECT_TRUE(text.contains(c.Printed)) << text.toStdString();
        EXPECT_FALSE(text.contains(QChar(0xFFFD)));
        if (c.Told.isEmpty()) {
            EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
        } else {
            EXPECT_TRUE(run.Err.startsWith(Out("data.csv") + QStringLiteral(":")))
                << run.Err.toStdString();
            EXPECT_TRUE(run.Err.contains(c.Told)) << run.Err.toStdString();
        }
    }
}

// The second run gets neither parameters nor CSV, so equal text proves that the saved document
// carries the filled-in values itself. Both files of the first run come from the same build of the
// document, which makes a.pdf the reference for b.pdf.
TEST_F(RenderCommandRun, SavedDocumentPrintsTheSameText) {
    const RunResult save =
        Render(InvoiceArgs() + QStringList{QStringLiteral("--dcm"), Out("a.dcm"),
                                           QStringLiteral("--pdf"), Out("a.pdf")});
    ASSERT_EQ(save.ExitCode, 0) << save.Err.toStdString();
    ASSERT_TRUE(QFile::exists(Out("a.dcm")));
    const RunResult open =
        Render({QStringLiteral("--open"), Out("a.dcm"), QStringLiteral("--pdf"), Out("b.pdf")});
    ASSERT_EQ(open.ExitCode, 0) << open.Err.toStdString();
    EXPECT_EQ(test::PdfLayoutText(Out("b.pdf")), test::PdfLayoutText(Out("a.pdf")));
}

// A template named by a path that does not exist is looked for by its file name in the
// program's template folders, the user's own first; one found nowhere names the folders.
TEST_F(RenderCommandRun, TemplateByNameComesFromTheUsersTemplateFolder) {
    const QString folder =
        qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/platdoc/Шаблоны");
    const QString name = QStringLiteral("Шаблоны/user-invoice.tpl");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(Fixture(QStringLiteral("invoice.tpl")),
                            folder + QStringLiteral("/user-invoice.tpl")));
    QStringList args = InvoiceArgs() + QStringList{QStringLiteral("--pdf"), Out("a.pdf")};
    args[0] = name;
    const RunResult found = Render(args);
    ASSERT_EQ(found.ExitCode, 0) << found.Err.toStdString();
    EXPECT_TRUE(test::PdfLayoutText(Out("a.pdf")).contains(QStringLiteral("Реестр № 17")));

    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/user-invoice.tpl")));
    const RunResult missing = Render(args);
    EXPECT_EQ(missing.ExitCode, 1);
    EXPECT_TRUE(missing.Err.startsWith(QStringLiteral("no template ") + name + QLatin1Char('\n')))
        << missing.Err.toStdString();
    EXPECT_TRUE(missing.Err.contains(QStringLiteral("user-invoice.tpl искали в папках:\n") +
                                     folder + QLatin1Char('/')))
        << missing.Err.toStdString();
}

// A label whose top is the bottom of a table that grew over a page is saved anchored to the
// table, so the reopened document prints the same pages (it used to come back at its absolute
// row, drawn over the table's rows on the first page).
TEST_F(RenderCommandRun, ComponentRightUnderAGrownTableStaysUnderIt) {
    // One column N with 60 rows is meant to push the table past the first page; the size check
    // further down confirms that it did.
    QByteArray csv = "N\n";
    for (int i = 1; i <= 60; ++i) {
        csv += "строка " + QByteArray::number(i) + "\n";
    }
    ASSERT_TRUE(test::WriteBytes(Out("orders.csv"), csv));
    const RunResult save =
        Render({Fixture(QStringLiteral("under_table.tpl")), QStringLiteral("--data"),
                QStringLiteral("Orders=") + Out("orders.csv"), QStringLiteral("--dcm"),
                Out("a.dcm"), QStringLiteral("--pdf"), Out("a.pdf")});
    ASSERT_EQ(save.ExitCode, 0) << save.Err.toStdString();
    const RunResult open =
        Render({QStringLiteral("--open"), Out("a.dcm"), QStringLiteral("--pdf"), Out("b.pdf")});
    ASSERT_EQ(open.ExitCode, 0) << open.Err.toStdString();
    const QStringList before = test::PdfLayoutText(Out("a.pdf")).split(QLatin1Char('\f'));
    const QStringList after = test::PdfLayoutText(Out("b.pdf")).split(QLatin1Char('\f'));
    // Splitting two pages at their form feeds gives three parts. The check is an ASSERT because
    // the next line indexes the second part.
    ASSERT_GE(before.size(), 3);  // two pages and what follows the last form feed
    EXPECT_TRUE(before[1].contains(QStringLiteral("Итого под таблицей")));
    EXPECT_EQ(after, before);
}

// Failures print the system's message on stderr and exit non-zero, without leaving a window
// waiting for a user.
// A run without a terminal asks nothing: a table of more than 1,000 rows is a warning on the
// error stream and the document is printed; --yes says the same for a run at a terminal.
TEST_F(RenderCommandRun, LongTableIsAWarningNotAQuestion) {
    QString csv = QStringLiteral("N,S\n");
    for (int i = 1; i <= 1001; ++i) {
        csv += QStringLiteral("Получатель %1,%1.00\n").arg(i);
    }
    ASSERT_TRUE(test::WriteBytes(Out("long.csv"), csv.toUtf8()));
    for (const QStringList& extra : {QStringList(), QStringList{QStringLiteral("--yes")}}) {
        const QString pdf = Out("long.pdf");
        QFile::remove(pdf);
        const RunResult run = Render(
            QStringList{Fixture(QStringLiteral("invoice.tpl")), QStringLiteral("--param"),
                        QStringLiteral("17"), QStringLiteral("--param"),
                        QStringLiteral("05/01/2001"), QStringLiteral("--data"),
                        QStringLiteral("Orders=") + Out("long.csv"), QStringLiteral("--pdf"), pdf} +
            extra);
        EXPECT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.contains(QStringLiteral(
            "Предупреждение: выборка, вставляемая в таблицу, содержит 1001 строк; операция "
            "может занять много времени.")))
            << run.Err.toStdString();
        EXPECT_FALSE(run.Err.contains(QStringLiteral("Хотите продолжить?")))
            << run.Err.toStdString();
        EXPECT_TRUE(QFile::exists(pdf));
    }
}

TEST_F(RenderCommandRun, FailuresExitNonZeroWithTheMessage) {
    ASSERT_TRUE(test::WriteBytes(Out("note.dcm"), "just a note\r\n"));
    ASSERT_TRUE(test::WriteBytes(Out("broken.tpl"), "*** ZOL Document File ***\r\n"));
    // An earlier output of the same name survives a failed run.
    ASSERT_TRUE(test::WriteBytes(Out("x.pdf"), "earlier"));
    struct Case {
        const char* Name;
        QStringList Args;
        QString Message;
    } cases[] = {
        {"missing template",
         {Out("none.tpl"), QStringLiteral("--pdf"), Out("x.pdf")},
         QStringLiteral("no template ") + Out("none.tpl")},
        {"broken template",
         {Out("broken.tpl"), QStringLiteral("--pdf"), Out("x.pdf")},
         Out("broken.tpl") + QStringLiteral(" is not ZOL Template File!")},
        {"not a document",
         {QStringLiteral("--open"), Out("note.dcm"), QStringLiteral("--pdf"), Out("x.pdf")},
         QStringLiteral(" is not ZOL Document File!")},
        {"refused connection",
         InvoiceArgs() + QStringList{QStringLiteral("--connect"),
                                     QStringLiteral("DSN=platdoc-no-such-source"),
                                     QStringLiteral("--pdf"), Out("x.pdf")},
         QStringLiteral("Data source name not found")},
        // The SQLite driver would make an empty database there.
        {"missing database file",
         InvoiceArgs() + QStringList{QStringLiteral("--connect"),
                                     test::SqliteConnectionString(Out("none.db")),
                                     QStringLiteral("--pdf"), Out("x.pdf")},
         QStringLiteral("no database file ") + Out("none.db")},
        {"no output", {Fixture(QStringLiteral("invoice.tpl"))}, QStringLiteral("--pdf")},
        // An unwritable PDF says why, not just that nothing was printed.
        {"pdf folder missing",
         InvoiceArgs() + QStringList{QStringLiteral("--pdf"), Out("нет/x.pdf")},
         QStringLiteral("Не удалось записать файл \"") + Out("нет/x.pdf") +
             QStringLiteral("\": папка \"") + Out("нет") + QStringLiteral("\" не существует")},
        {"pdf names a folder", InvoiceArgs() + QStringList{QStringLiteral("--pdf"), Out(QString())},
         QStringLiteral("это имя папки")},
        {"pdf path holding %1 and a line break",
         InvoiceArgs() + QStringList{QStringLiteral("--pdf"), Out("нет %2\n%1/x.pdf")},
         QStringLiteral("Не удалось записать файл \"") + Out("нет %2\n%1/x.pdf") +
             QStringLiteral("\": папка \"") + Out("нет %2\n%1") +
             QStringLiteral("\" не существует")},
        {"pdf folder without permission",
         InvoiceArgs() + QStringList{QStringLiteral("--pdf"), QStringLiteral("/sys/x.pdf")},
         QStringLiteral("нет прав на запись в папку \"/sys\"")},
        {"missing csv",
         {Fixture(QStringLiteral("invoice.tpl")), QStringLiteral("--data"),
          QStringLiteral("Orders=") + Out("none.csv"), QStringLiteral("--pdf"), Out("x.pdf")},
         Out("none.csv")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const RunResult run = Render(c.Args);
        EXPECT_NE(run.ExitCode, 0);
        EXPECT_TRUE(run.Err.contains(c.Message)) << run.Err.toStdString();
        if (QString(c.Name) == "refused connection") {
            // The same connection string taken from the environment, off the command line.
            QStringList args = InvoiceArgs() + QStringList{QStringLiteral("--pdf"), Out("x.pdf")};
            const RunResult fromEnv = Render(args, QStringLiteral("DSN=platdoc-no-such-source"));
            EXPECT_NE(fromEnv.ExitCode, 0);
            EXPECT_TRUE(fromEnv.Err.contains(c.Message)) << fromEnv.Err.toStdString();
        }
        EXPECT_FALSE(QFile::exists(Out("none.db")));
        QFile earlier(Out("x.pdf"));
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        EXPECT_EQ(earlier.readAll(), "earlier");
        EXPECT_FALSE(QFile::exists(Out("x.pdf.part")));
    }
}

// Only a database file the SQLite driver would make is reported; braces may hold ";" and "}}".
TEST(RenderConnection, NamesTheSqliteFileThatIsNotThere) {
    QTemporaryDir dir;
    const QString there = dir.filePath(QStringLiteral("a;b}.db"));
    ASSERT_TRUE(test::WriteBytes(there, QByteArray()));
    const QString missing = dir.filePath(QStringLiteral("new;db"));
    const QString braced = QString(there).replace(QStringLiteral("}"), QStringLiteral("}}"));
    // The test's own odbc.ini: a data source of each driver whose file is not there.
    ASSERT_TRUE(test::WriteBytes(
        qEnvironmentVariable("ODBCINI"),
        ("[platdoc-render-sqlite]\nDriver = SQLite3\nDatabase = " + missing.toUtf8() +
         "\n\n[platdoc-render-server]\nDriver = PostgreSQL Unicode\nDatabase = none\n")));
    const struct {
        QString ConnectionString;
        QString Missing;
    } cases[] = {
        {QStringLiteral("DRIVER={SQLite3};Database={%1};").arg(missing), missing},
        {QStringLiteral("driver=SQLite3; database = %1").arg(dir.filePath("x.db")),
         dir.filePath("x.db")},
        {QStringLiteral("DRIVER={SQLite3};Database={%1};Timeout=2000;").arg(braced), QString()},
        {QStringLiteral("DRIVER={SQLite3};Database=:memory:;"), QString()},
        {QStringLiteral("DRIVER={PostgreSQL Unicode};Database=none;"), QString()},
        {QStringLiteral("DSN=platdoc-no-such-source;"), QString()},
        {QStringLiteral("DSN=platdoc-render-sqlite;"), missing},
        {QStringLiteral("DSN=platdoc-render-sqlite;Database=%1;").arg(dir.filePath("x.db")),
         dir.filePath("x.db")},
        {QStringLiteral("DSN=platdoc-render-sqlite;Database={%1};").arg(braced), QString()},
        {QStringLiteral("DSN=platdoc-render-server;"), QString()},
        {QString(), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MissingSqliteDatabase(c.ConnectionString), c.Missing)
            << c.ConnectionString.toStdString();
    }
}

TEST(CsvData, ParsesQuotedFieldsAndLineEnds) {
    const TCsvTable table = ParseCsv(QStringLiteral(
        "N, S\r\n\"a, b\",1\r\n\r\n\"say \"\"hi\"\"\",\"two\nlines\"\nООО \"Р\",\n"));
    EXPECT_EQ(table.Header, (QStringList{QStringLiteral("N"), QStringLiteral("S")}));
    ASSERT_EQ(table.Rows.size(), 3u);
    EXPECT_EQ(table.Rows[0], (QStringList{QStringLiteral("a, b"), QStringLiteral("1")}));
    EXPECT_EQ(table.Rows[1],
              (QStringList{QStringLiteral("say \"hi\""), QStringLiteral("two\nlines")}));
    EXPECT_EQ(table.Rows[2], (QStringList{QStringLiteral("ООО \"Р\""), QString()}));
    EXPECT_EQ(table.RowLines, (std::vector<int>{2, 4, 6}));
    EXPECT_THROW(ParseCsv(QStringLiteral("N\n\"open\n")), std::exception);
}

TEST(CsvData, FillsTheOutputVariablesByName) {
    TVarList vars(true);
    // The order differs from the CSV header and one name has no column, so matching by position
    // would put the values in the wrong lists.
    for (const char* name : {"S", "Missing", "N"}) {
        auto* var = new TVar;
        var->Name = QString::fromUtf8(name);
        vars.Add(var);
    }
    TCsvTable table = ParseCsv(QStringLiteral("N,S\nx,1\ny\n"));
    // Each variable gets one value per CSV row, keeping the lists equally long. Row "y" has no
    // second field, so S receives "1" and an empty string, and Missing receives two empty strings.
    AppendCsvValues(table, vars);
    EXPECT_EQ(vars[0]->Values, (QStringList{QStringLiteral("1"), QString()}));
    EXPECT_EQ(vars[1]->Values, (QStringList{QString(), QString()}));
    EXPECT_EQ(vars[2]->Values, (QStringList{QStringLiteral("x"), QStringLiteral("y")}));
}

// A money column is read by the money reader, so a total over it is the sum of the amounts
// written; what is no amount stays visible and is named with its line.
TEST(CsvData, MoneyColumnsAreReadAsAmounts) {
    TVarList vars(true);
    auto* sum = new TVar;
    sum->Name = QStringLiteral("S");
    sum->Kind = vkMoney;
    vars.Add(sum);
    TCsvTable table =
        ParseCsv(QStringLiteral("S\n237750.80\n\"1 234,05\"\n-5\n\n\"12.345.678,9\"\n0.005\n"));
    table.File = QStringLiteral("pays.csv");
    TDiagnostics found;
    AppendCsvValues(table, vars, &found, QStringLiteral("Pays"));
    EXPECT_EQ(sum->Values, (QStringList{QStringLiteral("237.750=80"), QStringLiteral("1.234=05"),
                                        QStringLiteral("-5=00"), QStringLiteral("12.345.678,9"),
                                        QStringLiteral("0.005")}));
    ASSERT_EQ(found.List().size(), 2u);
    EXPECT_EQ(found.List()[0].Where(), QStringLiteral("pays.csv:6"));
    EXPECT_EQ(found.List()[1].Where(), QStringLiteral("pays.csv:7"));
    EXPECT_TRUE(found.List()[0].Message.startsWith(QStringLiteral("столбец \"S\": ")));
}

}  // namespace
}  // namespace platdoc
