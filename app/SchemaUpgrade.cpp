// The schema version of the payment-order database and the upgrade of an older one at start.
// SQLite keeps the version in PRAGMA user_version, PostgreSQL in the one-row table
// platdoc_schema; a database from before versioning has neither and is version 1 when it has the
// table Platechky.
#include "SchemaUpgrade.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cerrno>

#include "Exceptions.h"
#include "ODBCConn.h"
#include "ODBCEnvr.h"
#include "ODBCField.h"
#include "ODBCStmt.h"
#include "OutputWriter.h"
#include "Prompt.h"
#include "ZOLCustomObject.h"

namespace platdoc {

namespace {

const QString kErrorCaption = QStringLiteral("Ошибка");

QString NewerDatabaseMessage(int version) {
    return QStringLiteral(
               "База данных платежных поручений создана более новой версией программы "
               "(версия базы %1, эта программа знает версии до %2). Установите новую "
               "версию программы; база данных не изменена.")
        .arg(version)
        .arg(ProgramSchemaVersion());
}

QString StepFailedMessage(int version, const QString& reason) {
    return QStringLiteral(
               "Не удалось обновить базу данных платежных поручений до версии %1; "
               "она осталась прежней.\n%2")
        .arg(version)
        .arg(reason);
}

QString BackupFailedMessage(const QString& path, const QString& reason) {
    return QStringLiteral(
               "Не удалось сохранить копию базы данных \"%1\" перед обновлением; "
               "база данных не изменена.\n%2")
        .arg(path, reason);
}

int FirstNumber(TSchemaStepContext& context, const QString& query) {
    const QStringList values = context.Column(query);
    return values.isEmpty() ? 0 : values.first().toInt();
}

bool PlatechkyExists(TSchemaStepContext& context) {
    return FirstNumber(context,
                       context.Dialect() == sdSqlite
                           ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = "
                                            "'table' AND name = 'Platechky' COLLATE NOCASE")
                           : QStringLiteral("SELECT CASE WHEN to_regclass('platechky') IS NULL "
                                            "THEN 0 ELSE 1 END")) > 0;
}

// 0 for a database without the payment-order table (not this program's).
int ReadVersion(TSchemaStepContext& context) {
    int version = 0;
    if (context.Dialect() == sdSqlite) {
        version = FirstNumber(context, QStringLiteral("PRAGMA user_version"));
    } else if (FirstNumber(context,
                           QStringLiteral("SELECT CASE WHEN to_regclass("
                                          "'platdoc_schema') IS NULL THEN 0 ELSE 1 END"))) {
        version = FirstNumber(context, QStringLiteral("SELECT max(version) FROM platdoc_schema"));
    }
    if (version > 0) {
        return version;
    }
    return PlatechkyExists(context) ? 1 : 0;
}

void WriteVersion(TSchemaStepContext& context, int version) {
    if (context.Dialect() == sdSqlite) {
        context.Exec(QStringLiteral("PRAGMA user_version = %1").arg(version));
        return;
    }
    context.Exec(
        QStringLiteral("CREATE TABLE IF NOT EXISTS platdoc_schema "
                       "(version INTEGER NOT NULL)"));
    context.Exec(QStringLiteral("DELETE FROM platdoc_schema"));
    context.Exec(QStringLiteral("INSERT INTO platdoc_schema (version) VALUES (%1)").arg(version));
}

// Holds the write lock of the step's transaction before its version is read again, so that a
// second program starting at the same moment waits and then finds the step done.
void LockForUpgrade(TSchemaStepContext& context) {
    context.Exec(context.Dialect() == sdSqlite
                     ? QStringLiteral("UPDATE Platechky SET id = id WHERE 0 = 1")
                     : QStringLiteral("LOCK TABLE Platechky IN ACCESS EXCLUSIVE MODE"));
}

// "<file>.bak-YYYYMMDD" beside the file; a copy already made that day is kept and the new one
// gets "-2", "-3", ... after it.
QString BackupPath(const QString& file) {
    const QString base =
        file + QStringLiteral(".bak-") + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    QString path = base;
    for (int n = 2; QFileInfo::exists(path); ++n) {
        path = base + QLatin1Char('-') + QString::number(n);
    }
    return path;
}

// Syncs a file or folder to the disk; false when it cannot be opened or synced.
bool SyncToDisk(const QString& path, int flags) {
    const int fd = ::open(QFile::encodeName(path).constData(), flags | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return ok;
}

// Removes the parts of backups that starts killed while copying left beside the file: those whose
// process is gone. A part of a start still copying is left to it.
void RemoveDeadParts(const QString& file) {
    const QFileInfo info(file);
    QDir folder(info.absolutePath());
    static const QRegularExpression part(QStringLiteral("\\.part-([0-9]{1,9})$"));
    const QString prefix = info.fileName() + QStringLiteral(".bak-");
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden)) {
        const QRegularExpressionMatch match = part.match(name);
        if (name.startsWith(prefix) && match.hasMatch() &&
            ::kill(static_cast<pid_t>(match.captured(1).toInt()), 0) != 0 && errno == ESRCH) {
            folder.remove(name);
        }
    }
}

// A consistent copy of the SQLite file, whatever its journal (the demo database runs in WAL mode,
// where the file alone may lack committed rows). Runs outside any transaction. The copy is made
// under a temporary name, checked, synced and only then given its name, so that a kill or a full
// disk leaves either no backup or a whole one; only its owner may read it.
QString BackUpSqliteFile(TODBCConnection& conn, TODBCStatement& statement,
                         TSchemaStepContext& context) {
    const QStringList files =
        context.Column(QStringLiteral("SELECT file FROM pragma_database_list WHERE name = 'main'"));
    const QString file = files.isEmpty() ? QString() : files.first();
    if (file.isEmpty()) {
        return QString();  // a database in memory has nothing to copy
    }
    RemoveDeadParts(file);
    const QString path = BackupPath(file);
    const QString partial =
        path + QStringLiteral(".part-") + QString::number(QCoreApplication::applicationPid());
    bool attached = false;
    try {
        // Made empty first, with its mode: the rows are never readable by others.
        const int fd = ::open(QFile::encodeName(partial).constData(),
                              O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) {
            throw Exception(WriteErrorReason(errno, partial));
        }
        ::close(fd);
        conn.SetAutoCommit(acAutoCommit_On);
        context.Exec(QStringLiteral("VACUUM INTO ") + TZOLCustomObject::StringLiteral(partial));
        // Each statement of an auto-commit connection runs on a connection of its own.
        conn.SetAutoCommit(acAutoCommit_Off);
        context.Exec(QStringLiteral("ATTACH DATABASE ") + TZOLCustomObject::StringLiteral(partial) +
                     QStringLiteral(" AS platdoc_backup"));
        attached = true;
        const QStringList check =
            context.Column(QStringLiteral("PRAGMA platdoc_backup.integrity_check"));
        const QStringList counts =
            context.Column(QStringLiteral("SELECT (SELECT count(*) FROM main.Platechky) - "
                                          "(SELECT count(*) FROM platdoc_backup.Platechky)"));
        statement.Commit();  // a database is detached outside a transaction
        context.Exec(QStringLiteral("DETACH DATABASE platdoc_backup"));
        attached = false;
        if (check != QStringList{QStringLiteral("ok")}) {
            throw Exception(QStringLiteral("копия повреждена: ") + check.join(QLatin1Char(' ')));
        }
        if (counts != QStringList{QStringLiteral("0")}) {
            throw Exception(QStringLiteral("в копии не все платежные поручения"));
        }
        if (!SyncToDisk(partial, O_RDONLY)) {
            throw Exception(WriteErrorReason(errno, partial));
        }
        // A link never replaces a backup another start made under that name meanwhile.
        if (::link(QFile::encodeName(partial).constData(), QFile::encodeName(path).constData()) !=
            0) {
            throw Exception(WriteErrorReason(errno, path));
        }
        ::unlink(QFile::encodeName(partial).constData());
        SyncToDisk(QFileInfo(path).absolutePath(), O_RDONLY | O_DIRECTORY);
        conn.SetAutoCommit(acAutoCommit_Off);
    } catch (const Exception& e) {
        if (attached) {
            try {
                statement.Close();
                statement.Rollback();
                context.Exec(QStringLiteral("DETACH DATABASE platdoc_backup"));
            } catch (...) {
                // The failure before is what the clerk needs to see.
            }
        }
        QFile::remove(partial);
        QFile::remove(partial + QStringLiteral("-journal"));
        throw ESchemaError(BackupFailedMessage(file, e.Message()));
    }
    return path;
}

void RunStep(TODBCStatement& statement, TSchemaStepContext& context, const TSchemaStep& step) {
    try {
        LockForUpgrade(context);
        if (ReadVersion(context) < step.ToVersion) {
            step.Run(context);
            WriteVersion(context, step.ToVersion);
        }
        statement.Commit();
    } catch (const Exception& e) {
        try {
            statement.Close();
            statement.Rollback();
        } catch (...) {
            // The step's own failure is what the clerk needs to see.
        }
        throw ESchemaError(StepFailedMessage(step.ToVersion, e.Message()));
    }
}

}  // namespace

void TSchemaStepContext::Exec(const QString& sql) {
    FStatement.Close();
    FStatement.SetSQL(QStringList{sql});
    FStatement.ExecSQL();
    FStatement.Close();
}

QStringList TSchemaStepContext::Column(const QString& query) {
    FStatement.Close();
    FStatement.SetSQL(QStringList{query});
    FStatement.Open();
    QStringList values;
    for (FStatement.First(); !FStatement.Eof(); FStatement.Next()) {
        values.append(FStatement.Fields(0)->AsString());
    }
    FStatement.Close();
    return values;
}

int ProgramSchemaVersion() {
    return SchemaSteps().empty() ? 1 : SchemaSteps().back().ToVersion;
}

TSchemaUpgradeResult UpgradeSchema(const QString& connectionString) {
    TSchemaUpgradeResult result;
    TODBCEnvironment env;
    TODBCConnection conn;
    conn.SetODBCEnvironment(&env);
    conn.SetConnectionMethod(cmDriverConnect);
    conn.SetConnectionString(connectionString);
    try {
        conn.Connect();
    } catch (const Exception&) {
        return result;  // the windows report a connection that cannot be made
    }
    TSchemaDialect dialect;
    if (conn.DBMSName().startsWith(QLatin1String("SQLite"), Qt::CaseInsensitive)) {
        dialect = sdSqlite;
    } else if (conn.DBMSName().startsWith(QLatin1String("PostgreSQL"), Qt::CaseInsensitive)) {
        dialect = sdPostgres;
    } else {
        return result;
    }
    TODBCStatement statement;
    statement.SetODBCConnection(&conn);
    TSchemaStepContext context(dialect, statement);
    // Reads go through the same transaction handling as the steps: with auto-commit on, every
    // statement would reconnect.
    conn.SetAutoCommit(acAutoCommit_Off);
    const int version = ReadVersion(context);
    statement.Commit();
    if (version == 0) {
        return result;
    }
    result.Checked = true;
    result.FromVersion = version;
    result.ToVersion = version;
    if (version > ProgramSchemaVersion()) {
        throw ESchemaError(NewerDatabaseMessage(version));
    }
    if (version == ProgramSchemaVersion()) {
        return result;
    }
    if (dialect == sdSqlite) {
        result.BackupFile = BackUpSqliteFile(conn, statement, context);
    }
    for (const TSchemaStep& step : SchemaSteps()) {
        if (step.ToVersion > version) {
            RunStep(statement, context, step);
            result.ToVersion = step.ToVersion;
        }
    }
    return result;
}

bool UpgradeSchemaShowingErrors(const QString& connectionString) {
    try {
        UpgradeSchema(connectionString);
        return true;
    } catch (const Exception& e) {
        ShowError(kErrorCaption, e.Message());
        return false;
    }
}

}  // namespace platdoc
