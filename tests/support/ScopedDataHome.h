#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QtGlobal>

namespace platdoc::test {

// The user's data folder (~/.local/share) moved to a fresh folder of its own for one scope, so
// that a user's copy of the demo database or a user's template never outlives its test.
class TScopedDataHome {
  public:
    // The data folder is `subfolder` of the fresh folder when given (a name with awkward
    // characters, a long path).
    explicit TScopedDataHome(const QString& subfolder = QString())
        : FHadOld(qEnvironmentVariableIsSet("XDG_DATA_HOME")),
          FOld(qgetenv("XDG_DATA_HOME")),
          FHome(subfolder.isEmpty() ? FDir.path() : FDir.filePath(subfolder)) {
        qputenv("XDG_DATA_HOME", FHome.toLocal8Bit());
    }
    ~TScopedDataHome() {
        if (FHadOld) {
            qputenv("XDG_DATA_HOME", FOld);
        } else {
            qunsetenv("XDG_DATA_HOME");
        }
    }
    TScopedDataHome(const TScopedDataHome&) = delete;
    TScopedDataHome& operator=(const TScopedDataHome&) = delete;

    // A path inside the data folder.
    QString FilePath(const QString& relative) const { return FHome + QLatin1Char('/') + relative; }

  private:
    QTemporaryDir FDir;
    bool FHadOld;
    QByteArray FOld;
    QString FHome;
};

}  // namespace platdoc::test
