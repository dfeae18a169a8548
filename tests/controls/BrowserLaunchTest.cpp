/*
 * Follows a browser command line from text to running program. SplitCommand cuts the text,
 * BrowserFromCommandLine accepts it if the program file exists, FindBrowser gets a command from
 * the desktop settings or $BROWSER, and RunProgram starts the file and directory so found. The
 * tests on BrowserTestEnvironment use programs and settings written to a temporary directory, so
 * the user's own browser has no influence on them.
 */
#include <gtest/gtest.h>
#include <QFileInfo>

#include "BrowserLaunch.h"
#include "BrowserTestEnvironment.h"
#include "ControlsTestSupport.h"

using namespace platdoc;
using namespace platdoc::test;

TEST(SplitCommand, CutsDriveDirectoryNameAndExtension) {
    struct Case {
        const char* Text;
        bool Ok;
        const char* Drive;
        const char* Directory;
        const char* Name;
        const char* Extension;
    };
    // Arguments are not split off: all text after the dot counts as extension, as in "exe
    // -nohome". A text without a drive gets "X", and the directory loses its last separator, so
    // "C:\\browse.exe" has an empty one. A text with no separator fails, and so does one with a
    // colon beyond the drive's, be it in a second path or in an address.
    const Case cases[] = {
        {"C:\\Prog\\Browser\\browse.exe -nohome", true, "C", "\\Prog\\Browser", "browse",
         "exe -nohome"},
        {"  D:\\ Prog \\browse.exe  ", true, "D", "\\Prog", "browse", "exe"},
        {"\\Prog\\browse.exe", true, "X", "\\Prog", "browse", "exe"},
        {"C:\\Prog\\browse -nohome", true, "C", "\\Prog", "browse -nohome", ""},
        {"C:\\browse.exe", true, "C", "", "browse", "exe"},
        {"browse.exe", false, "", "", "", ""},
        {"C:\\Prog\\browse.exe D:\\profile", false, "", "", "", ""},
        {"\\Prog\\browse.exe -url=http://x", false, "", "", "", ""},
    };
    for (const Case& c : cases) {
        TCommandParts parts;
        ASSERT_EQ(SplitCommand(QString::fromUtf8(c.Text), &parts), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(parts.Drive, QString::fromUtf8(c.Drive)) << c.Text;
            EXPECT_EQ(parts.Directory, QString::fromUtf8(c.Directory)) << c.Text;
            EXPECT_EQ(parts.Name, QString::fromUtf8(c.Name)) << c.Text;
            EXPECT_EQ(parts.Extension, QString::fromUtf8(c.Extension)) << c.Text;
        }
    }
    TCommandParts parts;
    // The third argument replaces the backslash as separator.
    ASSERT_TRUE(
        SplitCommand(QStringLiteral("/usr/lib/web/browse.bin --new"), &parts, QLatin1Char('/')));
    EXPECT_EQ(parts.Directory, QStringLiteral("/usr/lib/web"));
    EXPECT_EQ(parts.Extension, QStringLiteral("bin --new"));
}

class BrowserLaunch : public BrowserTestEnvironment {};

TEST_F(BrowserLaunch, CommandLineGivesTheProgramWhenItExists) {
    const QString bin = Root.filePath(QStringLiteral("bin"));
    // WriteFile sets no execute permission, so the accepted cases below show that the file only
    // has to exist.
    WriteFile(bin + QStringLiteral("/browse.exe"), QStringLiteral("x"));
    WriteFile(bin + QStringLiteral("/plain"), QStringLiteral("x"));
    struct Case {
        QString Command;
        bool Ok;
        QString File;
    };
    // Quotes or the first space end the program's path, and the arguments are dropped. A colon in
    // the arguments is refused here too, and a bare "plain" fails although bin holds such a file,
    // because it names no directory.
    const Case cases[] = {
        {QStringLiteral("\"%1/browse.exe\" -nohome").arg(bin), true, QStringLiteral("browse.exe")},
        {bin + QStringLiteral("/plain"), true, QStringLiteral("plain")},
        {bin + QStringLiteral("/plain --new-window"), true, QStringLiteral("plain")},
        {bin + QStringLiteral("/absent.exe"), false, QString()},
        {bin + QStringLiteral("/plain --profile=a:b"), false, QString()},
        {QStringLiteral("plain"), false, QString()},
        {QString(), false, QString()},
    };
    for (const Case& c : cases) {
        // Filled beforehand, so that the refused cases prove that both results are cleared and not
        // just left alone.
        QString file = QStringLiteral("stale");
        QString directory = QStringLiteral("stale");
        EXPECT_EQ(BrowserFromCommandLine(c.Command, &file, &directory), c.Ok)
            << c.Command.toStdString();
        EXPECT_EQ(file, c.File);
        EXPECT_EQ(directory, c.Ok ? bin : QString());
    }
}

TEST_F(BrowserLaunch, FindBrowserReadsTheDefaultHttpHandlerEntry) {
    QString file, directory;
    EXPECT_FALSE(FindBrowser(&file, &directory)) << "nothing is configured";

    const QString program = InstallFakeBrowser(QStringLiteral("fakebrowser"), QString());
    SetDefaultBrowserEntry(QStringLiteral("\"%1\" --new-window %u").arg(program));
    // The field code %u is removed, while the entry's own option stays.
    EXPECT_EQ(DefaultBrowserCommand(), QStringLiteral("\"%1\" --new-window").arg(program));
    ASSERT_TRUE(FindBrowser(&file, &directory));
    EXPECT_EQ(QDir(directory).filePath(file), program);

    // A program named without its directory is looked up on PATH.
    SetEnv("PATH", Root.filePath(QStringLiteral("bin")) + QStringLiteral(":/usr/bin:/bin"));
    SetDefaultBrowserEntry(QStringLiteral("fakebrowser %U"));
    ASSERT_TRUE(FindBrowser(&file, &directory));
    EXPECT_EQ(QDir(directory).filePath(file), program);

    // Both strings still hold the result of the successful search above, so finding them empty
    // shows that a failed search resets them.
    SetDefaultBrowserEntry(Root.filePath(QStringLiteral("bin/uninstalled %u")));
    EXPECT_FALSE(FindBrowser(&file, &directory));
    EXPECT_TRUE(file.isEmpty() && directory.isEmpty());
}

TEST_F(BrowserLaunch, BrowserVariableIsTheLastResort) {
    const QString program = InstallFakeBrowser(QStringLiteral("fakebrowser"), QString());
    // $BROWSER is a list separated by colons, in which %s stands for the address. The first item
    // is taken, without its %s. No desktop entry is installed in this test, so the search gets as
    // far as the variable.
    SetEnv("BROWSER", program + QStringLiteral(" %s:/usr/bin/other"));
    QString file, directory;
    ASSERT_TRUE(FindBrowser(&file, &directory));
    EXPECT_EQ(QDir(directory).filePath(file), program);
}

TEST_F(BrowserLaunch, RunProgramRefusesAddressesThatReadAsOptions) {
    const QString argsFile = Root.filePath(QStringLiteral("args.txt"));
    const QString program = InstallFakeBrowser(QStringLiteral("fakebrowser"), argsFile);
    const QString directory = QFileInfo(program).path();
    // The address becomes an argument of the browser, where a leading dash would make it an
    // option, even after a space. Line feed and carriage return are refused as well, also at the
    // very end.
    for (const QString& bad :
         {QStringLiteral("--remote-debugging-port=9222"), QStringLiteral(" -P evil"),
          QStringLiteral("http://a/\nsecond"), QStringLiteral("http://a/\r")}) {
        EXPECT_FALSE(RunProgram(QStringLiteral("fakebrowser"), bad, directory))
            << bad.toStdString();
    }
    EXPECT_FALSE(QFile::exists(argsFile));

    ASSERT_TRUE(RunProgram(QStringLiteral("fakebrowser"), QString(), directory));
    // The script runs in a process of its own, so its arguments can be read only after it has
    // created the .done file.
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(argsFile + QStringLiteral(".done")); }));
    // The shell's printf applies its format once even without arguments. The file then holds a
    // single line break, which ReadArguments returns as one empty string.
    EXPECT_EQ(ReadArguments(argsFile), QStringList{QString()}) << "no argument at all";
}
