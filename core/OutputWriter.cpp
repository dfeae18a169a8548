/*
 * Puts bytes where a path leads, by one of two routes. ResolveOutputTarget follows the links and
 * picks the route: a new or regular file gets a temporary file that is filled, synced and renamed,
 * while a stream is written in place. WriteOutputFile runs the whole route from one byte array;
 * TOutputFileWriter spreads it over Open, writes to Device and Commit, and its destructor discards
 * what was not committed. Failures travel as reason texts, an empty one meaning success, until
 * WriteOutputFileOrThrow turns one into an exception.
 */
#include "OutputWriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStorageInfo>
#include <cerrno>
#include <cstring>

#include "Exceptions.h"

namespace platdoc {
namespace {

// Less room than this on the disk means the disk ran full.
constexpr qint64 kFullDiskBytes = 64 * 1024;
// As the kernel's own limit of links followed in one lookup.
constexpr int kMaxLinks = 40;

QByteArray Encoded(const QString& path) {
    return QFile::encodeName(path);
}

QString Decoded(const QByteArray& path) {
    return QFile::decodeName(path);
}

QString ReasonOf(int error, const QString& fileName) {
    return WriteErrorReason(error, fileName);
}

// The path a dangling link would create: the end of its chain of links.
QString EndOfLinks(const QString& start, int* error) {
    QString current = start;
    // The bound is what ends a circle: with a -> b -> a each step finds another link, and after 40
    // of them the result is ELOOP.
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat st;
        // A failing lstat is the usual way out, since the last name of a dangling chain does not
        // exist. A missing folder ends here too and is noticed later, when the temporary file
        // cannot be made.
        if (::lstat(Encoded(current).constData(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return current;
        }
        QByteArray target(PATH_MAX, '\0');
        const ssize_t length =
            ::readlink(Encoded(current).constData(), target.data(), size_t(target.size()));
        if (length < 0) {
            *error = errno;
            return QString();
        }
        // readlink adds no terminating zero and reports only the length, so the zero-filled rest
        // of the buffer has to be cut off.
        target.truncate(int(length));
        // A relative target counts from the folder that holds the link, not from the current
        // folder: /out/a.pdf -> ../b.pdf becomes /out/../b.pdf, cleaned to /b.pdf.
        const QString next = Decoded(target);
        current = QDir::cleanPath(QDir::isAbsolutePath(next) ? next
                                                             : QFileInfo(current).absolutePath() +
                                                                   QLatin1Char('/') + next);
    }
    *error = ELOOP;
    return QString();
}

// One write may take fewer bytes than it was given, so the loop moves on by what was taken: of 10
// bytes with 4 written, it offers the last 6 next. A signal before anything was written (EINTR)
// just repeats the call. Empty input succeeds without a call, and error is set only on failure.
bool WriteAll(int fd, const QByteArray& bytes, int* error) {
    const char* data = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            *error = errno;
            return false;
        }
        data += written;
        left -= written;
    }
    return true;
}

// The non-blocking flag serves the open alone and is cleared before the first write. Were it kept,
// a full pipe would answer EAGAIN, which WriteAll takes for a failure, instead of waiting for its
// reader.
QString WriteInPlace(const TOutputTarget& target, const QString& shownName,
                     const QByteArray& bytes) {
    // Opened without blocking, so that a FIFO nobody reads is refused instead of waiting forever.
    const int fd =
        ::open(Encoded(target.Path).constData(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return errno == ENXIO ? QStringLiteral("канал никто не читает")
                              : ReasonOf(errno, shownName);
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    int error = 0;
    const bool ok = WriteAll(fd, bytes, &error);
    // A close error counts only when the writing went well, so the first error is the one told.
    // EINTR is let pass because WriteAll has handed over every byte by then.
    if (::close(fd) != 0 && ok && errno != EINTR) {
        return ReasonOf(errno, shownName);
    }
    return ok ? QString() : ReasonOf(error, shownName);
}

// Syncing the folder makes the rename itself last through a crash, not just the file's bytes.
// Errors are ignored: the new file already stands under its name when this is called.
void SyncFolder(const QString& folder) {
    const int fd = ::open(Encoded(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// A new file of a name nobody uses, beside the target; its descriptor, or -1 with errno set.
int CreateTemporary(const QString& target, unsigned mode, QString* tempPath) {
    // The name is made in the target's own folder because rename cannot cross file systems. For
    // /out/a.pdf and the random number 35 it is /out/.a.pdf.z.tmp, the number being written in
    // base 36.
    const QFileInfo info(target);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *tempPath =
            info.absolutePath() + QStringLiteral("/.") + info.fileName() + QStringLiteral(".") +
            QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".tmp");
        const int fd = ::open(Encoded(*tempPath).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
        // O_EXCL refuses a name already in use, so nobody's file is overwritten. Only that case is
        // worth another name; any other error would come back each time and is returned at once.
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

// Each step runs only while ok holds, and the order matters: content, owner, permissions, sync,
// close, rename. The name moves to the new file only after its bytes are on the disk, so a crash
// cannot leave the name on a half-written file.
QString ReplaceByRename(const TOutputTarget& target, const QString& shownName,
                        const QByteArray& bytes, const TWriteOptions& options) {
    struct stat old;
    const bool existed = ::stat(Encoded(target.Path).constData(), &old) == 0;
    QString tempPath;
    // A replacement starts as 0600, so that other users cannot read it while it is being filled;
    // the old permissions are put on afterwards. A new file takes its mode, less the umask,
    // straight from the open.
    const int fd = CreateTemporary(target.Path, existed ? 0600 : options.NewFileMode, &tempPath);
    if (fd < 0) {
        return ReasonOf(errno, shownName);
    }
    int error = 0;
    bool ok = WriteAll(fd, bytes, &error);
    if (ok && existed) {
        // The replaced file's owner and permissions stay; a user's chown failing is no error.
        if (::geteuid() == 0 && (old.st_uid != ::geteuid() || old.st_gid != ::getegid()))
            (void)!::fchown(fd, old.st_uid, old.st_gid);
        // Comes after the change of owner, which may clear the set-user-ID and set-group-ID bits.
        // The mask drops the file type: 0100644 becomes 0644. Unlike open, fchmod is not subject
        // to the umask.
        if (::fchmod(fd, old.st_mode & 07777) != 0) {
            error = errno;
            ok = false;
        }
    }
    if (ok && ::fsync(fd) != 0) {
        error = errno;
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (ok && ::rename(Encoded(tempPath).constData(), Encoded(target.Path).constData()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(Encoded(tempPath).constData());
        // Uses the saved error, as errno may have been changed by the clean-up before it.
        return ReasonOf(error, shownName);
    }
    SyncFolder(QFileInfo(target.Path).absolutePath());
    return QString();
}

}  // namespace

// The kind starts as Refused, so the early returns need to set only the reason. Path is filled in
// for the other kinds, and callers must look at Kind before using it.
TOutputTarget ResolveOutputTarget(const QString& path) {
    TOutputTarget target;
    if (path.isEmpty()) {
        target.Reason = QStringLiteral("не указано имя файла");
        return target;
    }
    const QString absolute = QFileInfo(path).absoluteFilePath();
    const QByteArray encoded = Encoded(absolute);
    struct stat st;
    if (::stat(encoded.constData(), &st) != 0) {
        // stat follows links, so ENOENT covers both a free name and a dangling link; EndOfLinks
        // then finds the name to create. Any other error refuses the path.
        if (errno != ENOENT) {
            target.Reason = ReasonOf(errno, path);
            return target;
        }
        int error = 0;
        target.Path = EndOfLinks(absolute, &error);
        if (target.Path.isEmpty()) {
            target.Reason = ReasonOf(error, path);
            return target;
        }
        target.Kind = TOutputKind::NewFile;
        return target;
    }
    if (S_ISREG(st.st_mode)) {
        // The folder of the link's target takes the temporary file, so the rename stays there.
        char resolved[PATH_MAX];
        if (::realpath(encoded.constData(), resolved) == nullptr) {
            target.Reason = ReasonOf(errno, path);
            return target;
        }
        target.Kind = TOutputKind::RegularFile;
        target.Path = Decoded(resolved);
    } else if (S_ISCHR(st.st_mode) || S_ISFIFO(st.st_mode)) {
        // Opened by its own name: /proc/self/fd links to a pipe have no other.
        target.Kind = TOutputKind::Stream;
        target.Path = absolute;
    } else if (S_ISDIR(st.st_mode)) {
        target.Reason = ReasonOf(EISDIR, path);
    } else {
        target.Reason = QStringLiteral("это не обычный файл, а устройство или сокет");
    }
    return target;
}

// Foretells what a write would meet; the state of the disk may still change before the write
// itself, which reports its own errors.
QString OutputTargetProblem(const QString& path) {
    const TOutputTarget target = ResolveOutputTarget(path);
    switch (target.Kind) {
        case TOutputKind::Refused:
            return target.Reason;
        case TOutputKind::Stream:
            // Opening a FIFO to look would hand its reader an end of file.
            return QString();
        case TOutputKind::NewFile:
        case TOutputKind::RegularFile:
            break;
    }
    const QString folder = QFileInfo(target.Path).absolutePath();
    // Tested first so that the answer is the missing folder.
    if (!QFileInfo(folder).isDir()) {
        return ReasonOf(ENOENT, target.Path);
    }
    // The same temporary file the write makes, made and removed at once.
    QString tempPath;
    // Really creating a file asks the system itself, so read-only disks and access rules beyond
    // the plain permission bits are noticed as well.
    const int fd = CreateTemporary(target.Path, 0600, &tempPath);
    if (fd < 0) {
        return ReasonOf(errno, target.Path);
    }
    ::close(fd);
    ::unlink(Encoded(tempPath).constData());
    const QStorageInfo storage(folder);
    // A negative count means the free space is not known and is no reason to refuse. With the
    // limit at 65536 bytes, 65535 free bytes are refused and 65536 pass.
    if (storage.isValid() && storage.bytesAvailable() >= 0 &&
        storage.bytesAvailable() < kFullDiskBytes && !storage.isReadOnly()) {
        return ReasonOf(ENOSPC, target.Path);
    }
    return QString();
}

QString WriteOutputFile(const QString& path, const QByteArray& bytes,
                        const TWriteOptions& options) {
    const TOutputTarget target = ResolveOutputTarget(path);
    switch (target.Kind) {
        case TOutputKind::Refused:
            return target.Reason;
        case TOutputKind::Stream:
            return WriteInPlace(target, path, bytes);
        case TOutputKind::NewFile:
        case TOutputKind::RegularFile:
            break;
    }
    return ReplaceByRename(target, path, bytes, options);
}

// The temporary file's descriptor as a device: unbuffered, and keeping the first error.
class TOutputFileWriter::TFileDevice : public QIODevice {
  public:
    // Unbuffered, so each piece reaches writeData during the caller's write and no error is left
    // to appear after Commit has read Error. The descriptor stays the writer's: this class never
    // closes it.
    explicit TFileDevice(int fd) : FFd(fd) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    int Error() const { return FError; }

  protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 size) override {
        // After one failure nothing more is written, since a later piece that succeeded would
        // leave a gap in the file unnoticed.
        if (FError != 0) {
            return -1;
        }
        // The wrapper copies nothing and relies on the caller's data, which is enough because
        // WriteAll is done with it on return.
        if (!WriteAll(FFd, QByteArray::fromRawData(data, size), &FError)) {
            return -1;
        }
        return size;
    }

  private:
    int FFd;
    int FError = 0;
};

TOutputFileWriter::TOutputFileWriter(const QString& path, const TWriteOptions& options)
    : FPath(path), FOptions(options) {}

// A descriptor still open here means Open succeeded and Commit never ran, as Commit sets it to -1.
// The device goes first because it uses the descriptor.
TOutputFileWriter::~TOutputFileWriter() {
    FFile.reset();
    if (FFd >= 0) {
        ::close(FFd);
        ::unlink(Encoded(FTempPath).constData());
    }
}

QString TOutputFileWriter::Open() {
    FTarget = ResolveOutputTarget(FPath);
    switch (FTarget.Kind) {
        case TOutputKind::Refused:
            return FTarget.Reason;
        case TOutputKind::Stream: {
            // The buffer writes into FBytes, which must outlive it; Commit sends the collected
            // bytes on.
            auto buffer = std::make_unique<QBuffer>(&FBytes);
            buffer->open(QIODevice::WriteOnly);
            FBuffer = std::move(buffer);
            return QString();
        }
        case TOutputKind::NewFile:
        case TOutputKind::RegularFile:
            break;
    }
    struct stat old;
    // Owner and permissions are noted here and put on the temporary file in Commit.
    FExisted = ::stat(Encoded(FTarget.Path).constData(), &old) == 0;
    if (FExisted) {
        FOldUid = old.st_uid;
        FOldGid = old.st_gid;
        FOldMode = old.st_mode & 07777;
    }
    FFd = CreateTemporary(FTarget.Path, FExisted ? 0600 : FOptions.NewFileMode, &FTempPath);
    if (FFd < 0) {
        return ReasonOf(errno, FPath);
    }
    FFile = std::make_unique<TFileDevice>(FFd);
    return QString();
}

// Null again after Commit, which drops the device on both routes, so the pointer must not be kept
// beyond it.
QIODevice* TOutputFileWriter::Device() const {
    return FFile ? static_cast<QIODevice*>(FFile.get()) : FBuffer.get();
}

QString TOutputFileWriter::Commit() {
    if (FBuffer) {
        FBuffer.reset();
        const QString problem = WriteInPlace(FTarget, FPath, FBytes);
        FBytes.clear();
        return problem;
    }
    // Reached by a commit without a successful Open and by a second commit, since the first one
    // has dropped the device.
    if (!FFile || FFd < 0) {
        return ReasonOf(EBADF, FPath);
    }
    // Brings up a write error even when the caller did not look at the result of its writes; the
    // file is then removed instead of renamed.
    int error = FFile->Error();
    bool ok = error == 0;
    FFile.reset();
    if (ok && FExisted) {
        // The replaced file's owner and permissions stay; a user's chown failing is no error.
        if (::geteuid() == 0 && (FOldUid != ::geteuid() || FOldGid != ::getegid()))
            (void)!::fchown(FFd, FOldUid, FOldGid);
        if (::fchmod(FFd, FOldMode) != 0) {
            error = errno;
            ok = false;
        }
    }
    if (ok && ::fsync(FFd) != 0) {
        error = errno;
        ok = false;
    }
    if (::close(FFd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    // Tells the destructor that nothing is left to do: from here the temporary file is either
    // renamed or removed by this method.
    FFd = -1;
    if (ok && ::rename(Encoded(FTempPath).constData(), Encoded(FTarget.Path).constData()) != 0) {
        error = errno;
        ok = false;
    }
    if (!ok) {
        ::unlink(Encoded(FTempPath).constData());
        return ReasonOf(error, FPath);
    }
    SyncFolder(QFileInfo(FTarget.Path).absolutePath());
    return QString();
}

void WriteOutputFileOrThrow(const QString& path, const QByteArray& bytes,
                            const TWriteOptions& options) {
    const QString problem = WriteOutputFile(path, bytes, options);
    if (!problem.isEmpty()) {
        throw Exception(CannotWriteText(path, problem));
    }
}

// The texts fit the creation of a file, where ENOENT speaks of the folder and not of the file
// itself. Errors without a text of their own get the system's wording.
QString WriteErrorReason(int error, const QString& fileName) {
    const QString folder = QDir::toNativeSeparators(QFileInfo(fileName).absolutePath());
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return QStringLiteral("папка \"") + folder + QStringLiteral("\" не существует");
        case EACCES:
        case EPERM:
            return QStringLiteral("нет прав на запись в папку \"") + folder + QStringLiteral("\"");
        case EROFS:
            return QStringLiteral("диск доступен только для чтения");
        case ENOSPC:
        case EDQUOT:
            return QStringLiteral("на диске нет места");
        case EFBIG:
            return QStringLiteral("файл больше, чем позволено записать");
        case EISDIR:
            return QStringLiteral("это имя папки");
        case ELOOP:
            return QStringLiteral("символические ссылки замкнуты в круг");
        default:
            return QString::fromLocal8Bit(std::strerror(error));
    }
}

QString CannotWriteText(const QString& fileName, const QString& reason) {
    return QStringLiteral("Не удалось записать файл \"") + QDir::toNativeSeparators(fileName) +
           QStringLiteral("\": ") + reason;
}

}  // namespace platdoc
