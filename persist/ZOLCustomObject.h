#pragma once

#include <QStringList>
#include <cstdint>
#include <memory>
#include <vector>

#include "DateTime.h"
#include "Exceptions.h"
#include "MemoryStream.h"
#include "ZOLType.h"

namespace platdoc {

class TODBCEnvironment;
class TODBCConnection;
class TODBCStatement;
class TODBCField;

// Statement kinds of BuildSQL.
enum TZOLSQLKind : std::uint8_t {
    skSelect = 0,
    skInsert = 1,
    skUpdate = 2,
    skDelete = 3,
};

// One image value waiting to be written after the statement that wrote its row.
struct TSubObject {
    int TableIndex = 0;      // into Tables
    int AttributeIndex = 0;  // into Attributes
    QString TableName;
    QString FieldName;  // the image column
    TMemoryStream Stream;
};

// Why an UPDATE found no row to write.
enum TZOLConflictKind { ckRowDeleted, ckRowChanged };

// An UPDATE matched no row: the row is gone, or a column it writes no longer holds the value
// that was loaded (another user saved it meanwhile). Nothing was written.
class EZOLUpdateConflict : public Exception {
  public:
    EZOLUpdateConflict(TZOLConflictKind kind, QString message)
        : Exception(std::move(message)), FKind(kind) {}
    TZOLConflictKind Kind() const { return FKind; }

  private:
    TZOLConflictKind FKind;
};

// Maps registered attribute values to rows of its tables: generates SELECT, INSERT, UPDATE and
// DELETE from the registration and the current values, runs reads on its read connection and
// writes, all-or-nothing, on its write connection. Subclasses register in their constructors.
class TZOLCustomObject {
  public:
    // Creates the environment and both connections (DSN-less, driver connect); nothing connects
    // until first used.
    explicit TZOLCustomObject(const QString& connectionString);
    virtual ~TZOLCustomObject();
    TZOLCustomObject(const TZOLCustomObject&) = delete;
    TZOLCustomObject& operator=(const TZOLCustomObject&) = delete;

    TODBCEnvironment* Environment() const { return FEnvironment.get(); }
    TODBCConnection* ReadConnection() const { return FReadConnection.get(); }
    TODBCConnection* WriteConnection() const { return FWriteConnection.get(); }
    // Holds the result of the last load; windows bind grids and text controls to it.
    TODBCStatement* ReadStatement() const { return FReadStatement.get(); }
    TODBCStatement* WriteStatement() const { return FWriteStatement.get(); }

    QStringList& SelectList() { return FSelectList; }
    QStringList& Tables() { return FTables; }
    QStringList& WhereList() { return FWhereList; }
    // The statement text built last, one line per entry.
    QStringList& SQL() { return FSQL; }
    // Registered values in registration order; not owned.
    std::vector<TZOLType*>& Attributes() { return FAttributes; }
    // The write statements of the current operation, one per table, last table first.
    const std::vector<QStringList>& Statements() const { return FStatements; }
    const std::vector<std::unique_ptr<TSubObject>>& BlobParams() const { return FBlobParams; }
    // Key the database gave the row inserted last; 0 after a failed insert.
    std::int32_t NewId() const { return FNewId; }

    // tables: -1 for every table, n >= 0 for the last n + 1 tables; processed last first.
    // An UPDATE writes a column only while it still holds the value that was loaded; a row it
    // cannot find raises EZOLUpdateConflict.
    virtual void BuildSQL(TZOLSQLKind kind, int tables);
    virtual void Load() {}
    virtual void ReadRow() {}
    virtual void RevertAll();
    virtual void Insert(int tables);
    virtual void Update(int tables);
    virtual void Delete(int tables);

    // Accepts every value: stored value := current value, Modified := false.
    void MarkLoaded();
    // Attributes whose IsChanged holds, after taking bound controls over; booleans never count.
    int CountChanged();
    void ClearBlobParams();
    void AddBlobParam(const QString& tableName, const QString& fieldName,
                      const TMemoryStream& stream, int tableIndex, int attributeIndex);
    // After one executed INSERT or UPDATE: learn the new key (insert) and write a pending image.
    void AfterWrite(bool isUpdate, TODBCStatement* statement);

    // {d 'YYYY-MM-DD'} for a date-time (its time dropped), "NULL" for exactly 0.
    static QString DateLiteral(TDateTime value);
    // A decimal text in SQL form: grouping "," removed, "." written as SQLDecimalSeparator,
    // an empty text as "0".
    static QString DecimalLiteral(const QString& text);
    // The decimal point of generated SQL texts, "." unless set (SQL never follows the locale).
    static QChar SQLDecimalSeparator();
    static void SetSQLDecimalSeparator(QChar separator);
    // The condition that a column still holds the attribute's stored value; a stored empty text,
    // zero or no date also matches NULL, as that is how a NULL column reads.
    static QString LoadedCondition(TZOLType& attribute);
    // The literal of an attribute's current value as generated statements write it (an image
    // writes the placeholder NULL).
    static QString ValueLiteral(TZOLType& attribute);
    // A decimal as a result field gives it, back in the text form with ".": psqlODBC writes
    // NUMERIC values with the C library's LC_NUMERIC decimal point ("," under ru_RU).
    static QString DecimalFromResultText(const QString& text);
    // A string literal with every single quote doubled.
    static QString StringLiteral(const QString& text);

  protected:
    // Runs inside a write's transaction after its statements and before the commit, with the
    // values still as they were loaded (OldValue) and as written (Value), and NewId known: what
    // must be written together with the rows (an order's history). A failure rolls it all back.
    virtual void WriteWithinTransaction(TZOLSQLKind /*kind*/) {}

    // The messages of EZOLUpdateConflict, named after what the rows are.
    virtual QString RowDeletedText() const;
    virtual QString RowChangedText() const;
    // Writes of a subclass that belong with an inserted or updated row, on the write statement
    // inside the row's transaction (a failure rolls the row back too); nothing in the base.
    virtual void WriteWithRow(TODBCStatement& /*statement*/) {}
    // Checks of a subclass inside the row's transaction before the row is written (what other
    // rows hold, read under the transaction's locks); raising one writes nothing.
    virtual void CheckBeforeRow(TODBCStatement& /*statement*/, bool /*isUpdate*/) {}

    // The result field of ReadStatement named so. Where the driver folds unquoted identifiers
    // (PostgreSQL returns Inn_debet as inn_debet) a name matches without case when no field
    // matches exactly; otherwise only exactly. Raises the statement's missing-field error.
    TODBCField* ResultField(const QString& name) const;

  private:
    // Indices of the tables an operation covers, last first.
    std::vector<int> TablesInRange(int tables) const;
    void BuildSelect();
    void BuildInsert(int tables);
    void BuildUpdate(int tables);
    void BuildDelete(int tables);
    // "FieldName = literal" lines of the key attributes of a table, joined by " AND".
    QStringList KeyConditions(const QString& tableName) const;
    void ExecuteStatements(bool callAfterWrite, bool isUpdate);
    // Index into Tables of the table a statement writes (by its first line), or -1.
    int TableOfStatement(const QStringList& statement) const;
    // Raises the conflict of an UPDATE that matched no row of the table.
    [[noreturn]] void RaiseUpdateConflict(int tableIndex);
    void ReopenReadStatement();
    QString NewKeyQuery(const QString& keyColumn, const QString& tableName) const;

    std::unique_ptr<TODBCEnvironment> FEnvironment;
    std::unique_ptr<TODBCConnection> FReadConnection;
    std::unique_ptr<TODBCStatement> FReadStatement;
    std::unique_ptr<TODBCConnection> FWriteConnection;
    std::unique_ptr<TODBCStatement> FWriteStatement;
    QStringList FSelectList;
    QStringList FTables;
    QStringList FWhereList;
    QStringList FSQL;
    std::vector<TZOLType*> FAttributes;
    std::vector<QStringList> FStatements;
    std::vector<std::unique_ptr<TSubObject>> FBlobParams;
    std::int32_t FNewId = 0;
};

}  // namespace platdoc
