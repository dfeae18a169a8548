/*
 * Starts the built program as a separate process and checks how it answers its command line: the
 * exit code and the texts on standard output and standard error. Every case gets these from
 * RunPlatdoc, and SubcommandLines cuts the list of subcommands out of a usage text, whichever
 * stream it came on. Wrong starts are rows of one parameterized test. The last test walks the
 * table that Subcommands() returns, so a subcommand added there is covered without a change here.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "PrintOrderRun.h"
#include "Subcommands.h"

namespace platdoc {
namespace {

// The subcommand lines of the usage text: "  NAME HELP", one line each.
QStringList SubcommandLines(const QString& usage) {
    const QStringList lines = usage.split(QLatin1Char('\n'));
    // The heading is matched as a whole line. Without it start is -1, the loop never runs and the
    // result is empty; otherwise the list ends at the first blank line or at the end of the text.
    const qsizetype start = lines.indexOf(QStringLiteral("Subcommands:"));
    QStringList result;
    for (qsizetype i = start + 1; start >= 0 && i < lines.size() && !lines[i].isEmpty(); ++i) {
        result << lines[i];
    }
    return result;
}

TEST(ProgramOptions, HelpListsEverySubcommandOnOneLine) {
    const test::TCommandRun run = test::RunPlatdoc({QStringLiteral("--help")});
    // A run that crashed or was not finished within a minute keeps ExitCode at -1, so it stops
    // here too.
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
    EXPECT_TRUE(run.Out.startsWith(QStringLiteral("usage: platdoc"))) << run.Out.toStdString();

    const QStringList lines = SubcommandLines(run.Out);
    QStringList names;
    for (const QString& line : lines) {
        // Exactly two spaces must precede the name. A help text wrapped onto a deeper indented
        // second line does not match, which is how the one-line rule is held.
        const QRegularExpressionMatch match =
            QRegularExpression(QStringLiteral("^  ([a-z-]+) +\\S.*$")).match(line);
        ASSERT_TRUE(match.hasMatch()) << line.toStdString();
        names << match.captured(1);
    }
    // A missing name counts 0 and a doubled one 2, so both fail.
    for (const char* name : {"words", "render", "print-order", "check", "export",
                             "import-statement", "bik", "history"}) {
        EXPECT_EQ(names.count(QString::fromLatin1(name)), 1) << name << "\n"
                                                             << run.Out.toStdString();
    }
    EXPECT_TRUE(run.Out.contains(QStringLiteral("--version")));
}

TEST(ProgramOptions, VersionIsTheProjectVersion) {
    const test::TCommandRun run = test::RunPlatdoc({QStringLiteral("--version")});
    ASSERT_EQ(run.ExitCode, 0) << run.Err.toStdString();
    EXPECT_EQ(run.Out, QStringLiteral("platdoc " PLATDOC_VERSION "\n"));
}

// Name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. Complaint is the first line expected on standard error, without its line break.
struct TWrongStart {
    const char* Name;
    QStringList Args;
    const char* Complaint;
};

// GoogleTest finds this by the argument's namespace and uses it to print the parameter; otherwise
// it would show the struct's raw bytes.
void PrintTo(const TWrongStart& start, std::ostream* os) {
    *os << start.Name;
}

class ProgramWrongStart : public ::testing::TestWithParam<TWrongStart> {};

TEST_P(ProgramWrongStart, ExitsTwoWithTheUsage) {
    const test::TCommandRun run = test::RunPlatdoc(GetParam().Args);
    EXPECT_EQ(run.ExitCode, 2);
    EXPECT_TRUE(run.Out.isEmpty()) << run.Out.toStdString();
    // The added line break makes the complaint match the whole first line, not just its beginning.
    EXPECT_TRUE(run.Err.startsWith(QString::fromUtf8(GetParam().Complaint) + QLatin1Char('\n')))
        << run.Err.toStdString();
    EXPECT_TRUE(run.Err.contains(QStringLiteral("\nusage: platdoc"))) << run.Err.toStdString();
    EXPECT_FALSE(SubcommandLines(run.Err).isEmpty());
}

// "print" is the beginning of print-order and "WORDS" differs from words only in case, so neither
// abbreviations nor other cases may be accepted. QApplication would take -style for itself, yet
// the program must report it.
INSTANTIATE_TEST_SUITE_P(
    Cases, ProgramWrongStart,
    ::testing::Values(TWrongStart{"UnknownSubcommand",
                                  {QStringLiteral("print"), QStringLiteral("--id"),
                                   QStringLiteral("1")},
                                  "platdoc: unknown subcommand print"},
                      TWrongStart{"UnknownOption",
                                  {QStringLiteral("--frobnicate")},
                                  "platdoc: unknown option --frobnicate"},
                      TWrongStart{"QtStyleOption",
                                  {QStringLiteral("-style"), QStringLiteral("fusion")},
                                  "platdoc: unknown option -style"},
                      TWrongStart{"SubcommandNameInOtherCase",
                                  {QStringLiteral("WORDS"), QStringLiteral("5")},
                                  "platdoc: unknown subcommand WORDS"}),
    [](const ::testing::TestParamInfo<TWrongStart>& info) { return info.param.Name; });

// Every subcommand answers --help on standard output and refuses an option of none of its
// tables with exit 2, the reason and its usage, before it touches a data source or a file.
TEST(ProgramOptions, EverySubcommandAnswersHelpAndRefusesUnknownOptions) {
    for (const TSubcommand& command : Subcommands()) {
        const TCommandSyntax& syntax = command.Syntax();
        const std::string name = syntax.Name.toStdString();
        const QString usage = QStringLiteral("usage: platdoc ") + syntax.Name;

        const test::TCommandRun help = test::RunPlatdoc({syntax.Name, QStringLiteral("--help")});
        EXPECT_EQ(help.ExitCode, 0) << name << help.Err.toStdString();
        EXPECT_TRUE(help.Err.isEmpty()) << name << help.Err.toStdString();
        EXPECT_TRUE(help.Out.startsWith(usage)) << name << help.Out.toStdString();
        for (const TCommandOption& option : syntax.Options) {
            // The line break and two spaces tie the match to the start of an option's own line, so
            // a mention inside another help text does not count.
            EXPECT_TRUE(help.Out.contains(QStringLiteral("\n  --") + option.Name))
                << name << " --" << option.Name.toStdString() << help.Out.toStdString();
        }
        EXPECT_EQ(test::RunPlatdoc({syntax.Name, QStringLiteral("-h")}).Out, help.Out) << name;

        // The second word of each list is the one the complaint must name: "-style" is reported,
        // not its value "fusion".
        for (const QStringList& wrong :
             {QStringList{syntax.Name, QStringLiteral("--no-such-option")},
              QStringList{syntax.Name, QStringLiteral("-style"), QStringLiteral("fusion")}}) {
            const test::TCommandRun run = test::RunPlatdoc(wrong);
            EXPECT_EQ(run.ExitCode, 2) << name << run.Err.toStdString();
            EXPECT_TRUE(run.Out.isEmpty()) << name << run.Out.toStdString();
            EXPECT_TRUE(run.Err.startsWith(
                QStringLiteral("platdoc %1: unknown option %2\n").arg(syntax.Name, wrong[1])))
                << name << run.Err.toStdString();
            EXPECT_TRUE(run.Err.contains(QLatin1Char('\n') + usage))
                << name << run.Err.toStdString();
        }
    }
}

}  // namespace
}  // namespace platdoc
