/*
 * Checks how an organisation's own accounts are kept in a database and edited in a dialog. The
 * tests run once per database kind, each on a fresh schema that the fixture prepares. One test
 * works through the save and read functions alone. The other drives the dialog's table and then
 * reads the database back through those same functions, so a refused save shows as unchanged rows.
 * Messages go to a scripted prompt, whose history holds the texts the clerk would have seen.
 */
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "OwnCompany.h"
#include "OwnCompanyDialog.h"
#include "ScriptedPrompt.h"
#include "TestDatabases.h"
#include "TestSchema.h"

namespace platdoc {
namespace {

// Only the name, the account number and the default mark vary between callers. The values are
// given by position, so they must follow the field order of TOwnAccount.
TOwnAccount Account(const QString& name, const QString& account, bool isDefault) {
    return TOwnAccount{name,
                       QStringLiteral("7701234560"),
                       QStringLiteral("770101001"),
                       account,
                       QStringLiteral("АКБ \"Надежный\", г. Москва"),
                       QStringLiteral("044525123"),
                       QStringLiteral("30101810900000000123"),
                       isDefault};
}

class OwnCompany : public ::testing::TestWithParam<QString> {
  protected:
    void SetUp() override { FDb.CreatePlatechky(); }
    // The parameter is the database kind. The member is built before SetUp runs, so the table is
    // created in a schema that already exists.
    test::TTestSchema FDb{GetParam()};
};

// The accounts come back as saved, in their order; one default, the first when none or several
// were marked; saving again replaces them.
TEST_P(OwnCompany, AccountsAreKeptWithOneDefault) {
    const QString conn = FDb.ConnectionString();
    // With no accounts kept, the list is empty and the default is an account with an empty name
    // rather than an error.
    EXPECT_TRUE(ReadOwnAccounts(conn).empty());
    EXPECT_TRUE(DefaultOwnAccount(conn).Name.isEmpty());

    // The first name carries an apostrophe, a semicolon and a double dash, which would end a text
    // literal if it were pasted into SQL unescaped. It has to come back character for character.
    const std::vector<TOwnAccount> two = {
        Account(QStringLiteral("ООО 'Ромашка'; --"), QStringLiteral("40702810600000001234"), false),
        Account(QStringLiteral("ООО \"Ромашка\""), QStringLiteral("40702810100000009999"), true),
    };
    SaveOwnAccounts(conn, two);
    EXPECT_EQ(ReadOwnAccounts(conn), two);
    EXPECT_EQ(DefaultOwnAccount(conn).Account, QStringLiteral("40702810100000009999"));

    struct Case {
        bool First, Second;
        bool FirstIsDefault;
    };
    // With neither row marked and with both marked, the outcome is the same: the first row reads
    // back as the default and the second does not.
    for (const Case& c : {Case{false, false, true}, Case{true, true, true}}) {
        std::vector<TOwnAccount> marked = two;
        marked[0].Default = c.First;
        marked[1].Default = c.Second;
        SaveOwnAccounts(conn, marked);
        const std::vector<TOwnAccount> read = ReadOwnAccounts(conn);
        ASSERT_EQ(read.size(), 2u);
        EXPECT_EQ(read[0].Default, c.FirstIsDefault);
        EXPECT_FALSE(read[1].Default);
    }
    SaveOwnAccounts(conn, {});
    EXPECT_TRUE(ReadOwnAccounts(conn).empty());
}

// The dialog: checking one row's default unchecks the other; a row with a wrong INN or no name
// is named and nothing is written; a good table is saved.
TEST_P(OwnCompany, DialogKeepsOneDefaultAndRefusesWrongRequisites) {
    ScopedScriptedPrompt prompt;
    SaveOwnAccounts(
        FDb.ConnectionString(),
        {Account(QStringLiteral("ООО \"Ромашка\""), QStringLiteral("40702810600000001234"), true)});
    TOwnCompanyDialog dialog(FDb.ConnectionString());
    ASSERT_EQ(dialog.Table->rowCount(), 1);
    EXPECT_EQ(dialog.Table->item(0, 1)->text(), QStringLiteral("ООО \"Ромашка\""));
    dialog.AddButton->click();
    ASSERT_EQ(dialog.Table->rowCount(), 2);
    // The name is empty and the INN ends in a wrong control digit: the weighted sum of 770123456
    // is 176, which leaves 0 modulo 11, so 7701234560 passes and 7701234561 fails.
    const QString second[] = {QString(),
                              QStringLiteral("7701234561"),
                              QStringLiteral("770101001"),
                              QStringLiteral("40703810700000000011"),
                              QStringLiteral("АКБ \"Надежный\""),
                              QStringLiteral("044525123"),
                              QStringLiteral("30101810900000000123")};
    // Table column 0 holds the default mark, so text number 0 goes to column 1 and number 6 to
    // column 7.
    for (int column = 0; column < 7; ++column) {
        dialog.Table->item(1, column + 1)->setText(second[column]);
    }
    dialog.Table->item(1, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(dialog.Table->item(0, 0)->checkState(), Qt::Unchecked);

    EXPECT_FALSE(dialog.Save());
    ASSERT_EQ(prompt->History().size(), 1u);
    const QString shown = prompt->History()[0].Text;
    EXPECT_TRUE(shown.contains(QStringLiteral("Строка 2: Плательщик: наименование не заполнено")))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("Строка 2: ИНН плательщика:")))
        << shown.toStdString();
    // The default is still the account saved at the start, although the dialog already shows the
    // second row checked.
    EXPECT_EQ(DefaultOwnAccount(FDb.ConnectionString()).Account,
              QStringLiteral("40702810600000001234"));

    // Name and INN were the two complaints, so correcting them is enough for the same table to be
    // saved.
    dialog.Table->item(1, 1)->setText(QStringLiteral("АО \"Лютик\""));
    dialog.Table->item(1, 2)->setText(QStringLiteral("7701234560"));
    EXPECT_TRUE(dialog.Save());
    const TOwnAccount chosen = DefaultOwnAccount(FDb.ConnectionString());
    EXPECT_EQ(chosen.Name, QStringLiteral("АО \"Лютик\""));
    EXPECT_EQ(chosen.BankName, QStringLiteral("АКБ \"Надежный\""));
    EXPECT_EQ(ReadOwnAccounts(FDb.ConnectionString()).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Databases, OwnCompany, ::testing::ValuesIn(test::DatabaseKinds()),
                         [](const auto& info) { return info.param.toStdString(); });

}  // namespace
}  // namespace platdoc
