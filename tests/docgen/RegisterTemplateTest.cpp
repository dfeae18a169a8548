#include <gtest/gtest.h>

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "EditorTestSupport.h"
#include "MoneyWords.h"
#include "TestSchema.h"

namespace platdoc {
namespace {

const QString kRegister = QStringLiteral(PLATDOC_TEMPLATE_DIR "/Реестр платежных поручений.tpl");

// The demo database on the server the test runs on, made by the scripts the bundled SQLite file
// is made from (DemoSchemaTest checks that it holds the register's query).
class RegisterOnDemo : public ::testing::TestWithParam<QString> {
  protected:
    void SetUp() override {
        Schema.CreatePlatechky();
        Schema.RunScript(QStringLiteral(PLATDOC_SQL_DIR "/sqlite/demo.sql"));
    }

    void Exec(const QString& sql) { Schema.Exec(sql); }

    // The register of the range as pdftotext reads it; pages end in form feeds.
    QString Render(const QString& from, const QString& to) {
        const QString pdf = FDir.filePath(QStringLiteral("register.pdf"));
        QProcess process;
        process.start(QStringLiteral(PLATDOC_BINARY),
                      {QStringLiteral("render"), kRegister, QStringLiteral("--param"), from,
                       QStringLiteral("--param"), to, QStringLiteral("--connect"),
                       Schema.ConnectionString(), QStringLiteral("--pdf"), pdf});
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return test::PdfLayoutText(pdf);
    }

    test::TTestSchema Schema{GetParam()};
    QTemporaryDir FDir;
};

INSTANTIATE_TEST_SUITE_P(Drivers, RegisterOnDemo, ::testing::ValuesIn(test::DatabaseKinds()),
                         [](const auto& info) { return info.param.toStdString(); });

// The demo orders of 12 May to 1 June 1998, and not the one of December 2026 (whose recipient's
// INN is also one of the range's).
TEST_P(RegisterOnDemo, ListsEveryOrderOfTheRangeOnceWithTheExactTotal) {
    const QString text = Render(QStringLiteral("1998-05-12"), QStringLiteral("1998-06-01"));
    const QStringList inns = Schema.Column(QStringLiteral(
        "SELECT Inn_credit FROM Platechky WHERE PlatDate <= '1998-06-01' ORDER BY id"));
    ASSERT_EQ(inns.size(), 4);
    for (const QString& inn : inns) {
        EXPECT_EQ(text.count(inn), 1) << inn.toStdString() << "\n" << text.toStdString();
    }
    const QStringList outside =
        Schema.Column(QStringLiteral("SELECT description FROM Platechky WHERE PlatDate > "
                                     "'1998-06-01'"));
    ASSERT_EQ(outside.size(), 1);
    EXPECT_TRUE(inns.contains(
        Schema
            .Column(QStringLiteral("SELECT Inn_credit FROM Platechky WHERE PlatDate > "
                                   "'1998-06-01'"))
            .value(0)));
    EXPECT_FALSE(text.contains(outside[0].left(10))) << "an order outside the range";
    EXPECT_TRUE(text.contains(QStringLiteral("ИП Д'Артаньянов А. А.")));
    EXPECT_TRUE(text.contains(QStringLiteral("Итого поручений: 4")));
    // 15000.00 + 1234567.89 + 100.50 + 9999999999999.99, which no double holds exactly.
    EXPECT_TRUE(text.contains(QStringLiteral("10.000.001.249.668=38")));
    const QString words = MoneyToWords(QStringLiteral("10000001249668.38"), ctRUB, 2);
    EXPECT_TRUE(text.simplified().contains(QStringLiteral("Сумма прописью: ") + words.simplified()))
        << words.toStdString();
    // The day is shown once for its orders: 12 May and 1 June have two each.
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("12[./]05[./]1998"))), 3)
        << "the two in the titles and one in the table";
    EXPECT_EQ(text.count(QRegularExpression(QStringLiteral("01[./]06[./]1998"))), 3);
    EXPECT_TRUE(text.contains(QStringLiteral("Страница 1")));
}

// Enough orders for several pages: each page with orders repeats the column header, every page
// carries the title and its number; the count and the total still cover every order.
TEST_P(RegisterOnDemo, RepeatsTheHeaderAndNumbersEveryPage) {
    const int orders = 120;
    for (int i = 0; i < orders; ++i) {
        Exec(QStringLiteral("INSERT INTO Platechky (PlatNum, PlatDate, summa, Name_credit, "
                            "Inn_credit, description) VALUES ('%1', '2001-03-%2', '%3.%4', "
                            "'Получатель %1', '50000%5', 'Оплата %1')")
                 .arg(1000 + i)
                 .arg(1 + i / 10, 2, 10, QLatin1Char('0'))
                 .arg(i * 1000 + 7)
                 .arg(i % 100, 2, 10, QLatin1Char('0'))
                 .arg(10000 + i));
    }
    const QString text = Render(QStringLiteral("2001-03-01"), QStringLiteral("2001-03-31"));
    const QStringList pages = text.split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    ASSERT_GE(pages.size(), 3);
    for (int page = 0; page < pages.size(); ++page) {
        if (pages[page].contains(QStringLiteral("Оплата"))) {
            EXPECT_TRUE(pages[page].contains(QStringLiteral("Назначение платежа"))) << page;
        }
        EXPECT_TRUE(pages[page].contains(QStringLiteral("Страница %1").arg(page + 1))) << page;
        EXPECT_TRUE(pages[page].contains(QStringLiteral("за период с"))) << page;
    }
    for (int i = 0; i < orders; ++i) {
        EXPECT_EQ(text.count(QStringLiteral("50000%1").arg(10000 + i)), 1) << i;
    }
    EXPECT_TRUE(text.contains(QStringLiteral("Итого поручений: 120")));
    // The sum of i * 1000 + 7 roubles and i % 100 kopecks over i = 0..119: 7140840 + 51.40.
    EXPECT_TRUE(text.contains(QStringLiteral("7.140.891=40"))) << text.toStdString();
}

}  // namespace
}  // namespace platdoc
