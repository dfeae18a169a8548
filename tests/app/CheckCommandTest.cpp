/*
 * Runs the check subcommand as a separate program and compares its exit code and both output
 * streams with a table of cases. Each row supplies the words after "check", and one test body
 * serves them all.
 */
#include <gtest/gtest.h>

#include "PrintOrderRun.h"

namespace platdoc {
namespace {

// "platdoc check ..." run as the program: its output, its error stream and its exit code.
struct TCheckRun {
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char* Name;
    QStringList Args;
    int ExitCode;
    const char* Out;  // the whole standard output
    const char* Err;  // the start of the error stream; empty: nothing written there
};

// GoogleTest finds this through the argument's namespace and prints the case name instead of the
// struct's raw bytes.
void PrintTo(const TCheckRun& run, std::ostream* os) {
    *os << run.Name;
}

class CheckCommand : public ::testing::TestWithParam<TCheckRun> {};

TEST_P(CheckCommand, AnswersWithItsExitCode) {
    const TCheckRun& c = GetParam();
    const test::TCommandRun run = test::RunPlatdoc(QStringList{QStringLiteral("check")} + c.Args);
    EXPECT_EQ(run.ExitCode, c.ExitCode) << run.Err.toStdString();
    EXPECT_EQ(run.Out, QString::fromUtf8(c.Out));
    // Needs its own branch because any text starts with an empty string, so startsWith would pass
    // whatever was written.
    if (*c.Err == '\0') {
        EXPECT_TRUE(run.Err.isEmpty()) << run.Err.toStdString();
    } else {
        EXPECT_TRUE(run.Err.startsWith(QString::fromUtf8(c.Err))) << run.Err.toStdString();
    }
    // Exit code 2 means wrong usage, so the usage line must follow the specific message tested
    // above.
    if (c.ExitCode == 2) {
        EXPECT_TRUE(run.Err.contains(QStringLiteral("usage: platdoc check KIND VALUE [--bik BIK]")))
            << run.Err.toStdString();
    }
}

// The two 40703810 accounts differ in one digit: with prefix 225 the one with 2 sums to 220 and
// passes, the one with 3 sums to 223 and fails. InnWithLetters holds a letter O among its digits.
INSTANTIATE_TEST_SUITE_P(
    Runs, CheckCommand,
    ::testing::Values(
        TCheckRun{"ValidInn", {"inn", "7707083893"}, 0, "ok\n", ""},
        TCheckRun{"InnWithLetters",
                  {"inn", "77O1234567abc"},
                  1,
                  "ИНН должен состоять из 10 цифр (организация) или 12 (физическое лицо)\n",
                  ""},
        TCheckRun{
            "CorrWithBik", {"corr", "30101810400000000225", "--bik", "044525225"}, 0, "ok\n", ""},
        TCheckRun{"AccountKeyWrong",
                  {"account", "40703810338000002575", "--bik", "044525225"},
                  1,
                  "контрольный ключ счета не сходится с БИК 044525225\n",
                  ""},
        TCheckRun{"BikOptionFirst",
                  {"--bik", "044525225", "account", "40703810238000002575"},
                  0,
                  "ok\n",
                  ""},
        TCheckRun{"UinZero", {"uin", "0"}, 0, "ok\n", ""},
        TCheckRun{"EmptyValue", {"kpp", ""}, 1, "не заполнено\n", ""},
        TCheckRun{
            "WrongKind", {"snils", "12345678901"}, 2, "", "platdoc check: unknown KIND snils"},
        TCheckRun{"NoKind", {}, 2, "", "platdoc check: no KIND given"},
        TCheckRun{"MissingValue", {"bik"}, 2, "", "platdoc check: no VALUE given"},
        TCheckRun{"AccountWithoutBik",
                  {"account", "40703810238000002575"},
                  2,
                  "",
                  "platdoc check: account needs --bik"},
        TCheckRun{"BikWithoutValue",
                  {"corr", "30101810400000000225", "--bik"},
                  2,
                  "",
                  "platdoc check: --bik needs a value"}),
    [](const ::testing::TestParamInfo<TCheckRun>& info) { return info.param.Name; });

}  // namespace
}  // namespace platdoc
