#include "CommandLine.h"

#include <QRegularExpression>
#include <algorithm>

namespace platdoc {

namespace {

const QString kHelpName = QStringLiteral("help");

// A text the parser is not to see as options: "-" alone, a word, a negative number.
bool IsArgument(const QString& arg) {
    static const QRegularExpression negativeNumber(QStringLiteral("^-[0-9.,]"));
    return arg == QLatin1String("-") || !arg.startsWith(QLatin1Char('-')) ||
           negativeNumber.match(arg).hasMatch();
}

QString OptionTag(const TCommandOption& option) {
    if (option.ValueName.isEmpty()) {
        return QStringLiteral("--") + option.Name;
    }
    return QStringLiteral("--") + option.Name +
           (option.ValueOptional ? QStringLiteral(" [%1]") : QStringLiteral(" %1"))
               .arg(option.ValueName);
}

}  // namespace

QString CommandUsageText(const TCommandSyntax& syntax) {
    QString text;
    for (qsizetype i = 0; i < syntax.Usage.size(); ++i) {
        text += (i == 0 ? QStringLiteral("usage: ") : QStringLiteral("       ")) +
                QStringLiteral("platdoc ") + syntax.Name;
        if (!syntax.Usage[i].isEmpty()) {
            text += QLatin1Char(' ') + syntax.Usage[i];
        }
        text += QLatin1Char('\n');
    }
    return text;
}

QString CommandHelpText(const TCommandSyntax& syntax) {
    std::vector<std::pair<QString, QString>> rows;
    for (const TCommandOption& option : syntax.Options) {
        rows.emplace_back(OptionTag(option), option.Help);
    }
    rows.emplace_back(QStringLiteral("-h, --help"), QStringLiteral("this text"));
    qsizetype width = 0;
    for (const auto& row : rows) {
        width = std::max(width, row.first.size());
    }
    QString text = CommandUsageText(syntax) + syntax.Summary + QStringLiteral("\n\nOptions:\n");
    for (const auto& row : rows) {
        text += QStringLiteral("  ") + row.first.leftJustified(width + 2) + row.second +
                QLatin1Char('\n');
    }
    return text;
}

TCommandLine::TCommandLine(const TCommandSyntax& syntax) : FSyntax(syntax) {
    // Long options only: "-style" is one unknown option, not five letters.
    FParser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    for (const TCommandOption& option : syntax.Options) {
        FParser.addOption(QCommandLineOption(option.Name, option.Help, option.ValueName));
    }
    FParser.addOption(
        QCommandLineOption({QStringLiteral("h"), kHelpName}, QStringLiteral("this text")));
}

const TCommandOption* TCommandLine::FindOption(const QString& arg) const {
    QString name = arg.section(QLatin1Char('='), 0, 0);
    while (name.startsWith(QLatin1Char('-'))) {
        name.remove(0, 1);
    }
    const auto found =
        std::find_if(FSyntax.Options.begin(), FSyntax.Options.end(),
                     [&](const TCommandOption& option) { return option.Name == name; });
    return found == FSyntax.Options.end() ? nullptr : &*found;
}

std::optional<int> TCommandLine::Parse(const QStringList& args, QTextStream& out,
                                       QTextStream& err) {
    // The parser gets the options first and every argument after "--", in their order: so an
    // amount such as -11 stays an argument while an option's value may start with a dash.
    QStringList options{QStringLiteral("platdoc")};
    QStringList arguments;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args[i];
        if (arg == QLatin1String("--")) {
            arguments += args.mid(i + 1);
            break;
        }
        if (IsArgument(arg)) {
            arguments << arg;
            continue;
        }
        const TCommandOption* option = FindOption(arg);
        const QString name = arg.section(QLatin1Char('='), 0, 0);
        if (!option && name != QLatin1String("-h") && name != QLatin1String("--help") &&
            name != QLatin1String("-help")) {
            return Wrong(err, QStringLiteral("unknown option ") + name);
        }
        if (option && option->ValueOptional && !arg.contains(QLatin1Char('='))) {
            const bool given = i + 1 < args.size() && !args[i + 1].startsWith(QLatin1Char('-'));
            options << QStringLiteral("--") + option->Name + QLatin1Char('=') +
                           (given ? args[++i] : QString());
            continue;
        }
        options << arg;
        if (option && !option->ValueName.isEmpty() && !arg.contains(QLatin1Char('='))) {
            if (i + 1 >= args.size()) {
                return Wrong(err, arg + QStringLiteral(" needs a value"));
            }
            options << args[++i];
        }
    }
    options << QStringLiteral("--") << arguments;
    if (!FParser.parse(options)) {
        return Wrong(err, FParser.errorText());
    }
    if (FParser.isSet(kHelpName)) {
        out << CommandHelpText(FSyntax);
        out.flush();
        return 0;
    }
    return std::nullopt;
}

int TCommandLine::Wrong(QTextStream& err, const QString& problem) const {
    err << QStringLiteral("platdoc ") << FSyntax.Name << QStringLiteral(": ") << problem << '\n'
        << CommandUsageText(FSyntax);
    err.flush();
    return 2;
}

}  // namespace platdoc
