#pragma once

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>

#include "ODBCComponent.h"
#include "ODBCDiag.h"

namespace platdoc {

class TODBCConnection;
class TODBCField;
class TODBCStatement;
class TODBCCustomQuery;

// A forward-only, one-row-at-a-time statement executed directly.
std::unique_ptr<TODBCStatement> CreateQueryStatement();
void FreeQueryStatement(std::unique_ptr<TODBCStatement>& statement);

// Raised with the working statement: OnGetConnection must give it a connection.
using TConnectionEvent = std::function<void(TODBCCustomQuery* sender, TODBCStatement* stmt)>;

// The query component's own failures (no connection to run on).
class EODBCQueryException : public Exception {
  public:
    using Exception::Exception;
};

// Replaces each variable name in the text by its value, front to back in one pass: at every
// position the first variable (in list order) whose name starts there wins, and the text after
// the inserted value is searched next. Values are never searched again, so a value cannot bring
// another variable's name into the SQL text. Lines of `variables` are "name = value"; a line
// without "=" or with an empty name is ignored.
QString SubstituteQueryVariables(const QString& text, const QStringList& variables);

// SQL with named variables, read once front to back: Next() executes on the first call and
// returns true while there is a row; the fields of the current row are read by name.
class TODBCCustomQuery : public TODBCComponent {
  public:
    explicit TODBCCustomQuery(QObject* owner = nullptr);
    // Hands the working statement to OnFreeConnection and frees it; never throws.
    ~TODBCCustomQuery() override;
    TODBCCustomQuery(const TODBCCustomQuery&) = delete;
    TODBCCustomQuery& operator=(const TODBCCustomQuery&) = delete;

    const QStringList& Query() const { return FQuery; }
    void SetQuery(const QStringList& lines);
    const QStringList& Variables() const { return FVariables; }
    void SetVariables(const QStringList& lines);

    // The substituted text, rebuilt on reading; writing it holds until the next rebuild.
    QString Text();
    void SetText(const QString& text);
    // The substituted lines, rebuilt first when the query or its variables changed.
    QStringList Lines();

    TODBCConnection* ODBCConnection() const { return FConnection; }
    void SetODBCConnection(TODBCConnection* connection) { FConnection = connection; }

    // Appends "name = value"; a quoted value goes between apostrophes with each inner one doubled.
    // The first call after an execution starts a fresh variable list.
    void SetVariable(const QString& name, const QString& value, bool quoted);

    bool Next();
    // The working statement's field (an unknown name raises EODBCFatalError).
    TODBCField* FieldByName(const QString& name) const;
    // An empty variant for NULL, else the field's value.
    QVariant GetValue(const QString& name) const;

    // The working statement while a result is being read, else null.
    TODBCStatement* Statement() const { return FStatement.get(); }
    bool NeedsRebuild() const { return FNeedsRebuild; }

    TConnectionEvent OnGetConnection;
    TConnectionEvent OnFreeConnection;

  private:
    void Rebuild();
    void Execute();
    void FreeStatement();
    QString Prefix() const;

    QStringList FQuery;
    QStringList FVariables;
    QStringList FLines;
    TODBCConnection* FConnection = nullptr;  // not owned
    std::unique_ptr<TODBCStatement> FStatement;
    bool FNeedsRebuild = false;
    bool FClearVariablesOnNextSet = false;
    bool FJustOpened = false;
};

class TODBCQuery : public TODBCCustomQuery {
  public:
    using TODBCCustomQuery::TODBCCustomQuery;
};

}  // namespace platdoc
