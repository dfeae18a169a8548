#include "BankStatement.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#include "Cp1251File.h"
#include "ExchangeFormatError.h"
#include "MoneyText.h"

namespace platdoc {

namespace {

const QString FileTag = QStringLiteral("1CClientBankExchange");
const QString DocumentStart = QStringLiteral("СекцияДокумент");
const QString DocumentEnd = QStringLiteral("КонецДокумента");
const QString AccountStart = QStringLiteral("СекцияРасчСчет");
const QString AccountEnd = QStringLiteral("КонецРасчСчет");
const QString FileEnd = QStringLiteral("КонецФайла");
const QString EncodingKey = QStringLiteral("Кодировка");

const QStringList DateKeys = {QStringLiteral("Дата"),          QStringLiteral("ДатаСписано"),
                              QStringLiteral("ДатаПоступило"), QStringLiteral("ДатаНачала"),
                              QStringLiteral("ДатаКонца"),     QStringLiteral("ДатаСоздания")};

const QString AmountKey = QStringLiteral("Сумма");
const QStringList BalanceKeys = {QStringLiteral("НачальныйОстаток"),
                                 QStringLiteral("ВсегоПоступило"), QStringLiteral("ВсегоСписано"),
                                 QStringLiteral("КонечныйОстаток")};

QDate ParseDate(const QString& text) {
    return QDate::fromString(text, QStringLiteral("dd.MM.yyyy"));
}

enum TTextEncoding { teCp1251, teUtf8 };

// The encoding the file declares, looked for in both encodings since the key itself is Cyrillic.
TTextEncoding DeclaredEncoding(const QList<QByteArray>& lines, bool bom) {
    const QByteArray cp1251Key = ToCp1251(EncodingKey) + '=';
    const QByteArray utf8Key = EncodingKey.toUtf8() + '=';
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray& line = lines[i];
        QByteArray value;
        if (line.startsWith(cp1251Key)) {
            value = line.mid(cp1251Key.size()).trimmed();
        } else if (line.startsWith(utf8Key)) {
            value = line.mid(utf8Key.size()).trimmed();
        } else {
            continue;
        }
        const QByteArray name = value.toLower();
        if (name == "utf8" || name == "utf-8") {
            return teUtf8;
        }
        if (name == "windows") {
            return bom ? teUtf8 : teCp1251;
        }
        throw EExchangeFormatError(
            i + 1, QStringLiteral("кодировка «%1» не поддерживается (нужна Windows или UTF8)")
                       .arg(QString::fromLatin1(value)));
    }
    return bom ? teUtf8 : teCp1251;
}

void CheckValue(qint64 line, const QString& key, const QString& value) {
    if (value.isEmpty()) {
        return;
    }
    if (DateKeys.contains(key) && !ParseDate(value).isValid()) {
        throw EExchangeFormatError(
            line, QStringLiteral("«%1» не является датой ДД.ММ.ГГГГ (%2)").arg(value, key));
    }
    if (key == AmountKey || BalanceKeys.contains(key)) {
        // A payment's amount is never negative; a balance may be, on an overdraft.
        const TMoneyReading reading = ReadMoneyText(value, {2, key != AmountKey});
        if (!reading) {
            throw EExchangeFormatError(line, reading.Reason() + QStringLiteral(" (%1)").arg(key));
        }
    }
}

}  // namespace

QDate TStatementDocument::Date() const {
    return ParseDate(Value(QStringLiteral("Дата")));
}

QString TStatementDocument::Amount() const {
    const QString text = Value(AmountKey);
    return text.isEmpty() ? QString() : ReadMoneyText(text).TextWithFraction(2);
}

QDate TStatementDocument::DebitDate() const {
    return ParseDate(Value(QStringLiteral("ДатаСписано")));
}

QString TStatementDocument::PayerAccount() const {
    const QString account = Value(QStringLiteral("ПлательщикСчет"));
    return account.isEmpty() ? Value(QStringLiteral("ПлательщикРасчСчет")) : account;
}

TBankStatement ParseBankStatement(const QByteArray& input) {
    QByteArray bytes = input;
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    if (bom) {
        bytes.remove(0, 3);
    }
    const QList<QByteArray> raw = SplitByteLines(bytes);
    const TTextEncoding encoding = DeclaredEncoding(raw, bom);

    enum { inHeader, inAccount, inDocument, betweenSections, afterEnd } state = inHeader;
    TBankStatement statement;
    QHash<QString, QString>* target = &statement.Header;
    qint64 sectionLine = 0;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const qint64 number = i + 1;
        const QString line =
            (encoding == teUtf8 ? QString::fromUtf8(raw[i]) : FromCp1251(raw[i])).trimmed();
        if (i == 0) {
            if (line != FileTag) {
                throw EExchangeFormatError(
                    number,
                    QStringLiteral("файл не в формате обмена с банком: нет «%1»").arg(FileTag));
            }
            continue;
        }
        if (line.isEmpty()) {
            continue;
        }
        if (state == afterEnd) {
            throw EExchangeFormatError(number, QStringLiteral("текст после «%1»").arg(FileEnd));
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString key = equals < 0 ? line : line.left(equals).trimmed();
        const QString value = equals < 0 ? QString() : line.mid(equals + 1).trimmed();
        const bool inSection = state == inAccount || state == inDocument;

        if (key == DocumentStart || key == AccountStart) {
            if (inSection) {
                throw EExchangeFormatError(
                    number, QStringLiteral("«%1» внутри незакрытой секции со строки %2")
                                .arg(key)
                                .arg(sectionLine));
            }
            sectionLine = number;
            if (key == DocumentStart) {
                state = inDocument;
                statement.Documents.push_back({value, number, {}});
                target = &statement.Documents.back().Values;
            } else {
                state = inAccount;
                statement.Accounts.push_back({number, {}});
                target = &statement.Accounts.back().Values;
            }
            continue;
        }
        if (key == DocumentEnd || key == AccountEnd) {
            if ((key == DocumentEnd) != (state == inDocument) ||
                (key == AccountEnd) != (state == inAccount)) {
                throw EExchangeFormatError(number,
                                           QStringLiteral("«%1» без начала своей секции").arg(key));
            }
            state = betweenSections;
            target = nullptr;
            continue;
        }
        if (key == FileEnd) {
            if (inSection) {
                throw EExchangeFormatError(
                    number, QStringLiteral("конец файла в незакрытой секции со строки %1")
                                .arg(sectionLine));
            }
            state = afterEnd;
            continue;
        }
        if (equals < 0) {
            throw EExchangeFormatError(number, QStringLiteral("нет знака «=» в «%1»").arg(line));
        }
        if (key.isEmpty()) {
            throw EExchangeFormatError(number, QStringLiteral("пустое имя реквизита"));
        }
        CheckValue(number, key, value);
        if (state == betweenSections) {
            // Header keys may follow an account section; a document's key may not stray outside.
            target = &statement.Header;
        }
        target->insert(key, value);
    }
    if (raw.isEmpty()) {
        throw EExchangeFormatError(1, QStringLiteral("файл пуст"));
    }
    if (state != afterEnd) {
        throw EExchangeFormatError(raw.size() + 1,
                                   QStringLiteral("файл оборван: нет «%1»").arg(FileEnd));
    }
    return statement;
}

TBankStatement ReadBankStatement(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw Exception(
            QStringLiteral("Не удалось прочитать файл «%1»: %2").arg(path, file.errorString()));
    }
    return ParseBankStatement(file.readAll());
}

}  // namespace platdoc
