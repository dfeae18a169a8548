#pragma once

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <vector>

#include "Exceptions.h"
#include "ODBCConn.h"
#include "ODBCEnvr.h"
#include "ODBCQuery.h"

namespace platdoc {

// A field of the query being built.
struct TFieldObj {
    int Id = 0;
    int Sort = 0;   // field_sort: place in ORDER BY, 0 for none
    int Out = 0;    // field_out: 1 puts the field in the SELECT list
    QString Table;  // "#" + table name
    QString Column;
};

// A builder query name that the metadata does not hold.
class EQueryBuilderError : public Exception {
  public:
    using Exception::Exception;
};

// Turns query-builder metadata (the vqb_* tables) into SQL lines. For SQL Server: one temporary
// table per source object filled by its stored statement, then the select over them with joins,
// conditions and order. SQLite and PostgreSQL get one select instead, written in their dialect,
// each object named "#table" over its stored statement's select: a common table expression on
// SQLite, a derived table on PostgreSQL (psqlODBC gives a statement that starts with WITH only
// a forward cursor, QueryBuilderTest).
// Parameters stay in the text as @-variables for the caller.
class TQueryBuilder {
  public:
    TQueryBuilder();
    ~TQueryBuilder();
    TQueryBuilder(const TQueryBuilder&) = delete;
    TQueryBuilder& operator=(const TQueryBuilder&) = delete;

    // Appends the SQL lines of the builder query `name` to `output`; returns 1. Raises
    // EQueryBuilderError when no such query is described.
    int BuildQuery(const QString& name, const QString& connectionString, QStringList& output);

    // The server the SQL is written for; the metadata connection's when not set.
    std::optional<TDBMSKind> DBMSKind;

    struct ObjectItem {
        QString Table;  // "#" + vqb_table_name
        QString Id;     // id_vqb_object as text
        // Outside SQL Server: the select of its stored statement and the columns it gives.
        QString Select;
        QStringList Columns;
    };
    struct FieldItem {
        QString Item;  // column AS table_column
        TFieldObj Obj;
    };
    const std::vector<ObjectItem>& Objects() const { return FObjects; }
    const std::vector<FieldItem>& Fields() const { return FFields; }
    const QStringList& Joins() const { return FJoins; }
    const QStringList& WhereLines() const { return FWhereLines; }

    TODBCEnvironment ODBCEnvironment1;
    TODBCConnection ODBCConnection1;
    TODBCQuery GetIDObjQue;
    TODBCQuery GetObjQue;
    TODBCQuery ReadColQue;
    TODBCQuery GetQFieldsQue;
    TODBCQuery GetEquQue;
    TODBCQuery GetJoinQue;

  private:
    QString CreateTableLine(const ObjectItem& object, QStringList* columnNames = nullptr);
    void AppendCommonTables(QStringList& output);
    QString FillSelect(const ObjectItem& object, const QString& statement,
                       QStringList& columns) const;
    QString Column(const TFieldObj& field) const;
    QString TableReference(const ObjectItem& object) const;
    void ReadFields();
    QString SelectList() const;
    QString OrderClause() const;
    void MakeJoins();
    void MakeJoin(int foreign, int primary, int primaryAll, int foreignAll,
                  const QString& foreignColumn, const QString& primaryColumn);
    void MakeWhere(int queryType);
    QString Condition() const;
    const TFieldObj* FieldById(const QString& id) const;

    QString FName;
    TDBMSKind FKind = dkSqlServer;
    QString FQueryId;
    std::vector<ObjectItem> FObjects;
    std::vector<FieldItem> FFields;
    QStringList FJoined;
    QStringList FJoins;
    QStringList FWhereLines;
};

}  // namespace platdoc
