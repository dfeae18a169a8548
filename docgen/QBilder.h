#pragma once

#include <QString>
#include <QStringList>
#include <memory>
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

// Turns query-builder metadata (the vqb_* tables) into SQL Server lines: one temporary table
// per source object filled by its stored statement, then the select over them with joins,
// conditions and order. Parameters stay in the text as @-variables for the caller.
class TQBilderDM {
  public:
    TQBilderDM();
    ~TQBilderDM();
    TQBilderDM(const TQBilderDM&) = delete;
    TQBilderDM& operator=(const TQBilderDM&) = delete;

    // Appends the SQL lines of the builder query `name` to `output`; returns 1. Raises
    // EQueryBuilderError when no such query is described.
    int BuildQuery(const QString& name, const QString& connectionString, QStringList& output);

    struct ObjectItem {
        QString Table;  // "#" + vqb_table_name
        QString Id;     // id_vqb_object as text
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
    QString CreateTableLine(const ObjectItem& object);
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
    QString FQueryId;
    std::vector<ObjectItem> FObjects;
    std::vector<FieldItem> FFields;
    QStringList FJoined;
    QStringList FJoins;
    QStringList FWhereLines;
};

}  // namespace platdoc
