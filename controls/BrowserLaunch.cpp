#include "BrowserLaunch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTextStream>

namespace platdoc {

namespace {

constexpr int XdgSettingsTimeoutMs = 3000;
const QString HttpHandlerKey = QStringLiteral("x-scheme-handler/http");

// Values of one key in one group of a freedesktop key file (desktop entries, mimeapps.list).
QString KeyFileValue(const QString& path, const QString& group, const QString& key) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        return QString();
    }
    QTextStream stream(&file);
    bool inGroup = false;
    const QString prefix = key + QLatin1Char('=');
    while (!stream.atEnd()) {
        const QString line = stream.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
        } else if (inGroup && line.startsWith(prefix)) {
            return line.mid(prefix.length()).trimmed();
        }
    }
    return QString();
}

// The mimeapps.list files in the order the freedesktop rules consult them.
QStringList MimeAppsLists() {
    QStringList names;
    const QStringList desktops = qEnvironmentVariable("XDG_CURRENT_DESKTOP")
                                     .toLower()
                                     .split(QLatin1Char(':'), Qt::SkipEmptyParts);
    for (const QString& desktop : desktops) {
        names << desktop + QStringLiteral("-mimeapps.list");
    }
    names << QStringLiteral("mimeapps.list");
    QStringList files;
    for (const auto location :
         {QStandardPaths::GenericConfigLocation, QStandardPaths::ApplicationsLocation}) {
        for (const QString& dir : QStandardPaths::standardLocations(location)) {
            for (const QString& name : names) {
                files << QDir(dir).filePath(name);
            }
        }
    }
    return files;
}

QString DesktopEntryExec(const QString& desktopId) {
    if (desktopId.isEmpty()) {
        return QString();
    }
    const QString path = QStandardPaths::locate(QStandardPaths::ApplicationsLocation, desktopId);
    return path.isEmpty()
               ? QString()
               : KeyFileValue(path, QStringLiteral("Desktop Entry"), QStringLiteral("Exec"));
}

// Field codes of an Exec line stand for files and addresses the launcher would fill in: the
// address goes as an argument of its own here, so they are dropped ("%%" is a percent sign).
QString RemoveFieldCodes(const QString& exec) {
    QString result;
    for (int i = 0; i < exec.length(); ++i) {
        if (exec.at(i) == QLatin1Char('%') && i + 1 < exec.length()) {
            if (exec.at(i + 1) == QLatin1Char('%')) {
                result += QLatin1Char('%');
            }
            ++i;
        } else {
            result += exec.at(i);
        }
    }
    return result.simplified();
}

// A program named without a directory is found on PATH, as the shell would.
QString WithAbsoluteProgram(const QString& command) {
    QString program;
    QString rest;
    if (command.startsWith(QLatin1Char('"'))) {
        const int close = command.indexOf(QLatin1Char('"'), 1);
        program = close < 0 ? command.mid(1) : command.mid(1, close - 1);
        rest = close < 0 ? QString() : command.mid(close + 1);
    } else {
        const int blank = command.indexOf(QLatin1Char(' '));
        program = blank < 0 ? command : command.left(blank);
        rest = blank < 0 ? QString() : command.mid(blank);
    }
    if (program.isEmpty() || program.contains(QLatin1Char('/'))) {
        return command;
    }
    const QString found = QStandardPaths::findExecutable(program);
    return found.isEmpty() ? command : QLatin1Char('"') + found + QLatin1Char('"') + rest;
}

QString NormalisedCommand(const QString& exec) {
    const QString command = RemoveFieldCodes(exec);
    return command.isEmpty() ? QString() : WithAbsoluteProgram(command);
}

QString XdgSettingsBrowserId() {
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdg-settings"));
    if (tool.isEmpty()) {
        return QString();
    }
    QProcess process;
    process.start(tool, {QStringLiteral("get"), QStringLiteral("default-web-browser")});
    if (!process.waitForFinished(XdgSettingsTimeoutMs) || process.exitCode() != 0) {
        process.kill();
        process.waitForFinished(XdgSettingsTimeoutMs);
        return QString();
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput()).trimmed();
}

bool HasControlCharacter(const QString& text) {
    for (const QChar ch : text) {
        if (ch.unicode() < 0x20 || ch.unicode() == 0x7F) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool SplitCommand(const QString& text, TCommandParts* parts, QChar separator) {
    *parts = TCommandParts();
    const QString command = text.trimmed();
    const int colon = command.indexOf(QLatin1Char(':'));
    if (colon == 1 && command.indexOf(QLatin1Char(':'), 2) < 0) {
        parts->Drive = command.left(1);
    } else if (colon >= 0) {
        return false;
    } else {
        parts->Drive = QStringLiteral("X");
    }
    if (!command.contains(separator)) {
        return false;
    }
    QString rest = command;
    for (;;) {
        rest = rest.mid(rest.indexOf(separator) + 1);
        const int next = rest.indexOf(separator);
        if (next < 0) {
            break;
        }
        parts->Directory += separator + rest.left(next).trimmed();
    }
    const int point = rest.indexOf(QLatin1Char('.'));
    if (point >= 0) {
        parts->Name = rest.left(point).trimmed();
        parts->Extension = rest.mid(point + 1).trimmed();
    } else {
        parts->Name = rest.trimmed();
    }
    return true;
}

QString DefaultBrowserCommand() {
    for (const QString& list : MimeAppsLists()) {
        const QString handlers =
            KeyFileValue(list, QStringLiteral("Default Applications"), HttpHandlerKey);
        for (const QString& id : handlers.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const QString exec = DesktopEntryExec(id.trimmed());
            if (!exec.isEmpty()) {
                return NormalisedCommand(exec);
            }
        }
    }
    const QString exec = DesktopEntryExec(XdgSettingsBrowserId());
    if (!exec.isEmpty()) {
        return NormalisedCommand(exec);
    }
    // $BROWSER lists commands by ":"; "%s" marks where the address would go.
    const QString browser = qEnvironmentVariable("BROWSER").section(QLatin1Char(':'), 0, 0);
    return NormalisedCommand(QString(browser).replace(QStringLiteral("%s"), QString()));
}

bool BrowserFromCommandLine(const QString& commandLine, QString* file, QString* directory) {
    file->clear();
    directory->clear();
    QString command = commandLine;
    command.remove(QLatin1Char('"'));
    TCommandParts parts;
    if (command.trimmed().isEmpty() || !SplitCommand(command, &parts, QLatin1Char('/'))) {
        return false;
    }
    // The file is the name, a point and the extension text up to and including its first
    // blank: arguments after the extension are dropped. Programs here mostly have no
    // extension, so their arguments follow the name itself and are dropped at its first blank.
    // The old file system ignored trailing points and blanks in a name; here they are cut off,
    // so a program without an extension is checked under its bare name.
    const int blank = parts.Extension.indexOf(QLatin1Char(' '));
    QString name = parts.Name + QLatin1Char('.') +
                   (blank < 0 ? parts.Extension : parts.Extension.left(blank + 1));
    if (parts.Name.contains(QLatin1Char(' '))) {
        name = parts.Name.left(parts.Name.indexOf(QLatin1Char(' ')));
    }
    while (name.endsWith(QLatin1Char('.')) || name.endsWith(QLatin1Char(' '))) {
        name.chop(1);
    }
    // Paths here have no drive letter: the directory is the path alone.
    const QString dir = parts.Directory.isEmpty() ? QStringLiteral("/") : parts.Directory;
    if (name.isEmpty() || !QFileInfo(QDir(dir).filePath(name)).isFile()) {
        return false;
    }
    *file = name;
    *directory = dir;
    return true;
}

bool FindBrowser(QString* file, QString* directory) {
    return BrowserFromCommandLine(DefaultBrowserCommand(), file, directory);
}

bool RunProgram(const QString& file, const QString& parameter, const QString& directory) {
    if (parameter.trimmed().startsWith(QLatin1Char('-')) || HasControlCharacter(parameter)) {
        return false;
    }
    QStringList arguments;
    if (!parameter.isEmpty()) {
        arguments << parameter;
    }
    return QProcess::startDetached(QDir(directory).filePath(file), arguments, directory);
}

}  // namespace platdoc
