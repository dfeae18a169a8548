/*
 * Unpacks one file from a zip held in memory, using libzip. SingleFileOfZip opens the bytes as an
 * archive, finds the one entry with the wanted suffix and reads it up to a size limit; any failure
 * on the way is thrown as an Exception with a Russian text. IsZipArchive is a cheap test of the
 * first bytes, for telling a zip from a plain file beforehand.
 */
#include "ZipArchive.h"

#include <zip.h>

#include <memory>

#include "Exceptions.h"

namespace platdoc {

namespace {

struct TZipCloser {
    // Closes without writing anything back, which is all a read-only archive needs.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct TZipFileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

Exception ZipError(const QString& reason) {
    return Exception(QStringLiteral("Архив zip не прочитан: %1").arg(reason));
}

// Copies the text, since libzip's own may go with zip_error_fini; callers therefore take it before
// that call.
QString LibzipText(zip_error_t* error) {
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

}  // namespace

// The signature of an entry's header. A zip without entries starts differently and gives false.
bool IsZipArchive(const QByteArray& bytes) {
    return bytes.startsWith("PK\x03\x04");
}

QByteArray SingleFileOfZip(const QByteArray& bytes, const QString& suffix, qint64 maxBytes) {
    zip_error_t error;
    zip_error_init(&error);
    // The source reads the caller's bytes and does not free them (freep 0).
    zip_source_t* source = zip_source_buffer_create(
        bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0, &error);
    if (!source) {
        const QString text = LibzipText(&error);
        zip_error_fini(&error);
        throw ZipError(text);
    }
    std::unique_ptr<zip_t, TZipCloser> archive(zip_open_from_source(source, ZIP_RDONLY, &error));
    if (!archive) {
        // A successful open hands the source to the archive, which frees it on closing; after a
        // failed one it is still ours to free.
        zip_source_free(source);
        const QString text = LibzipText(&error);
        zip_error_fini(&error);
        throw ZipError(text);
    }
    zip_error_fini(&error);

    zip_int64_t found = -1;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(zip_get_name(archive.get(), i, 0));
        // The case is ignored, so "ED807.XML" matches ".xml"; other entries are passed over.
        if (!name.endsWith(suffix, Qt::CaseInsensitive)) {
            continue;
        }
        if (found >= 0) {
            throw ZipError(QStringLiteral("в нем несколько файлов %1, а нужен один").arg(suffix));
        }
        found = i;
    }
    if (found < 0) {
        throw ZipError(QStringLiteral("в нем нет файла %1").arg(suffix));
    }
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive.get(), found, 0, &stat) != 0) {
        throw ZipError(QString::fromLocal8Bit(zip_strerror(archive.get())));
    }
    // An early refusal when the archive states a size; one that states none goes on to the limit
    // in the loop below.
    if ((stat.valid & ZIP_STAT_SIZE) && stat.size > static_cast<zip_uint64_t>(maxBytes)) {
        throw ZipError(QStringLiteral("файл в нем больше %1 МБ").arg(maxBytes / (1024 * 1024)));
    }
    // Declared after the archive, so it is closed before it on every way out.
    std::unique_ptr<zip_file_t, TZipFileCloser> file(zip_fopen_index(archive.get(), found, 0));
    if (!file) {
        throw ZipError(QString::fromLocal8Bit(zip_strerror(archive.get())));
    }
    // Read in pieces up to the limit, whatever size the archive claims: a forged size cannot
    // make it unpack more.
    QByteArray content;
    char buffer[64 * 1024];
    for (;;) {
        const zip_int64_t read = zip_fread(file.get(), buffer, sizeof buffer);
        if (read < 0) {
            throw ZipError(QString::fromLocal8Bit(zip_file_strerror(file.get())));
        }
        if (read == 0) {
            break;
        }
        // Checked before appending, so the content does not outgrow the limit. With a limit of
        // 100000, pieces of 65536 and 34464 bytes just fit, and one byte more is refused.
        if (content.size() + read > maxBytes) {
            throw ZipError(QStringLiteral("файл в нем больше %1 МБ").arg(maxBytes / (1024 * 1024)));
        }
        content.append(buffer, static_cast<qsizetype>(read));
    }
    return content;
}

}  // namespace platdoc
