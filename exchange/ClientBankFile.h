#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <vector>

namespace platdoc {

// One side of a payment order as the exchange file names it.
struct TExchangeParty {
    QString Account;  // the settlement account (Счет and РасчСчет)
    QString Name;
    QString Inn;
    QString Kpp;
    QString BankName;  // several lines: the first is the bank, the rest its city (Банк1, Банк2)
    QString Bik;
    QString CorrAccount;
};

// The values of one payment order that travel to the bank, in the exchange file's terms.
struct TExchangeOrder {
    QString Number;
    QDate Date;
    QString Amount;  // decimal text with "." as the point
    TExchangeParty Payer;
    TExchangeParty Recipient;
    QString PaymentKind;  // ВидПлатежа: "почтой", "электронно", "срочно"…
    QString OperationKind;  // ВидОплаты: "01" for a payment order
    QString Code;           // Код: the UIN
    QString Status;         // 101
    QString Kbk;            // 104
    QString Oktmo;          // 105, written under the format's key ОКАТО
    QString Basis;          // 106
    QString Period;         // 107
    QString DocNumber;      // 108
    QString DocDate;        // 109, as the order holds it
    QString Priority;       // Очередность
    QDate Term;             // СрокПлатежа, none when null
    QString Purpose;        // may hold line breaks
};

struct TExchangeHeader {
    QString Sender;    // Отправитель: the program
    QString Receiver;  // Получатель: the bank's client, often empty
    QDateTime Created;
    QDate From;  // ДатаНачала
    QDate To;    // ДатаКонца
};

// The format's "Сумма": "." and two fraction digits. Raises EConvertError for a text that is not
// an amount or has non-zero digits beyond the kopecks (a payment cannot carry them).
QString ExchangeAmount(const QString& decimalText);

// A value on one line: line breaks and the blanks around them become one blank.
QString ExchangeValue(const QString& text);

// The characters of the order's values that code page 1251 lacks (the file would carry "?" for
// them), each once in the order met; empty when every value can be written.
QString CharactersOutsideCp1251(const TExchangeOrder& order);
// The same field by field: the caption and the characters of each field that holds any, each
// character once, fields in the order of the form. The file holds one "?" for each occurrence.
struct TLostCharacters {
    QString Field;
    QString Characters;
};
std::vector<TLostCharacters> CharactersOutsideCp1251ByField(const TExchangeOrder& order);

// The whole file: "1CClientBankExchange", the header, one document section per order and
// "КонецФайла", each line in code page 1251 followed by CR LF.
QByteArray BuildClientBankFile(const TExchangeHeader& header,
                               const std::vector<TExchangeOrder>& orders);

// Writes the file through the one output writer: a failure leaves no half-written file and an
// older file of that name as it was. Raises Exception on failure.
void WriteClientBankFile(const QString& path, const TExchangeHeader& header,
                         const std::vector<TExchangeOrder>& orders);

}  // namespace platdoc
