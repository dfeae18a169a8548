#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QProcess>
#include <QTemporaryDir>

#include "DocFileDialogs.h"
#include "ODBCConn.h"
#include "ODBCEnvr.h"
#include "ODBCField.h"
#include "ODBCStmt.h"
#include "TestDatabases.h"

namespace platdoc {
namespace {

QString Sqlite(const QString& database, const QString& sql) {
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {database, sql});
    sqlite.waitForFinished(60000);
    return QString::fromUtf8(sqlite.readAllStandardOutput()).trimmed();
}

void Exec(TODBCStatement& statement, const QString& sql) {
    statement.Close();
    statement.SetSQLText(sql);
    statement.ExecSQL();
    statement.Close();
}

// The program holds its WAL database open while a file dialog lists the database's folder with
// every file's icon and kind; then another program reads the database and closes it. The live
// -wal and -shm files stay, and the program goes on writing.
TEST(FileDialogs, ListingTheDatabasesFolderKeepsItsLocks) {
    QTemporaryDir dir;
    const QString database = dir.filePath(QStringLiteral("accdemo.db"));
    Sqlite(database, QStringLiteral("PRAGMA journal_mode=WAL; CREATE TABLE t (v INTEGER); "
                                    "INSERT INTO t VALUES (1);"));

    TODBCEnvironment env;
    TODBCConnection conn;
    conn.SetODBCEnvironment(&env);
    conn.SetConnectionMethod(cmDriverConnect);
    conn.SetConnectionString(test::SqliteConnectionString(database));
    conn.SetAutoCommit(acAutoCommit_Off);  // held open, as a window's connection is
    TODBCStatement statement;
    statement.SetODBCConnection(&conn);
    Exec(statement, QStringLiteral("INSERT INTO t VALUES (2)"));
    statement.Commit();
    ASSERT_TRUE(QFile::exists(database + QStringLiteral("-wal")));

    {
        QFileDialog dialog(nullptr, QStringLiteral("Выгрузка в банк"), dir.path());
        PrepareFileDialog(dialog);
        dialog.show();
        auto* model = dialog.findChild<QFileSystemModel*>();
        ASSERT_NE(model, nullptr);
        const QModelIndex folder = model->index(dir.path());
        QDeadlineTimer loaded(10000);
        while (model->rowCount(folder) < 3 && !loaded.hasExpired()) {
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        ASSERT_GE(model->rowCount(folder), 3);
        // Every file's icon and kind, as the dialog's views show them.
        for (int pass = 0; pass < 10; ++pass) {
            for (int row = 0; row < model->rowCount(folder); ++row) {
                model->data(model->index(row, 0, folder), Qt::DecorationRole);
                model->data(model->index(row, 2, folder), Qt::DisplayRole);
            }
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        }
        dialog.hide();
    }

    EXPECT_EQ(Sqlite(database, QStringLiteral("SELECT count(*) FROM t;")), QStringLiteral("2"));
    EXPECT_TRUE(QFile::exists(database + QStringLiteral("-wal")));
    EXPECT_TRUE(QFile::exists(database + QStringLiteral("-shm")));
    EXPECT_NO_THROW({
        Exec(statement, QStringLiteral("INSERT INTO t VALUES (3)"));
        statement.Commit();
    });
    conn.Disconnect();
    EXPECT_EQ(Sqlite(database, QStringLiteral("SELECT count(*) FROM t;")), QStringLiteral("3"));
}

}  // namespace
}  // namespace platdoc
