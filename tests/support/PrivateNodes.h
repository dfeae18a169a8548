#pragma once

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <QFile>
#include <QString>

namespace platdoc::test {

// Device nodes of the test's own, in its temporary folder, standing for /dev/null (1, 3) and
// /dev/full (1, 7): tests never write to the real /dev. False when the account may not make
// them (only the superuser may).
inline bool MakeCharacterNode(const QString& path, unsigned major, unsigned minor) {
    return ::mknod(QFile::encodeName(path).constData(), S_IFCHR | 0666, makedev(major, minor)) == 0;
}

inline bool IsCharacterNode(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

}  // namespace platdoc::test
