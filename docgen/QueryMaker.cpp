/*
 * Runs a document's queries and puts their results into its output variables. For each query
 * RunQuery either calls the host's handler or builds SQL lines, as a procedure call or from
 * builder metadata, with the document's variables filled in as parameters. It then opens the
 * shared statement, and ReadResult takes the first row and after it the whole result.
 * RunDocumentQueries drives this over the list, shows progress and stops if the user declines a
 * large result. A new parameter kind needs handling in both SQL-building functions.
 */
#include "QueryMaker.h"

#include <QRegularExpression>

#include "DictionForm.h"
#include "MoneyFormat.h"
#include "ODBCConn.h"
#include "ODBCField.h"
#include "ODBCQuery.h"
#include "ODBCStmt.h"
#include "Prompt.h"
#include "QBilder.h"

namespace platdoc {

namespace {

constexpr int LargeResultRows = 1000;

// Number kinds go into SQL text unquoted, so only a number may stand there.
QString CheckedNumber(const TVar& var, const QString& queryName) {
    // Integers take an optional sign and digits only, so "-12" passes and "12.5" does not. The
    // decimal form also takes "12.5", "5." and ".5", but refuses "1,5" because a comma would
    // separate parameters in SQL. An empty value fails both and raises the error.
    static const QRegularExpression integer(QStringLiteral("^[+-]?\\d+$"));
    static const QRegularExpression decimal(QStringLiteral("^[+-]?(\\d+(\\.\\d*)?|\\.\\d+)$"));
    const QString value = var.Value.trimmed();
    const bool ok = (var.Kind == vkInteger ? integer : decimal).match(value).hasMatch();
    if (!ok) {
        throw EQueryParameterError(
            QStringLiteral("Значение параметра \"%1\" запроса \"%2\" не является %3: \"%4\". "
                           "Запрос не выполнен.")
                .arg(var.Name, queryName,
                     var.Kind == vkInteger ? QStringLiteral("целым числом")
                                           : QStringLiteral("числом"),
                     var.Value));
    }
    return value;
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
    // A null gives an empty string before any conversion is tried, so in ReadResult it still takes
    // up its row's place in Values.
    if (field.IsNull()) {
        return QString();
    }
    switch (kind) {
        case vkInteger:
            return QString::number(field.AsInteger());
        case vkMoney:
            return FormatMoneyValue(field.AsString());
        case vkDate:
            return FormatDateDdMmYyyy(StrToDateTimeValue(field.AsString()));
        default:
            return field.AsString();
    }
}

}  // namespace

// Gives a quoted literal such as '05 Mar 2024', with the day padded to two digits and the year to
// four. The month names are fixed English ones, independent of the system locale. NULL stands
// unquoted, as SQL requires.
QString FormatSqlDate(TDateTime date) {
    if (date == NoDate) {
        return QStringLiteral("NULL");
    }
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    int year = 0, month = 0, day = 0;
    DecodeDate(date, &year, &month, &day);
    return QStringLiteral("'%1 %2 %3'")
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(QLatin1String(months[month - 1]))
        .arg(year, 4, 10, QLatin1Char('0'));
}

// Values are passed by position, so the order of inVars must match the procedure's parameters. An
// integer 5 and a money value 2.50 give the lines "EXEC name ", "5 ", "," and "2.50".
QStringList BuildProcedureCall(const QString& procedure, TVarList& inVars, const TVarList& docVars,
                               const QString& queryName) {
    QStringList lines{QStringLiteral("EXEC ") + procedure + QLatin1Char(' ')};
    for (int i = 0; i < inVars.Count(); ++i) {
        TVar& var = *inVars[i];
        // The document's value is written into the query's own variable and stays there after the
        // call. If the source name is not found, the variable keeps the value it already had.
        if (const TVar* source = docVars.Find(var.Source)) {
            var.Value = source->Value;
        }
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
                lines << QLatin1Char(' ') + FormatSqlDate(StrToDateTimeValue(var.Value)) +
                             QLatin1Char(' ');
                break;
            default:
                lines << QuotedSqlString(var.Value) + QLatin1Char(' ');
                break;
        }
    }
    return lines;
}

QStringList SubstituteBuilderQuery(const QStringList& lines, const QString& storageName,
                                   const TVarList& inVars, const TVarList& docVars,
                                   const QString& queryName) {
    TODBCQuery que;
    que.SetQuery(lines);
    que.SetVariables({});
    int missing = 0;
    for (const TVar* var : inVars) {
        const TVar* source = docVars.Find(var->Source);
        // Unlike in BuildProcedureCall, a variable without a source does not fall back on its own
        // value. It is only counted, so that one message after the loop covers all of them.
        if (source == nullptr) {
            ++missing;
            continue;
        }
        // Works on a copy, because here the query's input variables are left unchanged.
        TVar value = *var;
        value.Value = source->Value;
        const QString name = QLatin1Char('@') + var->Name + QLatin1Char('@');
        switch (var->Kind) {
            case vkInteger:
            case vkMoney:
                que.SetVariable(name, CheckedNumber(value, queryName), false);
                break;
            case vkDate:
                que.SetVariable(name, FormatSqlDate(StrToDateTimeValue(value.Value)), false);
                break;
            default:
                que.SetVariable(name, value.Value, true);
                break;
        }
    }
    if (missing > 0) {
        ShowError(QStringLiteral("Ошибка"), QStringLiteral("Не все входные параметры запроса \"") +
                                                storageName + QStringLiteral("\" заданы!"));
    }
    return que.Lines();
}

// Matches by position: with three variables and two parameters the third variable becomes empty,
// and parameters beyond the last variable are ignored.
void AssignDocumentParams(TVarList& docVars, const QStringList& params) {
    for (int i = 0; i < docVars.Count(); ++i) {
        docVars[i]->Value = i < params.size() ? params[i] : QString();
    }
}

TQueryMakerDM::TQueryMakerDM() : FQBilder(std::make_unique<TQBilderDM>()) {
    // The default builder can be replaced through this member. The lambda captures this, so it is
    // valid only while the object stays where it was created.
    BuildQuery = [this](const QString& name, const QString& connectionString, QStringList& output) {
        FQBilder->BuildQuery(name, connectionString, output);
    };
}
TQueryMakerDM::~TQueryMakerDM() = default;

// The dictionary is built on the current statement, so SetStatement has to come first.
// ProcedureCallLines creates it on demand when this was not called.
void TQueryMakerDM::PrepareDictionary() {
    FDict = std::make_unique<TDict>(FStatement);
}

QStringList TQueryMakerDM::ProcedureCallLines() {
    if (!FDict) {
        PrepareDictionary();
    }
    // Stands in when no document variables were set; the procedure's parameters then keep their
    // own values.
    static const TVarList noVars;
    const QString procedure = FDict->Lookup(FQuery->StorageName);
    return BuildProcedureCall(procedure, FQuery->InVars, FDocVars ? *FDocVars : noVars,
                              FQuery->Name);
}

QStringList TQueryMakerDM::BuilderQueryLines() {
    QStringList built;
    const TODBCConnection* connection = FStatement->ODBCConnection();
    BuildQuery(FQuery->StorageName, connection ? connection->ConnectionString() : QString(), built);
    // With this empty list every input variable of a builder query counts as missing.
    static const TVarList noVars;
    return SubstituteBuilderQuery(built, FQuery->StorageName, FQuery->InVars,
                                  FDocVars ? *FDocVars : noVars, FQuery->Name);
}

void TQueryMakerDM::RunQuery() {
    if (FQuery == nullptr) {
        return;
    }
    // Kind 0 is answered by the host's handler and needs no statement, which is why the statement
    // is checked only afterwards. Positive kinds call a stored procedure and negative ones go
    // through the query builder.
    if (FQuery->Kind == 0) {
        if (OnExecuteQuery) {
            OnExecuteQuery(FQuery->Name, FQuery->OutVars);
        }
        return;
    }
    if (FStatement == nullptr) {
        return;
    }
    QStringList lines = FQuery->Kind > 0 ? ProcedureCallLines() : BuilderQueryLines();
    if (OnStatementLines) {
        OnStatementLines(lines);
    }
    FStatement->Close();
    FStatement->ClearSQL();
    FStatement->SetSQL(lines);
    FStatement->Open();
    FStatement->First();
    // An empty result returns before ReadResult, so the output variables keep both Value and
    // Values from before.
    if (FStatement->Eof()) {
        return;
    }
    ReadResult();
}

void TQueryMakerDM::ReadResult() {
    // Value comes from the first row, without the money and date formatting used for Values. This
    // loop must run before the one below, which moves the cursor to the end of the result.
    for (TVar* var : FQuery->OutVars) {
        try {
            const TODBCField* field = FStatement->FieldByName(var->FieldName);
            var->Value =
                var->Kind == vkInteger ? QString::number(field->AsInteger()) : field->AsString();
        } catch (const std::exception&) {
            // A missing column or a value of the wrong kind leaves this variable as it was.
        }
    }
    // Cleared only once there are rows to read, so that running a query again replaces the earlier
    // column values and does not add to them.
    for (TVar* var : FQuery->OutVars) {
        var->Values.clear();
    }
    while (!FStatement->Eof()) {
        for (TVar* var : FQuery->OutVars) {
            try {
                var->Values << FormattedValue(*FStatement->FieldByName(var->FieldName), var->Kind);
            } catch (const std::exception&) {
                // Nothing is appended for this row.
            }
        }
        FStatement->Next();
    }
}

// False means the user declined to go on after a large result: the remaining queries are not run,
// while the results already read stay in their variables.
bool RunDocumentQueries(const TQueList& queries, const TVarList& docVars, TODBCStatement* statement,
                        IQueryProgress* progress, const TExecuteQueryEvent& onExecuteQuery,
                        const std::function<void(TQueryMakerDM&)>& configure) {
    TQueryMakerDM maker;
    maker.SetStatement(statement);
    maker.SetDocVars(&docVars);
    maker.OnExecuteQuery = onExecuteQuery;
    maker.PrepareDictionary();
    // Runs after the standard setup, so the caller can override anything set above, including the
    // handlers.
    if (configure) {
        configure(maker);
    }
    // Hides the progress display on every way out: the normal end, the early return and an
    // exception that leaves the loop.
    struct HideOnExit {
        IQueryProgress* Progress;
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
        } catch (const EQueryParameterError& error) {
            ShowError(QStringLiteral("Ошибка"), error.Message());
        }
        if (progress) {
            progress->SetProgressPosition(static_cast<int>(i) + 1);
        }
        const int rows = query->RowCount();
        // Exactly 1000 rows pass without a question; 1001 is the first count that asks.
        if (rows > LargeResultRows &&
            !AskYesNo(QStringLiteral("Подтверждение"),
                      QStringLiteral("Выборка, вставляемая в таблицу, содержит ") +
                          QString::number(rows) +
                          QStringLiteral(" строк. Операция\r\nможет занять много времени. "
                                         "Хотите продолжить?"))) {
            return false;
        }
    }
    return true;
}

}  // namespace platdoc
