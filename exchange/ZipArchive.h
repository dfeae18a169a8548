#pragma once

#include <QByteArray>
#include <QString>

namespace platdoc {

// True when the bytes start as a zip archive does ("PK\3\4").
bool IsZipArchive(const QByteArray& bytes);

// The one file of a zip archive whose name ends with `suffix` (case aside), unpacked by libzip.
// Raises Exception naming the reason for an archive that is damaged, holds no such file or
// several, or would unpack to more than `maxBytes`.
QByteArray SingleFileOfZip(const QByteArray& archive, const QString& suffix, qint64 maxBytes);

}  // namespace platdoc
