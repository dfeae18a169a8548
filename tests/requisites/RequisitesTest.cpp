/*
 * Tests the checking of payment order fields, where a pass is an empty string and a failure is a
 * Russian reason compared word for word. A table feeds single values to CheckRequisite, and a
 * plain test covers status, priority, amount and purpose, which have functions of their own. Whole
 * orders go through CheckOrderRequisites, whose failures Fields reduces to field identifiers and
 * FailureList turns into text. Most order tests copy ValidOrder and change a few fields, so a
 * failure there points at the changed fields; ValidOrder itself must therefore keep passing.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "QStringPrinter.h"
#include "Requisites.h"

namespace platdoc {
namespace {

// One value of one kind and the reason expected (empty: passes).
struct TCheckCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // ASCII letters, digits or underscores; gtest stops the program at registration otherwise.
    const char* Name;
    TRequisiteKind Kind;
    const char* Value;
    // Matters to the account kinds, whose key depends on the bank; the other rows leave it empty.
    const char* Bik;
    const char* Reason;
};

class RequisiteCheck : public ::testing::TestWithParam<TCheckCase> {};

TEST_P(RequisiteCheck, GivesTheReasonOrPasses) {
    const TCheckCase& c = GetParam();
    // The literals are UTF-8, hence fromUtf8 on both sides. Qt treats a null and an empty QString
    // as equal, so a check may return either one for a pass.
    EXPECT_EQ(CheckRequisite(c.Kind, QString::fromUtf8(c.Value), QString::fromUtf8(c.Bik)),
              QString::fromUtf8(c.Reason));
}

const char* const kInnForm =
    "ИНН должен состоять из 10 цифр (организация) или 12 (физическое лицо)";
// Expected only when the length and digits are right. For 7707083893 the weights 2 4 10 3 5 9 4 6
// 8 over the first nine digits give 267; 267 mod 11 is 3, the last digit, so the same number
// ending in 4 fails. A 12-digit INN has two such digits, the 11th and the 12th, and a row breaks
// each of them separately.
const char* const kInnDigit = "неверное контрольное число ИНН";
// The letters must be Latin: the Cyrillic АВ in one of the rows looks the same on screen but has
// other character codes, so retyping that row can silently change what it tests.
const char* const kKppForm =
    "КПП должен состоять из 9 знаков: 4 цифры, 2 цифры или заглавные латинские буквы, 3 цифры";
const char* const kAccountForm = "номер счета должен состоять из 20 цифр";

// The account key is checked by putting three digits before the account, multiplying the 23 digits
// by 7, 1, 3 in turn and adding the last digits of the products; the sum must end in 0. Account
// 40101810741563334431 contributes 61. With BIK 043587049 the prefix is 087, which adds 9 and
// makes 70, a pass. With 043587050 the prefix is the bank's own 050, which adds 5 and makes 66, a
// failure. These two rows hold the boundary between the two prefixes.
const TCheckCase kCases[] = {
    // Sberbank, Yandex, a person's 12-digit INN.
    {"InnSberbank", rkInn, "7707083893", "", ""},
    {"InnYandex", rkInn, "7736207543", "", ""},
    {"InnPerson", rkInn, "500100732259", "", ""},
    {"InnWithLettersOfTheOldWindow", rkInn, "77O1234567abc", "", kInnForm},
    {"InnEleven", rkInn, "77070838931", "", kInnForm},
    {"InnWrongCheckDigit", rkInn, "7707083894", "", kInnDigit},
    {"InnPersonWrongEleventh", rkInn, "500100732269", "", kInnDigit},
    {"InnPersonWrongTwelfth", rkInn, "500100732258", "", kInnDigit},
    {"InnEmpty", rkInn, "", "", "не заполнено"},

    {"KppDigits", rkKpp, "773601001", "", ""},
    {"KppLatinLetters", rkKpp, "7736AB001", "", ""},
    {"KppLowerCase", rkKpp, "7736ab001", "", kKppForm},
    {"KppCyrillicLetters", rkKpp, "7736АВ001", "", kKppForm},
    {"KppLetterInTheTaxOffice", rkKpp, "77A601001", "", kKppForm},
    {"KppEight", rkKpp, "77360100", "", kKppForm},

    {"BikSberbank", rkBik, "044525225", "", ""},
    {"BikTreasury", rkBik, "017003983", "", ""},
    {"BikEight", rkBik, "04452522", "", "БИК должен состоять из 9 цифр"},
    {"BikLetter", rkBik, "04452522O", "", "БИК должен состоять из 9 цифр"},

    // A charity's account at Sberbank; the key is the BIK's last three digits.
    {"AccountAtSberbank", rkAccount, "40703810238000002575", "044525225", ""},
    {"AccountKeyWrong", rkAccount, "40703810338000002575", "044525225",
     "контрольный ключ счета не сходится с БИК 044525225"},
    {"AccountAtAnotherBank", rkAccount, "40703810238000002575", "044525593",
     "контрольный ключ счета не сходится с БИК 044525593"},
    {"AccountNineteen", rkAccount, "4070381023800000257", "044525225", kAccountForm},
    {"AccountEmpty", rkAccount, "", "044525225", "не заполнено"},
    {"AccountWithoutRightBik", rkAccount, "40703810238000002575", "0445",
     "счет не проверить без верного БИК (БИК должен состоять из 9 цифр)"},
    // A Bank of Russia unit: "0" and the BIK's 5th and 6th digits.
    {"AccountAtBankOfRussiaUnit", rkAccount, "40101810800000010041", "044525000", ""},
    // Treasury accounts carry no key.
    {"TreasuryAccount", rkAccount, "03100643000000018500", "017003983", ""},

    {"CorrSberbank", rkCorr, "30101810400000000225", "044525225", ""},
    {"CorrVtb", rkCorr, "30101810700000000187", "044525187", ""},
    {"CorrAlfa", rkCorr, "30101810200000000593", "044525593", ""},
    {"CorrKeyWrong", rkCorr, "30101810500000000225", "044525225",
     "контрольный ключ счета не сходится с БИК 044525225"},
    {"CorrNot301", rkCorr, "40101810400000000225", "044525225",
     "корреспондентский счет должен начинаться с 301"},
    {"CorrOtherBanksEnd", rkCorr, "30101810700000000187", "044525225",
     "корреспондентский счет должен оканчиваться последними тремя цифрами БИК (225)"},
    // A treasury body's single treasury account in the bank's field.
    {"CorrTreasuryEks", rkCorr, "40102810445370000059", "017003983", ""},
    {"CorrTreasuryEksKeyWrong", rkCorr, "40102810445370000058", "017003983",
     "контрольный ключ счета не сходится с БИК 017003983"},
    {"CorrTreasuryNotEks", rkCorr, "30101810445370000059", "017003983",
     "у органа Федерального казначейства здесь стоит единый казначейский счет, он начинается с "
     "40102"},

    // Accounts as the Bank of Russia's directory lists them. Units of the Bank of Russia number
    // 000 to 049 in the BIK's last digits, and their accounts take the unit's key "0" and the 5th
    // and 6th digits, whatever those last digits are.
    {"DirectoryAccountAtUnit002", rkAccount, "40101810741563334431", "043587002", ""},
    {"DirectoryAccountAtUnit002KeyWrong", rkAccount, "40101810841563334431", "043587002",
     "контрольный ключ счета не сходится с БИК 043587002"},
    {"DirectoryAccountAtUnit049", rkAccount, "40101810741563334431", "043587049", ""},
    {"DirectoryAccountAtBank050", rkAccount, "40101810741563334431", "043587050",
     "контрольный ключ счета не сходится с БИК 043587050"},
    {"DirectoryCorrTinkoff", rkCorr, "30101810145250000974", "044525974", ""},
    {"DirectoryCorrNorthWest", rkCorr, "30101810500000000653", "044030653", ""},
    {"DirectoryEksMoscow", rkCorr, "40102810545370000003", "004525988", ""},
    // A treasury body whose BIK still has the old form beginning 04.
    {"DirectoryEksOldFormBik", rkCorr, "40102810745370000095", "042157901", ""},
    {"DirectoryEksOldFormBikKeyWrong", rkCorr, "40102810645370000095", "042157901",
     "контрольный ключ счета не сходится с БИК 042157901"},

    {"KbkIncomeTax", rkKbk, "18210102010011000110", "", ""},
    {"KbkZero", rkKbk, "0", "", ""},
    {"KbkNineteen", rkKbk, "1821010201001100011", "",
     "КБК должен состоять из 20 цифр или быть равен 0"},
    {"OktmoEight", rkOktmo, "45382000", "", ""},
    {"OktmoEleven", rkOktmo, "45382000001", "", ""},
    {"OktmoZero", rkOktmo, "0", "", ""},
    {"OktmoTen", rkOktmo, "4538200000", "",
     "ОКТМО должен состоять из 8 или 11 цифр или быть равен 0"},
    {"UinTwenty", rkUin, "18209965234127898431", "", ""},
    {"UinTwentyFive", rkUin, "0000000000000000000000001", "", ""},
    {"UinZero", rkUin, "0", "", ""},
    {"UinTwentyOne", rkUin, "182099652341278984312", "",
     "УИН должен состоять из 20 или 25 цифр или быть равен 0"},
    {"UinDoubleZero", rkUin, "00", "", "УИН должен состоять из 20 или 25 цифр или быть равен 0"},
};

// The prefix makes the suite Values/RequisiteCheck, separate from the plain RequisiteCheck suite
// below. The two have different fixture classes, which gtest does not allow within one suite.
INSTANTIATE_TEST_SUITE_P(Values, RequisiteCheck, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(RequisiteCheck, StatusPriorityAmountAndPurpose) {
    // The second argument says whether the payment goes to the budget: an empty status passes
    // without it and fails with it.
    EXPECT_EQ(CheckPayerStatus(QString(), false), QString());
    EXPECT_EQ(CheckPayerStatus(QString(), true),
              QStringLiteral("для платежа в бюджет нужен статус составителя (поле 101)"));
    for (const char* status : {"01", "02", "13", "31", "33", "35", "36"}) {
        EXPECT_EQ(CheckPayerStatus(QString::fromLatin1(status), true), QString()) << status;
    }
    // The flag is false here to show that a status once filled in must be on the list even when
    // none is required.
    for (const char* status : {"00", "32", "34", "37", "1", "1A"}) {
        EXPECT_EQ(CheckPayerStatus(QString::fromLatin1(status), false),
                  QStringLiteral("статуса составителя %1 нет в действующем перечне").arg(status));
    }
    for (const char* priority : {"1", "5"}) {
        EXPECT_EQ(CheckPriority(QString::fromLatin1(priority)), QString());
    }
    // The value is compared as written, not as a number: "05" would read as 5 but is refused for
    // its leading zero.
    for (const char* priority : {"0", "6", "06", "", "05"}) {
        EXPECT_EQ(CheckPriority(QString::fromLatin1(priority)),
                  QStringLiteral("очередность платежа должна быть от 1 до 5"))
            << priority;
    }
    // A comma may group thousands, and the point separates the kopecks.
    for (const char* amount : {"0.01", "1,234.50", "100"}) {
        EXPECT_EQ(CheckAmount(QString::fromLatin1(amount)), QString()) << amount;
    }
    // Empty and unreadable amounts get the same reason as zero and negative ones.
    for (const char* amount : {"0.00", "0", "-5.00", "", "abc"}) {
        EXPECT_EQ(CheckAmount(QString::fromLatin1(amount)),
                  QStringLiteral("сумма должна быть больше нуля"))
            << amount;
    }
    EXPECT_EQ(CheckPurpose(QStringLiteral(" \n ")),
              QStringLiteral("назначение платежа не заполнено"));
    EXPECT_EQ(CheckPurpose(QStringLiteral("Оплата")), QString());
    // A Cyrillic letter takes two bytes in UTF-8, so this pair of checks shows that the limit
    // counts characters and not bytes. The reason spells out 210, so a change of the constant
    // needs a change of that text too.
    EXPECT_EQ(CheckPurpose(QString(kPurposeMaxLength, QChar(0x0416))), QString());
    EXPECT_EQ(CheckPurpose(QString(kPurposeMaxLength + 1, QChar(0x0416))),
              QStringLiteral("назначение платежа длиннее 210 символов"));
}

// A commercial payment between two Sberbank clients that passes every check.
TOrderRequisites ValidOrder() {
    TOrderRequisites order;
    order.PayerInn = QStringLiteral("7736207543");
    order.PayerKpp = QStringLiteral("770401001");
    order.PayerName = QStringLiteral("ООО \"Ромашка\"");
    order.PayerAccount = QStringLiteral("40703810238000002575");
    order.PayerBik = QStringLiteral("044525225");
    // The key of a correspondent account takes 0 and the BIK's 5th and 6th digits even at a
    // commercial bank. Here the prefix 025 adds 7 to the account's 33 and makes 40; the prefix
    // 225, right for the client's account above, would make 44 and fail.
    order.PayerBankAccount = QStringLiteral("30101810400000000225");
    order.RecipientInn = QStringLiteral("7707083893");
    order.RecipientKpp = QStringLiteral("773601001");
    order.RecipientName = QStringLiteral("АО \"Лютик\"");
    order.RecipientAccount = QStringLiteral("40703810238000002575");
    order.RecipientBik = QStringLiteral("044525225");
    order.RecipientBankAccount = QStringLiteral("30101810400000000225");
    order.Amount = QStringLiteral("1500.00");
    order.Purpose = QStringLiteral("Оплата по счету № 1");
    order.Priority = QStringLiteral("5");
    return order;
}

// Keeps the order and any repeats, so a comparison checks the sequence as well as the set.
std::vector<TRequisiteField> Fields(const std::vector<TRequisiteFailure>& failures) {
    std::vector<TRequisiteField> fields;
    for (const TRequisiteFailure& failure : failures) {
        fields.push_back(failure.Field);
    }
    return fields;
}

TEST(OrderRequisites, ValidCommercialAndTaxPaymentsPass) {
    EXPECT_TRUE(CheckOrderRequisites(ValidOrder()).empty());

    // The single tax payment to the treasury, with a person's INN and no KPP as "0".
    TOrderRequisites tax = ValidOrder();
    tax.PayerInn = QStringLiteral("500100732259");
    tax.PayerKpp = QStringLiteral("0");
    tax.RecipientInn = QStringLiteral("7727406020");
    tax.RecipientKpp = QStringLiteral("770801001");
    tax.RecipientBik = QStringLiteral("017003983");
    // The prefix from this BIK is 003, which adds 9 to the account's 71 and makes 80. The BIK,
    // this account and the recipient's account have to change together, since the rules for both
    // accounts follow from the BIK.
    tax.RecipientBankAccount = QStringLiteral("40102810445370000059");
    tax.RecipientAccount = QStringLiteral("03100643000000018500");
    tax.Status = QStringLiteral("13");
    tax.Kbk = QStringLiteral("18201061201010000510");
    tax.Oktmo = QStringLiteral("0");
    tax.Basis = QStringLiteral("0");
    tax.Period = QStringLiteral("0");
    tax.DocumentNumber = QStringLiteral("0");
    tax.DocumentDate = QStringLiteral("0");
    tax.Uin = QStringLiteral("0");
    tax.Priority = QStringLiteral("3");
    EXPECT_TRUE(CheckOrderRequisites(tax).empty())
        << FailureList(CheckOrderRequisites(tax)).toStdString();
}

TEST(OrderRequisites, EveryFailingFieldIsListedInTheOrderOfTheForm) {
    // What the old window let through: letters in the INN, empty accounts and BIKs.
    TOrderRequisites order;
    order.PayerInn = QStringLiteral("77O1234567abc");
    order.Amount = QStringLiteral("0.00");
    order.Priority = QStringLiteral("06");
    // The status is expected to fail below although ValidOrder leaves it empty too and passes; the
    // KBK is filled in here and not there.
    order.Kbk = QStringLiteral("182");
    order.RecipientName = QStringLiteral(" \n ");  // blanks are no name
    const std::vector<TRequisiteFailure> failures = CheckOrderRequisites(order);
    // The recipient's INN and both KPPs are empty as well but are not expected in the list: an
    // empty value there is no failure in this order.
    EXPECT_EQ(Fields(failures),
              (std::vector<TRequisiteField>{ofStatus, ofPayerInn, ofPayerName, ofAmount,
                                            ofPayerAccount, ofPayerBik, ofPayerBankAccount,
                                            ofRecipientBik, ofRecipientBankAccount, ofRecipientName,
                                            ofRecipientAccount, ofPriority, ofKbk, ofPurpose}));
    const QStringList lines = FailureList(failures).split(QLatin1Char('\n'));
    EXPECT_EQ(lines.size(), 14);
    EXPECT_EQ(lines[1], QStringLiteral("ИНН плательщика: ") + QString::fromUtf8(kInnForm));
    EXPECT_EQ(lines[2], QStringLiteral("Плательщик: наименование не заполнено"));
    EXPECT_EQ(lines[4], QStringLiteral("№ счета плательщика: не заполнено"));
    EXPECT_EQ(lines[9], QStringLiteral("Получатель: наименование не заполнено"));
}

TEST(OrderRequisites, WrongBikIsReportedAtTheBikOnly) {
    TOrderRequisites order = ValidOrder();
    // Eight digits. CheckRequisite alone would also give a reason for an account with such a BIK,
    // as a table row shows; the order check leaves out both recipient accounts so that one mistake
    // is told once.
    order.RecipientBik = QStringLiteral("04452522");
    const std::vector<TRequisiteFailure> failures = CheckOrderRequisites(order);
    EXPECT_EQ(Fields(failures), std::vector<TRequisiteField>{ofRecipientBik});
}

TEST(OrderRequisites, BankOfRussiaUnitNeedsNoCorrespondentAccount) {
    TOrderRequisites order = ValidOrder();
    // The last three digits, 000, fall in the range 000 to 049 of Bank of Russia units, which is
    // what lets the correspondent account stay empty; the order with empty BIKs above reports it.
    // The recipient's account has to change too, as its key now takes the prefix 025: 7 and the
    // account's 43 make 50.
    order.RecipientBik = QStringLiteral("044525000");
    order.RecipientBankAccount.clear();
    order.RecipientAccount = QStringLiteral("40101810800000010041");
    EXPECT_TRUE(CheckOrderRequisites(order).empty())
        << FailureList(CheckOrderRequisites(order)).toStdString();
}

}  // namespace
}  // namespace platdoc
