#pragma once

#include <QString>
#include <QStringList>
#include <ostream>

#include "ODBCConn.h"
#include "QStringPrinter.h"

namespace platdoc::test {

// Records every notification a connection sends to it, as "<name>:<notification>". Like a
// statement, it detaches itself when destroyed first and forgets a connection that is destroyed.
class TRecordingDependent : public TODBCConnectionDependent {
  public:
    TRecordingDependent(QString name, QStringList& log) : FName(std::move(name)), FLog(log) {}
    ~TRecordingDependent() override {
        if (FConnection) {
            FConnection->RemoveDependent(this);
        }
    }

    void Attach(TODBCConnection& connection) {
        FConnection = &connection;
        connection.AddDependent(this);
    }

    void ConnectionDestroying() override {
        FLog << FName + QStringLiteral(":destroying");
        FConnection = nullptr;
    }
    void ConnectionClosed() override { FLog << FName + QStringLiteral(":closed"); }
    void ConnectionHandleFreed() override { FLog << FName + QStringLiteral(":freed"); }

  private:
    QString FName;
    QStringList& FLog;
    TODBCConnection* FConnection = nullptr;
};

// Raw statement calls on a connected TODBCConnection, checked by the shared routine with the
// SQL text as origin (the statement component is not needed for these tests).
void ExecDirect(TODBCConnection& connection, const QString& sql);
QString QueryText(TODBCConnection& connection, const QString& sql);

// Result column names of a query, in order.
QStringList ColumnNames(TODBCConnection& connection, const QString& sql);

// Every row of a query, its columns read as text and joined by "|".
QStringList QueryRows(TODBCConnection& connection, const QString& sql);

// A connection option as the driver keeps it.
quint64 ConnectOption(TODBCConnection& connection, int option);

// The value of a "key=value;" pair of a connection string (key compared without case).
QString ConnectionStringPart(const QString& connectionString, const QString& key);

}  // namespace platdoc::test
