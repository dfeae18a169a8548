/*
 * Runs UpgradeSchema on real databases, once for each kind that DatabaseKinds() returns, and
 * checks what it changes, keeps, backs up and refuses. For every test the fixture builds a
 * database of the first version with two orders and records their stored values in Before; a test
 * then upgrades it and compares a new Snapshot with that record. Tests that need another starting
 * point create their own TTestSchema beside Db. SchemaDescription turns a whole schema into text
 * lines, so that an upgraded database can be compared with one made from the schema files.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "DateTime.h"
#include "ODBCConn.h"
#include "ODBCEnvr.h"
#include "ODBCStmt.h"
#include "OrderColumns.h"
#include "OrderHistory.h"
#include "PlatDoc.h"
#include "SchemaUpgrade.h"
#include "ScriptedPrompt.h"
#include "TestSchema.h"

namespace platdoc {
namespace {

// QFile::permissions also reports bits for the current user, which are none of these nine. Masking
// with kAnyone drops them, so that a comparison sees just the owner, group and other bits.
const QFile::Permissions kAnyone = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                   QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                                   QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;

// The first column of every row of a query on a database of its own connection.
QStringList Query(const QString& connectionString, const QString& sql) {
    // The statement uses the connection and the connection the environment. Declared in this order
    // they are destroyed in reverse, so nothing outlives what it depends on.
    TODBCEnvironment env;
    TODBCConnection conn;
    conn.SetODBCEnvironment(&env);
    conn.SetConnectionMethod(cmDriverConnect);
    conn.SetConnectionString(connectionString);
    TODBCStatement statement;
    statement.SetODBCConnection(&conn);
    // The dialect is fixed because the callers pass only backup copies, which are SQLite files.
    return TSchemaStepContext(sdSqlite, statement).Column(sql);
}

// A database of the first, unversioned 24-column table with orders whose values are awkward to
// copy: quotes, Cyrillic, NULLs, a 15-digit amount, a text stored in a date column.
class SchemaUpgrade : public ::testing::TestWithParam<QString> {
  protected:
    void SetUp() override {
        Db = std::make_unique<test::TTestSchema>(GetParam());
        Db->RunScript(test::FixturePath(Db->IsPostgres() ? "schema-v1/postgresql.sql"
                                                         : "schema-v1/sqlite.sql"));
        // {d '...'} is the ODBC escape for a date, which lets the same statement run on both
        // databases. The doubled single quotes store one quote each.
        Db->Exec(QStringLiteral(
            "INSERT INTO Platechky (PlatNum, PlatDate, summa, vid, description, Inn_debet, "
            "Name_debet, kod, Srok_plat, Ocher_plat) VALUES ('1', {d '1998-05-12'}, "
            "'9999999999999.99', 'почтой', 'Оплата ''по счету'' № 17; ёЁ', '7701234567', "
            "'ООО \"Ромашка\"', '', {d '1998-05-15'}, '06')"));
        // Every column not named here stays NULL, which gives the snapshot its NULL values.
        Db->Exec(QStringLiteral("INSERT INTO Platechky (PlatNum, summa) VALUES ('10', '0.10')"));
        // A deleted last row: the next key must not reuse its number.
        Db->Exec(QStringLiteral("INSERT INTO Platechky (PlatNum) VALUES ('gone')"));
        // The two orders kept have the keys 1 and 2 and the deleted one had 3, so the next insert
        // has to get 4.
        Db->Exec(QStringLiteral("DELETE FROM Platechky WHERE PlatNum = 'gone'"));
        // Taken last, so that it holds the two remaining rows just as they are before any upgrade.
        Before = Snapshot();
    }

    // Every stored value of the 24 columns in its exact stored form (SQLite: type and bytes).
    QString SnapshotQuery() const {
        // The query names the old columns only, so the same text works before and after new
        // columns are added. In SQLite the text "A" reads "text:41" and a NULL reads "null:", so a
        // value whose type changed shows up even if it prints alike. On PostgreSQL a NULL would
        // turn the whole joined row into NULL, hence the coalesce. Sorting by id keeps the rows
        // comparable.
        QStringList parts;
        for (const QString& column : test::OldOrderColumns) {
            parts << (Db->IsPostgres()
                          ? QStringLiteral("coalesce(CAST(%1 AS TEXT), '<NULL>')").arg(column)
                          : QStringLiteral("typeof(%1) || ':' || hex(%1)").arg(column));
        }
        return QStringLiteral("SELECT ") + parts.join(QStringLiteral(" || '|' || ")) +
               QStringLiteral(" FROM Platechky ORDER BY id");
    }
    QStringList Snapshot() const { return Db->Column(SnapshotQuery()); }

    // SQLite keeps the number in the file itself and gives 0 when none was ever set. On PostgreSQL
    // it is a row of platdoc_schema, a table the old database does not have, so call this there
    // only after an upgrade.
    int StoredVersion() {
        return Db
            ->Column(Db->IsPostgres() ? QStringLiteral("SELECT version FROM platdoc_schema")
                                      : QStringLiteral("PRAGMA user_version"))
            .value(0)
            .toInt();
    }

    // PostgreSQL folds unquoted names to lower case, so its catalogue must be asked for
    // 'platechky'. The current_schema() condition leaves out tables of the same name in other
    // schemas.
    int ColumnCount() const {
        return Db
            ->Column(Db->IsPostgres()
                         ? QStringLiteral("SELECT count(*) FROM information_schema.columns "
                                          "WHERE table_schema = current_schema() AND "
                                          "table_name = 'platechky'")
                         : QStringLiteral("SELECT count(*) FROM pragma_table_info("
                                          "'Platechky')"))
            .value(0)
            .toInt();
    }

    QString SqliteFile() const {
        const QString text = Db->ConnectionString();
        // 9 is the length of "Database=". In "Driver=SQLite3;Database=/t/a.db;" the key is found
        // at 15, the path starts at 24 and the semicolon is at 31, so 7 characters are taken. The
        // path must be followed by a semicolon.
        const int start = text.indexOf(QStringLiteral("Database=")) + 9;
        return text.mid(start, text.indexOf(QLatin1Char(';'), start) - start);
    }
    // Gives bare file names without their directory. The pattern also matches unfinished copies
    // such as "x.bak-20260101.part-5", so an expected count covers leftovers as well. Only for
    // SQLite, where the database is a file.
    QStringList Backups() const {
        const QFileInfo file(SqliteFile());
        return QDir(file.path()).entryList({file.fileName() + QStringLiteral(".bak-*")});
    }

    std::unique_ptr<test::TTestSchema> Db;
    // The rows as SetUp left them; tests compare against it and do not change it.
    QStringList Before;
};

TEST_P(SchemaUpgrade, OldTableGetsTheNewColumnsAndKeepsEveryRow) {
    const TSchemaUpgradeResult result = UpgradeSchema(Db->ConnectionString());
    EXPECT_TRUE(result.Checked);
    // The unversioned table counts as version 1.
    EXPECT_EQ(result.FromVersion, 1);
    EXPECT_EQ(result.ToVersion, ProgramSchemaVersion());
    EXPECT_EQ(StoredVersion(), ProgramSchemaVersion());
    EXPECT_EQ(Snapshot(), Before);
    // Both old orders must hold NULL in every added column, hence the count of 2.
    for (const QString& column : test::NewOrderColumns) {
        EXPECT_EQ(
            Db->Column(
                QStringLiteral("SELECT count(*) FROM Platechky WHERE %1 IS NULL").arg(column)),
            QStringList{"2"})
            << column.toStdString();
    }

    // Old orders load with the new fields empty; a 25-digit UIN and the new fields are stored.
    TPlatDocOne doc(Db->ConnectionString());
    // The smallest id belongs to the first order inserted, the one with PlatNum "1".
    doc.id().SetValue(Db->Column(QStringLiteral("SELECT min(id) FROM Platechky")).value(0).toInt());
    doc.Load();
    EXPECT_EQ(doc.PlatNum().GetValue(), QStringLiteral("1"));
    EXPECT_EQ(doc.Kpp_debet().GetValue(), QString());
    // The first version declares kod as VARCHAR(20), and PostgreSQL refuses a longer value, so
    // storing 25 digits proves that the column was widened there.
    doc.kod().SetValue(QStringLiteral("1234567890123456789012345"));
    doc.Kpp_debet().SetValue(QStringLiteral("773601001"));
    doc.Date_doc().SetValue(QStringLiteral("0"));
    doc.Update(-1);
    // Cleared in the object before loading, so that the value checked next must have come from the
    // database and not from the assignment above.
    doc.kod().SetValue(QString());
    doc.Load();
    EXPECT_EQ(doc.kod().GetValue(), QStringLiteral("1234567890123456789012345"));
    EXPECT_EQ(doc.Kpp_debet().GetValue(), QStringLiteral("773601001"));
    EXPECT_EQ(doc.Date_doc().GetValue(), QStringLiteral("0"));
    // The history came with the upgrade (on the server its triggers write it).
    QStringList changed;
    for (const TOrderHistoryEntry& entry :
         ReadOrderHistory(Db->ConnectionString(), doc.id().Value())) {
        changed << entry.Action + QLatin1Char(' ') + entry.Field;
    }
    // The whole list is compared: one entry for each changed field, in this order, and none for
    // fields such as PlatNum that kept their values.
    EXPECT_EQ(changed,
              (QStringList{QStringLiteral("update kod"), QStringLiteral("update kpp_debet"),
                           QStringLiteral("update date_doc")}));

    TPlatDocOne added(Db->ConnectionString());
    added.PlatNum().SetValue(QStringLiteral("11"));
    added.Insert(-1);
    EXPECT_EQ(added.id().Value(), 4) << "the deleted row's key stays used";

    // The BIK directory's table is there, empty, and the list reads the bank's columns.
    EXPECT_EQ(Db->Column(QStringLiteral("SELECT count(*) FROM banks")), QStringList{"0"});
    TPlatDocList list(Db->ConnectionString());
    // The wide period keeps the dates from narrowing the list; what counts is that its query finds
    // every table and column it names.
    list.SetPeriodStart(EncodeDate(1990, 1, 1));
    list.SetPeriodEnd(EncodeDate(2100, 1, 1));
    EXPECT_NO_THROW(list.Load());

    // The register's query-builder metadata came with the upgrade.
    EXPECT_EQ(Db->Column(QStringLiteral("SELECT vqb_query_name FROM vqb_query")),
              QStringList{QStringLiteral("Реестр платежных поручений")});
    EXPECT_EQ(Db->Column(QStringLiteral("SELECT count(*) FROM vqb_field")), QStringList{"9"});
}

TEST_P(SchemaUpgrade, MetadataAlreadyThereIsNotAddedTwice) {
    // The first upgrade puts the metadata in place; without it the second one would have nothing
    // to duplicate.
    ASSERT_TRUE(UpgradeSchema(Db->ConnectionString()).Checked);
    // A database of version 3 that was made with the metadata scripts, as the demo database was;
    // the later versions' tables are not there yet.
    Db->Exec(QStringLiteral("DROP TABLE recipients"));
    // Only the number is set back, the metadata rows stay. The steps after version 3 therefore
    // meet rows that already exist, and adding them again without a check would double the counts
    // below, 1 to 2 and 7 to 14, or break on a key.
    Db->Exec(Db->IsPostgres() ? QStringLiteral("UPDATE platdoc_schema SET version = 3")
                              : QStringLiteral("PRAGMA user_version = 3"));
    const TSchemaUpgradeResult result = UpgradeSchema(Db->ConnectionString());
    EXPECT_EQ(result.FromVersion, 3);
    EXPECT_EQ(StoredVersion(), ProgramSchemaVersion());
    EXPECT_EQ(Db->Column(QStringLiteral("SELECT count(*) FROM vqb_query")), QStringList{"1"});
    EXPECT_EQ(Db->Column(QStringLiteral("SELECT count(*) FROM vqb_query_field")), QStringList{"7"});
}

// The upgrade fills the known recipients once from the orders: each set of requisites once,
// missing values as empty texts, orders without a recipient's name left out.
TEST_P(SchemaUpgrade, RecipientsOfTheOldOrdersAreKnownOnce) {
    // Two orders with the same requisites must end up as one recipient.
    for (int i = 0; i < 2; ++i) {
        Db->Exec(QStringLiteral(
            "INSERT INTO Platechky (PlatNum, Inn_credit, Name_credit, Acc_credit) VALUES ('r', "
            "'7809876543', 'ЗАО \"Василек\"', '40702810200000005678')"));
    }
    // This order has only a name; its other requisites are NULL.
    Db->Exec(QStringLiteral("INSERT INTO Platechky (PlatNum, Name_credit) VALUES ('r', 'Д''Арт')"));
    // An empty name must be left out just like the NULL names of the two orders from SetUp.
    Db->Exec(QStringLiteral("INSERT INTO Platechky (PlatNum, Name_credit) VALUES ('r', '')"));
    ASSERT_EQ(UpgradeSchema(Db->ConnectionString()).ToVersion, ProgramSchemaVersion());
    // Joining with || gives NULL as soon as one part is NULL. The line with a name and four bare
    // separators can therefore only appear if the missing requisites were stored as empty texts.
    EXPECT_EQ(Db->Column(QStringLiteral(
                  "SELECT Name_credit || '|' || Inn_credit || '|' || Kpp_credit || '|' || "
                  "Acc_credit || '|' || BIK_bank_credit FROM recipients ORDER BY Name_credit")),
              (QStringList{QStringLiteral("Д'Арт||||"),
                           QStringLiteral("ЗАО \"Василек\"|7809876543||40702810200000005678|")}));
}

TEST_P(SchemaUpgrade, SqliteFileIsCopiedBesideItselfFirst) {
    if (Db->IsPostgres()) {
        GTEST_SKIP() << "a server database is backed up by its administrator";
    }
    const TSchemaUpgradeResult result = UpgradeSchema(Db->ConnectionString());
    // The copy's name is the database's own with ".bak-" and the day as eight digits, for example
    // "orders.db.bak-20260131".
    const QString expected = SqliteFile() + QStringLiteral(".bak-") +
                             QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    EXPECT_EQ(result.BackupFile, expected);
    // Exactly one match also means that no unfinished part was left beside the copy.
    EXPECT_EQ(Backups().size(), 1);
    // The copy is the old database: unversioned, its rows as they were, for its owner alone.
    const QString copy = test::SqliteConnectionString(expected);
    // Version 0 shows that the copy was taken before the upgrade wrote its number.
    EXPECT_EQ(Query(copy, QStringLiteral("PRAGMA user_version")), QStringList{"0"});
    EXPECT_EQ(Query(copy, SnapshotQuery()), Before);
    EXPECT_EQ(QFile::permissions(expected) & kAnyone, QFile::ReadOwner | QFile::WriteOwner);
}

// The disk runs full while the copy is written (a file size limit plays it): no backup is left,
// neither whole nor cut, and the database is not upgraded; the part a killed start left behind
// is cleared. The next start's backup is whole.
TEST_P(SchemaUpgrade, BackupCutShortLeavesNoFileAndNoUpgrade) {
    if (Db->IsPostgres()) {
        GTEST_SKIP() << "a server database is backed up by its administrator";
    }
    Db->Exec(QStringLiteral("CREATE TABLE filler (b BLOB)"));
    // 400000 bytes make the database larger than the 131072 bytes allowed below, so its copy
    // cannot be completed.
    Db->Exec(QStringLiteral("INSERT INTO filler VALUES (randomblob(400000))"));
    // The name fits the pattern of Backups(), so the empty list expected later proves that this
    // file was removed too.
    const QString stale = SqliteFile() + QStringLiteral(".bak-20260101.part-999999999");
    {
        QFile part(stale);
        ASSERT_TRUE(part.open(QIODevice::WriteOnly));
        part.write("half a copy");
    }
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    // By default SIGXFSZ ends the process when a write passes the limit. Ignored, it lets the
    // write fail with an error, as on a full disk, which the upgrade can then report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    // Only the soft limit is lowered. The hard one keeps its value, so a process without
    // privileges can raise the limit again afterwards.
    small.rlim_cur = 128 * 1024;
    ::setrlimit(RLIMIT_FSIZE, &small);
    QString message;
    try {
        // If nothing is thrown, message stays empty and the check of its beginning fails. There is
        // no FAIL() here because it would return from the test before the limit and the signal
        // handling are restored.
        UpgradeSchema(Db->ConnectionString());
    } catch (const ESchemaError& e) {
        message = e.Message();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    // Limit and signal handling belong to the whole test process, so both are put back before the
    // checks and the second upgrade write anything.
    std::signal(SIGXFSZ, previous);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Не удалось сохранить копию базы данных \"") +
                                   SqliteFile() +
                                   QStringLiteral("\" перед обновлением; база "
                                                  "данных не изменена.")))
        << message.toStdString();
    EXPECT_EQ(Backups(), QStringList()) << "the stale part is gone, no new one is there";
    // The number and the rows together show that the upgrade stopped at the failed copy, before
    // its first step.
    EXPECT_EQ(StoredVersion(), 0);
    EXPECT_EQ(Snapshot(), Before);

    const TSchemaUpgradeResult result = UpgradeSchema(Db->ConnectionString());
    EXPECT_EQ(Backups(), QStringList{QFileInfo(result.BackupFile).fileName()});
    // The full length of the large value, read from the copy itself, shows that this backup was
    // not cut.
    EXPECT_EQ(Query(test::SqliteConnectionString(result.BackupFile),
                    QStringLiteral("SELECT length(b) FROM filler")),
              QStringList{"400000"});
}

TEST_P(SchemaUpgrade, SecondStartFindsNothingToDo) {
    UpgradeSchema(Db->ConnectionString());
    const QStringList upgraded = Snapshot();
    // The server has no database file to look beside, so the list is simply left empty there.
    const QStringList backups = Db->IsPostgres() ? QStringList() : Backups();

    const TSchemaUpgradeResult again = UpgradeSchema(Db->ConnectionString());
    EXPECT_TRUE(again.Checked);
    // Equal from and to versions mean that no step ran, while Checked still says that the database
    // was looked at.
    EXPECT_EQ(again.FromVersion, ProgramSchemaVersion());
    EXPECT_EQ(again.ToVersion, ProgramSchemaVersion());
    EXPECT_TRUE(again.BackupFile.isEmpty());
    EXPECT_EQ(Snapshot(), upgraded);
    if (!Db->IsPostgres()) {
        EXPECT_EQ(Backups(), backups) << "no second copy";
    }
}

TEST_P(SchemaUpgrade, NewerDatabaseIsRefusedUntouched) {
    UpgradeSchema(Db->ConnectionString());
    // One above the program's own version is the smallest number that has to be refused.
    const int newer = ProgramSchemaVersion() + 1;
    Db->Exec(Db->IsPostgres() ? QStringLiteral("UPDATE platdoc_schema SET version = %1").arg(newer)
                              : QStringLiteral("PRAGMA user_version = %1").arg(newer));
    const QStringList backups = Db->IsPostgres() ? QStringList() : Backups();
    const QStringList rows = Snapshot();

    // Has to exist before the call, since it records the message that would otherwise be shown to
    // the user.
    ScopedScriptedPrompt prompt;
    EXPECT_FALSE(UpgradeSchemaShowingErrors(Db->ConnectionString()));
    // Stops the test if no message came, because the lines below read the first entry.
    ASSERT_EQ(prompt->History().size(), 1u);
    EXPECT_EQ(prompt->History()[0].Kind, PromptKind::Error);
    EXPECT_EQ(prompt->History()[0].Text,
              QStringLiteral("База данных платежных поручений создана более новой версией "
                             "программы (версия базы %1, эта программа знает версии до %2). "
                             "Установите новую версию программы; база данных не изменена.")
                  .arg(newer)
                  .arg(ProgramSchemaVersion()));
    // The higher number must stay: writing the program's own would make the database pass as an
    // older one at the next start.
    EXPECT_EQ(StoredVersion(), newer);
    EXPECT_EQ(Snapshot(), rows);
    if (!Db->IsPostgres()) {
        EXPECT_EQ(Backups(), backups);
    }
}

TEST_P(SchemaUpgrade, FailedStepLeavesTheOldTableAsItWas) {
    // One of the new columns already there: the step's ALTER fails half-way.
    Db->Exec(QStringLiteral("ALTER TABLE Platechky ADD COLUMN OKTMO VARCHAR(11)"));
    try {
        UpgradeSchema(Db->ConnectionString());
        // FAIL() records the failure and returns, so the checks after the try block run only when
        // the upgrade threw.
        FAIL() << "the upgrade succeeded";
    } catch (const ESchemaError& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral(
            "Не удалось обновить базу данных платежных поручений до версии 2; она осталась "
            "прежней.")))
            << e.Message().toStdString();
    }
    // The one extra column is the OKTMO added above, so 24 old columns make 25. Any further column
    // would be left from the half-finished step.
    EXPECT_EQ(ColumnCount(), test::OldOrderColumns.size() + 1)
        << "the columns added before the failure are rolled back";
    // The two databases answer different questions with the same "0": on PostgreSQL that the
    // version table does not exist, in SQLite that the number was never set.
    EXPECT_EQ(Db->IsPostgres() ? Db->Column(QStringLiteral(
                                     "SELECT count(*) FROM information_schema.tables WHERE "
                                     "table_schema = current_schema() AND table_name = "
                                     "'platdoc_schema'"))
                               : Db->Column(QStringLiteral("PRAGMA user_version")),
              QStringList{"0"});
    EXPECT_EQ(Snapshot(), Before);
}

TEST_P(SchemaUpgrade, NewDatabaseIsAtTheProgramsVersion) {
    // A second database beside the fixture's, because Db already holds the old table.
    test::TTestSchema fresh(GetParam());
    fresh.CreatePlatechky();
    const TSchemaUpgradeResult result = UpgradeSchema(fresh.ConnectionString());
    EXPECT_TRUE(result.Checked);
    EXPECT_EQ(result.FromVersion, ProgramSchemaVersion());
    // With no step to run there is nothing to protect, so no copy is made.
    EXPECT_TRUE(result.BackupFile.isEmpty());
}

TEST_P(SchemaUpgrade, DatabaseWithoutTheTableIsLeftAlone) {
    test::TTestSchema empty(GetParam());
    // Checked is false when the orders table is missing. The empty list of tables then shows that
    // the upgrade did not create any, not even one for its version.
    EXPECT_FALSE(UpgradeSchema(empty.ConnectionString()).Checked);
    EXPECT_TRUE(empty
                    .Column(empty.IsPostgres()
                                ? QStringLiteral("SELECT table_name FROM information_schema."
                                                 "tables WHERE table_schema = current_schema()")
                                : QStringLiteral("SELECT name FROM sqlite_master"))
                    .isEmpty());
}

// What a database's schema consists of, one line per table, column, index and table's row count,
// in a fixed order: two databases of the same schema give the same lines.
QStringList SchemaDescription(test::TTestSchema& db) {
    QStringList lines;
    // Names beginning with sqlite_ belong to SQLite itself, such as the table behind
    // AUTOINCREMENT, and are no part of the schema described. Sorting by lower(name) makes the
    // order independent of the case in which a script wrote the name.
    const QStringList tables = db.Column(
        db.IsPostgres()
            ? QStringLiteral("SELECT table_name FROM information_schema.tables WHERE "
                             "table_schema = current_schema() AND table_type = 'BASE TABLE' "
                             "ORDER BY table_name")
            : QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT "
                             "LIKE 'sqlite_%' ORDER BY lower(name)"));
    for (const QString& table : tables) {
        lines << QStringLiteral("table %1").arg(table);
    }
    lines << db.Column(
        db.IsPostgres()
            ? QStringLiteral(
                  "SELECT 'column ' || table_name || '.' || column_name || ' ' || data_type || "
                  "coalesce('(' || character_maximum_length || ')', '') || coalesce(' ' || "
                  "numeric_precision || ',' || numeric_scale, '') || ' null=' || is_nullable || "
                  "' identity=' || is_identity || ' default=' || coalesce(column_default, '') "
                  "FROM information_schema.columns WHERE table_schema = current_schema() ORDER "
                  "BY table_name, ordinal_position")
            : QStringLiteral(
                  "SELECT 'column ' || m.name || '.' || p.name || ' ' || p.type || ' notnull=' || "
                  "p.\"notnull\" || ' default=' || coalesce(p.dflt_value, '') || ' pk=' || p.pk "
                  "FROM sqlite_master m, pragma_table_info(m.name) p WHERE m.type = 'table' AND "
                  "m.name NOT LIKE 'sqlite_%' ORDER BY lower(m.name), p.cid"));
    lines << db.Column(
        db.IsPostgres()
            ? QStringLiteral("SELECT 'index ' || tablename || ': ' || regexp_replace(indexdef, "
                             "' ON \\S+\\.', ' ON ') FROM pg_indexes WHERE schemaname = "
                             "current_schema() ORDER BY tablename, indexname")
            : QStringLiteral(
                  "SELECT 'index ' || m.name || ': ' || i.name || ' unique=' || i.\"unique\" || "
                  "' origin=' || i.origin || ' (' || (SELECT group_concat(c.name) FROM (SELECT "
                  "name FROM pragma_index_info(i.name) ORDER BY seqno) c) || ')' FROM "
                  "sqlite_master m, pragma_index_list(m.name) i WHERE m.type = 'table' ORDER BY "
                  "lower(m.name), i.name"));
    // Row counts bring in the metadata, whose rows the schema must contain as well as its tables.
    for (const QString& table : tables) {
        lines << QStringLiteral("rows %1: %2")
                     .arg(table,
                          db.Column(QStringLiteral("SELECT count(*) FROM ") + table).value(0));
    }
    return lines;
}

// The lines of one description missing from the other, marked "-" (only in `expected`) and "+".
QString DescriptionDifference(const QStringList& expected, const QStringList& actual) {
    // Serves only the failure message. A column whose type differs appears twice, once with each
    // mark. Lines are looked up regardless of position, so lists that differ just in order give an
    // empty text; the equality check of the caller decides.
    QStringList difference;
    for (const QString& line : expected) {
        if (!actual.contains(line)) {
            difference << QStringLiteral("- ") + line;
        }
    }
    for (const QString& line : actual) {
        if (!expected.contains(line)) {
            difference << QStringLiteral("+ ") + line;
        }
    }
    return difference.join(QLatin1Char('\n'));
}

// The schema files are the one source of a new database: it holds every table, column, index and
// row of metadata that a database upgraded step by step from the first version holds.
TEST_P(SchemaUpgrade, SchemaFileGivesWhatTheUpgradeGives) {
    // Neither database gets any orders. With Db and its two orders the row counts of Platechky
    // would differ, 2 against 0.
    test::TTestSchema upgraded(GetParam());
    upgraded.RunScript(test::FixturePath(upgraded.IsPostgres() ? "schema-v1/postgresql.sql"
                                                               : "schema-v1/sqlite.sql"));
    ASSERT_EQ(UpgradeSchema(upgraded.ConnectionString()).ToVersion, ProgramSchemaVersion());
    test::TTestSchema fresh(GetParam());
    fresh.CreatePlatechky();
    // A starting version equal to the program's shows that no step touched this database, so its
    // description is what the schema files alone produce.
    ASSERT_EQ(UpgradeSchema(fresh.ConnectionString()).FromVersion, ProgramSchemaVersion());

    QStringList upgradedLines = SchemaDescription(upgraded);
    if (!upgraded.IsPostgres()) {
        // SQLite cannot change a column's declared type in place and holds any length in a
        // VARCHAR, so an upgraded file keeps the first version's width of kod.
        upgradedLines.replaceInStrings(QStringLiteral("column Platechky.kod VARCHAR(20) "),
                                       QStringLiteral("column Platechky.kod VARCHAR(25) "));
    }
    const QStringList freshLines = SchemaDescription(fresh);
    EXPECT_EQ(upgradedLines, freshLines)
        << "- upgraded only, + schema file only:\n"
        << DescriptionDifference(upgradedLines, freshLines).toStdString();
    // Equal lists would also pass if both databases lacked the metadata; this rules that out.
    EXPECT_TRUE(freshLines.contains(QStringLiteral("rows vqb_query: 1")));
}

// Each kind's text becomes the last part of the test names, so a failure tells which database it
// happened on.
INSTANTIATE_TEST_SUITE_P(Drivers, SchemaUpgrade, ::testing::ValuesIn(test::DatabaseKinds()),
                         [](const auto& info) { return info.param.toStdString(); });

}  // namespace
}  // namespace platdoc
