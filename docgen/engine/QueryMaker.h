#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "DateTime.h"
#include "Exceptions.h"
#include "ODBCConn.h"
#include "ODBCParam.h"
#include "Progress.h"
#include "VarsObj.h"

namespace platdoc {

class TDiagnostics;

class TODBCStatement;
class TDict;
class TQueryBuilder;

// Answers a query of the host kind: appends one string per result row to each output variable.
using TExecuteQueryEvent = std::function<void(const QString& name, TVarList& varsOut)>;

// Turns builder metadata into SQL lines appended to `output` for the query `name`.
using TBuildQueryFunction =
    std::function<void(const QString& name, const QString& connectionString, QStringList& output)>;

// A query that cannot run; the document's other queries still run.
class EQueryNotRun : public Exception {
  public:
    using Exception::Exception;
};

// A parameter whose value cannot go into SQL text as it is (a number kind that holds no
// number); the query it belongs to is not run.
class EQueryParameterError : public EQueryNotRun {
  public:
    using EQueryNotRun::EQueryNotRun;
};

// A stored-procedure call whose arguments travel as bound parameters.
struct TProcedureCall {
    QStringList Lines;
    std::vector<TODBCArg> Args;  // for the "?" markers of Lines, in order
};

// The progress panel of the editor window, as the query run uses it.
using IQueryProgress = IProgress;

// Runs the named queries of one document: by the host, by stored procedure, or by builder SQL.
class TQueryMakerDM {
  public:
    TQueryMakerDM();
    ~TQueryMakerDM();
    TQueryMakerDM(const TQueryMakerDM&) = delete;
    TQueryMakerDM& operator=(const TQueryMakerDM&) = delete;

    TQue* Query() const { return FQuery; }
    void SetQuery(TQue* query) { FQuery = query; }
    const TVarList* DocVars() const { return FDocVars; }
    void SetDocVars(const TVarList* docVars) { FDocVars = docVars; }
    TODBCStatement* Statement() const { return FStatement; }
    void SetStatement(TODBCStatement* statement) { FStatement = statement; }
    TDict* Dict() const { return FDict.get(); }

    // Creates the storage dictionary over the statement.
    void PrepareDictionary();
    // Runs the current query and fills the Values of its output variables.
    void RunQuery();

    // Raised for a query answered by the host.
    TExecuteQueryEvent OnExecuteQuery;
    // Produces builder SQL; the module's own query builder by default.
    TBuildQueryFunction BuildQuery;
    TQueryBuilder* QueryBuilder() const { return FQueryBuilder.get(); }
    // Sees, and may replace, the lines the statement is about to run. Lets tests run the
    // SQL Server form of the procedure and builder paths on other databases.
    std::function<void(QStringList& lines)> OnStatementLines;
    // The server the queries are written for; the statement's connection's when not set (tests
    // set it to see SQL Server's text on another server).
    std::optional<TDBMSKind> DBMSKind;
    // The run's findings (missing input parameters); not owned, none when null.
    TDiagnostics* Diagnostics = nullptr;
    // DBMSKind, or the kind of the statement's connection, connecting it to learn it.
    TDBMSKind ConnectedDBMSKind() const;

    // The EXEC lines for the current stored-procedure query.
    QStringList ProcedureCallLines();
    // The call of the current stored-procedure query on the connected server: EXEC on SQL
    // Server and unknown servers, a function call with bound arguments on PostgreSQL. SQLite
    // has no procedures: EQueryNotRun naming the query and the database.
    TProcedureCall ProcedureCall();
    // The substituted builder SQL for the current builder query.
    QStringList BuilderQueryLines();

  private:
    void ReadResult();

    TQue* FQuery = nullptr;                // not owned
    const TVarList* FDocVars = nullptr;    // not owned
    TODBCStatement* FStatement = nullptr;  // not owned
    std::unique_ptr<TDict> FDict;
    std::unique_ptr<TQueryBuilder> FQueryBuilder;
};

// A date as an SQL literal: NULL for the zero date, else '05 Jan 2001' (English months).
QString FormatSqlDate(TDateTime date);

// The EXEC lines of a stored-procedure call. Each input variable first takes the value of the
// document variable named by its Source. Number kinds that hold no number raise
// EQueryParameterError; a date that is no date raises EConvertError.
QStringList BuildProcedureCall(const QString& procedure, TVarList& inVars, const TVarList& docVars,
                               const QString& queryName = QString());

// The PostgreSQL call of a set-returning function: SELECT * FROM "function"(?::kind, ...), the
// name quoted as an identifier and each input variable, after taking its Source's value, bound
// by its kind (a zero date as NULL). Raises as BuildProcedureCall does.
TProcedureCall BuildFunctionCall(const QString& function, TVarList& inVars, const TVarList& docVars,
                                 const QString& queryName = QString());

// Substitutes the @Name@ variables of builder SQL from the document variables, dates in the
// server's form. Reports "Не все входные параметры запроса ..." when a Source is missing and
// goes on.
QStringList SubstituteBuilderQuery(const QStringList& lines, const QString& storageName,
                                   const TVarList& inVars, const TVarList& docVars,
                                   const QString& queryName = QString(),
                                   TDBMSKind kind = dkSqlServer,
                                   TDiagnostics* diagnostics = nullptr);

// Gives the i-th host parameter to the i-th document variable; missing ones leave it empty.
void AssignDocumentParams(TVarList& docVars, const QStringList& params);

// Runs every query of a document in template order with progress; a query that cannot run is
// an error of the findings. Asks the findings' host before going on when a query returned more
// than 1000 rows; the answer No gives false and runs no further query.
bool RunDocumentQueries(const TQueList& queries, const TVarList& docVars, TODBCStatement* statement,
                        IQueryProgress* progress, const TExecuteQueryEvent& onExecuteQuery,
                        const std::function<void(TQueryMakerDM&)>& configure = {},
                        TDiagnostics* diagnostics = nullptr);

}  // namespace platdoc
