#include "OutputFile.h"

#include <QDir>
#include <QStandardPaths>

namespace platdoc {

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
