#pragma once

#include <QString>
#include <QStringList>

#include "DateTime.h"
#include "ODBCConn.h"

namespace platdoc {

// The pieces of generated SQL that differ between the servers the generator's queries run on.
// Query texts are written in SQL Server's form; SQL Server and a server the program does not
// know keep that form, SQLite and PostgreSQL get their own.
class TSqlDialect {
  public:
    explicit TSqlDialect(TDBMSKind kind) : FKind(kind) {}

    TDBMSKind Kind() const { return FKind; }
    // SQL Server's form: "#t" temporary tables, "+" concatenation, '05 Jan 2001' dates.
    bool IsSqlServerForm() const { return FKind == dkSqlServer || FKind == dkUnknown; }

    // A date for SQL text: NULL for the zero date; '05 Jan 2001' in SQL Server's form (English
    // months whatever the locale), else '2001-01-05', which SQLite compares as stored text.
    QString DateLiteral(TDateTime date) const;
    // An identifier: [name] in SQL Server's form, else "name"; a dotted name quotes each part.
    QString QuotedIdentifier(const QString& name) const;
    // The parts joined by the string concatenation operator.
    QString Concat(const QStringList& parts) const;
    // A query builder's temporary table "#name": as it is in SQL Server's form, else the quoted
    // identifier "#name", which no real table of the database is called.
    QString TempTable(const QString& name) const;
    // A result column's alias: in SQL Server's form as it is, else quoted so that PostgreSQL
    // keeps its letter case (templates name result columns exactly).
    QString ColumnAlias(const QString& alias) const;

    // Rewrites a statement written for SQL Server into this dialect, outside string literals and
    // comments: [name] brackets become quoted identifiers, "SELECT TOP n" becomes LIMIT n at the
    // end of the statement, "+" next to a string literal becomes "||", and GETDATE(), ISNULL(),
    // LEN() and SUBSTRING() become their equivalents. Anything else is left as it is.
    QString Translate(const QString& statement) const;

  private:
    TDBMSKind FKind;
};

}  // namespace platdoc
