#include "DataFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "Exceptions.h"
#include "OutputWriter.h"

namespace platdoc {

namespace {

const QString kTemplateDir = QStringLiteral("Шаблоны");

QString WithSeparator(const QString& directory) {
    return QDir::cleanPath(directory) + QLatin1Char('/');
}

}  // namespace

QString UserDataDirectory() {
    return WithSeparator(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                         QStringLiteral("/platdoc"));
}

QString SharedDataDirectory(const QString& executableDirectory) {
    // The installation's layout, relative so that a package installed under any prefix works.
    return WithSeparator(WithSeparator(executableDirectory) +
                         QStringLiteral(PLATDOC_SHARED_DATA_FROM_PROGRAM));
}

bool IsWritableDirectory(const QString& directory) {
    const QFileInfo info(directory);
    const QFile::Permissions anyWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return info.isDir() && info.isWritable() && (info.permissions() & anyWrite);
}

QString DemoDatabasePath(const QString& fileName, const QString& executableDirectory) {
    const QString beside = executableDirectory + fileName;
    if (QFileInfo(beside).isFile() && IsWritableDirectory(executableDirectory)) {
        return beside;
    }
    return UserDataDirectory() + fileName;
}

QString DemoDatabaseSource(const QString& fileName, const QString& executableDirectory) {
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
    if (!QDir().mkpath(QFileInfo(target).path())) {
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
    const QString program = WithSeparator(executableDirectory);
    return {UserDataDirectory() + kTemplateDir + QLatin1Char('/'),
            program + kTemplateDir + QLatin1Char('/'), program,
            SharedDataDirectory(program) + kTemplateDir + QLatin1Char('/')};
}

QString FindTemplateFile(const QString& fileName, const QString& executableDirectory) {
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
    for (const QString& folder : TemplateFolders(executableDirectory)) {
        text += QLatin1Char('\n') + QDir::toNativeSeparators(folder);
    }
    return text;
}

}  // namespace platdoc
