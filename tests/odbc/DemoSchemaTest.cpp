/*
 * Checks that the demo database holds the same payment orders on SQLite and on PostgreSQL. One
 * helper compares columns, amounts and texts for both: the SQLite test opens the ready-built file,
 * while the server test first runs the schema and demo scripts in a schema of its own and drops it
 * at the end.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "ODBCConn.h"
#include "ODBCEnvr.h"
#include "ODBCTestSupport.h"
#include "OrderColumns.h"
#include "SqlScript.h"
#include "TestDatabases.h"

namespace platdoc {
namespace {

// The order counts: columns are compared with this list by position.
const QStringList PaymentOrderColumns = test::OldOrderColumns + test::NewOrderColumns;

void ExpectDemoContent(TODBCConnection& conn) {
    QStringList columns = test::ColumnNames(conn, QStringLiteral("SELECT * FROM Platechky"));
    // A fatal failure here leaves this helper but not the calling test, so the server test still
    // reaches its clean-up.
    ASSERT_EQ(columns.size(), PaymentOrderColumns.size());
    for (int i = 0; i < columns.size(); ++i) {
        // Compared in lower case because PostgreSQL folds unquoted names, so PlatNum comes back as
        // platnum.
        EXPECT_EQ(columns[i].toLower(), PaymentOrderColumns[i].toLower());
    }
    // Amounts of 13 integer and 2 fraction digits come back as the exact decimal text; order
    // numbers sort as text within a date.
    EXPECT_EQ(test::QueryRows(conn, QStringLiteral("SELECT PlatNum, summa FROM Platechky "
                                                   "WHERE PlatDate = {d '1998-06-01'} "
                                                   "ORDER BY PlatDate, PlatNum")),
              QStringList({"10|100.50", "9|9999999999999.99"}));
    // The name holds an apostrophe, so this also shows that the script's quoting survived the
    // load.
    EXPECT_EQ(test::QueryText(conn, QStringLiteral("SELECT Name_credit FROM Platechky "
                                                   "WHERE PlatNum = '2'")),
              QStringLiteral("ИП Д'Артаньянов А. А."));
    EXPECT_EQ(test::QueryText(conn, QStringLiteral("SELECT eng_name FROM storage "
                                                   "WHERE rus_name = 'Сумма'")),
              QStringLiteral("summa"));
}

TEST(DemoDatabase, BuiltBesideTheProgramInWalMode) {
    TODBCEnvironment env;
    TODBCConnection conn;
    conn.SetODBCEnvironment(&env);
    conn.SetConnectionMethod(cmDriverConnect);
    conn.SetConnectionString(test::SqliteConnectionString(QStringLiteral(PLATDOC_DEMO_DB)));
    conn.Connect();
    // WAL mode is stored in the database file, so a new connection sees it without setting it.
    EXPECT_EQ(test::QueryText(conn, QStringLiteral("PRAGMA journal_mode")), QStringLiteral("wal"));
    ExpectDemoContent(conn);
    // The query-builder metadata of the register of payment orders.
    EXPECT_EQ(test::QueryRows(conn, QStringLiteral("SELECT q.vqb_query_name, o.vqb_table_name "
                                                   "FROM vqb_query q JOIN vqb_query_object qo "
                                                   "ON qo.id_vqb_query = q.id_vqb_query JOIN "
                                                   "vqb_object o ON o.id_vqb_object = "
                                                   "qo.id_vqb_object")),
              QStringList{"Реестр платежных поручений|pp"});
}

TEST(DemoDatabase, ServerSchemaTakesTheDemoOrders) {
    const QString connStr = test::PostgresConnectionString();
    if (connStr.isEmpty()) {
        GTEST_SKIP() << "PLATDOC_PG_CONNSTR is not set";
    }
    TODBCEnvironment env;
    TODBCConnection conn;
    conn.SetODBCEnvironment(&env);
    conn.SetConnectionMethod(cmDriverConnect);
    conn.SetConnectionString(connStr);
    conn.Connect();
    // A schema of its own keeps the test apart from every other one on the server.
    const QString schema =
        QStringLiteral("platdoc_demo_%1").arg(QCoreApplication::applicationPid());
    // Clears what an earlier process with the same number may have left behind.
    test::ExecDirect(conn, QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
    test::ExecDirect(conn, QStringLiteral("CREATE SCHEMA %1").arg(schema));
    // The scripts use unqualified names, which from here on resolve to this schema.
    test::ExecDirect(conn, QStringLiteral("SET search_path TO %1").arg(schema));
    // The order matters: the tables must exist before the demo rows are inserted. The rows come
    // from the SQLite script, so its statements have to be valid on both databases.
    for (const QString& file :
         {QStringLiteral("postgresql/schema.sql"), QStringLiteral("sqlite/demo.sql")}) {
        for (const QString& statement :
             SqlScriptFileStatements(QStringLiteral(PLATDOC_SQL_DIR "/") + file)) {
            test::ExecDirect(conn, statement);
        }
    }
    ExpectDemoContent(conn);
    // The key is assigned by the server and grows.
    test::ExecDirect(conn, QStringLiteral("INSERT INTO Platechky (PlatNum) VALUES ('99')"));
    // The number follows from the rows demo.sql inserts and changes with them.
    EXPECT_EQ(test::QueryText(conn, QStringLiteral("SELECT Max(id) FROM Platechky")),
              QStringLiteral("6"));
    // Failed expectations above do not end the test, so the schema is dropped after them too.
    test::ExecDirect(conn, QStringLiteral("DROP SCHEMA %1 CASCADE").arg(schema));
}

}  // namespace
}  // namespace platdoc
