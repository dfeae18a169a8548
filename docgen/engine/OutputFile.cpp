#include "OutputFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <cerrno>
#include <cstring>

namespace platdoc {
namespace {

// Less room than this on the disk of an incomplete file means the disk ran full.
constexpr qint64 kFullDiskBytes = 64 * 1024;

bool EndsAsPdf(const QString& fileName) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() < 8) {
        return false;
    }
    file.seek(std::max<qint64>(0, file.size() - 1024));
    return file.readAll().contains("%%EOF");
}

}  // namespace

QString WriteErrorReason(int error, const QString& fileName) {
    const QString folder = QDir::toNativeSeparators(QFileInfo(fileName).absolutePath());
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return QStringLiteral("папка \"%1\" не существует").arg(folder);
        case EACCES:
        case EPERM:
            return QStringLiteral("нет прав на запись в папку \"%1\"").arg(folder);
        case EROFS:
            return QStringLiteral("диск доступен только для чтения");
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral("на диске нет места");
        case EISDIR:
            return QStringLiteral("это имя папки");
        default:
            return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString FileWriteProblem(const QString& fileName) {
    const QFileInfo info(fileName);
    if (!QFileInfo(info.absolutePath()).isDir()) {
        return WriteErrorReason(ENOENT, fileName);
    }
    const bool existed = info.exists();
    const QByteArray path = QFile::encodeName(info.absoluteFilePath());
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) {
        return WriteErrorReason(errno, fileName);
    }
    ::close(fd);
    if (!existed) {
        ::unlink(path.constData());
    }
    const QStorageInfo storage(info.absolutePath());
    if (storage.isValid() && storage.bytesAvailable() >= 0 &&
        storage.bytesAvailable() < kFullDiskBytes && !storage.isReadOnly()) {
        return WriteErrorReason(ENOSPC, fileName);
    }
    return QString();
}

QString PdfOutputProblem(const QString& fileName) {
    if (EndsAsPdf(fileName)) {
        return QString();
    }
    const QString problem = FileWriteProblem(fileName);
    if (!problem.isEmpty()) {
        return problem;
    }
    return QFileInfo::exists(fileName) ? QStringLiteral("файл записан не полностью")
                                       : QStringLiteral("файл не создан");
}

QString CannotWriteText(const QString& fileName, const QString& reason) {
    return QStringLiteral("Не удалось записать файл \"%1\": %2")
        .arg(QDir::toNativeSeparators(fileName), reason);
}

QString ProposedPdfFile(const QString& documentName) {
    QString name = documentName.trimmed();
    for (QChar& c : name) {
        if (c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c)) {
            c = QLatin1Char('_');
        }
    }
    // A name of dots alone would be the folder itself or its parent.
    if (name.isEmpty() || name.count(QLatin1Char('.')) == name.size()) {
        name = QStringLiteral("Документ");
    }
    // The documents folder when there is one, else the home folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = QDir::homePath();
    }
    return QDir(folder).filePath(name + QStringLiteral(".pdf"));
}

}  // namespace platdoc
