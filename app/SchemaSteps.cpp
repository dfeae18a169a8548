// The steps of the schema upgrade, oldest first. sql/*/schema.sql create a new database at the
// last version directly.
#include "SchemaUpgrade.h"

#include "QueryBuilderMetadata.h"

namespace platdoc {

namespace {

// The statements of a script: comment lines dropped, split where a line ends with ";". The
// scripts carry no ";" at a line's end inside a literal.
QStringList SplitSqlScript(const QString& script) {
    QStringList statements;
    QString current;
    for (const QString& line : script.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1String("--"))) {
            continue;
        }
        current += line + QLatin1Char('\n');
        if (trimmed.endsWith(QLatin1Char(';'))) {
            current = current.trimmed();
            current.chop(1);
            statements.append(current);
            current.clear();
        }
    }
    if (!current.trimmed().isEmpty()) {
        statements.append(current.trimmed());
    }
    return statements;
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
    const QStringList found = context.Column(
        context.Dialect() == sdSqlite
            ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                             "name = 'vqb_query' COLLATE NOCASE")
            : QStringLiteral("SELECT CASE WHEN to_regclass('vqb_query') IS NULL THEN 0 ELSE 1 "
                             "END"));
    if (found.value(0).toInt() > 0) {
        return;
    }
    const QString script =
        QString::fromUtf8(context.Dialect() == sdSqlite ? kQueryBuilderMetadataSqlite
                                                        : kQueryBuilderMetadataPostgres);
    for (const QString& statement : SplitSqlScript(script)) {
        context.Exec(statement);
    }
}

// Version 5: the day an order went to the bank, beside its status "Отправлено". Orders sent
// before keep no status and stay unprotected.
// A database made from the schema files and marked older holds the column already.
void AddSentDate(TSchemaStepContext& context) {
    const QStringList found = context.Column(
        context.Dialect() == sdSqlite
            ? QStringLiteral("SELECT count(*) FROM pragma_table_info('Platechky') WHERE name = "
                             "'Date_otpravleno' COLLATE NOCASE")
            : QStringLiteral("SELECT count(*) FROM information_schema.columns WHERE "
                             "table_schema = current_schema() AND table_name = 'platechky' AND "
                             "column_name = 'date_otpravleno'"));
    if (found.value(0).toInt() == 0) {
        context.Exec(QStringLiteral("ALTER TABLE Platechky ADD COLUMN Date_otpravleno DATE"));
    }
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

// Version 7: the organisation's own accounts, which new orders take their payer from. A
// database made from the schema files and marked older holds the table already.
void AddOwnAccounts(TSchemaStepContext& context) {
    const QStringList found = context.Column(
        context.Dialect() == sdSqlite
            ? QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND "
                             "name = 'own_accounts' COLLATE NOCASE")
            : QStringLiteral("SELECT CASE WHEN to_regclass('own_accounts') IS NULL THEN 0 ELSE "
                             "1 END"));
    if (found.value(0).toInt() > 0) {
        return;
    }
    context.Exec(QStringLiteral(
        "CREATE TABLE own_accounts (Row_no INTEGER NOT NULL, Name VARCHAR(160) NOT NULL, Inn "
        "VARCHAR(12) NOT NULL, Kpp VARCHAR(9) NOT NULL, Account VARCHAR(20) NOT NULL, Bank_name "
        "VARCHAR(160) NOT NULL, BIK VARCHAR(9) NOT NULL, Bank_account VARCHAR(20) NOT NULL, "
        "Is_default INTEGER NOT NULL)"));
}

}  // namespace

const std::vector<TSchemaStep>& SchemaSteps() {
    static const std::vector<TSchemaStep> steps = {
        {2, AddCurrentRequisites}, {3, AddBankExchange}, {4, AddQueryBuilderMetadata},
        {5, AddSentDate},          {6, AddRecipients},   {7, AddOwnAccounts},
    };
    return steps;
}

}  // namespace platdoc
