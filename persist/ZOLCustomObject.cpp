// Connections of the persistent object and its writes: every write runs on the write connection
// with auto-commit off and is rolled back unless it committed.
#include "ZOLCustomObject.h"

#include <QBuffer>

#include "ODBCConn.h"
#include "ODBCEnvr.h"
#include "ODBCField.h"
#include "ODBCParam.h"
#include "ODBCStmt.h"

namespace platdoc {

namespace {

// Rolls the write connection back unless Commit() ran, whatever left the scope: any failure
// between the first statement and the commit (not only an ODBC error) must not leave half a
// write pending, because switching auto-commit back on would commit it.
class TWriteTransaction {
  public:
    explicit TWriteTransaction(TODBCStatement* statement) : FStatement(statement) {}
    ~TWriteTransaction() {
        if (!FCommitted) {
            try {
                FStatement->Rollback();
            } catch (...) {
                // The original failure is what the caller needs to see.
            }
        }
    }
    TWriteTransaction(const TWriteTransaction&) = delete;
    TWriteTransaction& operator=(const TWriteTransaction&) = delete;

    void Commit() {
        FStatement->Commit();
        FCommitted = true;
    }
    bool Committed() const { return FCommitted; }

  private:
    TODBCStatement* FStatement;
    bool FCommitted = false;
};

std::unique_ptr<TODBCConnection> MakeConnection(const QString& connectionString,
                                                TODBCEnvironment* environment) {
    auto connection = std::make_unique<TODBCConnection>();
    connection->SetConnectionString(connectionString);
    connection->SetConnectionMethod(cmDriverConnect);
    connection->SetODBCEnvironment(environment);
    return connection;
}

std::unique_ptr<TODBCStatement> MakeStatement(TODBCConnection* connection) {
    auto statement = std::make_unique<TODBCStatement>();
    statement->SetODBCConnection(connection);
    return statement;
}

}  // namespace

TZOLCustomObject::TZOLCustomObject(const QString& connectionString)
    : FEnvironment(std::make_unique<TODBCEnvironment>()),
      FReadConnection(MakeConnection(connectionString, FEnvironment.get())),
      FReadStatement(MakeStatement(FReadConnection.get())),
      FWriteConnection(MakeConnection(connectionString, FEnvironment.get())),
      FWriteStatement(MakeStatement(FWriteConnection.get())) {}

// Members go in reverse order: write statement, write connection, read statement, read
// connection, environment.
TZOLCustomObject::~TZOLCustomObject() = default;

TODBCField* TZOLCustomObject::ResultField(const QString& name) const {
    const int count = FReadStatement->FieldCount();
    for (int i = 0; i < count; ++i) {
        if (FReadStatement->Fields(i)->FieldName() == name) {
            return FReadStatement->Fields(i);
        }
    }
    if (FReadConnection->FoldsIdentifiers()) {
        for (int i = 0; i < count; ++i) {
            if (FReadStatement->Fields(i)->FieldName().compare(name, Qt::CaseInsensitive) == 0) {
                return FReadStatement->Fields(i);
            }
        }
    }
    return FReadStatement->FieldByName(name);
}

void TZOLCustomObject::ExecuteStatements(bool callAfterWrite, bool isUpdate) {
    for (const QStringList& statement : FStatements) {
        FSQL = statement;
        if (statement.isEmpty()) {
            continue;
        }
        FWriteStatement->Close();
        FWriteStatement->SetSQL(statement);
        FWriteStatement->ExecSQL();
        if (isUpdate && FWriteStatement->RowsAffected() == 0) {
            RaiseUpdateConflict(TableOfStatement(statement));
        }
        if (callAfterWrite) {
            AfterWrite(isUpdate, FWriteStatement.get());
        }
    }
}

int TZOLCustomObject::TableOfStatement(const QStringList& statement) const {
    const QString firstLine = statement.isEmpty() ? QString() : statement.first();
    for (int i = 0; i < FTables.size(); ++i) {
        const QString& name = FTables.at(i);
        if (firstLine == QStringLiteral("UPDATE ") + name + QStringLiteral(" SET") ||
            firstLine == QStringLiteral("INSERT INTO ") + name + QStringLiteral(" (")) {
            return i;
        }
    }
    return -1;
}

QString TZOLCustomObject::RowDeletedText() const {
    return QStringLiteral("Запись удалена другим пользователем");
}

QString TZOLCustomObject::RowChangedText() const {
    return QStringLiteral("Запись изменена другим пользователем после того, как ее прочитали");
}

void TZOLCustomObject::RaiseUpdateConflict(int tableIndex) {
    // Inside the write's transaction: whether the row is there at all tells the two apart.
    bool rowExists = false;
    const QStringList keys = tableIndex < 0 ? QStringList() : KeyConditions(FTables.at(tableIndex));
    if (!keys.isEmpty()) {
        FWriteStatement->Close();
        FWriteStatement->SetSQL(QStringList{QStringLiteral("SELECT COUNT(*) FROM ") +
                                            FTables.at(tableIndex) + QStringLiteral(" Where ")} +
                                keys);
        FWriteStatement->Open();
        FWriteStatement->First();
        rowExists = !FWriteStatement->Eof() && FWriteStatement->Fields(0)->AsString() != "0";
        FWriteStatement->Close();
    }
    if (rowExists) {
        throw EZOLUpdateConflict(ckRowChanged, RowChangedText());
    }
    throw EZOLUpdateConflict(ckRowDeleted, RowDeletedText());
}

void TZOLCustomObject::ReopenReadStatement() {
    if (FReadStatement->SQL().isEmpty()) {
        return;
    }
    const std::int64_t recNo = FReadStatement->RecNo();
    FReadStatement->Close();
    FReadStatement->Open();
    FReadStatement->First();
    if (recNo > 0) {
        FReadStatement->MoveBy(static_cast<int>(recNo));
    }
}

void TZOLCustomObject::Insert(int tables) {
    BuildSQL(skInsert, tables);
    // Nothing to write: committing on a connection never opened would fail.
    if (FStatements.empty()) {
        return;
    }
    FWriteConnection->SetAutoCommit(acAutoCommit_Off);
    TWriteTransaction transaction(FWriteStatement.get());
    try {
        CheckBeforeRow(*FWriteStatement, false);
        ExecuteStatements(true, false);
        WriteWithinTransaction(skInsert);
        WriteWithRow(*FWriteStatement);
        transaction.Commit();
        MarkLoaded();
        ReopenReadStatement();
    } catch (...) {
        // After the commit the row exists and NewId names it.
        if (!transaction.Committed()) {
            FNewId = 0;
        }
        throw;
    }
    FWriteConnection->SetAutoCommit(acAutoCommit_On);
}

void TZOLCustomObject::Update(int tables) {
    BuildSQL(skUpdate, tables);
    if (FStatements.empty()) {
        return;
    }
    FWriteConnection->SetAutoCommit(acAutoCommit_Off);
    FWriteStatement->SetExecuteMethod(emExecDirect);
    TWriteTransaction transaction(FWriteStatement.get());
    try {
        CheckBeforeRow(*FWriteStatement, true);
        ExecuteStatements(true, true);
        WriteWithinTransaction(skUpdate);
        WriteWithRow(*FWriteStatement);
        transaction.Commit();
    } catch (const EODBCError& e) {
        // Another save of the row at the same moment won (the server's serialization failure).
        if (!IsSerializationFailure(e)) {
            throw;
        }
        throw EZOLUpdateConflict(ckRowChanged, RowChangedText());
    }
    MarkLoaded();
    ReopenReadStatement();
    // The row as it stands now, other users' changes of the columns not written here included.
    if (FReadStatement->Active() && !FReadStatement->Eof()) {
        ReadRow();
    }
    FWriteConnection->SetAutoCommit(acAutoCommit_On);
}

void TZOLCustomObject::Delete(int tables) {
    BuildSQL(skDelete, tables);
    FWriteConnection->SetAutoCommit(acAutoCommit_Off);
    TWriteTransaction transaction(FWriteStatement.get());
    ExecuteStatements(false, false);
    WriteWithinTransaction(skDelete);
    transaction.Commit();
    MarkLoaded();
    ReopenReadStatement();
    FWriteConnection->SetAutoCommit(acAutoCommit_On);
}

QString TZOLCustomObject::NewKeyQuery(const QString& keyColumn, const QString& tableName) const {
    // The key this connection's own insert got: the largest key is another clerk's as soon as
    // two insert at once.
    switch (FWriteConnection->DBMSKind()) {
        case dkSQLite:
            return QStringLiteral("SELECT last_insert_rowid()");
        case dkPostgreSQL:
            // The key's own sequence: lastval() would name the last row a trigger wrote
            // elsewhere (the order's history).
            return QStringLiteral("SELECT currval(pg_get_serial_sequence(%1, %2))")
                .arg(StringLiteral(tableName), StringLiteral(keyColumn.toLower()));
        default:
            break;
    }
    return QStringLiteral("SELECT Max(") + keyColumn + QStringLiteral(") from ") + tableName;
}

void TZOLCustomObject::AfterWrite(bool isUpdate, TODBCStatement* statement) {
    const int tableIndex = TableOfStatement(statement->SQL());
    if (tableIndex < 0) {
        return;
    }
    const QString tableName = FTables.at(tableIndex);

    const TSubObject* image = nullptr;
    for (const auto& param : FBlobParams) {
        if (param->TableIndex == tableIndex) {
            image = param.get();
        }
    }
    TZOLType* keyAttribute = nullptr;
    for (TZOLType* attribute : FAttributes) {
        if (attribute->IsKey() && attribute->TableName() == tableName) {
            keyAttribute = attribute;
        }
    }
    const QString keyColumn = keyAttribute ? keyAttribute->FieldName() : QString();

    QString keyText;
    if (!isUpdate) {
        statement->Close();
        statement->SetSQL(QStringList{NewKeyQuery(keyColumn, tableName)});
        statement->Open();
        statement->First();
        keyText = statement->Fields(0)->AsString();
        bool ok = false;
        const int key = keyText.toInt(&ok);
        FNewId = ok ? key : 0;
        statement->Close();
    } else if (keyAttribute) {
        keyText = ValueLiteral(*keyAttribute);
    }

    if (image && image->Stream.Size() > 1 && keyAttribute) {
        // Binding the bytes needs a prepared statement; an update runs the others directly.
        const TODBCExecuteMethod method = statement->ExecuteMethod();
        statement->Close();
        statement->SetExecuteMethod(emPrepareThenExecute);
        statement->SetSQL(QStringList{
            QStringLiteral("Update ") + tableName + QStringLiteral(" SET ") + image->FieldName +
            QStringLiteral(" = ? Where ") + keyColumn + QStringLiteral(" = ") + keyText});
        QByteArray bytes = image->Stream.Bytes();
        QBuffer stream(&bytes);
        stream.open(QIODevice::ReadOnly);
        statement->ExecWithParams({TODBCArg(static_cast<QIODevice*>(&stream))});
        statement->Close();
        statement->SetExecuteMethod(method);
    }
}

}  // namespace platdoc
