#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include "PrintOrderRun.h"

namespace platdoc {
namespace {

// A start of the windows without a display says in one line what works without one instead of
// letting Qt abort, whether or not a platform plugin was named that needs a display.
TEST(StartWithout, ADisplayNamesTheSubcommandsThatNeedNone) {
    for (const QString& platform : {QString(), QStringLiteral("xcb")}) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            environment.remove(QString::fromLatin1(name));
        }
        if (!platform.isEmpty()) {
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
        }
        const test::TCommandRun run =
            test::RunPlatdoc({}, QStringLiteral(PLATDOC_BINARY), environment);
        EXPECT_EQ(run.ExitCode, 1) << run.Err.toStdString();
        EXPECT_EQ(run.Err.count(QLatin1Char('\n')), 1) << run.Err.toStdString();
        EXPECT_TRUE(run.Err.startsWith(QStringLiteral("platdoc: no display")))
            << run.Err.toStdString();
        for (const char* command :
             {"words", "render", "print-order", "check", "export", "import-statement", "bik"}) {
            EXPECT_TRUE(run.Err.contains(QString::fromLatin1(command))) << command;
        }
    }
}

// Without the SQLite ODBC driver (a driver list that lacks it) a command says which package to
// install and registers nothing.
TEST(StartWithout, TheSqliteDriverNamesItsPackage) {
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString drivers = dir.filePath(QStringLiteral("etc"));
    ASSERT_TRUE(QDir().mkpath(home));
    ASSERT_TRUE(QDir().mkpath(drivers));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    environment.insert(QStringLiteral("ODBCINI"), home + QStringLiteral("/.odbc.ini"));
    environment.insert(QStringLiteral("ODBCSYSINI"), drivers);
    const test::TCommandRun run = test::RunPlatdoc(
        {QStringLiteral("print-order"), QStringLiteral("--id"), QStringLiteral("1"),
         QStringLiteral("--pdf"), dir.filePath(QStringLiteral("order.pdf"))},
        QStringLiteral(PLATDOC_BINARY), environment);
    EXPECT_NE(run.ExitCode, 0);
    EXPECT_TRUE(run.Err.contains(QStringLiteral("libsqliteodbc"))) << run.Err.toStdString();
    QFile list(home + QStringLiteral("/.odbc.ini"));  // the driver manager may make it empty
    EXPECT_TRUE(!list.open(QIODevice::ReadOnly) || list.readAll().isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("order.pdf"))));
}

}  // namespace
}  // namespace platdoc
