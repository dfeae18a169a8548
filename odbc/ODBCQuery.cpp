/*
 * Runs SQL text with named variables through a private statement and reads the result once, front
 * to back. FQuery and FVariables are the source, Rebuild() derives FLines from them, and Execute()
 * runs FLines on FStatement. Next() drives this: it executes when no statement exists or
 * FNeedsRebuild is set, otherwise moves on, and frees the statement behind the last row. Once
 * Next() has returned false, FieldByName() raises until the next execution.
 */
#include "ODBCQuery.h"

#include "ODBCStmt.h"

namespace platdoc {

namespace {

const QString LineBreak = QStringLiteral("\r\n");

QStringList SplitLines(const QString& text) {
    return text.split(LineBreak);
}

}  // namespace

std::unique_ptr<TODBCStatement> CreateQueryStatement() {
    auto statement = std::make_unique<TODBCStatement>();
    statement->SetExecuteMethod(emExecDirect);
    statement->SetCursorType(ctFORWARD_ONLY);
    // This also cuts the row set to one row, so the statement holds a single row at a time.
    statement->SetUniDirectional(true);
    return statement;
}

void FreeQueryStatement(std::unique_ptr<TODBCStatement>& statement) {
    statement.reset();
}

QString SubstituteQueryVariables(const QString& text, const QStringList& variables) {
    struct Variable {
        QString Name, Value;
    };
    std::vector<Variable> parsed;
    for (const QString& line : variables) {
        // The first "=" splits the line, so a value may contain more of them: "x = a=b" gives x
        // the value a=b.
        const int equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) {
            continue;
        }
        Variable variable{line.left(equals).trimmed(), line.mid(equals + 1).trimmed()};
        if (!variable.Name.isEmpty()) {
            parsed.push_back(std::move(variable));
        }
    }
    QString result;
    result.reserve(text.size());
    for (int position = 0; position < text.size();) {
        const Variable* match = nullptr;
        // List order decides, not length: with "A = 1" before "AB = 2" the text AB becomes 1B. A
        // name that begins with another one has to stand before it.
        for (const Variable& variable : parsed) {
            if (QStringView(text).mid(position).startsWith(variable.Name)) {
                match = &variable;
                break;
            }
        }
        if (match) {
            result += match->Value;
            position += match->Name.size();
        } else {
            result += text[position++];
        }
    }
    return result;
}

TODBCCustomQuery::TODBCCustomQuery(QObject* owner) : TODBCComponent(owner) {}

TODBCCustomQuery::~TODBCCustomQuery() {
    try {
        FreeStatement();
    } catch (...) {
        // A destructor never throws; the statement is gone either way.
    }
}

void TODBCCustomQuery::SetQuery(const QStringList& lines) {
    if (lines.join(LineBreak) != FQuery.join(LineBreak)) {
        FQuery = lines;
        Rebuild();
        // Rebuild() has just cleared the flag. It is set again so that the next Next() executes
        // the new text instead of reading on in the old result.
        FNeedsRebuild = true;
    }
}

void TODBCCustomQuery::SetVariables(const QStringList& lines) {
    if (lines.join(LineBreak) != FVariables.join(LineBreak)) {
        FVariables = lines;
        Rebuild();
        FNeedsRebuild = true;
    }
}

QString TODBCCustomQuery::Text() {
    Rebuild();
    return FLines.join(LineBreak);
}

void TODBCCustomQuery::SetText(const QString& text) {
    FLines = SplitLines(text);
}

QStringList TODBCCustomQuery::Lines() {
    if (FNeedsRebuild) {
        Rebuild();
    }
    return FLines;
}

void TODBCCustomQuery::SetVariable(const QString& name, const QString& value, bool quoted) {
    if (FClearVariablesOnNextSet) {
        FVariables.clear();
        FClearVariablesOnNextSet = false;
    }
    // Trimming comes before quoting, so outer blanks are lost even from a quoted value; it's
    // becomes 'it''s'.
    QString text = value.trimmed();
    if (quoted) {
        text.replace(QLatin1Char('\''), QStringLiteral("''"));
        text = QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    // Lines are appended, not replaced. A name set twice before an execution stands in the list
    // twice, and the substitution takes the first.
    FVariables << name.trimmed() + QStringLiteral(" = ") + text;
    FNeedsRebuild = true;
}

void TODBCCustomQuery::Rebuild() {
    FLines = SplitLines(SubstituteQueryVariables(FQuery.join(LineBreak), FVariables));
    FNeedsRebuild = false;
}

QString TODBCCustomQuery::Prefix() const {
    return objectName() + QStringLiteral(" : ");
}

void TODBCCustomQuery::Execute() {
    Rebuild();
    FClearVariablesOnNextSet = true;
    if (!FStatement) {
        // Kept local until it has a connection, so a failure here leaves FStatement null and the
        // next Next() starts over.
        auto statement = CreateQueryStatement();
        if (OnGetConnection) {
            statement->SetODBCConnection(nullptr);
            OnGetConnection(this, statement.get());
            if (statement->ODBCConnection() == nullptr) {
                throw EODBCQueryException(
                    Prefix() +
                    QStringLiteral("По событию OnGetConnection не установлен ODBCConnection"));
            }
        } else if (FConnection == nullptr) {
            throw EODBCQueryException(Prefix() + QStringLiteral("Невозможно получить коннекцию"));
        } else {
            statement->SetODBCConnection(FConnection);
        }
        FStatement = std::move(statement);
    }
    FJustOpened = false;
    try {
        FStatement->Close();
        FStatement->SetSQL(FLines);
        FStatement->Open();
        FStatement->First();
    } catch (...) {
        // The statement stays; the next Next() executes it again rather than fetching from a
        // result that never opened.
        FNeedsRebuild = true;
        throw;
    }
    FJustOpened = true;
}

bool TODBCCustomQuery::Next() {
    if (FNeedsRebuild || !FStatement) {
        Execute();
    }
    // Execute() has already moved to the first row; stepping here would skip it.
    if (FJustOpened) {
        FJustOpened = false;
    } else {
        FStatement->Next();
    }
    const bool hasRow = !FStatement->Eof();
    if (!hasRow) {
        // With the statement gone, a further Next() executes again and starts from the first row.
        FreeStatement();
    }
    return hasRow;
}

void TODBCCustomQuery::FreeStatement() {
    if (!FStatement) {
        return;
    }
    if (OnFreeConnection) {
        // Called while the statement still exists, so the handler can take back its connection.
        OnFreeConnection(this, FStatement.get());
    }
    FreeQueryStatement(FStatement);
}

TODBCField* TODBCCustomQuery::FieldByName(const QString& name) const {
    if (!FStatement) {
        throw EODBCFatalError(QStringLiteral("В результирующем множестве нет поля с именем '") +
                              name + QStringLiteral("'"));
    }
    return FStatement->FieldByName(name);
}

QVariant TODBCCustomQuery::GetValue(const QString& name) const {
    const TODBCField* field = FieldByName(name);
    return field->IsNull() ? QVariant() : field->AsVariant();
}

}  // namespace platdoc
