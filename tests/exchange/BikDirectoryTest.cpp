/*
 * Checks the reading of the BIK directory from XML or zip and its import into the bank table of a
 * database. The first tests compare parsed entries with the known contents of the sample files,
 * and two parameterized suites feed in damaged or foreign input and check the reason or the line
 * given in the refusal. The database tests then pass the parsed entries to TBankTable and follow
 * the row count, the looked-up banks and the import counts from one step to the next. Those steps
 * build on each other, since an expected count depends on the imports made before it.
 */
#include <gtest/gtest.h>

#include <QFile>

#include "BankTable.h"
#include "BikDirectory.h"
#include "Exceptions.h"
#include "ExchangeFormatError.h"
#include "TestSchema.h"

namespace platdoc {
namespace {

TEST(BikDirectory, ReadsTheParticipantsOfTheDirectory) {
    const std::vector<TBankEntry> entries = ReadBikDirectory(QStringLiteral(PLATDOC_BIK_SMALL));
    // An ASSERT rather than an EXPECT, because the fixed indexes up to 4 below would run past the
    // end of a shorter result.
    ASSERT_EQ(entries.size(), 5u);
    // Codes and accounts are compared as text. 044525225 would lose its leading zero as a number,
    // and the twenty digits of 30101810400000000225 do not fit in 64 bits.
    EXPECT_EQ(entries[0].Bik, QStringLiteral("044525225"));
    EXPECT_EQ(entries[0].Name, QStringLiteral("ПАО Сбербанк"));
    EXPECT_EQ(entries[0].Settlement, QStringLiteral("г. Москва"));
    EXPECT_EQ(entries[0].CorrAccount, QStringLiteral("30101810400000000225"));
    EXPECT_TRUE(entries[0].Active);
    EXPECT_EQ(entries[2].Name, QStringLiteral("АКБ \"Надежный\" (АО)"));
    EXPECT_EQ(entries[2].CorrAccount, QStringLiteral("30101810100000000123"))
        << "the working account, not the deleted one after it";
    EXPECT_TRUE(entries[3].CorrAccount.isEmpty()) << "a Bank of Russia unit has none";
    // XML cannot hold a bare & in an attribute, so this name also shows that escapes are decoded
    // on reading.
    EXPECT_EQ(entries[4].Name, QStringLiteral("Банк «Закрытый» & Ко"));
    EXPECT_FALSE(entries[4].Active);
    // The participant's restriction and its account's, with their days.
    EXPECT_EQ(
        entries[2].Restrictions,
        (std::vector<TBankRestriction>{
            {QString(), QStringLiteral("URRS"), QDate(2026, 11, 1)},
            {QStringLiteral("30101810100000000123"), QStringLiteral("LMRS"), QDate(2026, 12, 1)}}));
    EXPECT_TRUE(entries[0].Restrictions.empty());
}

TEST(BikDirectory, ZipAndChangesFilesAreRead) {
    QFile xml(QStringLiteral(PLATDOC_BIK_SMALL));
    ASSERT_TRUE(xml.open(QIODevice::ReadOnly));
    // Parsing the bytes directly gives the reference result; the zipped copy goes through the
    // reading by path and has to end in the same entries in the same order.
    const TBikDirectory plain = ParseBikDirectoryFile(xml.readAll());
    const TBikDirectory zipped = ReadBikDirectoryFile(QStringLiteral(PLATDOC_BIK_ZIP));
    EXPECT_FALSE(plain.Changes);
    EXPECT_FALSE(zipped.Changes);
    ASSERT_EQ(zipped.Entries.size(), plain.Entries.size());
    for (std::size_t i = 0; i < plain.Entries.size(); ++i) {
        EXPECT_TRUE(zipped.Entries[i].SameAs(plain.Entries[i])) << i;
    }

    const TBikDirectory changes = ReadBikDirectoryFile(QStringLiteral(PLATDOC_BIK_CHANGES));
    EXPECT_TRUE(changes.Changes);
    ASSERT_EQ(changes.Entries.size(), 3u);
    EXPECT_EQ(changes.Entries[0].Change, bcAdded);
    EXPECT_EQ(changes.Entries[1].Change, bcChanged);
    EXPECT_EQ(changes.Entries[2].Change, bcDeleted);

    // A file without ChangeType is still a changes file when its header says so.
    const char* const header =
        "<ED807 xmlns=\"urn:cbr-ru:ed:v2.0\" CreationReason=\"CIBD\" InfoTypeCode=\"SIRR\">"
        "<BICDirectoryEntry BIC=\"044525225\"/></ED807>";
    EXPECT_TRUE(ParseBikDirectoryFile(header).Changes);
}

struct RefusedFile {
    const char* Name;
    // A QByteArray and not text, since some cases hold bytes that are not valid in the encoding
    // they declare.
    QByteArray Bytes;
    const char* Reason;  // a part of the message
};

class RefusedDirectory : public ::testing::TestWithParam<RefusedFile> {};

// Files that would empty the directory or fill it with other letters are refused whole.
TEST_P(RefusedDirectory, IsRefusedSayingWhy) {
    try {
        ParseBikDirectoryFile(GetParam().Bytes);
        // FAIL returns from the test and does not throw, so the handler below cannot swallow it.
        // An exception of a type not derived from Exception passes the handler and fails the test
        // as well.
        FAIL() << "accepted";
    } catch (const Exception& error) {
        EXPECT_TRUE(error.Message().contains(QString::fromUtf8(GetParam().Reason)))
            << error.Message().toStdString();
    }
}

// Puts the encoding into the XML declaration only and copies the bytes of the name as they come.
// Nothing is converted, which lets a case declare one encoding and hold another.
QByteArray Declared(const char* encoding, const QByteArray& name) {
    return QByteArray("<?xml version=\"1.0\" encoding=\"") + encoding +
           "\"?>\n<ED807 xmlns=\"urn:cbr-ru:ed:v2.0\">\n<BICDirectoryEntry BIC=\"044525225\">"
           "<ParticipantInfo NameP=\"" +
           name + "\"/></BICDirectoryEntry>\n</ED807>\n";
}

// Puts the zip signature in front of the given bytes, so the input is taken for an archive and not
// for XML. With "broken" that makes 10 bytes, less than the 30 of a fixed local file header, so no
// member can be read.
QByteArray ZipOf(const QByteArray& localHeaderOnly) {
    return QByteArray("PK\x03\x04", 4) + localHeaderOnly;
}

// The Cyrillic literals are UTF-8 in the source, so the case labelled windows-1251 really carries
// UTF-8. In the opposite case 0xCF would open a two-byte UTF-8 sequence, but 0xC0 cannot continue
// one. An entry under a foreign prefix does not count as a participant, hence the same reason as
// for a file with none. The Name of a case becomes part of the test name, so it has to be unique
// and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedDirectory,
    ::testing::Values(
        RefusedFile{"NoEntries",
                    "<?xml version=\"1.0\"?>\n<ED807 xmlns=\"urn:cbr-ru:ed:v2.0\" "
                    "CreationReason=\"FCBD\"/>\n",
                    "нет ни одного участника"},
        RefusedFile{"ForeignNamespace",
                    "<ED807 xmlns=\"urn:example:other\"><BICDirectoryEntry BIC=\"044525225\"/>"
                    "</ED807>",
                    "чужом пространстве имен"},
        RefusedFile{"EntriesOfAnotherNamespace",
                    "<ED807 xmlns=\"urn:cbr-ru:ed:v2.0\" xmlns:x=\"urn:example:other\">"
                    "<x:BICDirectoryEntry BIC=\"044525225\"/></ED807>",
                    "нет ни одного участника"},
        RefusedFile{"NotEd807", "<html><body>Сервис недоступен</body></html>", "не справочник БИК"},
        RefusedFile{"Utf8LabelledWindows1251", Declared("windows-1251", "ПАО Сбербанк"),
                    "записан в UTF-8"},
        RefusedFile{"Windows1251LabelledUtf8",
                    Declared("UTF-8", QByteArray("\xCF\xC0\xCE \xD1\xE1\xE5\xF0\xE1\xE0\xED\xEA")),
                    "не UTF-8"},
        RefusedFile{"UnknownEncoding", Declared("koi8-r", "x"), "не поддерживается"},
        RefusedFile{"UnknownChange",
                    "<ED807><BICDirectoryEntry BIC=\"044525225\" ChangeType=\"XXXX\"/></ED807>",
                    "ChangeType"},
        RefusedFile{"BrokenZip", ZipOf("broken"), "zip"}),
    [](const ::testing::TestParamInfo<RefusedFile>& info) { return info.param.Name; });

struct BrokenXml {
    const char* Name;
    const char* Xml;
    int Line;
};

class BrokenDirectory : public ::testing::TestWithParam<BrokenXml> {};

// Catches the narrower EExchangeFormatError, since that is the type asked for a line; a refusal by
// some other exception fails the test.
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

// The parameter names a kind of database, so each test below runs once for each kind that
// test::DatabaseKinds() returns.
class BankTableDb : public ::testing::TestWithParam<QString> {};

TEST_P(BankTableDb, ImportReplacesTheTableAndAFailureLeavesItAsItWas) {
    // Declared before the table and therefore destroyed after it: the table is gone by the time
    // the schema is taken down.
    test::TTestSchema schema(GetParam());
    schema.CreatePlatechky();
    TBankTable table(schema.ConnectionString());
    const std::vector<TBankEntry> small = ReadBikDirectory(QStringLiteral(PLATDOC_BIK_SMALL));
    table.Replace(small);
    table.Replace(small);  // a second import replaces, never adds
    EXPECT_EQ(table.Count(), 5);

    const std::optional<TBankEntry> found = table.Find(QStringLiteral("044525123"));
    // Stops here when the bank is missing, because the lines below dereference the optional.
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Name, QStringLiteral("АКБ \"Надежный\" (АО)"));
    EXPECT_EQ(found->Settlement, QStringLiteral("г. Москва"));
    EXPECT_EQ(found->CorrAccount, QStringLiteral("30101810100000000123"));
    EXPECT_TRUE(found->Active);
    EXPECT_FALSE(table.Find(QStringLiteral("045004001"))->Active);
    EXPECT_FALSE(table.Find(QStringLiteral("000000000")));
    EXPECT_FALSE(table.Find(QStringLiteral("0' OR '1'='1"))) << "only nine digits are looked up";

    // A BIK too long for its column fails the insert half-way: nothing of it stays.
    std::vector<TBankEntry> broken = {
        {"111111111", "Новый", "", "", true, {}, bcNone},
        {"2222222222222", "Слишком длинный", "", "", true, {}, bcNone}};
    if (schema.IsPostgres()) {
        EXPECT_ANY_THROW(table.Replace(broken));
    } else {
        // SQLite keeps any length: a repeated BIK breaks its key instead.
        broken[1].Bik = broken[0].Bik;
        EXPECT_ANY_THROW(table.Replace(broken));
    }
    EXPECT_EQ(table.Count(), 5);
    // The first row of the failed import is valid by itself, so its absence shows that the whole
    // import was undone and not just the row that broke.
    EXPECT_FALSE(table.Find(QStringLiteral("111111111")));
    EXPECT_TRUE(table.Find(QStringLiteral("044525225")));
    // An empty list is refused; taken as a replacement, it would leave a table without banks.
    EXPECT_ANY_THROW(table.Replace({}));
    EXPECT_EQ(table.Count(), 5);
}

// Imports add, change and close; no import removes a row, and a failed one changes nothing.
TEST_P(BankTableDb, ImportsNeverShrinkTheDirectory) {
    test::TTestSchema schema(GetParam());
    schema.CreatePlatechky();
    TBankTable table(schema.ConnectionString());
    const TBikDirectory small = ReadBikDirectoryFile(QStringLiteral(PLATDOC_BIK_SMALL));
    EXPECT_EQ(table.Import(small).Text(),
              QStringLiteral("добавлено 5, изменено 0, закрыто 0, без изменений 0"));
    EXPECT_EQ(table.Import(small).Text(),
              QStringLiteral("добавлено 0, изменено 0, закрыто 0, без изменений 5"));
    // The restrictions come back equal, accounts and dates included, so they are stored along with
    // the bank and not dropped on import.
    EXPECT_EQ(table.Find(QStringLiteral("044525123"))->Restrictions, small.Entries[2].Restrictions);

    // The counts cover the three banks the changes file names, 1 + 1 + 1. The banks it leaves out
    // are not reported as unchanged, unlike with a whole directory.
    EXPECT_EQ(table.Import(ReadBikDirectoryFile(QStringLiteral(PLATDOC_BIK_CHANGES))).Text(),
              QStringLiteral("добавлено 1, изменено 1, закрыто 1, без изменений 0"));
    // Five rows plus the added one; the closed bank keeps its row.
    EXPECT_EQ(table.Count(), 6);
    EXPECT_EQ(table.Find(QStringLiteral("044525225"))->Name,
              QStringLiteral("ПАО Сбербанк (новое имя)"));
    EXPECT_FALSE(table.Find(QStringLiteral("044030653"))->Active);
    EXPECT_TRUE(table.Find(QStringLiteral("044525999"))->Active);
    EXPECT_EQ(table.Find(QStringLiteral("044525123"))->Name,
              QStringLiteral("АКБ \"Надежный\" (АО)"))
        << "a bank the changes file does not name stays as it was";

    // The whole directory with two banks left out closes them; their rows stay.
    TBikDirectory shorter = small;
    // The copy keeps the Changes flag of the whole directory, which is false, so the banks missing
    // from it are taken as closed.
    shorter.Entries.resize(3);
    const TBankImportCounts counts = table.Import(shorter);
    EXPECT_EQ(counts.Added, 0);
    EXPECT_EQ(counts.Changed, 2) << "the name and the state come back from the whole directory";
    EXPECT_EQ(counts.Closed, 2) << "the two working banks it leaves out; the closed one stays";
    // The counts add up to the six rows: 0 + 2 + 2 + 2. Of the three banks still named, two change
    // and one does not; of the three left out, two are closed now and the third was closed
    // already, so it counts as unchanged.
    EXPECT_EQ(counts.Unchanged, 2);
    EXPECT_EQ(table.Count(), 6);

    EXPECT_ANY_THROW(table.Import(TBikDirectory{}));
    EXPECT_EQ(table.Count(), 6);
}

INSTANTIATE_TEST_SUITE_P(Drivers, BankTableDb, ::testing::ValuesIn(test::DatabaseKinds()),
                         [](const ::testing::TestParamInfo<QString>& info) {
                             return info.param.toStdString();
                         });

}  // namespace
}  // namespace platdoc
