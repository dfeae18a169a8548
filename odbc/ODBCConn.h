#pragma once

#include <QString>
#include <vector>

#include "ODBCComponent.h"
#include "ODBCDiag.h"
#include "ODBCEnvr.h"

namespace platdoc {

enum TConnectionMethod { cmConnect, cmDriverConnect };
enum TODBCCursorLibraryUsage { cuDontUse, cuUse, cuUseIfNeeded };
enum TODBCTraceOption { toTraceOff, toTraceOn };
enum TODBCTransIsolation {
    tiReadUnCommitted,
    tiReadCommitted,
    tiRepeatable,
    tiSerializable,
    tiVersioning
};
enum TODBCAccessMode { amRead_Only, amRead_Write };
enum TODBCAutoCommit { acAutoCommit_On, acAutoCommit_Off };
// The database server behind a connection, as far as the program writes SQL differently for it.
enum TDBMSKind { dkUnknown, dkSqlServer, dkPostgreSQL, dkSQLite };

class TODBCConnection;

// A component that works on a connection (the statement). The connection tells its dependents,
// last registered first, when it closes, frees its handle or is destroyed.
class TODBCConnectionDependent : public TODBCComponent {
  public:
    using TODBCComponent::TODBCComponent;

    virtual void ConnectionDestroying() = 0;
    virtual void ConnectionClosed() = 0;
    virtual void ConnectionHandleFreed() = 0;
};

// A connection-string value in braces with every "}" doubled, as the ODBC rules read a value
// that may hold ";", "{", "}", "=" or blanks.
QString BracedConnectionValue(const QString& value);

// The value braced only where it must be (";", "{", "}", blanks at its ends): psqlODBC takes the
// braces of a user name as part of the name.
QString ConnectionStringValue(const QString& value);

// One ODBC connection with its ordered connection options and the facts learnt about its driver.
class TODBCConnection : public TODBCEnvironmentDependent {
  public:
    explicit TODBCConnection(QObject* owner = nullptr);
    // Disconnects, releases the handle and tells the dependents (last first); never throws.
    ~TODBCConnection() override;

    TODBCConnection(const TODBCConnection&) = delete;
    TODBCConnection& operator=(const TODBCConnection&) = delete;

    // Writing true connects, false disconnects; while loading only the pending value is kept.
    bool Connected() const { return FConnected; }
    void SetConnected(bool value);
    void Connect();
    void Disconnect();

    TConnectionMethod ConnectionMethod() const { return FConnectionMethod; }
    void SetConnectionMethod(TConnectionMethod value) { FConnectionMethod = value; }

    // The input of SQLDriverConnect. Setting it just stores the text.
    const QString& ConnectionString() const { return FConnectionString; }
    void SetConnectionString(const QString& value) { FConnectionString = value; }

    // Setting any of these six to a different value rebuilds ConnectionString.
    const QString& UserId() const { return FUserId; }
    void SetUserId(const QString& value);
    const QString& Password() const { return FPassword; }
    void SetPassword(const QString& value);
    const QString& DataSourceName() const { return FDataSourceName; }
    void SetDataSourceName(const QString& value);
    const QString& Server() const { return FServer; }
    void SetServer(const QString& value);
    const QString& DataBase() const { return FDataBase; }
    void SetDataBase(const QString& value);
    const QString& Driver() const { return FDriver; }
    void SetDriver(const QString& value);

    // Setting a different environment disconnects and moves the connection handle to it.
    TODBCEnvironment* ODBCEnvironment() const { return FEnvironment; }
    void SetODBCEnvironment(TODBCEnvironment* value);

    bool IgnoreWarnings() const { return FIgnoreWarnings; }
    void SetIgnoreWarnings(bool value) { FIgnoreWarnings = value; }

    // Raises EODBCFatalError while connected.
    TODBCCursorLibraryUsage ODBCCursorLibrary() const { return FCursorLibrary; }
    void SetODBCCursorLibrary(TODBCCursorLibraryUsage value);

    const QString& TraceFileName() const { return FTraceFileName; }
    void SetTraceFileName(const QString& value) { FTraceFileName = value; }
    TODBCTraceOption TraceOption() const { return FTraceOption; }
    void SetTraceOption(TODBCTraceOption value) { FTraceOption = value; }

    TODBCTransIsolation TransIsolation() const { return FTransIsolation; }
    void SetTransIsolation(TODBCTransIsolation value) { FTransIsolation = value; }
    int LoginTimeOut() const { return FLoginTimeOut; }  // seconds
    void SetLoginTimeOut(int value) { FLoginTimeOut = value; }
    TODBCAccessMode AccessMode() const { return FAccessMode; }
    void SetAccessMode(TODBCAccessMode value) { FAccessMode = value; }

    // Read by statements at every execution, commit and rollback; set at Connect() and, while
    // connected, applied to the driver at once.
    TODBCAutoCommit AutoCommit() const { return FAutoCommit; }
    void SetAutoCommit(TODBCAutoCommit value);

    bool UseQualifier() const { return FUseQualifier; }
    void SetUseQualifier(bool value) { FUseQualifier = value; }
    // A new empty value also switches UseQualifier off.
    const QString& Qualifier() const { return FQualifier; }
    void SetQualifier(const QString& value);

    bool UsePacketSize() const { return FUsePacketSize; }
    void SetUsePacketSize(bool value) { FUsePacketSize = value; }
    int PacketSize() const { return FPacketSize; }
    void SetPacketSize(int value) { FPacketSize = value; }

    const QString& SQLDriveDll() const { return FSQLDriveDll; }
    void SetSQLDriveDll(const QString& value) { FSQLDriveDll = value; }
    bool DllTranslate() const { return FDllTranslate; }
    void SetDllTranslate(bool value) { FDllTranslate = value; }
    int TranslateOption() const { return FTranslateOption; }
    void SetTranslateOption(int value) { FTranslateOption = value; }

    // Found at connect from the driver manager's data-source and driver lists.
    const QString& ODBCDriver() const { return FODBCDriver; }
    int APILevel() const { return FAPILevel; }
    const QString& ConnectFunctions() const { return FConnectFunctions; }
    const QString& DriverODBCVer() const { return FDriverODBCVer; }
    int FileUsage() const { return FFileUsage; }
    const QString& FileExtns() const { return FFileExtns; }
    int SQLLevel() const { return FSQLLevel; }
    int DirectConnect() const { return FDirectConnect; }

    // Valid while an environment is assigned.
    TODBCHandle ConnectionHandle() const { return FHandle; }
    TODBCHandle EnvironmentHandle() const;
    // Filled after connecting (at most 255 characters).
    const QString& DBMSName() const { return FDBMSName; }
    // The kind of DBMSName; dkUnknown before connecting and for any other server.
    TDBMSKind DBMSKind() const { return DBMSKindOf(FDBMSName); }
    static TDBMSKind DBMSKindOf(const QString& dbmsName);
    int ServerProcessId() const { return FServerProcessId; }
    // The driver folds unquoted identifiers to one case (SQL_IDENTIFIER_CASE lower or upper,
    // PostgreSQL: Inn_debet comes back as inn_debet); learnt at connect.
    bool FoldsIdentifiers() const { return FFoldsIdentifiers; }

    // Replaces ConnectionString with the SERVER, DATABASE, DRIVER, UID, PWD and DSN parts that
    // are not empty, in that order.
    void BuildConnectionString();

    // The connection's return-code check (origin "<ODBCConnection>", environment and connection
    // handles); drops EODBCWarning when IgnoreWarnings is set.
    TODBCReturn CheckResult(TODBCReturn code) const;

    // Used by statements when their ODBCConnection changes.
    void AddDependent(TODBCConnectionDependent* dependent);
    void RemoveDependent(TODBCConnectionDependent* dependent);
    const std::vector<TODBCConnectionDependent*>& Dependents() const { return FDependents; }

    void Loaded() override;
    void EnvironmentDestroying() override;

  private:
    void SetRebuilding(QString& field, const QString& value);
    void SetOption(int option, quintptr value);
    void SetOption(int option, const QString& value);
    void ApplyOptionsBeforeConnect();
    void TakeDataSourceNameFromConnectionString();
    QString DriverConnectString(const QString& connectionString) const;
    void ConnectByDriver(const QString& connectionString);
    void CheckConnectCall(TODBCReturn code);
    // The driver and its attributes: read from the configuration once a process for each data
    // source, again when the configuration files change.
    void LookUpDriver();
    void FindDriver();
    void ReadDriverAttributes();
    void ProbeDBMS();
    void UseStandardStrings();
    void ForgetEnvironment();
    void NotifyDependents(void (TODBCConnectionDependent::*notification)(), bool rethrow);

    TODBCHandle FHandle = nullptr;
    TODBCEnvironment* FEnvironment = nullptr;            // not owned
    std::vector<TODBCConnectionDependent*> FDependents;  // not owned

    bool FConnected = false;
    bool FPendingConnected = false;
    TConnectionMethod FConnectionMethod = cmConnect;
    QString FConnectionString;
    QString FUserId;
    QString FPassword;
    QString FDataSourceName;
    bool FIgnoreWarnings = true;
    TODBCCursorLibraryUsage FCursorLibrary = cuDontUse;
    QString FTraceFileName = QStringLiteral("\\SQL.LOG");
    TODBCTraceOption FTraceOption = toTraceOff;
    TODBCTransIsolation FTransIsolation = tiSerializable;
    int FLoginTimeOut = 15;
    TODBCAccessMode FAccessMode = amRead_Write;
    TODBCAutoCommit FAutoCommit = acAutoCommit_On;
    bool FUseQualifier = false;
    QString FQualifier = QStringLiteral("b1");
    bool FUsePacketSize = false;
    int FPacketSize = 1024;
    QString FSQLDriveDll;
    bool FDllTranslate = false;
    int FTranslateOption = 0;
    QString FODBCDriver;
    int FAPILevel = 0;
    QString FConnectFunctions = QStringLiteral("NNN");
    QString FDriverODBCVer;
    int FFileUsage = -1;
    QString FFileExtns;
    int FSQLLevel = 0;
    int FDirectConnect = 0;
    QString FServer;
    QString FDataBase;
    QString FDriver;
    QString FDBMSName;
    int FServerProcessId = 0;
    bool FFoldsIdentifiers = false;
};

}  // namespace platdoc
