/*
 * Runs the words subcommand: the command line is parsed by its syntax table, the currency is
 * settled, the single amount is read strictly, and its words go out as one line. Each step returns
 * at once on failure, so output is written only after all checks have passed.
 */
#include "WordsCommand.h"

#include <optional>

#include "CommandLine.h"
#include "Decimal.h"
#include "MoneyText.h"
#include "MoneyWords.h"

namespace platdoc {

namespace {

// The case of the name is ignored; an unknown or empty name gives no value, which the caller
// reports as an error.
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

}  // namespace

const TCommandSyntax& WordsCommandSyntax() {
    static const TCommandSyntax syntax{
        QStringLiteral("words"),
        {QStringLiteral("AMOUNT [--currency RUB|USD|DM] [--no-minor]")},
        QStringLiteral("the amount in Russian words"),
        {{QStringLiteral("currency"), QStringLiteral("RUB|USD|DM"),
          QStringLiteral("the currency of the amount, RUB when not given")},
         {QStringLiteral("no-minor"), QString(),
          QStringLiteral("the whole amount only, without the kopecks or cents")}}};
    return syntax;
}

int RunWordsCommand(const QStringList& arguments, QTextStream& out, QTextStream& err) {
    TCommandLine line(WordsCommandSyntax());
    // A value here means that parsing has already settled the outcome, and it is the exit code.
    if (const std::optional<int> done = line.Parse(arguments, out, err)) {
        return *done;
    }
    TCurrencyType currency = ctRUB;
    if (line.IsSet(QStringLiteral("currency"))) {
        const QString name = line.Value(QStringLiteral("currency"));
        const std::optional<TCurrencyType> parsed = ParseCurrency(name);
        if (!parsed) {
            return line.Wrong(err, QStringLiteral("Неизвестная валюта \"%1\"").arg(name));
        }
        currency = *parsed;
    }
    const int minorUnits = line.IsSet(QStringLiteral("no-minor")) ? 0 : 2;
    const QStringList amounts = line.Arguments();
    if (amounts.isEmpty()) {
        return line.Wrong(err, QStringLiteral("Не указана сумма"));
    }
    // An unquoted 1 234 arrives as two arguments and is refused, instead of being read as 1.
    if (amounts.size() > 1) {
        return line.Wrong(err, QStringLiteral("Лишний аргумент \"%1\"").arg(amounts[1]));
    }
    // The default rules apply: negative amounts pass, and more than two fraction digits are
    // refused.
    const TMoneyReading reading = ReadMoneyText(amounts[0]);
    if (!reading) {
        return line.Wrong(err, reading.Reason());
    }
    try {
        // The normalised text is passed on, not the argument: "1 234,05" goes in as 1234.05. An
        // exception for an amount of 10^15 or more comes before anything is written to `out`.
        out << MoneyToWords(reading.Text(), currency, minorUnits) << '\n';
        out.flush();
    } catch (const EDecimalConvertError& error) {
        err << error.Message() << '\n';
        err.flush();
        return 2;
    }
    return 0;
}

}  // namespace platdoc
