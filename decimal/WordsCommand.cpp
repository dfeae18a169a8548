#include "WordsCommand.h"

#include <optional>

#include "Decimal.h"
#include "MoneyText.h"
#include "MoneyWords.h"

namespace platdoc {

namespace {

const QString kUsage =
    QStringLiteral("Использование: platdoc words СУММА [--currency RUB|USD|DM] [--no-minor]");

std::optional<TCurrencyType> ParseCurrency(const QString& name) {
    const QString upper = name.toUpper();
    if (upper == QLatin1String("RUB")) {
        return ctRUB;
    }
    if (upper == QLatin1String("USD")) {
        return ctUSD;
    }
    if (upper == QLatin1String("DM")) {
        return ctDM;
    }
    return std::nullopt;
}

int Fail(QTextStream& err, const QString& message) {
    err << message << '\n';
    err.flush();
    return 2;
}

}  // namespace

int RunWordsCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    std::optional<QString> amount;
    TCurrencyType currency = ctRUB;
    int minorUnits = 2;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments.at(i);
        if (argument == QLatin1String("--no-minor")) {
            minorUnits = 0;
        } else if (argument == QLatin1String("--currency") ||
                   argument.startsWith(QLatin1String("--currency="))) {
            QString name;
            if (argument == QLatin1String("--currency")) {
                if (++i >= arguments.size()) {
                    return Fail(err,
                                QStringLiteral("Не указана валюта после --currency\n") + kUsage);
                }
                name = arguments.at(i);
            } else {
                name = argument.mid(int(sizeof("--currency=")) - 1);
            }
            const std::optional<TCurrencyType> parsed = ParseCurrency(name);
            if (!parsed) {
                return Fail(err, QStringLiteral("Неизвестная валюта \"%1\"\n").arg(name) + kUsage);
            }
            currency = *parsed;
        } else if (argument.startsWith(QLatin1String("--")) || amount) {
            return Fail(err, QStringLiteral("Лишний аргумент \"%1\"\n").arg(argument) + kUsage);
        } else {
            amount = argument;
        }
    }
    if (!amount) {
        return Fail(err, QStringLiteral("Не указана сумма\n") + kUsage);
    }
    const TMoneyReading reading = ReadMoneyText(*amount);
    if (!reading) {
        return Fail(err, reading.Reason());
    }
    try {
        out << MoneyToWords(reading.Text(), currency, minorUnits) << '\n';
        out.flush();
    } catch (const EDecimalConvertError& error) {
        return Fail(err, error.Message());
    }
    return 0;
}

}  // namespace platdoc
