#pragma once

#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <QTextStream>
#include <optional>
#include <vector>

namespace platdoc {

// One option of a subcommand.
struct TCommandOption {
    QString Name;       // without the dashes: "currency"
    QString ValueName;  // what follows it ("RUB|USD|DM"); empty for a switch
    QString Help;       // one line for --help
    // The value may be left out ("--printer" or "--printer QUEUE"): a following argument that is
    // no option is its value, else the value is empty.
    bool ValueOptional = false;
};

// A subcommand's option table: what its parser accepts, what its --help and its usage line
// show, and what the manual page is checked against.
struct TCommandSyntax {
    QString Name;       // "words"
    QStringList Usage;  // the forms after "platdoc NAME", one a line
    QString Summary;    // one line for the program's --help
    std::vector<TCommandOption> Options;
};

// "usage: platdoc NAME FORM" a line per form.
QString CommandUsageText(const TCommandSyntax& syntax);
// The usage, the summary and every option with its help, --help included.
QString CommandHelpText(const TCommandSyntax& syntax);

// A subcommand's arguments read against its option table with QCommandLineParser.
// Options and arguments may come in any order; "--name=value" and "--name value" are alike, a
// single dash works as two, and after "--" everything is an argument. A text such as -11 is an
// argument (an amount), not an option, unless it is an option's value.
class TCommandLine {
  public:
    explicit TCommandLine(const TCommandSyntax& syntax);

    // Reads `args` (those after the subcommand's name). Empty when the command goes on; else its
    // exit code: 0 when --help wrote the help to `out`, 2 when an option was wrong (the reason and
    // the usage went to `err`).
    std::optional<int> Parse(const QStringList& args, QTextStream& out, QTextStream& err);

    bool IsSet(const QString& name) const { return FParser.isSet(name); }
    // The last value given to the option, empty when it was not given.
    QString Value(const QString& name) const { return FParser.value(name); }
    QStringList Values(const QString& name) const { return FParser.values(name); }
    QStringList Arguments() const { return FParser.positionalArguments(); }

    // Writes "platdoc NAME: problem" and the usage to `err`; returns 2, the exit code of a wrong
    // command line.
    int Wrong(QTextStream& err, const QString& problem) const;

  private:
    // The table's option an argument such as "--name" or "-name=value" names, or null.
    const TCommandOption* FindOption(const QString& arg) const;

    const TCommandSyntax& FSyntax;
    QCommandLineParser FParser;
};

}  // namespace platdoc
