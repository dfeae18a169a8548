#include "TerminalProgress.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <cerrno>

#include "TestDatabases.h"

namespace platdoc {
namespace {

// One run's steps on a clock of the test's: what each step adds to the terminal.
TEST(TerminalProgress, DrawsAfterTheDelayOnlyChangesAtMostEveryIntervalAndClearsItsLine) {
    qint64 now = 0;
    QString out;
    QTextStream stream(&out);
    TTerminalProgress progress(stream, [&now] { return now; });
    const qint64 delay = TTerminalProgress::kDelayMs;
    const qint64 interval = TTerminalProgress::kIntervalMs;
    struct Step {
        const char* Why;
        qint64 At;
        QString Text;
        int Position, Maximum;
        QString Drawn;
    } steps[] = {
        {"a short run prints nothing", 0, QStringLiteral("A"), 0, 200, {}},
        {"still too early", delay - 1, QStringLiteral("A"), 90, 200, {}},
        {"the first change after the delay", delay, QStringLiteral("A"), 101, 200,
         QStringLiteral("\rA 50%")},
        {"a change too soon", delay + interval - 1, QStringLiteral("A"), 150, 200, {}},
        {"no change, though time enough", delay + interval, QStringLiteral("A"), 151, 200, {}},
        {"a change in time", delay + interval, QStringLiteral("A"), 152, 200,
         QStringLiteral("\rA 76%")},
        {"a new phase", delay + 2 * interval, QStringLiteral("Длиннее"), 1, 2,
         QStringLiteral("\rДлиннее 50%")},
        {"a shorter line covers the longer", delay + 3 * interval, QStringLiteral("B"), 5, 2,
         QStringLiteral("\rB 100%     ")},
        {"a phase without steps", delay + 4 * interval, QStringLiteral("C"), 0, 0, {}},
        {"before its start is 0%", delay + 5 * interval, QStringLiteral("C"), -3, 7,
         QStringLiteral("\rC 0%       ")},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Why);
        now = step.At;
        out.clear();
        progress.Show(step.Text, step.Position, step.Maximum);
        EXPECT_EQ(out, step.Drawn);
    }
    out.clear();
    progress.Clear();
    EXPECT_EQ(out, QStringLiteral("\r           \r"));
    out.clear();
    progress.Clear();  // nothing shown: nothing to clear
    EXPECT_EQ(out, QString());
    progress.Show(QStringLiteral("C"), 1, 7);  // drawn again at once after a clear
    EXPECT_EQ(out, QStringLiteral("\rC 14%"));
}

// "platdoc render" of a long table: on a terminal its error stream shows the phases as
// percentages in one line, blanked at the end; on a pipe it shows nothing of them.
class RenderProgressRun : public ::testing::Test {
  protected:
    void SetUp() override {
        QFile csv(FDir.filePath(QStringLiteral("rows.csv")));
        ASSERT_TRUE(csv.open(QIODevice::WriteOnly));
        csv.write("N,S\n");
        // Rows enough that the run lasts several times the delay before the line appears (5,000
        // rows now print in about that delay).
        for (int i = 0; i < 30000; ++i) {
            csv.write(QStringLiteral("Получатель %1,%1.50\n").arg(i).toUtf8());
        }
    }
    QStringList Args() const {
        return {QStringLiteral("render"),
                test::FixturePath(QStringLiteral("editor/invoice.tpl")),
                QStringLiteral("--param"),
                QStringLiteral("17"),
                QStringLiteral("--param"),
                QStringLiteral("05/01/2001"),
                QStringLiteral("--data"),
                QStringLiteral("Orders=") + FDir.filePath(QStringLiteral("rows.csv")),
                QStringLiteral("--pdf"),
                FDir.filePath(QStringLiteral("rows.pdf")),
                QStringLiteral("--yes")};
    }
    QTemporaryDir FDir;
};

// Everything the command writes to a pseudo-terminal, and its exit code.
std::pair<QString, int> RunOnTerminal(const QStringList& args) {
    std::vector<QByteArray> bytes{QByteArray(PLATDOC_BINARY)};
    for (const QString& arg : args) {
        bytes.push_back(arg.toUtf8());
    }
    std::vector<char*> argv;
    for (QByteArray& arg : bytes) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    int terminal = -1;
    const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (child == 0) {
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (child < 0) {
        return {QStringLiteral("forkpty failed"), -1};
    }
    QByteArray written;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got > 0) {
            written.append(buffer, got);
        } else if (got < 0 && errno == EINTR) {
            continue;
        } else {
            break;  // EIO once the command has ended and closed the terminal
        }
    }
    close(terminal);
    int status = 0;
    waitpid(child, &status, 0);
    return {QString::fromUtf8(written), WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST_F(RenderProgressRun, PercentagesOnATerminalAndNoneOnAPipe) {
    const auto [terminal, code] = RunOnTerminal(Args());
    ASSERT_EQ(code, 0) << terminal.toStdString();
    EXPECT_TRUE(QFile::exists(FDir.filePath(QStringLiteral("rows.pdf"))));
    // The phases in one line, each drawing going back to its start; no line break after the
    // first, and the last blanked with the cursor left at its start. A slow build may draw the
    // line before the long-result notice, which blanks it and takes a line of its own.
    const qsizetype first =
        terminal.indexOf(QStringLiteral("\rидет "), terminal.lastIndexOf(QLatin1Char('\n')) + 1);
    ASSERT_GE(first, 0) << terminal.toStdString();
    const QString line = terminal.mid(first);
    EXPECT_TRUE(
        line.contains(QRegularExpression(QStringLiteral("^\rидет [^\r\n%]+\\.\\.\\. \\d{1,3}%"))))
        << line.toStdString();
    EXPECT_FALSE(line.contains(QLatin1Char('\n'))) << line.toStdString();
    EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("% *\r +\r$"))))
        << line.toStdString();

    QProcess piped;
    piped.start(QStringLiteral(PLATDOC_BINARY), Args());
    ASSERT_TRUE(piped.waitForFinished(120000));
    ASSERT_EQ(piped.exitCode(), 0);
    const QString err = QString::fromUtf8(piped.readAllStandardError());
    EXPECT_FALSE(err.contains(QLatin1Char('\r'))) << err.toStdString();
    EXPECT_FALSE(err.contains(QLatin1Char('%'))) << err.toStdString();
}

}  // namespace
}  // namespace platdoc
