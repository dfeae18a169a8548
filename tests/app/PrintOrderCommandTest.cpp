/*
 * Runs the built program as a child process with print-order and checks what its caller sees: exit
 * code, stdout, stderr, the PDF written and the job that reaches a print queue. The fixture gives
 * each test a temporary directory with its own database copy, registers that copy as the data
 * source and inserts one order, whose id most command lines pass. Two tests call PrintOrders
 * in-process instead and hand it the connection string themselves. PDFs are read back as words,
 * positions and titles, so the expectations do not depend on the bytes of the file. Tests that
 * print on queues first require the test print server.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <map>

#include "DateTime.h"
#include "PlatDoc.h"
#include "PrintOrderRun.h"
#include "PrintOrders.h"
#include "PrivateNodes.h"
#include "RenderJob.h"
#include "TestDatabases.h"
#include "TestPrintServer.h"

namespace platdoc {
namespace {

// A copy of the demo database registered as the start-up data source, with one order of known
// values added to the demo orders.
class PrintOrderCommand : public ::testing::Test {
  protected:
    // The steps build on each other: the copy must exist before a source is registered on it, and
    // the order goes into that same file. A failed ASSERT here ends the set-up, and GoogleTest
    // then does not run the test body.
    void SetUp() override {
        ASSERT_TRUE(FDir.isValid());
        FDatabase = FDir.filePath(QStringLiteral("accdemo.db"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(PLATDOC_DEMO_DB), FDatabase));
        // Held by pointer so that a test can end the registration early, as the old-database test
        // does before it registers its own file.
        FDataSource = std::make_unique<test::TScopedDemoDataSource>(FDatabase);
        ASSERT_TRUE(FDataSource->Registered);

        TPlatDocOne doc(test::SqliteConnectionString(FDatabase));
        doc.PlatNum().SetValue(QStringLiteral("4711"));
        doc.PlatDate().SetValue(EncodeDate(2026, 3, 2));
        // Stored with a point and two decimals. The form shows 1234.50 as 1234-50, while a whole
        // sum such as 1200.00 comes out as 1200=.
        doc.summa().SetValue(QStringLiteral("1234.50"));
        doc.vid().SetValue(QStringLiteral("электронно"));
        doc.description().SetValue(QStringLiteral("Оплата по договору № 8 за услуги связи"));
        doc.Inn_debet().SetValue(QStringLiteral("7705556664"));
        doc.Name_debet().SetValue(QStringLiteral("ООО \"Сирень\""));
        // Accounts and BIKs must fit together: an account whose key does not match its BIK puts a
        // warning on stderr, and the first test expects stderr to be empty.
        doc.Acc_debet().SetValue(QStringLiteral("40702810500000004711"));
        doc.Name_bank_debet().SetValue(QStringLiteral("АО \"Банк Первый\" г. Москва"));
        doc.BIK_bank_debet().SetValue(QStringLiteral("044525101"));
        doc.Acc_bank_debet().SetValue(QStringLiteral("30101810100000000101"));
        doc.Inn_credit().SetValue(QStringLiteral("7812223331"));
        doc.Name_credit().SetValue(QStringLiteral("АО \"Связист\""));
        doc.Acc_credit().SetValue(QStringLiteral("40702810200000008800"));
        doc.Name_bank_credit().SetValue(QStringLiteral("Банк \"Нева\" г. Санкт-Петербург"));
        doc.BIK_bank_credit().SetValue(QStringLiteral("044030202"));
        doc.Acc_bank_credit().SetValue(QStringLiteral("30101810100000000202"));
        doc.vid_op().SetValue(QStringLiteral("01"));
        // Differs from the document date, so the two dates cannot be mistaken for each other when
        // the printed form is searched.
        doc.Srok_plat().SetValue(EncodeDate(2026, 3, 5));
        doc.Ocher_plat().SetValue(QStringLiteral("5"));
        // A tax payment's fields of today's form, so that every box of the sheet is filled.
        doc.naz_op().SetValue(QStringLiteral("ПОД"));
        doc.kod().SetValue(QStringLiteral("1234567890123456789012345"));
        doc.Reserve().SetValue(QStringLiteral("РЕЗ"));
        doc.Kpp_debet().SetValue(QStringLiteral("770501001"));
        // Letters in the fifth and sixth places, unlike the payer's all-digit code, so both shapes
        // have to reach the sheet unchanged.
        doc.Kpp_credit().SetValue(QStringLiteral("7812AB001"));
        doc.Status_sost().SetValue(QStringLiteral("01"));
        doc.KBK().SetValue(QStringLiteral("18210102010011000110"));
        doc.OKTMO().SetValue(QStringLiteral("45382000"));
        doc.Osn_plat().SetValue(QStringLiteral("ТП"));
        doc.Nalog_period().SetValue(QStringLiteral("МС.02.2026"));
        doc.Nom_doc().SetValue(QStringLiteral("0"));
        doc.Date_doc().SetValue(QStringLiteral("0"));
        doc.Insert(-1);
        // The key is known only after Insert, so it is read from the same object afterwards.
        FId = doc.id().Value();
        ASSERT_GT(FId, 0);
    }

    // The same path on each call: a second run within a test replaces the first one's PDF, and the
    // failure cases can check that nothing appeared here.
    QString Pdf() const { return FDir.filePath(QStringLiteral("order.pdf")); }

    // A copy of the program alone in a folder: no demo database and no templates beside it.
    QString LoneProgram() const {
        const QString program = FDir.filePath(QStringLiteral("lone/platdoc"));
        // QFile::copy does not create folders, so the target's folder has to be made first.
        QDir().mkpath(QFileInfo(program).path());
        // The failure cases ask for this program twice, and QFile::copy refuses to overwrite, so a
        // second copy would be reported as an error. EXPECT is used because ASSERT cannot return
        // from a function with a result.
        if (!QFileInfo::exists(program)) {
            EXPECT_TRUE(QFile::copy(QStringLiteral(PLATDOC_BINARY), program));
        }
        return program;
    }

    // Declared first and therefore destroyed last: the data source is released while the directory
    // holding its database still exists.
    QTemporaryDir FDir;
    QString FDatabase;
    std::unique_ptr<test::TScopedDemoDataSource> FDataSource;
    int FId = 0;
};

TEST_F(PrintOrderCommand, SavedOrderPrintsAsPaymentOrderPdf) {
    const test::TCommandRun run =
        test::RunPlatdoc({QStringLiteral("print-order"), QStringLiteral("--id"),
                          QString::number(FId), QStringLiteral("--pdf"), Pdf()});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // Checked apart from the exit code, because an order with failing requisites also exits 0 and
    // only stderr tells the difference.
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
    EXPECT_EQ(run.Out.trimmed(), Pdf());

    const QString text = test::PdfLayoutText(Pdf());
    // Each page of the extracted text ends in a form feed, so one form feed means one page.
    EXPECT_EQ(text.count(QLatin1Char('\f')), 1) << "one page";
    // Runs of spaces and line breaks become single spaces, so a label and its value match as one
    // phrase however wide the gap between them on the sheet.
    const QString flat = text.simplified();
    // The date in the window's short form, whatever separator the locale gives.
    EXPECT_TRUE(flat.contains(QRegularExpression(QStringLiteral("\\b02\\D03\\D2026\\b"))))
        << text.toStdString();
    // The sum is looked for both in figures and in words, and each KPP together with its label.
    for (const QString& expected : {
             QStringLiteral("ПЛАТЕЖНОЕ ПОРУЧЕНИЕ № 4711"),
             QStringLiteral("1234-50"),
             QStringLiteral("Одна тысяча двести тридцать четыре рубля 50 копеек"),
             QStringLiteral("7705556664"),
             QStringLiteral("7812223331"),
             QStringLiteral("40702810500000004711"),
             QStringLiteral("30101810100000000101"),
             QStringLiteral("40702810200000008800"),
             QStringLiteral("30101810100000000202"),
             QStringLiteral("044525101"),
             QStringLiteral("044030202"),
             QStringLiteral("Оплата по договору № 8 за услуги связи"),
             QStringLiteral("ООО \"Сирень\""),
             QStringLiteral("АО \"Связист\""),
             QStringLiteral("КПП 770501001"),
             QStringLiteral("КПП 7812AB001"),
             QStringLiteral("18210102010011000110"),
             QStringLiteral("45382000"),
             QStringLiteral("МС.02.2026"),
             QStringLiteral("1234567890123456789012345"),
             QStringLiteral("Очер. плат. 5"),
         }) {
        EXPECT_TRUE(flat.contains(expected)) << expected.toStdString() << "\n"
                                             << text.toStdString();
    }
    test::KeepPagePicture(Pdf(), QStringLiteral("print-order"));
}

// An earlier PDF is replaced only by a whole one: through a link into its own folder with its
// mode kept, never cut by a run that fails on the way; a FIFO or a device is written in place.
TEST_F(PrintOrderCommand, AnEarlierPdfIsReplacedOnlyByAWholeOne) {
    // Takes only the path, so the same order can be sent through a link, into a FIFO and to a
    // device.
    const auto printTo = [this](const QString& pdf) {
        return test::RunPlatdoc({QStringLiteral("print-order"), QStringLiteral("--id"),
                                 QString::number(FId), QStringLiteral("--pdf"), pdf});
    };
    ASSERT_TRUE(QDir().mkdir(FDir.filePath(QStringLiteral("archive"))));
    const QString kept = FDir.filePath(QStringLiteral("archive/order.pdf"));
    {
        // The block closes the file at its end, so the old content is written out before the
        // program is started.
        QFile earlier(kept);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
    }
    // Mode 0640 is neither the 0600 usual for a temporary file nor the 0644 a common umask gives,
    // so finding it again later shows that it was carried over to the new file.
    ASSERT_TRUE(
        QFile::setPermissions(kept, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const QString link = FDir.filePath(QStringLiteral("latest.pdf"));
    // The link's target is relative to the link's own folder and lies in a different one, so the
    // program has to follow the link to find where the whole PDF belongs.
    ASSERT_TRUE(QFile::link(QStringLiteral("archive/order.pdf"), link));

    // The disk runs full while the document is written: the earlier file stays as it was.
    QProcess cut;
    // The modifier runs in the child between fork and exec, so the limit holds for the program
    // alone and not for the test process.
    cut.setChildProcessModifier([] {
        // By default this signal kills the process that exceeds the limit. An ignored signal stays
        // ignored across exec, so the write fails with an error that the program has to handle,
        // much as on a full disk.
        std::signal(SIGXFSZ, SIG_IGN);
        // The soft limit stops a file at 2048 bytes, so the PDF fails part of the way through
        // rather than at its opening.
        rlimit limit{2048, RLIM_INFINITY};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    cut.start(QStringLiteral(PLATDOC_BINARY),
              {QStringLiteral("print-order"), QStringLiteral("--id"), QString::number(FId),
               QStringLiteral("--pdf"), link});
    ASSERT_TRUE(cut.waitForFinished(60000));
    EXPECT_NE(cut.exitCode(), 0);
    QFile earlier(kept);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlier.readAll(), "earlier");
    earlier.close();
    // Hidden files are listed too, so a partly written temporary file left under a dotted name
    // would also be found.
    EXPECT_EQ(QDir(FDir.filePath(QStringLiteral("archive"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("order.pdf")});

    // The same link again, now without the limit: this run must succeed and put the new document
    // at the link's target.
    const test::TCommandRun run = printTo(link);
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    // Putting a new file in place of the link itself would leave the archive copy old, so both the
    // link and the content of its target are checked.
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(test::PdfLayoutText(kept).contains(QStringLiteral("4711")));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &st), 0);
    // The mask drops the file type from st_mode and keeps the permission bits with the set-id and
    // sticky ones.
    EXPECT_EQ(st.st_mode & 07777, 0640u);

    // A FIFO is streamed into, and stays a FIFO.
    const QString fifo = FDir.filePath(QStringLiteral("pipe"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    QProcess reader;
    // The reader has to be running before the program starts: opening a FIFO for writing blocks
    // until someone opens it for reading, and the test waits for the program meanwhile. cat ends
    // by itself when the writer closes its end.
    reader.start(QStringLiteral("cat"), {fifo});
    ASSERT_TRUE(reader.waitForStarted());
    const test::TCommandRun streamed = printTo(fifo);
    ASSERT_TRUE(reader.waitForFinished(60000));
    EXPECT_EQ(streamed.ExitCode, 0) << streamed.Err.toStdString();
    EXPECT_TRUE(reader.readAllStandardOutput().startsWith("%PDF"));
    // A PDF moved over the FIFO would turn the path into a regular file.
    EXPECT_FALSE(QFileInfo(fifo).isFile());

    // Device 1, 3 is the null device on Linux. The node is made in the test's own directory, so a
    // program that replaced it would not touch the system's. The skip comes last, after the link
    // and FIFO checks have run.
    if (!test::MakeCharacterNode(FDir.filePath(QStringLiteral("null")), 1, 3)) {
        GTEST_SKIP() << "device nodes need the superuser";
    }
    EXPECT_EQ(printTo(FDir.filePath(QStringLiteral("null"))).ExitCode, 0);
    EXPECT_TRUE(test::IsCharacterNode(FDir.filePath(QStringLiteral("null"))));
}

// The words of a PDF with their boxes (points from the top of the page), as poppler reads them.
struct TPdfWord {
    QString Text;
    // Both edges grow down the page, so a word that stands higher has the smaller values.
    double Top = 0;
    double Bottom = 0;
};
// Returns the words in the order pdftotext lists them. If the tool does not run, the result is
// empty, and the caller's search for the caption then fails its assertion.
std::vector<TPdfWord> PdfWords(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    const QString html = QString::fromUtf8(process.readAllStandardOutput());
    // The groups capture yMin, yMax and the text, in that order, which is why the struct below is
    // filled from groups 3, 1 and 2. Characters that the tool escapes would stay escaped; the
    // purpose tested here has none.
    static const QRegularExpression word(
        QStringLiteral("<word xMin=\"[^\"]*\" yMin=\"([^\"]*)\" xMax=\"[^\"]*\" "
                       "yMax=\"([^\"]*)\">([^<]*)</word>"));
    std::vector<TPdfWord> words;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        words.push_back({m.captured(3), m.captured(1).toDouble(), m.captured(2).toDouble()});
    }
    return words;
}

// Takes what follows the Title: label in the output of pdfinfo. An untitled PDF and a failed run
// both give an empty string.
QString PdfTitle(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {pdf});
    process.waitForFinished(60000);
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n')) {
        if (line.startsWith(QStringLiteral("Title:"))) {
            return line.mid(6).trimmed();
        }
    }
    return QString();
}

// A purpose of the form's full 210 characters, its lines broken by LF and by CR LF, prints
// every line above its caption; dates, amounts and words print alike under the C and the
// Russian locale, and the PDF is titled with the order's name.
TEST_F(PrintOrderCommand, TheWholePurposePrintsAndTheFormIsTheSameUnderEveryLocale) {
    QString purpose =
        QStringLiteral("Первая строка назначения\nВторая строка\r\nОплата по договору");
    int word = 0;
    // The opening text is 58 characters, CR LF counting as two, and each filler adds 7, so 21
    // rounds bring it to 205.
    while (purpose.size() < 204) {
        purpose += QStringLiteral(" слово%1").arg(++word % 10);
    }
    // Cutting to 204 removes the last filler's digit, and the ending adds 6 to make 210. Since
    // that ending is the last word, a purpose cut short in print is missing it.
    purpose = purpose.left(204) + QStringLiteral(" КОНЕЦ");
    ASSERT_EQ(purpose.size(), 210);
    {
        TPlatDocOne doc(test::SqliteConnectionString(FDatabase));
        doc.id().SetValue(FId);
        // Loading first keeps the other values from the set-up, such as the number and dates,
        // which the expectations below still rely on.
        doc.Load();
        doc.description().SetValue(purpose);
        doc.summa().SetValue(QStringLiteral("1200.00"));
        doc.Update(-1);
    }
    QStringList texts;
    for (const char* lang : {"C", "ru_RU.UTF-8"}) {
        SCOPED_TRACE(lang);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LANG"), QString::fromLatin1(lang));
        // LC_ALL overrides LANG and the separate LC_ variables, so whatever locale the test
        // machine has cannot leak into the run.
        environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(lang));
        const test::TCommandRun run =
            test::RunPlatdoc({QStringLiteral("print-order"), QStringLiteral("--id"),
                              QString::number(FId), QStringLiteral("--pdf"), Pdf()},
                             QStringLiteral(PLATDOC_BINARY), environment);
        ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        // Kept unsimplified, so the comparison after the loop also covers line breaks and spacing.
        texts.append(test::PdfLayoutText(Pdf()));
        const QString flat = texts.last().simplified();
        for (const QString& expected :
             {QStringLiteral("ПЛАТЕЖНОЕ ПОРУЧЕНИЕ № 4711 02.03.2026"), QStringLiteral("1200="),
              QStringLiteral("Одна тысяча двести рублей 00 копеек"),
              QStringLiteral("Срок плат. 05.03.2026")}) {
            EXPECT_TRUE(flat.contains(expected)) << expected.toStdString() << "\n"
                                                 << texts.last().toStdString();
        }
        EXPECT_EQ(PdfTitle(Pdf()), QStringLiteral("Платежное поручение № 4711 от 02.03.2026"));

        // Every word of the purpose, in order, stands wholly above its caption.
        const std::vector<TPdfWord> words = PdfWords(Pdf());
        // The purpose begins with this word, and the search for the caption starts from it. If it
        // is missing, the second search begins at the end and the assertion below stops the test
        // before anything is dereferenced.
        auto first = std::find_if(words.begin(), words.end(), [](const TPdfWord& w) {
            return w.Text == QStringLiteral("Первая");
        });
        // The purpose itself contains a similar word, but in lower case and with another ending,
        // so only the caption matches.
        auto caption = std::find_if(first, words.end(), [](const TPdfWord& w) {
            return w.Text == QStringLiteral("Назначение");
        });
        ASSERT_NE(caption, words.end());
        QStringList printed;
        for (auto w = first; w != caption; ++w) {
            printed.append(w->Text);
            // Positions are measured from the top of the page, so a word is clear of the caption
            // when its bottom edge is no lower than the caption's top.
            EXPECT_LE(w->Bottom, caption->Top) << w->Text.toStdString() << " is covered";
        }
        // Simplifying turns the LF and the CR LF into single spaces, so the comparison shows that
        // no word is lost, added or moved.
        EXPECT_EQ(printed.join(QLatin1Char(' ')), purpose.simplified());
        EXPECT_TRUE(texts.last().contains(QStringLiteral("Первая строка назначения\n")))
            << "the line feed breaks the line";
    }
    // A failed ASSERT in the loop leaves the test, so both texts exist here.
    EXPECT_EQ(texts[0], texts[1]) << "the same form under C and ru_RU";
}

// A demo order kept with a wrong account key prints all the same, with the warning on stderr.
TEST_F(PrintOrderCommand, FailingRequisitesPrintWithAWarning) {
    // Order 5 comes with the demo data. Failing requisites do not stop printing, so the exit code
    // stays 0, and stderr is compared whole so that no further message slips by.
    const test::TCommandRun run =
        test::RunPlatdoc({QStringLiteral("print-order"), QStringLiteral("--id"),
                          QStringLiteral("5"), QStringLiteral("--pdf"), Pdf()});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Err, QStringLiteral("Реквизиты с ошибками:\n№ счета получателя: контрольный "
                                      "ключ счета не сходится с БИК 044525123\n"));
    EXPECT_TRUE(QFileInfo::exists(Pdf()));
}

// A database of the first 24-column table: the command upgrades it (copying it first) and
// prints its old orders, the new fields empty.
TEST_F(PrintOrderCommand, OldDatabaseIsUpgradedAndItsOrdersPrint) {
    // A folder of its own, so the count of backup copies below sees only what was made for this
    // file.
    const QString old = FDir.filePath(QStringLiteral("old/accdemo.db"));
    QDir().mkpath(QFileInfo(old).path());
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"),
                 {old, QStringLiteral(".read ") + test::FixturePath("schema-v1/sqlite.sql")});
    ASSERT_TRUE(sqlite.waitForFinished(60000));
    // The inserted order is addressed below as id 1. It fills only a few columns and leaves the
    // rest to the table.
    sqlite.start(QStringLiteral("sqlite3"),
                 {old, QStringLiteral("INSERT INTO Platechky (PlatNum, PlatDate, summa, "
                                      "Name_debet, Ocher_plat) VALUES ('98', '1998-05-12', "
                                      "'15000.00', 'ООО \"Старое\"', '6')")});
    ASSERT_TRUE(sqlite.waitForFinished(60000));
    // The fixture's registration ends before the new one is made, so the two are not held at the
    // same time.
    FDataSource.reset();
    test::TScopedDemoDataSource source(old);
    ASSERT_TRUE(source.Registered);
    // The first run meets the old table, the second an already upgraded one, which has to print
    // the same without another copy being made.
    for (int run = 0; run < 2; ++run) {
        const test::TCommandRun print =
            test::RunPlatdoc({QStringLiteral("print-order"), QStringLiteral("--id"),
                              QStringLiteral("1"), QStringLiteral("--pdf"), Pdf()});
        ASSERT_EQ(print.ExitCode, 0) << print.Err.toStdString();
        const QString text = test::PdfLayoutText(Pdf()).simplified();
        EXPECT_TRUE(text.contains(QStringLiteral("ПЛАТЕЖНОЕ ПОРУЧЕНИЕ № 98")))
            << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("ООО \"Старое\""))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("15000="))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("Очер. плат. 6"))) << "old orders keep theirs";
        // One copy beside the file, made by the first run only.
        EXPECT_EQ(
            QDir(QFileInfo(old).path()).entryList({QStringLiteral("accdemo.db.bak-*")}).size(), 1)
            << run;
    }
}

// Every failure names its cause on stderr, exits non-zero and leaves no PDF behind.
TEST_F(PrintOrderCommand, FailuresExitNonZeroWithTheReason) {
    // Both the home folder and the ODBC settings path lead to a new directory where no settings
    // file is created, so a data source registered for the user is not found.
    QProcessEnvironment bareHome = QProcessEnvironment::systemEnvironment();
    const QString emptyHome = FDir.filePath(QStringLiteral("home"));
    QDir().mkpath(emptyHome);
    bareHome.insert(QStringLiteral("HOME"), emptyHome);
    bareHome.insert(QStringLiteral("ODBCINI"), emptyHome + QStringLiteral("/.odbc.ini"));

    struct Case {
        const char* Name;
        QStringList Args;
        QString Program;
        QProcessEnvironment Environment;
        QString Reason;
    };
    const QStringList printArgs{QStringLiteral("--pdf"), Pdf()};
    const QString program = QStringLiteral(PLATDOC_BINARY);
    const QProcessEnvironment own = QProcessEnvironment::systemEnvironment();
    // The two lone-program cases differ only in their environment. With the test's own one the
    // data source is found and the run gets as far as the missing template; with the bare one
    // there is no database to open at all.
    const std::vector<Case> cases{
        {"unknown order", QStringList{QStringLiteral("--id"), QStringLiteral("999999")} + printArgs,
         program, own, QStringLiteral("999999")},
        {"no id", printArgs, program, own, QStringLiteral("--id")},
        {"id not a number", QStringList{QStringLiteral("--id"), QStringLiteral("x1")} + printArgs,
         program, own, QStringLiteral("x1")},
        {"no pdf",
         {QStringLiteral("--id"), QString::number(FId)},
         program,
         own,
         QStringLiteral("--pdf")},
        {"no template beside the program",
         QStringList{QStringLiteral("--id"), QString::number(FId)} + printArgs, LoneProgram(), own,
         QStringLiteral("Шаблон Платежного поручения не найден!")},
        {"pdf folder missing",
         {QStringLiteral("--id"), QString::number(FId), QStringLiteral("--pdf"),
          FDir.filePath(QStringLiteral("нет/order.pdf"))},
         program,
         own,
         QStringLiteral("папка \"") + FDir.filePath(QStringLiteral("нет")) +
             QStringLiteral("\" не существует")},
        {"no data source and no demo database",
         QStringList{QStringLiteral("--id"), QString::number(FId)} + printArgs, LoneProgram(),
         bareHome, QStringLiteral("Не найдены источник и база данных!")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const test::TCommandRun run = test::RunPlatdoc(
            QStringList{QStringLiteral("print-order")} + c.Args, c.Program, c.Environment);
        EXPECT_GT(run.ExitCode, 0);
        EXPECT_TRUE(run.Err.contains(c.Reason)) << run.Err.toStdString();
        // The cases share this path, so a PDF left by one would also fail those after it.
        EXPECT_FALSE(QFileInfo::exists(Pdf()));
    }
}

// Printed on a queue without a display, the order is the job the printer gets: where its PDF has
// it on any queue's paper and margins, titled with the order, the copies asked for; a form past
// the printable area is told and printed all the same.
TEST_F(PrintOrderCommand, PrintsOnAQueueWhereItsPdfHasIt) {
    PLATDOC_REQUIRE_PRINT_SERVER();
    const QString id = QString::number(FId);
    // The reference for the jobs below: the same order as a one-page PDF.
    ASSERT_EQ(test::RunPlatdoc({"print-order", "--id", id, "--pdf", Pdf()}).ExitCode, 0);
    struct Case {
        QStringList Printer;  // the options naming the queue
        const char* Queue;    // the queue the job goes to
        int Copies;
        const char* Warning;  // on stderr, empty: none
    };
    // The first case gives --printer without a name and expects the job on platdoc-a4. The last
    // queue's margins cut into the form, which brings a warning but still a job.
    for (const Case& c : {Case{{"--printer"}, "platdoc-a4", 2, ""},
                          Case{{"--printer", "platdoc-letter-only"}, "platdoc-letter-only", 1, ""},
                          Case{{"--printer", "platdoc-a4-20mm"},
                               "platdoc-a4-20mm",
                               1,
                               "Форма не помещается в область печати принтера \"platdoc-a4-20mm\": "
                               "выходит за неё "}}) {
        SCOPED_TRACE(c.Queue);
        // The printer options go last, so a bare --printer has no following argument that could be
        // taken for a queue name.
        const test::TCommandRun run = test::RunPlatdoc(
            QStringList{"print-order", "--id", id, "--copies", QString::number(c.Copies)} +
            c.Printer);
        ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
        if (*c.Warning) {
            // Only the beginning is compared; how far the form runs over follows it.
            EXPECT_TRUE(run.Err.startsWith(QString::fromUtf8(c.Warning))) << run.Err.toStdString();
        } else {
            EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
        }
        // Stdout gives the queue and job number joined by a hyphen, which is also the base name of
        // the kept .info and .pdf files.
        const QString job = test::KeptJobsDir() + "/" + run.Out.trimmed();
        ASSERT_TRUE(run.Out.startsWith(QString(c.Queue) + "-")) << run.Out.toStdString();
        QFile info(job + ".info");
        ASSERT_TRUE(info.open(QIODevice::ReadOnly)) << info.fileName().toStdString();
        EXPECT_TRUE(QString::fromUtf8(info.readAll())
                        .contains("title=Платежное поручение № 4711 от 02.03.2026\n"));
        // The form takes one page, so two copies make a job of two pages.
        EXPECT_EQ(test::PdfPageCount(job + ".pdf"), c.Copies);
        // Word positions are compared for single copies only, as the reference has one page.
        if (c.Copies == 1) {
            EXPECT_EQ(test::WordsDiffer(Pdf(), job + ".pdf", 0.1).toStdString(), "");
        }
    }
}

// Several orders on a queue (the list's printing of its chosen orders) are a job each, in the
// order given and titled with its order; one that is not there is named and the others print.
TEST_F(PrintOrderCommand, SeveralOrdersOnAQueueAreAJobEach) {
    PLATDOC_REQUIRE_PRINT_SERVER();
    const QString connect = test::SqliteConnectionString(FDatabase);
    // Numbers of their own: other tests print on the same queue meanwhile.
    const auto insert = [&connect](const char* number, int day) {
        TPlatDocOne order(connect);
        order.PlatNum().SetValue(QString::fromUtf8(number));
        order.PlatDate().SetValue(EncodeDate(2026, 3, day));
        order.summa().SetValue(QStringLiteral("10"));
        order.Insert(-1);
        return order.id().Value();
    };
    const int first = insert("5801", 4);
    const int second = insert("5802", 5);
    // The later order is given first, so sorting by id or date would show. The unknown id stands
    // in the middle to prove that the orders after a failure still print. The PDF path is empty
    // because the output goes to the queue.
    const TOrdersPrinted outcome =
        PrintOrders(connect, QStringLiteral(PLATDOC_TEMPLATES_DIR "/PlatClnt.tpl"),
                    {second, 999999, first}, QString(), QStringLiteral("platdoc-a4"), QString());
    EXPECT_EQ(outcome.Printed, 2);
    EXPECT_EQ(outcome.Failures,
              QStringList{QStringLiteral("код 999999: платежного поручения больше нет")});
    // Multiline matching lets the pattern find the title line anywhere in the file, and the 580
    // prefix leaves out jobs of other tests.
    const QRegularExpression title(QStringLiteral("^title=(Платежное поручение № 580.*)$"),
                                   QRegularExpression::MultilineOption);
    // Keyed by number because file names sort as text, which would put job 10 before job 9.
    std::map<int, QString> titles;  // by job id
    const QDir jobs(test::KeptJobsDir());
    for (const QString& name : jobs.entryList({QStringLiteral("platdoc-a4-*.info")})) {
        QFile info(jobs.filePath(name));
        ASSERT_TRUE(info.open(QIODevice::ReadOnly));
        const QRegularExpressionMatch match = title.match(QString::fromUtf8(info.readAll()));
        if (match.hasMatch()) {
            // From platdoc-a4-17.info the last hyphen part is 17.info, and what precedes its dot
            // gives 17. The listing also matches the platdoc-a4-20mm queue, but only jobs whose
            // title matched get here.
            titles[name.section(QLatin1Char('-'), -1).section(QLatin1Char('.'), 0, 0).toInt()] =
                match.captured(1);
        }
    }
    QStringList inJobOrder;
    for (const auto& [job, text] : titles) {
        inJobOrder << text;
    }
    EXPECT_EQ(inJobOrder,
              (QStringList{QStringLiteral("Платежное поручение № 5802 от 05.03.2026"),
                           QStringLiteral("Платежное поручение № 5801 от 04.03.2026")}));
}

// Several orders into one PDF: the host sees each order's turn and may stop between them;
// stopped, the file is not written and no order counts as printed.
TEST_F(PrintOrderCommand, SeveralOrdersTellTheirProgressAndAStopLeavesNoFile) {
    const QString connect = test::SqliteConnectionString(FDatabase);
    // Records the turns it is told of and asks to stop once it has seen Orders of them.
    struct TStopAfter : IRunHost {
        int Orders = 0;
        std::vector<std::pair<int, int>> Seen;
        void Progress(const QString& text, int position, int maximum) override {
            // Other progress texts are ignored, so only the turns of orders are counted.
            if (text == kPrintingOrdersText)
                Seen.emplace_back(position, maximum);
        }
        // With Orders 3 this turns true during the last order, yet that run must finish. The
        // question therefore has to come before an order's turn and not after the last one.
        bool Cancelled() override { return static_cast<int>(Seen.size()) >= Orders; }
    };
    const QList<int> ids{1, 2, 3};
    for (const int orders : {3, 1}) {
        SCOPED_TRACE(orders);
        // Each round has its own file, so the PDF of the full run cannot hide whether the stopped
        // one wrote anything.
        const QString pdf = FDir.filePath(QStringLiteral("orders%1.pdf").arg(orders));
        TStopAfter host;
        host.Orders = orders;
        const TOrdersPrinted outcome =
            PrintOrders(connect, QStringLiteral(PLATDOC_TEMPLATES_DIR "/PlatClnt.tpl"), ids, pdf,
                        QString(), QStringLiteral("Платежные поручения (3)"), &host);
        const bool stopped = orders < 3;
        EXPECT_EQ(outcome.Cancelled, stopped);
        // In the stopped round one order has had its turn, but the count is still 0 because no
        // file came of it.
        EXPECT_EQ(outcome.Printed, stopped ? 0 : 3);
        EXPECT_EQ(QFile::exists(pdf), !stopped);
        // Positions count from 0: three orders give (0, 3), (1, 3), (2, 3), and the stopped round
        // only (0, 3).
        std::vector<std::pair<int, int>> expected;
        for (int i = 0; i < orders; ++i)
            expected.emplace_back(i, 3);
        EXPECT_EQ(host.Seen, expected);
    }
}

// Each way printing can fail exits 1 with the printer and the server's reason, within the
// bounded wait of a server that takes the connection and never answers.
TEST_F(PrintOrderCommand, PrintingFailuresExitOneWithTheServersReason) {
    PLATDOC_REQUIRE_PRINT_SERVER();
    // Lives through the whole loop, since the last case connects to its address.
    const test::TSilentServer silent;
    ASSERT_FALSE(silent.Address().isEmpty());
    const QString silentServer = silent.Address();
    struct Case {
        const char* Queue;
        QString Server;  // CUPS_SERVER, empty: the tests' own
        QString Reason;
    };
    // No socket is created at this path, so connecting fails outright, unlike the silent server,
    // which has to be waited for.
    const QString gone = FDir.filePath("gone.sock");
    // Each reason stops before the part that varies, such as a job number or the system's error
    // text.
    for (const Case& c : {
             Case{"platdoc-closed", {}, "Принтер \"platdoc-closed\" не принял задание: "},
             Case{"platdoc-stopped",
                  {},
                  "Принтер \"platdoc-stopped\" остановлен: Замятие бумаги. Задание № "},
             Case{"platdoc-no-such-queue", {}, "Принтер \"platdoc-no-such-queue\" не найден"},
             Case{"platdoc-a4", gone, "Сервер печати \"" + gone + "\" недоступен: "},
             Case{"platdoc-a4", silentServer,
                  "Сервер печати \"" + silentServer + "\" не ответил за 10 с"},
         }) {
        SCOPED_TRACE(c.Reason.toStdString());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // CUPS_SERVER redirects the client library for this run only; without an address the
        // inherited setting stays in force.
        if (!c.Server.isEmpty())
            environment.insert("CUPS_SERVER", c.Server);
        QElapsedTimer clock;
        clock.start();
        const test::TCommandRun run =
            test::RunPlatdoc({"print-order", "--id", QString::number(FId), "--printer", c.Queue},
                             QStringLiteral(PLATDOC_BINARY), environment);
        EXPECT_EQ(run.ExitCode, 1);
        EXPECT_TRUE(run.Err.contains(c.Reason)) << run.Err.toStdString();
        // The limit in milliseconds leaves room for starting the program on top of the 10 seconds
        // it waits for a silent server.
        EXPECT_LT(clock.elapsed(), 30000);
    }
}

}  // namespace
}  // namespace platdoc
