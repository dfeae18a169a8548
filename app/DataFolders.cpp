#include "DataFolders.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>

#include "Exceptions.h"
#include "OutputWriter.h"

namespace platdoc {

namespace {

const QString kTemplateDir = QStringLiteral("Шаблоны");

QString WithSeparator(const QString& directory) {
    // cleanPath drops a trailing slash and folds "..", so "/opt/bin" and "/opt/bin/" both give
    // "/opt/bin/", and "/opt/bin/../share" gives "/opt/share/".
    return QDir::cleanPath(directory) + QLatin1Char('/');
}

}  // namespace

QString UserDataDirectory() {
    // A relative XDG_DATA_HOME is invalid and ignored, as the XDG rules say: it would name
    // another folder in every working directory.
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    if (!QDir::isAbsolutePath(base)) {
        base = QDir::homePath() + QStringLiteral("/.local/share");
    }
    return WithSeparator(base + QStringLiteral("/platdoc"));
}

QString SharedDataDirectory(const QString& executableDirectory) {
    // The installation's layout, relative so that a package installed under any prefix works.
    return WithSeparator(WithSeparator(executableDirectory) +
                         QStringLiteral(PLATDOC_SHARED_DATA_FROM_PROGRAM));
}

QString DemoDatabasePath(const QString& fileName) {
    return UserDataDirectory() + fileName;
}

bool MakePrivateFolder(const QString& folder) {
    const QString clean = QDir::cleanPath(folder);
    if (!QDir().mkpath(QFileInfo(clean).path())) {
        return false;
    }
    const QByteArray name = QFile::encodeName(clean);
    if (::mkdir(name.constData(), 0700) == 0) {
        return true;
    }
    struct stat info {};
    if (errno != EEXIST || ::stat(name.constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
        return false;
    }
    // A folder an older version made open to others is closed; one of another owner is left.
    if ((info.st_mode & 077) != 0 && info.st_uid == ::geteuid()) {
        ::chmod(name.constData(), info.st_mode & 07700);
    }
    return true;
}

QString DemoDatabaseSource(const QString& fileName, const QString& executableDirectory) {
    // Unlike DemoDatabasePath this does not ask whether the folder can be written, since a source
    // is only read.
    for (const QString& candidate :
         {executableDirectory + fileName, SharedDataDirectory(executableDirectory) + fileName}) {
        if (QFileInfo(candidate).isFile()) {
            return candidate;
        }
    }
    return QString();
}

void CopyDemoDatabase(const QString& source, const QString& target) {
    const auto fail = [&](const QString& reason) {
        throw Exception(QStringLiteral("Не удалось скопировать демонстрационную базу данных \"") +
                        QDir::toNativeSeparators(source) + QStringLiteral("\" в \"") +
                        QDir::toNativeSeparators(target) + QStringLiteral("\": ") + reason);
    };
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        fail(in.errorString());
    }
    if (!MakePrivateFolder(QFileInfo(target).path())) {
        fail(QStringLiteral("не удалось создать папку"));
    }
    const QByteArray data = in.readAll();
    if (in.error() != QFile::NoError) {
        fail(in.errorString());
    }
    // Through the one output writer: a start broken off halfway leaves no partial database that
    // later starts would take for the user's copy. The orders are the user's own.
    TWriteOptions options;
    options.NewFileMode = 0600;
    const QString problem = WriteOutputFile(target, data, options);
    if (!problem.isEmpty()) {
        fail(problem);
    }
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
}

QStringList TemplateFolders(const QString& executableDirectory) {
    // Normalised first, so the program's folder may be given here with or without its separator.
    const QString program = WithSeparator(executableDirectory);
    return {UserDataDirectory() + kTemplateDir + QLatin1Char('/'),
            program + kTemplateDir + QLatin1Char('/'), program,
            SharedDataDirectory(program) + kTemplateDir + QLatin1Char('/')};
}

QString FindTemplateFile(const QString& fileName, const QString& executableDirectory) {
    // The first hit wins, so the sequence of TemplateFolders is the priority.
    for (const QString& folder : TemplateFolders(executableDirectory)) {
        const QString candidate = folder + fileName;
        if (QFileInfo(candidate).isFile()) {
            return candidate;
        }
    }
    return QString();
}

QString TemplateSearchText(const QString& fileName, const QString& executableDirectory) {
    QString text = QStringLiteral("Файл ") + fileName + QStringLiteral(" искали в папках:");
    // Takes the same list as FindTemplateFile, so the message names exactly the folders that were
    // searched.
    for (const QString& folder : TemplateFolders(executableDirectory)) {
        text += QLatin1Char('\n') + QDir::toNativeSeparators(folder);
    }
    return text;
}

}  // namespace platdoc
