/*
 * Runs a document's queries and stores what they return in their output variables.
 * RunDocumentQueries drives one TQueryMakerDM through the list: RunQuery hands a query to the
 * host, or builds SQL text for a stored procedure or from builder metadata, executes it on the
 * shared statement, and ReadResult copies the rows. Input values come from the document variables
 * and are checked by kind on the way, because number kinds enter the SQL text unquoted. The
 * statement, document variables and current query are borrowed pointers that must be set before
 * RunQuery and outlive it. The dictionary is built over that same statement, so procedure names
 * are looked up before the statement is loaded with the query's SQL.
 */
#include "QueryMaker.h"

#include <QRegularExpression>

#include "Diagnostics.h"
#include "DictionForm.h"
#include "MoneyFormat.h"
#include "ODBCConn.h"
#include "ODBCField.h"
#include "ODBCQuery.h"
#include "ODBCStmt.h"
#include "QueryBuilder.h"
#include "SqlDialect.h"

namespace platdoc {

namespace {

// The limit itself passes without a question: 1000 rows go on, 1001 ask.
constexpr int LargeResultRows = 1000;

// Number kinds go into SQL text unquoted, so only a number may stand there.
QString CheckedNumber(const TVar& var, const QString& queryName) {
    // Anchored at both ends, so a number followed by other text fails. The length is not limited
    // here; BuildFunctionCall checks the int range itself.
    static const QRegularExpression integer(QStringLiteral("^[+-]?\\d+$"));
    // Accepts "5", "5." and ".5", but not a lone ".", a decimal comma or an exponent such as
    // "1e5".
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString value = var.Value.trimmed();
    const bool ok = (var.Kind == vkInteger ? integer : decimal).match(value).hasMatch();
    if (!ok) {
        // The one arg() call with several strings replaces the places together, so a "%1" inside a
        // parameter's value is not expanded again. The message shows the value untrimmed, as the
        // document holds it.
        throw EQueryParameterError(
            QStringLiteral("Значение параметра \"%1\" запроса \"%2\" не является %3: \"%4\". "
                           "Запрос не выполнен.")
                .arg(var.Name, queryName,
                     var.Kind == vkInteger ? QStringLiteral("целым числом")
                                           : QStringLiteral("числом"),
                     var.Value));
    }
    // The trimmed text is returned rather than a converted number, so the digits reach the SQL
    // exactly as written.
    return value;
}

// A date parameter's value; one that is no date ends the run, naming the parameter, its query
// and the document variable it came from, as the value alone ("'' - неверная дата") says nothing.
TDateTime CheckedDate(const TVar& var, const QString& queryName) {
    TDateTime date = 0;
    if (!TryStrToDateTimeValue(var.Value, &date)) {
        // The source is named only when it adds something: an empty Source, or one equal to the
        // parameter's own name, is left out of the message.
        const QString from = var.Source.isEmpty() || var.Source == var.Name
                                 ? QString()
                                 : QStringLiteral(" (переменная документа \"%1\")").arg(var.Source);
        throw EConvertError(
            QStringLiteral("Значение параметра \"%1\"%2 запроса \"%3\" не является датой: \"%4\"")
                .arg(var.Name, from, queryName, var.Value));
    }
    return date;
}

QString FormatMoneyValue(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok) {
        throw EConvertError(QStringLiteral("'") + text + QStringLiteral("' - неверное число"));
    }
    return FormatMoneyFigures(2, QStringLiteral("."), QStringLiteral("="), value);
}

QString FormattedValue(const TODBCField& field, int kind) {
    // Null gives an empty string for every kind and raises nothing, so a null cell still takes its
    // place among the column's values.
    if (field.IsNull()) {
        return QString();
    }
    switch (kind) {
        case vkInteger:
            return QString::number(field.AsInteger());
        case vkMoney:
            return FormatMoneyValue(field.AsString());
        case vkDate:
            // A date column gives its day itself: its text is in the process date format, which
            // need not read back (a two-digit year, a locale without separators).
            if (const auto* date = dynamic_cast<const TODBCDateTimeField*>(&field)) {
                return FormatDateDdMmYyyy(date->AsDateTime());
            }
            // For a column of another type the date has to be parsed from its text; text that does
            // not parse raises and the row gets no value for this variable.
            return FormatDateDdMmYyyy(StrToDateTimeValue(field.AsString()));
        default:
            return field.AsString();
    }
}

}  // namespace

// Fixed to the SQL Server form. SubstituteBuilderQuery asks the dialect of its own server instead.
QString FormatSqlDate(TDateTime date) {
    return TSqlDialect(dkSqlServer).DateLiteral(date);
}

namespace {

// Each input variable takes the value of the document variable its Source names, if any.
void TakeSourceValues(TVarList& inVars, const TVarList& docVars) {
    // The value is written into the query's own input variable and stays there after the run. When
    // no document variable matches the Source, the variable keeps the value it had.
    for (TVar* var : inVars) {
        if (const TVar* source = docVars.Find(var->Source)) {
            var->Value = source->Value;
        }
    }
}

}  // namespace

// Arguments go by position, without names, so the order of inVars must be the order of the
// procedure's parameters. Each argument and each comma is a separate line: procedure p with
// integer 5 and money 1.50 gives "EXEC p ", "5 ", ",", "1.50".
QStringList BuildProcedureCall(const QString& procedure, TVarList& inVars, const TVarList& docVars,
                               const QString& queryName) {
    QStringList lines{QStringLiteral("EXEC ") + procedure + QLatin1Char(' ')};
    TakeSourceValues(inVars, docVars);
    for (int i = 0; i < inVars.Count(); ++i) {
        TVar& var = *inVars[i];
        if (i > 0) {
            lines << QStringLiteral(",");
        }
        switch (var.Kind) {
            case vkInteger:
                lines << CheckedNumber(var, queryName) + QLatin1Char(' ');
                break;
            case vkMoney:
                lines << CheckedNumber(var, queryName);
                break;
            case vkDate:
                lines << QLatin1Char(' ') + FormatSqlDate(CheckedDate(var, queryName)) +
                             QLatin1Char(' ');
                break;
            default:
                lines << QuotedSqlString(var.Value) + QLatin1Char(' ');
                break;
        }
    }
    return lines;
}

// One argument and one marker are added per input variable in the same pass, which keeps Args in
// step with the "?" marks. An integer and a date for function f end as SELECT * FROM
// "f"(?::integer, ?::date).
TProcedureCall BuildFunctionCall(const QString& function, TVarList& inVars, const TVarList& docVars,
                                 const QString& queryName) {
    TakeSourceValues(inVars, docVars);
    TProcedureCall call;
    QStringList markers;
    for (const TVar* var : inVars) {
        switch (var->Kind) {
            case vkInteger: {
                bool ok = false;
                const int value = CheckedNumber(*var, queryName).toInt(&ok);
                // The digit pattern has no upper limit, so 2147483648 passes CheckedNumber and is
                // stopped here, before it could be bound as a 32-bit value.
                if (!ok) {
                    throw EQueryParameterError(
                        QStringLiteral("Значение параметра \"%1\" запроса \"%2\" вне "
                                       "диапазона целых чисел: \"%3\". Запрос не выполнен.")
                            .arg(var->Name, queryName, var->Value));
                }
                call.Args.emplace_back(static_cast<std::int32_t>(value));
                markers << QStringLiteral("?::integer");
                break;
            }
            case vkMoney:
                // As text: an exact decimal never passes through a double.
                call.Args.emplace_back(CheckedNumber(*var, queryName));
                markers << QStringLiteral("?::numeric");
                break;
            case vkDate: {
                const TDateTime date = CheckedDate(*var, queryName);
                if (date == NoDate) {
                    call.Args.push_back(TODBCArg::Null());
                } else {
                    int year = 0, month = 0, day = 0;
                    DecodeDate(date, &year, &month, &day);
                    // Year-month-day with leading zeros, as in 2001-01-05, which PostgreSQL reads
                    // the same way under any DateStyle setting.
                    call.Args.emplace_back(QStringLiteral("%1-%2-%3")
                                               .arg(year, 4, 10, QLatin1Char('0'))
                                               .arg(month, 2, 10, QLatin1Char('0'))
                                               .arg(day, 2, 10, QLatin1Char('0')));
                }
                markers << QStringLiteral("?::date");
                break;
            }
            default:
                // Bound as it stands, without quoting: the value is no part of the SQL text, and
                // added quotes would become part of the argument.
                call.Args.emplace_back(var->Value);
                markers << QStringLiteral("?::text");
                break;
        }
    }
    // The casts choose the function among overloads the way the kinds say, whatever types the
    // driver gives the markers.
    call.Lines << QStringLiteral("SELECT * FROM ") +
                      TSqlDialect(dkPostgreSQL).QuotedIdentifier(function) + QLatin1Char('(') +
                      markers.join(QStringLiteral(", ")) + QLatin1Char(')');
    return call;
}

// The TODBCQuery here has no connection set and is never opened; it serves to replace variables in
// the text. Unlike the procedure paths, this one leaves inVars unchanged.
QStringList SubstituteBuilderQuery(const QStringList& lines, const QString& storageName,
                                   const TVarList& inVars, const TVarList& docVars,
                                   const QString& queryName, TDBMSKind kind,
                                   TDiagnostics* diagnostics) {
    const TSqlDialect dialect(kind);
    TODBCQuery que;
    que.SetQuery(lines);
    que.SetVariables({});
    int missing = 0;
    for (const TVar* var : inVars) {
        const TVar* source = docVars.Find(var->Source);
        if (source == nullptr) {
            // A variable without a source is counted and gets no value here, not even the one it
            // already holds.
            ++missing;
            continue;
        }
        // A copy carries the document's value together with the parameter's name and kind, so the
        // checks can name the parameter in their errors.
        TVar value = *var;
        value.Value = source->Value;
        const QString name = QLatin1Char('@') + var->Name + QLatin1Char('@');
        switch (var->Kind) {
            case vkInteger:
            case vkMoney:
                // The last argument is false for numbers and dates, whose text is already a
                // complete SQL literal, and true for text values.
                que.SetVariable(name, CheckedNumber(value, queryName), false);
                break;
            case vkDate:
                que.SetVariable(name, dialect.DateLiteral(CheckedDate(value, queryName)), false);
                break;
            default:
                que.SetVariable(name, value.Value, true);
                break;
        }
    }
    // Reported once however many are absent, and the lines are still returned to be run.
    if (missing > 0 && diagnostics) {
        diagnostics->Error(QStringLiteral("Не все входные параметры запроса \"") + storageName +
                           QStringLiteral("\" заданы!"));
    }
    return que.Lines();
}

void AssignDocumentParams(TVarList& docVars, const QStringList& params) {
    // Matching is by position: with three variables and two params, the third variable is emptied;
    // surplus params are ignored.
    for (int i = 0; i < docVars.Count(); ++i) {
        docVars[i]->Value = i < params.size() ? params[i] : QString();
    }
}

TQueryMakerDM::TQueryMakerDM() : FQueryBuilder(std::make_unique<TQueryBuilder>()) {
    // DBMSKind is copied on each call, so a kind set after construction still reaches the builder.
    // Capturing this is sound because the class cannot be copied.
    BuildQuery = [this](const QString& name, const QString& connectionString, QStringList& output) {
        FQueryBuilder->DBMSKind = DBMSKind;
        FQueryBuilder->BuildQuery(name, connectionString, output);
    };
}
// Defined here because the header only forward-declares TDict and TQueryBuilder, and unique_ptr
// needs the complete types to delete them.
TQueryMakerDM::~TQueryMakerDM() = default;

void TQueryMakerDM::PrepareDictionary() {
    // The dictionary is tied to the statement set at this moment. SetStatement does not renew it,
    // so call this again after changing the statement.
    FDict = std::make_unique<TDict>(FStatement);
}

TDBMSKind TQueryMakerDM::ConnectedDBMSKind() const {
    if (DBMSKind) {
        return *DBMSKind;
    }
    TODBCConnection* connection = FStatement ? FStatement->ODBCConnection() : nullptr;
    if (connection == nullptr) {
        return dkUnknown;
    }
    // The kind is read from a live connection, so asking for it may open one, even though the
    // method is const.
    if (!connection->Connected()) {
        connection->Connect();
    }
    return connection->DBMSKind();
}

TProcedureCall TQueryMakerDM::ProcedureCall() {
    switch (ConnectedDBMSKind()) {
        case dkSQLite: {
            const TODBCConnection* connection = FStatement->ODBCConnection();
            // EQueryNotRun makes RunDocumentQueries record the error and continue with the next
            // query.
            throw EQueryNotRun(
                QStringLiteral("Запрос \"%1\" не выполнен: в базе данных %2 нет хранимых "
                               "процедур.")
                    .arg(FQuery->Name, connection && !connection->DBMSName().isEmpty()
                                           ? connection->DBMSName()
                                           : QStringLiteral("SQLite")));
        }
        case dkPostgreSQL: {
            if (!FDict) {
                PrepareDictionary();
            }
            const QString function = FDict->Lookup(FQuery->StorageName);
            if (function.trimmed().isEmpty()) {
                // An empty quoted name is a syntax error that would end every query's run.
                throw EQueryNotRun(QStringLiteral("Запрос \"%1\" не выполнен: в словаре storage "
                                                  "нет процедуры \"%2\".")
                                       .arg(FQuery->Name, FQuery->StorageName));
            }
            // Used when no document variables are set: no source is found and the inputs keep
            // their own values. Being a const list like *FDocVars, it lets the conditional pass a
            // reference without copying.
            static const TVarList noVars;
            return BuildFunctionCall(function, FQuery->InVars, FDocVars ? *FDocVars : noVars,
                                     FQuery->Name);
        }
        default:
            return {ProcedureCallLines(), {}};
    }
}

QStringList TQueryMakerDM::ProcedureCallLines() {
    if (!FDict) {
        PrepareDictionary();
    }
    static const TVarList noVars;
    const QString procedure = FDict->Lookup(FQuery->StorageName);
    return BuildProcedureCall(procedure, FQuery->InVars, FDocVars ? *FDocVars : noVars,
                              FQuery->Name);
}

QStringList TQueryMakerDM::BuilderQueryLines() {
    QStringList built;
    const TODBCConnection* connection = FStatement->ODBCConnection();
    // BuildQuery receives the connection string, not the connection. Its lines still contain the
    // @Name@ variables, which the next step fills.
    BuildQuery(FQuery->StorageName, connection ? connection->ConnectionString() : QString(), built);
    static const TVarList noVars;
    return SubstituteBuilderQuery(built, FQuery->StorageName, FQuery->InVars,
                                  FDocVars ? *FDocVars : noVars, FQuery->Name, ConnectedDBMSKind(),
                                  Diagnostics);
}

void TQueryMakerDM::RunQuery() {
    if (FQuery == nullptr) {
        return;
    }
    // The sign of Kind picks the path: 0 goes to the host, a positive kind to a stored procedure,
    // a negative one to builder SQL. The host path needs no statement, so it comes before that
    // check.
    if (FQuery->Kind == 0) {
        if (OnExecuteQuery) {
            OnExecuteQuery(FQuery->Name, FQuery->OutVars);
        }
        return;
    }
    if (FStatement == nullptr) {
        return;
    }
    TProcedureCall call =
        FQuery->Kind > 0 ? ProcedureCall() : TProcedureCall{BuilderQueryLines(), {}};
    if (OnStatementLines) {
        // The hook may change the lines but does not see Args, so replaced lines must keep one "?"
        // per bound argument.
        OnStatementLines(call.Lines);
    }
    FStatement->Close();
    FStatement->ClearSQL();
    FStatement->SetSQL(call.Lines);
    // Bound arguments need a prepared statement; the editor's statement gets its own method back
    // once the result is read (changing the method drops the result).
    struct RestoreMethod {
        TODBCStatement* Statement;
        TODBCExecuteMethod Method;
        // Runs on every way out, including an exception from opening and the early return for an
        // empty result, after ReadResult has finished with the rows.
        ~RestoreMethod() {
            if (Statement->ExecuteMethod() != Method) {
                Statement->SetExecuteMethod(Method);
            }
        }
    } restore{FStatement, FStatement->ExecuteMethod()};
    // A PostgreSQL function without inputs also comes this way, since it has nothing to bind.
    if (call.Args.empty()) {
        FStatement->Open();
    } else {
        if (FStatement->ExecuteMethod() != emPrepareThenExecute) {
            FStatement->SetExecuteMethod(emPrepareThenExecute);
        }
        FStatement->OpenWithParams(call.Args);
    }
    FStatement->First();
    // With no rows ReadResult is skipped, so the output variables keep both Value and Values from
    // before.
    if (FStatement->Eof()) {
        return;
    }
    ReadResult();
}

void TQueryMakerDM::ReadResult() {
    // Value comes from the first row and must be read before the loop below moves on. It is the
    // field's plain text, while Values holds the formatted text, so a money variable can differ
    // between the two.
    for (TVar* var : FQuery->OutVars) {
        try {
            const TODBCField* field = FStatement->FieldByName(var->FieldName);
            var->Value =
                var->Kind == vkInteger ? QString::number(field->AsInteger()) : field->AsString();
        } catch (const std::exception&) {
            // A missing column or a value of the wrong kind leaves this variable as it was.
        }
    }
    std::vector<TColumnAppender> columns;
    for (TVar* var : FQuery->OutVars) {
        // Results of an earlier run are dropped before the appender is made; columns[c] belongs to
        // the c-th output variable.
        var->Values.clear();
        columns.emplace_back(*var);
    }
    while (!FStatement->Eof()) {
        size_t c = 0;
        for (TVar* var : FQuery->OutVars) {
            try {
                // A null appends an empty string, but an exception appends nothing. With three
                // rows and unreadable money in the second, that variable gets two values while its
                // neighbours may have three.
                columns[c].Append(
                    FormattedValue(*FStatement->FieldByName(var->FieldName), var->Kind));
            } catch (const std::exception&) {
                // Nothing is appended for this row.
            }
            // Counted outside the try, so a variable that failed does not shift the following ones
            // onto the wrong appender.
            ++c;
        }
        FStatement->Next();
    }
}

bool RunDocumentQueries(const TQueList& queries, const TVarList& docVars, TODBCStatement* statement,
                        IQueryProgress* progress, const TExecuteQueryEvent& onExecuteQuery,
                        const std::function<void(TQueryMakerDM&)>& configure,
                        TDiagnostics* diagnostics) {
    TDiagnostics unreported;
    // Gives the code below a findings object in either case, so it needs no null checks; without a
    // caller's object the findings are dropped on return.
    TDiagnostics& found = diagnostics ? *diagnostics : unreported;
    TQueryMakerDM maker;
    maker.Diagnostics = &found;
    maker.SetStatement(statement);
    maker.SetDocVars(&docVars);
    maker.OnExecuteQuery = onExecuteQuery;
    maker.PrepareDictionary();
    // Called after the defaults are set, so it can replace them. If it sets another statement, it
    // must also call PrepareDictionary again.
    if (configure) {
        configure(maker);
    }
    struct HideOnExit {
        IQueryProgress* Progress;
        // The panel is hidden on normal return, on a refusal and when an exception leaves the
        // function.
        ~HideOnExit() {
            if (Progress) {
                Progress->HideProgress();
            }
        }
    } hide{progress};
    if (progress) {
        // The maximum is at least 1, so an empty query list does not produce a zero-length range.
        progress->ShowProgress(QStringLiteral("идет выполнение запросов..."),
                               std::max<int>(1, static_cast<int>(queries.size())), 0);
    }
    for (size_t i = 0; i < queries.size(); ++i) {
        TQue* query = queries[i].get();
        maker.SetQuery(query);
        try {
            maker.RunQuery();
        } catch (const EQueryNotRun& error) {
            // EQueryNotRun and its EQueryParameterError are absorbed here. Other exceptions, such
            // as EConvertError for a bad date, pass through and end the whole run.
            found.Error(error.Message());
        }
        if (progress) {
            progress->SetProgressPosition(static_cast<int>(i) + 1);
        }
        const int rows = query->RowCount();
        // Asked after the rows are already stored, so a refusal keeps this query's results and
        // stops the queries after it. GoOn receives both a question and a statement of the same
        // fact.
        if (rows > LargeResultRows &&
            !found.GoOn(QStringLiteral("Подтверждение"),
                        QStringLiteral("Выборка, вставляемая в таблицу, содержит ") +
                            QString::number(rows) +
                            QStringLiteral(" строк. Операция\r\nможет занять много времени. "
                                           "Хотите продолжить?"),
                        QStringLiteral("выборка, вставляемая в таблицу, содержит %1 строк; "
                                       "операция может занять много времени.")
                            .arg(rows))) {
            return false;
        }
    }
    return true;
}

}  // namespace platdoc
