/*
 * Gives tests their connection strings and fixture paths: SQLite gets a file path in a temporary
 * directory, while PostgreSQL and fixtures depend on environment variables read at each call.
 */
#include "TestDatabases.h"

#include <cstdlib>

namespace platdoc::test {

// FPath is built from FDir, so FDir must stay declared first; no database file is created here.
TempSqliteDatabase::TempSqliteDatabase()
    : FDir(QDir::tempPath() + QStringLiteral("/platdoc-db-XXXXXX")),
      FPath(FDir.filePath(QStringLiteral("test.db"))) {}

QString TempSqliteDatabase::ConnectionString() const {
    return SqliteConnectionString(FPath);
}

QString SqliteConnectionString(const QString& path) {
    // A short lock wait: the driver's own default is 100 s, waited twice.
    return QStringLiteral("DRIVER={SQLite3};Database=%1;Timeout=2000;").arg(path);
}

QString PostgresConnectionString() {
    const char* value = std::getenv("PLATDOC_PG_CONNSTR");
    return value ? QString::fromUtf8(value) : QString();
}

std::vector<QString> DatabaseKinds() {
    std::vector<QString> kinds{QStringLiteral("SQLite")};
    // An unset and an empty variable both leave PostgreSQL out.
    if (!PostgresConnectionString().isEmpty()) {
        kinds.push_back(QStringLiteral("PostgreSQL"));
    }
    return kinds;
}

QString FixturePath(const QString& relative) {
    const char* dir = std::getenv("PLATDOC_TEST_FIXTURES");
    // Without the variable, "a.db" becomes "./a.db", relative to the working directory.
    return QString::fromUtf8(dir ? dir : ".") + QLatin1Char('/') + relative;
}

}  // namespace platdoc::test
