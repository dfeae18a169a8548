#pragma once

#include <QString>
#include <vector>

namespace platdoc {

// Checks of the requisites of a payment order by the Bank of Russia rules for form 0401060.
// Each check gives the reason a value fails, in Russian, or an empty text when it passes. The
// single-value checks treat an empty value as failing; the order check decides which fields may
// stay empty.

// 10 digits (organisation) or 12 (person) with their check digits.
QString CheckInn(const QString& inn);
// 9 characters: 4 digits, 2 digits or capital Latin letters, 3 digits.
QString CheckKpp(const QString& kpp);
// 9 digits.
QString CheckBik(const QString& bik);
// A customer's account at the bank of the BIK: 20 digits whose control key agrees with the BIK.
QString CheckAccount(const QString& account, const QString& bik);
// The bank's own account in the BIK's field "Сч. №": its correspondent account (20 digits
// beginning "301", ending in the BIK's last three digits), or for a treasury body the single
// treasury account "40102..."; both with the key of a Bank of Russia unit.
QString CheckCorrAccount(const QString& account, const QString& bik);
// 20 digits or "0".
QString CheckKbk(const QString& kbk);
// 8 or 11 digits or "0".
QString CheckOktmo(const QString& oktmo);
// 20 or 25 digits or "0".
QString CheckUin(const QString& uin);
// The payer status (101) from the current list; required when a tax or budget field is filled.
QString CheckPayerStatus(const QString& status, bool budgetFieldsFilled);
// A decimal text above zero.
QString CheckAmount(const QString& decimalText);
// The paper form's room for the purpose of payment, in characters; the column holds more, for
// orders kept before the limit.
constexpr int kPurposeMaxLength = 210;
// Not empty, and no longer than the form holds.
QString CheckPurpose(const QString& purpose);
// 1 to 5.
QString CheckPriority(const QString& priority);

// The kinds the command "check" knows, by their names there.
enum TRequisiteKind { rkInn, rkKpp, rkBik, rkAccount, rkCorr, rkKbk, rkOktmo, rkUin };
// False when the name is none of inn, kpp, bik, account, corr, kbk, oktmo, uin.
bool RequisiteKindFromName(const QString& name, TRequisiteKind& kind);
// Whether the kind is checked against a bank's BIK.
bool RequisiteNeedsBik(TRequisiteKind kind);
QString CheckRequisite(TRequisiteKind kind, const QString& value, const QString& bik = QString());

// The fields of an order the checks look at, as the clerk typed them.
struct TOrderRequisites {
    QString PayerInn, PayerKpp, PayerName, PayerAccount, PayerBik, PayerBankAccount;
    QString RecipientInn, RecipientKpp, RecipientName, RecipientAccount, RecipientBik,
        RecipientBankAccount;
    QString Amount;  // decimal text
    QString Purpose;
    QString Priority;
    QString Status;                                                   // 101
    QString Kbk, Oktmo, Basis, Period, DocumentNumber, DocumentDate;  // 104-109
    QString Uin;                                                      // "Код" (22)
};

// The order's fields in the order of the paper form, with its field numbers.
enum TRequisiteField {
    ofStatus,                // 101
    ofPayerInn,              // 60
    ofPayerKpp,              // 102
    ofPayerName,             // 8
    ofAmount,                // 7
    ofPayerAccount,          // 9
    ofPayerBik,              // 11
    ofPayerBankAccount,      // 12
    ofRecipientBik,          // 14
    ofRecipientBankAccount,  // 15
    ofRecipientInn,          // 61
    ofRecipientKpp,          // 103
    ofRecipientName,         // 16
    ofRecipientAccount,      // 17
    ofPriority,              // 21
    ofUin,                   // 22
    ofKbk,                   // 104
    ofOktmo,                 // 105
    ofPurpose,               // 24
};

// The field's name as the clerk knows it ("ИНН плательщика").
QString OrderFieldCaption(TRequisiteField field);

struct TRequisiteFailure {
    TRequisiteField Field;
    QString Reason;
};

// Every failing field of the order, in the order of the paper form. INN and KPP may be empty or
// "0" (a person without them); names, accounts, BIKs, amount, purpose and priority must be filled;
// the bank's account may stay empty only at a Bank of Russia unit; KBK, OKTMO and UIN are checked
// when filled.
std::vector<TRequisiteFailure> CheckOrderRequisites(const TOrderRequisites& order);

// One line per failure: "<caption>: <reason>".
QString FailureList(const std::vector<TRequisiteFailure>& failures);

}  // namespace platdoc
