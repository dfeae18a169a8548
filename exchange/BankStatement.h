#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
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

// Reads a statement in the client-bank exchange format: code page 1251, or UTF-8 when the file
// says "Кодировка=UTF8" or starts with a byte-order mark. Raises EExchangeFormatError naming the
// line for a file that does not follow the format (sections left open or closed twice, a line
// without "=", a date or amount that is not one).
TBankStatement ParseBankStatement(const QByteArray& bytes);
TBankStatement ReadBankStatement(const QString& path);

}  // namespace platdoc
