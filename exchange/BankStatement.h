#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QIODevice>
#include <QString>
#include <functional>
#include <vector>

namespace platdoc {

// One document of a statement: its kind (the value of СекцияДокумент), its keys and the line its
// section starts on.
struct TStatementDocument {
    QString Kind;
    qint64 Line = 0;
    QHash<QString, QString> Values;

    QString Value(const QString& key) const { return Values.value(key); }
    QString Number() const { return Value(QStringLiteral("Номер")); }
    QDate Date() const;       // Дата
    QString Amount() const;   // Сумма in the form of ExchangeAmount
    QDate DebitDate() const;  // ДатаСписано, null when the bank did not debit it
    QString PayerAccount() const;  // ПлательщикСчет, else ПлательщикРасчСчет
    QString RecipientAccount() const;  // ПолучательСчет, else ПолучательРасчСчет
};

// One account section (СекцияРасчСчет … КонецРасчСчет).
struct TStatementAccount {
    qint64 Line = 0;
    QHash<QString, QString> Values;  // РасчСчет, ДатаНачала, НачальныйОстаток…
};

struct TBankStatement {
    QHash<QString, QString> Header;  // the keys before the first section
    std::vector<TStatementAccount> Accounts;
    std::vector<TStatementDocument> Documents;
};

// The largest statement file that is read (a year of a busy account is a few tens of MB).
constexpr qint64 MaxStatementBytes = 200 * 1024 * 1024;

// Reads a statement in the client-bank exchange format: code page 1251, or UTF-8 when the file
// says "Кодировка=UTF8" or starts with a byte-order mark. Raises EExchangeFormatError naming the
// line for a file that does not follow the format (sections left open or closed twice, a line
// without "=", a key given twice in one document, a date or amount that is not one).
TBankStatement ParseBankStatement(const QByteArray& bytes);
TBankStatement ReadBankStatement(const QString& path);

// The same read a line at a time: the header and the account sections are kept in the result,
// each document is handed to `document` when its section closes and is not kept, so a long
// statement takes no more memory than a short one. A file larger than MaxStatementBytes is
// refused before it is read.
TBankStatement StreamBankStatement(QIODevice& device,
                                   const std::function<void(const TStatementDocument&)>& document);
TBankStatement StreamBankStatementFile(
    const QString& path, const std::function<void(const TStatementDocument&)>& document);

}  // namespace platdoc
