/*
 * Feeds argument lists to the command line parser and checks its result, what it prints and what
 * it stores. Parse returns an empty optional when the command should go on, 0 after printing help
 * and 2 after a usage error. Help goes to the output stream and errors to the error stream.
 * Arguments, values and switches are read back only when parsing succeeded. A second test covers
 * options whose value may be left out.
 */
#include <gtest/gtest.h>

#include "CommandLine.h"

namespace platdoc {
namespace {

// An option with a value name takes a value; an empty value name makes it a switch. The table
// needs one of each, and the usage and option texts here are matched word for word below.
const TCommandSyntax& Syntax() {
    static const TCommandSyntax syntax{
        QStringLiteral("try"),
        {QStringLiteral("WORD... [--param VALUE]... [--flag]")},
        QStringLiteral("a command for the tests"),
        {{QStringLiteral("param"), QStringLiteral("VALUE"), QStringLiteral("a value")},
         {QStringLiteral("flag"), QString(), QStringLiteral("a switch")}}};
    return syntax;
}

// Arguments, Params and Flag count only when ExitCode is -1, so the help and error cases leave
// them empty.
struct TParseCase {
    const char* Name;
    QStringList Args;
    int ExitCode;  // -1: the command goes on
    QStringList Arguments;
    QStringList Params;
    bool Flag;
    const char* Err;  // the first line on the error stream
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in a failure, so
// it must stay in the namespace of TParseCase.
void PrintTo(const TParseCase& c, std::ostream* os) {
    *os << c.Name;
}

class CommandLineParse : public ::testing::TestWithParam<TParseCase> {};

TEST_P(CommandLineParse, ReadsTheTable) {
    const TParseCase& c = GetParam();
    QString out, err;
    QTextStream outStream(&out), errStream(&err);
    TCommandLine line(Syntax());
    const std::optional<int> done = line.Parse(c.Args, outStream, errStream);
    // An empty optional becomes -1, which the table uses for "go on".
    EXPECT_EQ(done.value_or(-1), c.ExitCode) << err.toStdString();
    // Only the first line is compared, as a usage line follows it on an error. For cases without
    // an error this also proves that the stream is empty, or at least starts with an empty line.
    EXPECT_EQ(err.section(QLatin1Char('\n'), 0, 0), QString::fromUtf8(c.Err));
    // Every usage error ends with the usage line, after the line that names the problem.
    if (c.ExitCode == 2) {
        EXPECT_TRUE(
            err.endsWith(QStringLiteral("\nusage: platdoc try WORD... [--param VALUE]... "
                                        "[--flag]\n")))
            << err.toStdString();
    }
    if (c.ExitCode == 0) {
        EXPECT_TRUE(out.startsWith(QStringLiteral("usage: platdoc try"))) << out.toStdString();
        EXPECT_TRUE(out.contains(QStringLiteral("\n  --param VALUE  a value\n")))
            << out.toStdString();
    } else {
        EXPECT_TRUE(out.isEmpty()) << out.toStdString();
    }
    // Repeated options keep all their values in order: "--param -x --param=--flag" gives "-x" and
    // "--flag" and leaves the switch unset.
    if (!done) {
        EXPECT_EQ(line.Arguments(), c.Arguments);
        EXPECT_EQ(line.Values(QStringLiteral("param")), c.Params);
        EXPECT_EQ(line.IsSet(QStringLiteral("flag")), c.Flag);
    }
}

// A leading dash doesn't settle what a word is. "-11", "-0.5" and a lone "-" are arguments,
// "-param" is read as "--param", and a required value takes the next word even if it is "-x".
// After "--" nothing is an option. An unknown option is reported with the dashes as typed but
// without its value, so "--nope=1" is named "--nope".
INSTANTIATE_TEST_SUITE_P(
    Cases, CommandLineParse,
    ::testing::Values(TParseCase{"ArgumentsKeepTheirOrderAroundOptions",
                                 {"b", "--param", "1", "a", "--flag", "c"},
                                 -1,
                                 {"b", "a", "c"},
                                 {"1"},
                                 true,
                                 ""},
                      TParseCase{"NegativeNumberIsAnArgument",
                                 {"-11", "--flag", "-0.5"},
                                 -1,
                                 {"-11", "-0.5"},
                                 {},
                                 true,
                                 ""},
                      TParseCase{"ValueMayStartWithADash",
                                 {"--param", "-x", "--param=--flag"},
                                 -1,
                                 {},
                                 {"-x", "--flag"},
                                 false,
                                 ""},
                      TParseCase{
                          "SingleDashIsLong", {"-param", "v", "-flag"}, -1, {}, {"v"}, true, ""},
                      TParseCase{"AfterDoubleDashAllAreArguments",
                                 {"--flag", "--", "--param", "-x"},
                                 -1,
                                 {"--param", "-x"},
                                 {},
                                 true,
                                 ""},
                      TParseCase{"LoneDashIsAnArgument", {"-"}, -1, {"-"}, {}, false, ""},
                      TParseCase{"Help", {"a", "--help"}, 0, {}, {}, false, ""},
                      TParseCase{"ShortHelp", {"-h"}, 0, {}, {}, false, ""},
                      TParseCase{"UnknownOption",
                                 {"a", "--nope=1"},
                                 2,
                                 {},
                                 {},
                                 false,
                                 "platdoc try: unknown option --nope"},
                      TParseCase{"QtStyleOption",
                                 {"-style", "fusion"},
                                 2,
                                 {},
                                 {},
                                 false,
                                 "platdoc try: unknown option -style"},
                      TParseCase{"MissingValue",
                                 {"a", "--param"},
                                 2,
                                 {},
                                 {},
                                 false,
                                 "platdoc try: --param needs a value"},
                      TParseCase{"SwitchWithValue",
                                 {"--flag=yes"},
                                 2,
                                 {},
                                 {},
                                 false,
                                 "platdoc try: Unexpected value after '--flag'."}),
    [](const ::testing::TestParamInfo<TParseCase>& info) { return info.param.Name; });

// An option whose value may be left out takes a following argument that is no option.
TEST(CommandLineOptionalValue, TakesTheNextArgumentOnlyWhenItIsNoOption) {
    // The fourth field, true, makes the value optional. Such an option can't claim the next word
    // blindly, as a required value does, or "--printer --flag" would lose the switch.
    static const TCommandSyntax syntax{
        QStringLiteral("try"),
        {QStringLiteral("[--printer [QUEUE]] [--flag] WORD...")},
        QStringLiteral("a command for the tests"),
        {{QStringLiteral("printer"), QStringLiteral("QUEUE"), QStringLiteral("a queue"), true},
         {QStringLiteral("flag"), QString(), QStringLiteral("a switch")}}};
    // "--printer q a" takes q as the queue and leaves a as the argument. "--printer", "--printer="
    // and no option at all give the same empty value, so only IsSet tells the last from the
    // others.
    const struct {
        QStringList Args;
        bool Set;
        QString Queue;
        QStringList Arguments;
    } cases[] = {
        {{"--printer"}, true, "", {}},
        {{"--printer", "q", "a"}, true, "q", {"a"}},
        {{"a", "--printer", "--flag"}, true, "", {"a"}},
        {{"--printer=q", "b"}, true, "q", {"b"}},
        {{"--printer="}, true, "", {}},
        {{"a"}, false, "", {"a"}},
    };
    for (const auto& c : cases) {
        // The loop shares its assertions between cases, so the joined arguments are added to each
        // failure to show which case it was.
        SCOPED_TRACE(c.Args.join(' ').toStdString());
        QString out, err;
        QTextStream outStream(&out), errStream(&err);
        TCommandLine line(syntax);
        // The optional must be empty. A failure stops the test here, because the accessors below
        // mean something only after a successful parse.
        ASSERT_FALSE(line.Parse(c.Args, outStream, errStream)) << err.toStdString();
        EXPECT_EQ(line.IsSet(QStringLiteral("printer")), c.Set);
        EXPECT_EQ(line.Value(QStringLiteral("printer")), c.Queue);
        EXPECT_EQ(line.Arguments(), c.Arguments);
    }
    // Square brackets around the value name show in the help that it may be left out.
    EXPECT_TRUE(
        CommandHelpText(syntax).contains(QStringLiteral("\n  --printer [QUEUE]  a queue\n")))
        << CommandHelpText(syntax).toStdString();
}

}  // namespace
}  // namespace platdoc
