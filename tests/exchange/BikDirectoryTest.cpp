/*
 * Checks the path of bank entries from a BIK directory in XML to the database table. The first
 * tests read a small sample file and feed broken XML to ParseBikDirectory, which must refuse it
 * with the line of the fault. The database test then stores the sample's entries through
 * TBankTable, looks them up by BIK, and makes a later import fail to see that the stored rows
 * survive. It runs once for each database kind that DatabaseKinds returns.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "BankTable.h"
#include "BikDirectory.h"
#include "ExchangeFormatError.h"
#include "TestSchema.h"

namespace platdoc {
namespace {

TEST(BikDirectory, ReadsTheParticipantsOfTheDirectory) {
    const std::vector<TBankEntry> entries = ReadBikDirectory(QStringLiteral(PLATDOC_BIK_SMALL));
    ASSERT_EQ(entries.size(), 5u);
    EXPECT_EQ(entries[0].Bik, QStringLiteral("044525225"));
    EXPECT_EQ(entries[0].Name, QStringLiteral("ПАО Сбербанк"));
    EXPECT_EQ(entries[0].Settlement, QStringLiteral("г. Москва"));
    EXPECT_EQ(entries[0].CorrAccount, QStringLiteral("30101810400000000225"));
    EXPECT_TRUE(entries[0].Active);
    EXPECT_EQ(entries[2].Name, QStringLiteral("АКБ \"Надежный\" (АО)"));
    EXPECT_EQ(entries[2].CorrAccount, QStringLiteral("30101810100000000123"))
        << "the working account, not the deleted one after it";
    EXPECT_TRUE(entries[3].CorrAccount.isEmpty()) << "a Bank of Russia unit has none";
    EXPECT_EQ(entries[4].Name, QStringLiteral("Банк «Закрытый» & Ко"));
    EXPECT_FALSE(entries[4].Active);
}

struct BrokenXml {
    const char* Name;
    const char* Xml;
    int Line;
};

class BrokenDirectory : public ::testing::TestWithParam<BrokenXml> {};

TEST_P(BrokenDirectory, IsRefusedWithItsLine) {
    try {
        ParseBikDirectory(QByteArray(GetParam().Xml));
        FAIL() << "accepted";
    } catch (const EExchangeFormatError& error) {
        EXPECT_EQ(error.Line(), GetParam().Line) << error.Message().toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenDirectory,
    ::testing::Values(
        BrokenXml{"UnclosedElement",
                  "<?xml version=\"1.0\"?>\n<ED807>\n<BICDirectoryEntry BIC=\"044525225\">\n"
                  "<ParticipantInfo NameP=\"x\">\n</BICDirectoryEntry>\n</ED807>\n",
                  5},
        BrokenXml{"ShortBic", "<ED807>\n<BICDirectoryEntry BIC=\"04452522\"/>\n</ED807>", 2},
        BrokenXml{"TwiceTheSameBic",
                  "<ED807>\n<BICDirectoryEntry BIC=\"044525225\"/>\n"
                  "<BICDirectoryEntry BIC=\"044525225\"/>\n</ED807>",
                  3},
        BrokenXml{"OtherMessage", "<?xml version=\"1.0\"?>\n\n<ED101/>", 3},
        BrokenXml{"CutShort", "<ED807>\n<BICDirectoryEntry BIC=\"044525225\">\n", 3}),
    [](const ::testing::TestParamInfo<BrokenXml>& info) { return info.param.Name; });

class BankTableDb : public ::testing::TestWithParam<QString> {};

TEST_P(BankTableDb, ImportReplacesTheTableAndAFailureLeavesItAsItWas) {
    test::TTestSchema schema(GetParam());
    schema.CreatePlatechky();
    TBankTable table(schema.ConnectionString());
    const std::vector<TBankEntry> small = ReadBikDirectory(QStringLiteral(PLATDOC_BIK_SMALL));
    table.Replace(small);
    table.Replace(small);  // a second import replaces, never adds
    EXPECT_EQ(table.Count(), 5);

    const std::optional<TBankEntry> found = table.Find(QStringLiteral("044525123"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Name, QStringLiteral("АКБ \"Надежный\" (АО)"));
    EXPECT_EQ(found->Settlement, QStringLiteral("г. Москва"));
    EXPECT_EQ(found->CorrAccount, QStringLiteral("30101810100000000123"));
    EXPECT_TRUE(found->Active);
    // An inactive bank is stored and found like the others; only its flag tells it apart.
    EXPECT_FALSE(table.Find(QStringLiteral("045004001"))->Active);
    // An unknown BIK gives an empty result, not an exception.
    EXPECT_FALSE(table.Find(QStringLiteral("000000000")));
    EXPECT_FALSE(table.Find(QStringLiteral("0' OR '1'='1"))) << "only nine digits are looked up";

    // A BIK too long for its column fails the insert half-way: nothing of it stays.
    std::vector<TBankEntry> broken = {{"111111111", "Новый", "", "", true},
                                      {"2222222222222", "Слишком длинный", "", "", true}};
    if (schema.IsPostgres()) {
        // Only the fact of an exception is checked, not its type, in both branches.
        EXPECT_ANY_THROW(table.Replace(broken));
    } else {
        // SQLite keeps any length: a repeated BIK breaks its key instead.
        broken[1].Bik = broken[0].Bik;
        EXPECT_ANY_THROW(table.Replace(broken));
    }
    // The old five rows must be back, and the first broken entry, which is valid by itself, must
    // be absent. Both hold only if removing the old rows and inserting the new ones succeed or
    // fail as one.
    EXPECT_EQ(table.Count(), 5);
    EXPECT_FALSE(table.Find(QStringLiteral("111111111")));
    EXPECT_TRUE(table.Find(QStringLiteral("044525225")));
}

INSTANTIATE_TEST_SUITE_P(Drivers, BankTableDb, ::testing::ValuesIn(test::DatabaseKinds()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             // The database kind becomes part of the test name, so it may hold
                             // only letters, digits and underscores, and no two kinds may be
                             // equal.
                             return info.param.toStdString();
                         });

}  // namespace
}  // namespace platdoc
