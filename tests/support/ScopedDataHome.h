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
    TScopedDataHome()
        : FHadOld(qEnvironmentVariableIsSet("XDG_DATA_HOME")), FOld(qgetenv("XDG_DATA_HOME")) {
        qputenv("XDG_DATA_HOME", FDir.path().toLocal8Bit());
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
    QString FilePath(const QString& relative) const { return FDir.filePath(relative); }

  private:
    QTemporaryDir FDir;
    bool FHadOld;
    QByteArray FOld;
};

}  // namespace platdoc::test
