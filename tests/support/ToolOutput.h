#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace platdoc {

// What a command-line tool (pdftotext, pdftoppm, ...) writes to standard output, waiting up to a
// minute for it; empty when it cannot be started.
inline QString ToolOutput(const QString& program, const QStringList& args) {
    QProcess process;
    process.start(program, args);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

}  // namespace platdoc
