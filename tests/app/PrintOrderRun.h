#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include "ODBCDataSources.h"
#include "StartUp.h"

namespace platdoc::test {

struct TCommandRun {
    int ExitCode = -1;
    QString Out;
    QString Err;
};

// Runs the built program with the given arguments in the test's environment (its HOME and
// odbc.ini), or in `environment` when one is given.
inline TCommandRun RunPlatdoc(
    const QStringList& args, const QString& program = QStringLiteral(PLATDOC_BINARY),
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, args);
    const bool finished = process.waitForFinished(60000);
    TCommandRun run;
    if (finished && process.exitStatus() == QProcess::NormalExit) {
        run.ExitCode = process.exitCode();
    }
    run.Out = QString::fromUtf8(process.readAllStandardOutput());
    run.Err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

// The text of a PDF with its layout kept.
inline QString PdfLayoutText(const QString& pdf) {
    QProcess process;
    process.start(QStringLiteral("pdftotext"),
                  {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// Keeps the first page of a PDF as a PNG picture beside the other screenshots.
inline void KeepPagePicture(const QString& pdf, const QString& name) {
    QDir().mkpath(QStringLiteral(PLATDOC_SCREENSHOT_DIR));
    QProcess::execute(
        QStringLiteral("pdftoppm"),
        {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("100"),
         QStringLiteral("-singlefile"), pdf, QStringLiteral(PLATDOC_SCREENSHOT_DIR "/") + name});
}

// The demo data source registered in the test's own odbc.ini for an SQLite database file, as
// start-up would register it; removed again when the scope ends.
class TScopedDemoDataSource {
  public:
    explicit TScopedDemoDataSource(const QString& database) {
        const QByteArray attributes = "DSN=" + DemoDataSourceName().toUtf8() + '\0' +
                                      "Database=" + database.toUtf8() + '\0' + '\0';
        Registered = TODBCDataSourceRegistry().ConfigDataSource(drAddDsn, QStringLiteral("SQLite3"),
                                                                attributes);
    }
    ~TScopedDemoDataSource() {
        TODBCDataSourceRegistry().ConfigDataSource(
            drRemoveDsn, QStringLiteral("SQLite3"),
            "DSN=" + DemoDataSourceName().toUtf8() + '\0' + '\0');
    }
    TScopedDemoDataSource(const TScopedDemoDataSource&) = delete;
    TScopedDemoDataSource& operator=(const TScopedDemoDataSource&) = delete;

    bool Registered = false;
};

}  // namespace platdoc::test
