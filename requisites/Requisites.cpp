/*
 * Checks payment details as text and answers with a reason in Russian, or an empty string when the
 * value passes. The numeric checks test form before they compute check digits, so the arithmetic
 * meets only digits. Account checks also need a BIK, whose opening and last three digits select
 * the prefix for the control key. CheckOrderRequisites applies the checks to a whole order,
 * tolerates fields that may stay empty and collects the failures, which FailureList turns into
 * text. Only form is judged: no directory is consulted.
 */
#include "Requisites.h"

#include <QStringList>
#include <array>

namespace platdoc {

namespace {

const QString kEmpty = QStringLiteral("не заполнено");

// Accepts ASCII 0 to 9 only. QChar::isDigit would also admit digits of other scripts, for which
// Digit() gives wrong numbers. Empty text fails, so callers need no separate test.
bool AllDigits(const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    for (QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

// Needs an index inside the text and a character already checked by AllDigits; '7' then gives 7.
int Digit(const QString& text, int index) {
    return text.at(index).unicode() - '0';
}

// The lengths are alternatives, not a range: {8, 11} takes 8 or 11 digits and refuses 9.
bool DigitsOfLength(const QString& text, std::initializer_list<int> lengths) {
    if (!AllDigits(text)) {
        return false;
    }
    for (int length : lengths) {
        if (text.size() == length) {
            return true;
        }
    }
    return false;
}

// The INN's check digit over its first digits: the weighted sum modulo 11, then modulo 10.
int InnCheckDigit(const QString& inn, const int* weights, int count) {
    // For 1234567894 the nine products add up to 2+8+30+12+25+54+28+48+72 = 279; 279 % 11 = 4,
    // which agrees with the last digit. The final % 10 turns a remainder of 10 into 0, since the
    // check digit has one place.
    int sum = 0;
    for (int i = 0; i < count; ++i) {
        sum += weights[i] * Digit(inn, i);
    }
    return sum % 11 % 10;
}

// The BIK's 7th to 9th digits number the participant within its Bank of Russia unit: 050 to 999
// for credit organisations and their branches, below 050 for the Bank of Russia's own units (000
// a cash settlement centre, 001 a main office, 002 its other divisions).
bool IsBankOfRussiaUnit(const QString& bik) {
    // Callers test the BIK with CheckBik first, so three digits are there to convert.
    return bik.right(3).toInt() < 50;
}
// A body of the Federal Treasury of the new form (a BIK not beginning with the country code 04 of
// the credit organisations and the Bank of Russia).

bool IsTreasuryBody(const QString& bik) {
    return !bik.startsWith(QLatin1String("04"));
}
// The single treasury account of a treasury body; it is held at a Bank of Russia unit whatever
// form the body's BIK has.
bool IsSingleTreasuryAccount(const QString& account) {
    return account.startsWith(QLatin1String("40102"));
}

// The Bank of Russia control key: the 3-digit prefix and the 20-digit account, weighted 7, 1, 3
// repeated, sum to a multiple of 10.
bool KeyAgrees(const QString& prefix, const QString& account) {
    // The weights share no factor with 10, so a single mistyped digit always changes the last
    // digit of the sum. The prefix has three digits, so the account itself starts again at weight
    // 7.
    static const int weights[] = {7, 1, 3};
    const QString digits = prefix + account;
    int sum = 0;
    for (int i = 0; i < digits.size(); ++i) {
        sum += weights[i % 3] * Digit(digits, i);
    }
    return sum % 10 == 0;
}

// The prefix of an account held at a Bank of Russia unit: "0" and the BIK's 5th and 6th digits
// (the unit's number); an account held at a credit organisation takes the BIK's last three.
QString UnitKeyPrefix(const QString& bik) {
    // Positions count from 0: BIK 040012345 gives "012".
    return QLatin1Char('0') + bik.mid(4, 2);
}

// First step of both account checks. Passing it guarantees the 20 digits that KeyAgrees computes
// with.
QString AccountLengthReason(const QString& account) {
    if (account.isEmpty()) {
        return kEmpty;
    }
    return DigitsOfLength(account, {20}) ? QString()
                                         : QStringLiteral("номер счета должен состоять из 20 цифр");
}

// To be called only with a BIK that CheckBik rejects; its reason fills the brackets, for example
// "(не заполнено)".
QString WrongBikReason(const QString& bik) {
    return QStringLiteral("счет не проверить без верного БИК (%1)").arg(CheckBik(bik));
}

QString KeyReason(const QString& bik) {
    return QStringLiteral("контрольный ключ счета не сходится с БИК %1").arg(bik);
}

// Text made of blanks alone counts as not filled. Pointers spare a copy of each string in the
// initializer list.
bool AnyFilled(std::initializer_list<const QString*> texts) {
    for (const QString* text : texts) {
        if (!text->trimmed().isEmpty()) {
            return true;
        }
    }
    return false;
}

// A payer's INN and KPP may be "0" or empty: a person without them.
bool MayStayEmpty(const QString& value) {
    return value.isEmpty() || value == QLatin1String("0");
}

// A customer's or bank's account at an order: a wrong BIK is reported at the BIK, so here only
// the account's own form is checked.
QString OrderAccountReason(const QString& account, const QString& bik,
                           QString (*check)(const QString&, const QString&)) {
    return CheckBik(bik).isEmpty() ? check(account, bik) : AccountLengthReason(account);
}

}  // namespace

// Ten digits carry one check digit, twelve carry two. The second of the two is computed over the
// first as well: 1234567890 gives 4, then 12345678904 gives 7, so 123456789047 passes.
QString CheckInn(const QString& inn) {
    if (inn.isEmpty()) {
        return kEmpty;
    }
    if (!DigitsOfLength(inn, {10, 12})) {
        return QStringLiteral(
            "ИНН должен состоять из 10 цифр (организация) или 12 (физическое "
            "лицо)");
    }
    static const int w10[] = {2, 4, 10, 3, 5, 9, 4, 6, 8};
    static const int w11[] = {7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
    static const int w12[] = {3, 7, 2, 4, 10, 3, 5, 9, 4, 6, 8};
    // InnCheckDigit receives the number of leading digits to weigh, and the digit at that same
    // index is the one compared.
    const bool agrees = inn.size() == 10 ? InnCheckDigit(inn, w10, 9) == Digit(inn, 9)
                                         : InnCheckDigit(inn, w11, 10) == Digit(inn, 10) &&
                                               InnCheckDigit(inn, w12, 11) == Digit(inn, 11);
    return agrees ? QString() : QStringLiteral("неверное контрольное число ИНН");
}

QString CheckKpp(const QString& kpp) {
    if (kpp.isEmpty()) {
        return kEmpty;
    }
    // The length is tested first: only with 9 characters do the left 4, the right 3 and the two
    // places between them cover the text without overlap, and only then is at(i) within range.
    bool ok = kpp.size() == 9 && AllDigits(kpp.left(4)) && AllDigits(kpp.right(3));
    // Places 5 and 6 may hold capital Latin letters: 1234AB001 passes, 1234ab001 does not.
    for (int i = 4; ok && i < 6; ++i) {
        const QChar c = kpp.at(i);
        ok = (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ||
             (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    }
    return ok ? QString()
              : QStringLiteral(
                    "КПП должен состоять из 9 знаков: 4 цифры, 2 цифры или заглавные "
                    "латинские буквы, 3 цифры");
}

// Judges the form alone. The account checks call it before they take the BIK apart by position.
QString CheckBik(const QString& bik) {
    if (bik.isEmpty()) {
        return kEmpty;
    }
    return DigitsOfLength(bik, {9}) ? QString() : QStringLiteral("БИК должен состоять из 9 цифр");
}

// Checks a customer's account: length first, then the BIK, then the control key, because each step
// relies on the one before it.
QString CheckAccount(const QString& account, const QString& bik) {
    if (const QString reason = AccountLengthReason(account); !reason.isEmpty()) {
        return reason;
    }
    if (!CheckBik(bik).isEmpty()) {
        return WrongBikReason(bik);
    }
    if (IsTreasuryBody(bik) && account.startsWith(QLatin1String("03"))) {
        return QString();  // treasury accounts carry no control key
    }
    // An ordinary bank's BIK 040012345 gives its last three digits, "345". With 040012001 the last
    // three are below 050, so the prefix is "012"; a BIK that does not begin with 04 also takes
    // the unit prefix.
    const QString prefix =
        IsBankOfRussiaUnit(bik) || IsTreasuryBody(bik) ? UnitKeyPrefix(bik) : bik.right(3);
    return KeyAgrees(prefix, account) ? QString() : KeyReason(bik);
}

// Checks the bank's own account. With BIK 040012345, 30101810500000000345 passes: it begins with
// 301, ends with 345, and with prefix "012" the weighted sum is 120.
QString CheckCorrAccount(const QString& account, const QString& bik) {
    if (const QString reason = AccountLengthReason(account); !reason.isEmpty()) {
        return reason;
    }
    if (!CheckBik(bik).isEmpty()) {
        return WrongBikReason(bik);
    }
    // A treasury body's own account is its single treasury account, also where the body's BIK
    // still has the old form beginning 04; a bank's is its correspondent account.
    if (IsTreasuryBody(bik) && !IsSingleTreasuryAccount(account)) {
        return QStringLiteral(
            "у органа Федерального казначейства здесь стоит единый "
            "казначейский счет, он начинается с 40102");
    }
    // An account beginning with 40102 skips both rules below, but still has to agree with the
    // control key.
    if (!IsSingleTreasuryAccount(account)) {
        if (!account.startsWith(QLatin1String("301"))) {
            return QStringLiteral("корреспондентский счет должен начинаться с 301");
        }
        if (!account.endsWith(bik.right(3))) {
            return QStringLiteral(
                       "корреспондентский счет должен оканчиваться последними тремя "
                       "цифрами БИК (%1)")
                .arg(bik.right(3));
        }
    }
    // Both are held at a Bank of Russia unit.
    return KeyAgrees(UnitKeyPrefix(bik), account) ? QString() : KeyReason(bik);
}

// Empty is a failure here and "0" is accepted, as in the two checks that follow.
// CheckOrderRequisites lets empty fields through before calling them.
QString CheckKbk(const QString& kbk) {
    if (kbk.isEmpty()) {
        return kEmpty;
    }
    return kbk == QLatin1String("0") || DigitsOfLength(kbk, {20})
               ? QString()
               : QStringLiteral("КБК должен состоять из 20 цифр или быть равен 0");
}

QString CheckOktmo(const QString& oktmo) {
    if (oktmo.isEmpty()) {
        return kEmpty;
    }
    return oktmo == QLatin1String("0") || DigitsOfLength(oktmo, {8, 11})
               ? QString()
               : QStringLiteral("ОКТМО должен состоять из 8 или 11 цифр или быть равен 0");
}

QString CheckUin(const QString& uin) {
    if (uin.isEmpty()) {
        return kEmpty;
    }
    return uin == QLatin1String("0") || DigitsOfLength(uin, {20, 25})
               ? QString()
               : QStringLiteral("УИН должен состоять из 20 или 25 цифр или быть равен 0");
}

// An empty status is wrong only for a budget payment; the flag comes from CheckOrderRequisites. A
// status that is given must be on the list in either case.
QString CheckPayerStatus(const QString& status, bool budgetFieldsFilled) {
    if (status.isEmpty()) {
        return budgetFieldsFilled ? QStringLiteral(
                                        "для платежа в бюджет нужен статус "
                                        "составителя (поле 101)")
                                  : QString();
    }
    // The statuses of the current list: 01-31, 33, 35, 36.
    bool known = DigitsOfLength(status, {2});
    // Conversion waits for the two-digit test, so "1" fails while "01" passes. "00", "32" and "34"
    // have the right form but fall outside the list.
    if (known) {
        const int number = status.toInt();
        known = (number >= 1 && number <= 31) || number == 33 || number == 35 || number == 36;
    }
    return known ? QString()
                 : QStringLiteral("статуса составителя %1 нет в действующем перечне").arg(status);
}

// Works on characters, so no amount is rounded or overflows. " 1,000.50 " loses its blanks and
// comma and splits into 1000 and 50. ".50" fails for want of a whole part, "1.2.3" because the
// fraction 2.3 is not all digits, and "-5" because of its sign.
QString CheckAmount(const QString& decimalText) {
    QString text = decimalText.trimmed();
    text.remove(QLatin1Char(','));
    text.remove(QLatin1Char(' '));
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    const QString whole = point < 0 ? text : text.left(point);
    const QString fraction = point < 0 ? QString() : text.mid(point + 1);
    const bool number = AllDigits(whole) && (fraction.isEmpty() || AllDigits(fraction));
    bool aboveZero = false;
    // One character other than 0 is enough, so "0.01" passes and "0.00" does not. A letter would
    // set the flag too, but then number is already false.
    for (QChar c : whole + fraction) {
        aboveZero = aboveZero || c != QLatin1Char('0');
    }
    return number && aboveZero ? QString() : QStringLiteral("сумма должна быть больше нуля");
}

QString CheckPurpose(const QString& purpose) {
    if (purpose.trimmed().isEmpty()) {
        return QStringLiteral("назначение платежа не заполнено");
    }
    // The length counts the text as given, with outer blanks, in QString's UTF-16 units; exactly
    // kPurposeMaxLength still passes.
    if (purpose.size() > kPurposeMaxLength) {
        return QStringLiteral("назначение платежа длиннее %1 символов").arg(kPurposeMaxLength);
    }
    return QString();
}

// Exactly one character: "5" passes, while "05", "0" and an empty text fail.
QString CheckPriority(const QString& priority) {
    return priority.size() == 1 && priority.at(0) >= QLatin1Char('1') &&
                   priority.at(0) <= QLatin1Char('5')
               ? QString()
               : QStringLiteral("очередность платежа должна быть от 1 до 5");
}

// Names are compared exactly, so "INN" is unknown. On false, kind keeps whatever it held and must
// not be read.
bool RequisiteKindFromName(const QString& name, TRequisiteKind& kind) {
    // A new kind needs its entry and the array size here, and a case in CheckRequisite.
    static const std::array<std::pair<const char*, TRequisiteKind>, 8> names = {{
        {"inn", rkInn},
        {"kpp", rkKpp},
        {"bik", rkBik},
        {"account", rkAccount},
        {"corr", rkCorr},
        {"kbk", rkKbk},
        {"oktmo", rkOktmo},
        {"uin", rkUin},
    }};
    for (const auto& [text, value] : names) {
        if (name == QLatin1String(text)) {
            kind = value;
            return true;
        }
    }
    return false;
}

bool RequisiteNeedsBik(TRequisiteKind kind) {
    return kind == rkAccount || kind == rkCorr;
}

// Passes the value to the check of its kind; bik matters only for the two kinds RequisiteNeedsBik
// names and is ignored otherwise.
QString CheckRequisite(TRequisiteKind kind, const QString& value, const QString& bik) {
    switch (kind) {
        case rkInn:
            return CheckInn(value);
        case rkKpp:
            return CheckKpp(value);
        case rkBik:
            return CheckBik(value);
        case rkAccount:
            return CheckAccount(value, bik);
        case rkCorr:
            return CheckCorrAccount(value, bik);
        case rkKbk:
            return CheckKbk(value);
        case rkOktmo:
            return CheckOktmo(value);
        case rkUin:
            return CheckUin(value);
    }
    return QString();
}

QString OrderFieldCaption(TRequisiteField field) {
    switch (field) {
        case ofStatus:
            return QStringLiteral("Статус составителя (101)");
        case ofPayerInn:
            return QStringLiteral("ИНН плательщика");
        case ofPayerKpp:
            return QStringLiteral("КПП плательщика");
        case ofPayerName:
            return QStringLiteral("Плательщик");
        case ofAmount:
            return QStringLiteral("Сумма");
        case ofPayerAccount:
            return QStringLiteral("№ счета плательщика");
        case ofPayerBik:
            return QStringLiteral("БИК банка плательщика");
        case ofPayerBankAccount:
            return QStringLiteral("№ счета банка плательщика");
        case ofRecipientBik:
            return QStringLiteral("БИК банка получателя");
        case ofRecipientBankAccount:
            return QStringLiteral("№ счета банка получателя");
        case ofRecipientInn:
            return QStringLiteral("ИНН получателя");
        case ofRecipientKpp:
            return QStringLiteral("КПП получателя");
        case ofRecipientName:
            return QStringLiteral("Получатель");
        case ofRecipientAccount:
            return QStringLiteral("№ счета получателя");
        case ofPriority:
            return QStringLiteral("Очередность платежа");
        case ofUin:
            return QStringLiteral("Код (УИН)");
        case ofKbk:
            return QStringLiteral("КБК (104)");
        case ofOktmo:
            return QStringLiteral("ОКТМО (105)");
        case ofPurpose:
            return QStringLiteral("Назначение платежа");
    }
    return QString();
}

// Runs every check and reports all failures together instead of stopping at the first. Any filled
// budget field makes the payer's status obligatory.
std::vector<TRequisiteFailure> CheckOrderRequisites(const TOrderRequisites& order) {
    const bool budget = AnyFilled({&order.Kbk, &order.Oktmo, &order.Basis, &order.Period,
                                   &order.DocumentNumber, &order.DocumentDate});
    // With a BIK ending in 001 an empty account passes, because that number is below 050. An
    // account that is given is checked even there.
    auto bankAccount = [](const QString& account, const QString& bik) {
        if (account.isEmpty() && CheckBik(bik).isEmpty() && IsBankOfRussiaUnit(bik)) {
            return QString();  // a Bank of Russia unit has no correspondent account
        }
        return OrderAccountReason(account, bik, CheckCorrAccount);
    };
    // Optional fields: only emptiness is excused here, since the checks used with it accept "0"
    // themselves.
    auto filled = [](const QString& value, QString (*check)(const QString&)) {
        return value.isEmpty() ? QString() : check(value);
    };
    // CheckInn and CheckKpp would reject "0", so it has to be excused before they are called.
    auto innOrKpp = [](const QString& value, QString (*check)(const QString&)) {
        return MayStayEmpty(value) ? QString() : check(value);
    };
    auto named = [](const QString& name) {
        return name.trimmed().isEmpty() ? QStringLiteral("наименование не заполнено") : QString();
    };
    // The order of the rows is the order in which failures are reported. All reasons are computed
    // while the array is built; the loop below only picks out the non-empty ones.
    const std::pair<TRequisiteField, QString> checks[] = {
        {ofStatus, CheckPayerStatus(order.Status, budget)},
        {ofPayerInn, innOrKpp(order.PayerInn, CheckInn)},
        {ofPayerKpp, innOrKpp(order.PayerKpp, CheckKpp)},
        {ofPayerName, named(order.PayerName)},
        {ofAmount, CheckAmount(order.Amount)},
        {ofPayerAccount, OrderAccountReason(order.PayerAccount, order.PayerBik, CheckAccount)},
        {ofPayerBik, CheckBik(order.PayerBik)},
        {ofPayerBankAccount, bankAccount(order.PayerBankAccount, order.PayerBik)},
        {ofRecipientBik, CheckBik(order.RecipientBik)},
        {ofRecipientBankAccount, bankAccount(order.RecipientBankAccount, order.RecipientBik)},
        {ofRecipientInn, innOrKpp(order.RecipientInn, CheckInn)},
        {ofRecipientKpp, innOrKpp(order.RecipientKpp, CheckKpp)},
        {ofRecipientName, named(order.RecipientName)},
        {ofRecipientAccount,
         OrderAccountReason(order.RecipientAccount, order.RecipientBik, CheckAccount)},
        {ofPriority, CheckPriority(order.Priority)},
        {ofUin, filled(order.Uin, CheckUin)},
        {ofKbk, filled(order.Kbk, CheckKbk)},
        {ofOktmo, filled(order.Oktmo, CheckOktmo)},
        {ofPurpose, CheckPurpose(order.Purpose)},
    };
    std::vector<TRequisiteFailure> failures;
    for (const auto& [field, reason] : checks) {
        if (!reason.isEmpty()) {
            failures.push_back({field, reason});
        }
    }
    return failures;
}

// One line per failure, such as "Сумма: сумма должна быть больше нуля", with no line break after
// the last. No failures give an empty text.
QString FailureList(const std::vector<TRequisiteFailure>& failures) {
    QStringList lines;
    for (const TRequisiteFailure& failure : failures) {
        lines << OrderFieldCaption(failure.Field) + QStringLiteral(": ") + failure.Reason;
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace platdoc
