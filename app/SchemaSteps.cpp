// The steps of the schema upgrade, oldest first. sql/*/schema.sql create a new database at the
// last version directly.
#include "SchemaUpgrade.h"

#include <QRegularExpression>

#include "QueryBuilderMetadata.h"
#include "SchemaScripts.h"
#include "SqlScript.h"

namespace platdoc {

namespace {

// A table of that (lower-case) name in the database or the schema searched first.
bool TableExists(TSchemaStepContext& context, const QString& name) {
    const QStringList found = context.Column(
        context.Dialect() == sdSqlite
            ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                             "name = '%1' COLLATE NOCASE")
                  .arg(name)
            : QStringLiteral("SELECT CASE WHEN to_regclass('%1') IS NULL THEN 0 ELSE 1 END")
                  .arg(name));
    return found.value(0).toInt() > 0;
}

// An index of that name in the database or the schema searched first. Index names are the
// program's own.
bool IndexExists(TSchemaStepContext& context, const QString& name) {
    const QStringList found = context.Column(
        context.Dialect() == sdSqlite
            ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND "
                             "name = '%1' COLLATE NOCASE")
                  .arg(name)
            : QStringLiteral("SELECT CASE WHEN to_regclass('%1') IS NULL THEN 0 ELSE 1 END")
                  .arg(name.toLower()));
    return found.value(0).toInt() > 0;
}

// A database made from the schema files and then marked older holds the column already. Table
// and column names are the program's own.
void AddColumnIfMissing(TSchemaStepContext& context, const QString& table, const QString& column,
                        const QString& type) {
    const QStringList found = context.Column(
        context.Dialect() == sdSqlite
            ? QStringLiteral("SELECT count(*) FROM pragma_table_info('%1') WHERE name = '%2' "
                             "COLLATE NOCASE")
                  .arg(table, column)
            : QStringLiteral("SELECT count(*) FROM information_schema.columns WHERE "
                             "table_schema = current_schema() AND table_name = '%1' AND "
                             "column_name = '%2'")
                  .arg(table.toLower(), column.toLower()));
    if (found.value(0).toInt() == 0) {
        context.Exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(table, column, type));
    }
}

// Version 2: the requisites of today's payment order (KPPs, the tax and budget fields 101,
// 104-109), and the code "Код" wide enough for a 25-digit UIN. Old orders keep their values and
// have the new fields empty.
void AddCurrentRequisites(TSchemaStepContext& context) {
    static const std::pair<const char*, const char*> columns[] = {
        {"Kpp_debet", "VARCHAR(9)"},     {"Kpp_credit", "VARCHAR(9)"},
        {"Status_sost", "VARCHAR(2)"},   {"KBK", "VARCHAR(20)"},
        {"OKTMO", "VARCHAR(11)"},        {"Osn_plat", "VARCHAR(2)"},
        {"Nalog_period", "VARCHAR(10)"}, {"Nom_doc", "VARCHAR(15)"},
        {"Date_doc", "VARCHAR(10)"},
    };
    for (const auto& [name, type] : columns) {
        context.Exec(QStringLiteral("ALTER TABLE Platechky ADD COLUMN %1 %2")
                         .arg(QLatin1String(name), QLatin1String(type)));
    }
    // SQLite keeps any length in a VARCHAR column; PostgreSQL holds kod to its declared width.
    if (context.Dialect() == sdPostgres) {
        const QStringList width = context.Column(QStringLiteral(
            "SELECT character_maximum_length FROM information_schema.columns WHERE "
            "table_schema = current_schema() AND table_name = 'platechky' AND column_name = "
            "'kod'"));
        if (!width.isEmpty() && !width.first().isEmpty() && width.first().toInt() < 25) {
            context.Exec(QStringLiteral("ALTER TABLE Platechky ALTER COLUMN kod TYPE VARCHAR(25)"));
        }
    }
}

// Version 3: the bank's answer to an order (its status and the day the statement shows it
// debited) and the table of the BIK directory.
void AddBankExchange(TSchemaStepContext& context) {
    context.Exec(QStringLiteral("ALTER TABLE Platechky ADD COLUMN Status_bank VARCHAR(20)"));
    context.Exec(QStringLiteral("ALTER TABLE Platechky ADD COLUMN Date_spisano DATE"));
    context.Exec(
        QStringLiteral("CREATE TABLE banks (BIK VARCHAR(9) PRIMARY KEY, Name VARCHAR(160), "
                       "Settlement VARCHAR(80), Corr_account VARCHAR(20), Active INTEGER)"));
}

// Version 4: the query-builder metadata that the register of payment orders is built from (the
// part of sql/*/schema.sql between its markers). A database whose metadata was loaded by hand
// before the version said so holds it already and is left as it is.
void AddQueryBuilderMetadata(TSchemaStepContext& context) {
    if (TableExists(context, QStringLiteral("vqb_query"))) {
        return;
    }
    const QString script =
        QString::fromUtf8(context.Dialect() == sdSqlite ? kQueryBuilderMetadataSqlite
                                                        : kQueryBuilderMetadataPostgres);
    for (const QString& statement : SqlScriptStatements(script)) {
        context.Exec(statement);
    }
}

// Version 5: the day an order went to the bank, beside its status "Отправлено". Orders sent
// before keep no status and stay unprotected.
void AddSentDate(TSchemaStepContext& context) {
    AddColumnIfMissing(context, QStringLiteral("Platechky"), QStringLiteral("Date_otpravleno"),
                       QStringLiteral("DATE"));
}

// Version 6: the recipients of the orders in a table of their own, so that the order window's
// completion reads a few hundred rows instead of every order. Filled here once from the orders;
// saves keep it up to date.
void AddRecipients(TSchemaStepContext& context) {
    context.Exec(QStringLiteral(
        "CREATE TABLE recipients (Inn_credit VARCHAR(12) NOT NULL, Kpp_credit VARCHAR(9) NOT "
        "NULL, Name_credit VARCHAR(160) NOT NULL, Acc_credit VARCHAR(20) NOT NULL, "
        "Name_bank_credit VARCHAR(160) NOT NULL, BIK_bank_credit VARCHAR(9) NOT NULL, "
        "Acc_bank_credit VARCHAR(20) NOT NULL)"));
    context.Exec(QStringLiteral(
        "CREATE UNIQUE INDEX recipients_requisites ON recipients (Name_credit, Inn_credit, "
        "Kpp_credit, Acc_credit, Name_bank_credit, BIK_bank_credit, Acc_bank_credit)"));
    QStringList values;
    for (const char* column : {"Inn_credit", "Kpp_credit", "Name_credit", "Acc_credit",
                               "Name_bank_credit", "BIK_bank_credit", "Acc_bank_credit"}) {
        values << QStringLiteral("coalesce(%1, '')").arg(QLatin1String(column));
    }
    context.Exec(QStringLiteral("INSERT INTO recipients SELECT DISTINCT ") +
                 values.join(QStringLiteral(", ")) +
                 QStringLiteral(" FROM Platechky WHERE Name_credit <> ''"));
}

// Version 7: the history of every order and its two signatures, with the server's triggers that
// write the history, as schema.sql makes them: its statements that name them.
void AddHistoryAndSignatures(TSchemaStepContext& context) {
    if (TableExists(context, QStringLiteral("order_history"))) {
        return;
    }
    const QString script =
        QString::fromUtf8(context.Dialect() == sdSqlite ? kSchemaSqlite : kSchemaPostgres);
    static const QRegularExpression added(
        QStringLiteral("order_history|order_signatures|platdoc_order_|platdoc_signature_"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString& statement : SqlScriptStatements(script)) {
        if (statement.contains(added)) {
            context.Exec(statement);
        }
    }
}

// Version 8: the restrictions the BIK directory puts on a bank and its accounts. The banks
// imported before have none until the next import.
void AddBankRestrictions(TSchemaStepContext& context) {
    AddColumnIfMissing(context, QStringLiteral("banks"), QStringLiteral("Restrictions"),
                       QStringLiteral("VARCHAR(2000)"));
}

// Version 9: the organisation's own accounts, which new orders take their payer from. A
// database made from the schema files and marked older holds the table already.
void AddOwnAccounts(TSchemaStepContext& context) {
    if (TableExists(context, QStringLiteral("own_accounts"))) {
        return;
    }
    context.Exec(QStringLiteral(
        "CREATE TABLE own_accounts (Row_no INTEGER NOT NULL, Name VARCHAR(160) NOT NULL, Inn "
        "VARCHAR(12) NOT NULL, Kpp VARCHAR(9) NOT NULL, Account VARCHAR(20) NOT NULL, Bank_name "
        "VARCHAR(160) NOT NULL, BIK VARCHAR(9) NOT NULL, Bank_account VARCHAR(20) NOT NULL, "
        "Is_default INTEGER NOT NULL)"));
}

// Version 10: indexes that find a number of a year and the year's highest all-digit number
// without reading the year's orders, as schema.sql makes them.
void AddNumberIndexes(TSchemaStepContext& context) {
    const QString script =
        QString::fromUtf8(context.Dialect() == sdSqlite ? kSchemaSqlite : kSchemaPostgres);
    static const QRegularExpression added(
        QStringLiteral("^CREATE INDEX (Platechky_TrimmedNumber|Platechky_NumericNumber) "));
    for (const QString& statement : SqlScriptStatements(script)) {
        const QRegularExpressionMatch match = added.match(statement);
        // A database made from the schema files and marked older holds them already.
        if (match.hasMatch() && !IndexExists(context, match.captured(1))) {
            context.Exec(statement);
        }
    }
}

}  // namespace

const std::vector<TSchemaStep>& SchemaSteps() {
    static const std::vector<TSchemaStep> steps = {
        {2, AddCurrentRequisites}, {3, AddBankExchange}, {4, AddQueryBuilderMetadata},
        {5, AddSentDate},          {6, AddRecipients},   {7, AddHistoryAndSignatures},
        {8, AddBankRestrictions},  {9, AddOwnAccounts},  {10, AddNumberIndexes},
    };
    return steps;
}

}  // namespace platdoc
