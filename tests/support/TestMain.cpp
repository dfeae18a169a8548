#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "ProcessSettings.h"
#include "TestLocale.h"
#include "Utf8Charset.h"

namespace {

// The driver manager's list of drivers as installed, each driver's section told not to write
// psqlODBC's logs (Debian registers it with CommLog=1: a /tmp/psqlodbc_*.log file from every
// process that connects), and to write any it still writes into `logDir`. The driver manager
// reads ODBCSYSINI once per process, so this runs before any ODBC call.
bool UseDriverListWithoutLogs(const QString& listDir, const QString& logDir) {
    const QByteArray systemDir = qgetenv("ODBCSYSINI");
    const QByteArray name = qEnvironmentVariableIsEmpty("ODBCINSTINI") ? QByteArray("odbcinst.ini")
                                                                       : qgetenv("ODBCINSTINI");
    QFile installed(QFile::decodeName(systemDir.isEmpty() ? QByteArray("/etc") : systemDir) +
                    QLatin1Char('/') + QFile::decodeName(name));
    if (!installed.open(QIODevice::ReadOnly)) {
        return true;  // no list, no driver that logs
    }
    QByteArray list;
    bool inDriver = false;
    for (const QByteArray& line : installed.readAll().split('\n')) {
        const QByteArray trimmed = line.trimmed();
        if (trimmed.startsWith('[')) {
            inDriver = trimmed != "[ODBC]";
            list += line + '\n';
            if (inDriver) {
                list += "CommLog=0\nDebug=0\nLogdir=" + QFile::encodeName(logDir) + '\n';
            }
            continue;
        }
        const QByteArray key = trimmed.left(trimmed.indexOf('=')).trimmed().toLower();
        if (inDriver && (key == "commlog" || key == "debug" || key == "logdir")) {
            continue;
        }
        list += line + '\n';
    }
    if (!QDir().mkpath(listDir)) {
        return false;
    }
    QFile copy(listDir + QStringLiteral("/odbcinst.ini"));
    if (!copy.open(QIODevice::WriteOnly) || copy.write(list) != list.size()) {
        return false;
    }
    copy.close();
    qunsetenv("ODBCINSTINI");
    setenv("ODBCSYSINI", QFile::encodeName(listDir).constData(), 1);
    return true;
}

}  // namespace

// Every test program gets its own HOME, so the user's ~/.odbc.ini and settings are never touched
// and user data sources registered by one test program are invisible to the others.
int main(int argc, char** argv) {
    platdoc::test::UseTheTestsLocale();
    platdoc::UseUtf8Charset();  // as the program does
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/platdoc-home-XXXXXX"));
    if (!home.isValid()) {
        return 2;
    }
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit().constData(),
           1);
    // The user's data folder (copies of the demo database, own templates) lives there too.
    setenv("XDG_DATA_HOME",
           (home.path() + QStringLiteral("/.local/share")).toLocal8Bit().constData(), 1);
    // unixODBC finds the user's odbc.ini through the account, not HOME: name it explicitly.
    const QString odbcIni = home.path() + QStringLiteral("/.odbc.ini");
    setenv("ODBCINI", odbcIni.toLocal8Bit().constData(), 1);
    // Programs the tests start inherit the list.
    if (!UseDriverListWithoutLogs(home.path() + QStringLiteral("/odbc"), QDir::tempPath())) {
        return 2;
    }
    // No test prints on the machine's own printers: the print server named for the account is a
    // socket nobody listens on, unless a test names the tests' own server (CUPS_SERVER).
    QDir(home.path()).mkpath(QStringLiteral(".cups"));
    QFile clientConf(home.path() + QStringLiteral("/.cups/client.conf"));
    if (clientConf.open(QIODevice::WriteOnly)) {
        clientConf.write("ServerName " + QFile::encodeName(home.path()) +
                         "/no-print-server.sock\n");
        clientConf.close();
    }
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    if (!std::getenv("PGCLIENTENCODING")) {
        setenv("PGCLIENTENCODING", "UTF8", 1);
    }
    QApplication app(argc, argv);
    platdoc::ProcessSettings::Instance().ResetFromSystemLocale();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
