/*
 * Carries a statement from its SQL text through preparation, execution and buffer binding to its
 * release, and tells linked controls when the result opens and closes. Prepare allocates the
 * handle, describes the columns and binds a buffer per field; Unprepare undoes that, and setters
 * that change what was prepared or bound call it. Opening runs either on the calling thread
 * through RunWithReconnect, which can repeat after a lost link, or on a worker through OpenAsync
 * and ExecuteAsync, where FLastReturn, FTerminated and FPrepared carry the state between the two
 * threads. Arguments are converted into holders that must outlive the execution they are bound to.
 * Return codes passed to CheckResult become exceptions, which a handler may suppress.
 */
#include "ODBCStmt.h"

#include <sql.h>
#include <sqlext.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>

#include "DateTime.h"
#include "Prompt.h"

namespace platdoc {

namespace {

const char* const NotWhileActiveText = "Не могу выполнить при открытом SQL предложении";
const char* const NoConnectionText = "Не определен ODBCConnection";
// Raised by OpenWithParams and ExecWithParams under emExecDirect, where no prepared text exists
// whose markers could be bound.
const char* const NeedsPrepareText =
    "Для этой операции требуется ExecuteMethod = emPrepareAndExecute";
// Raised when a chain of akPointer arguments ends in null, when an argument is of an unsupported
// kind, and when a stream is given to OpenWithParams.
const char* const ParameterErrorText = "Parameter error";
const char* const NoSuchFieldText = "В результирующем множестве нет поля с именем '";
// The question put by AskRetry. An answer other than Retry lets the error that led to it go on to
// the caller.
const char* const LostLinkText =
    "Нет связи с сервером. Востановите связь, затем нажмите Retry, либо Ignore, чтобы прервать "
    "работу сейчас.";

// Bytes for a column name or text attribute. The driver cuts a longer value to 511 bytes plus
// terminator and answers SQL_SUCCESS_WITH_INFO, which CheckResult handles as a warning.
constexpr int AttributeBufferSize = 512;

// Reads one text attribute of a result column; columns count from 1. The buffer starts zeroed, so
// an attribute the driver leaves unwritten comes back as an empty string.
QString AttributeText(SQLHSTMT handle, int column, SQLUSMALLINT attribute,
                      TODBCStatement& statement) {
    char buffer[AttributeBufferSize] = {};
    SQLSMALLINT length = 0;
    SQLLEN numeric = 0;
    statement.CheckResult(SQLColAttributes(handle, SQLUSMALLINT(column), attribute, buffer,
                                           AttributeBufferSize, &length, &numeric));
    return QString::fromUtf8(buffer);
}

// Reads one numeric attribute of a result column. When OnODBCException suppresses a failure,
// CheckResult returns normally and the caller gets the initial 0 if the driver wrote nothing.
SQLLEN AttributeNumber(SQLHSTMT handle, int column, SQLUSMALLINT attribute,
                       TODBCStatement& statement) {
    SQLLEN numeric = 0;
    statement.CheckResult(
        SQLColAttributes(handle, SQLUSMALLINT(column), attribute, nullptr, 0, nullptr, &numeric));
    return numeric;
}

// The SQL type and size a marker gets from its argument where the driver cannot describe it.
void DefaultParamType(const TODBCArg& arg, SQLSMALLINT* sqlType, SQLULEN* size) {
    // BindArgs has already followed akPointer and rejected akUnsupported, so the default branch
    // serves strings, dates and nulls. Its 255 is a starting point: BindArgs replaces type and
    // size for dates and raises the size for longer strings.
    switch (arg.ArgKind()) {
        case TODBCArg::akInteger:
            *sqlType = SQL_INTEGER;
            *size = 10;
            break;
        case TODBCArg::akBoolean:
            *sqlType = SQL_BIT;
            *size = 1;
            break;
        case TODBCArg::akChar:
            *sqlType = SQL_CHAR;
            *size = 1;
            break;
        case TODBCArg::akFloat:
            *sqlType = SQL_DOUBLE;
            *size = 15;
            break;
        // The size 0 does not last: BindArgs puts the stream's length in its place before binding.
        case TODBCArg::akStream:
            *sqlType = SQL_LONGVARBINARY;
            *size = 0;
            break;
        // Anything but binary is declared as VARCHAR. The size is at least 1 because TODBCParam's
        // default BufferLength of 0 would otherwise declare a column of no length.
        case TODBCArg::akParam:
            *sqlType = arg.Param()->CType == SQL_C_BINARY ? SQL_LONGVARBINARY : SQL_VARCHAR;
            *size = SQLULEN(std::max<std::int32_t>(arg.Param()->BufferLength, 1));
            break;
        default:
            *sqlType = SQL_VARCHAR;
            *size = 255;
            break;
    }
}

}  // namespace

// Converted values of one parameter, kept until its execution has finished.
struct TODBCStatement::TParamHolder {
    // SQLBindParameter stores addresses, not values, so a holder has to stay at one place in
    // memory until the parameters are reset. BindArgs fills just the members that the argument's
    // kind needs.
    std::int32_t Integer = 0;
    unsigned char Byte = 0;
    char Char = 0;
    float Single = 0;
    double Double = 0;
    DATE_STRUCT Date{};
    TIME_STRUCT Time{};
    TIMESTAMP_STRUCT Timestamp{};
    // UTF-8 bytes of a string argument. The driver holds a pointer into this array, so it must not
    // be modified once bound.
    QByteArray Text;
    // What the driver reads beside the value at execution: a length, SQL_NTS, SQL_NULL_DATA or the
    // data-at-execution code of a stream.
    SQLLEN Indicator = 0;
    // Not owned. ExecWithParams reads it when the driver asks for the data during execution.
    QIODevice* Stream = nullptr;
};

TODBCStatement::TODBCStatement(QObject* owner) : TODBCConnectionDependent(owner) {}

// Ends the work in order of dependence: the worker, then the handle, then the tie to the
// connection, and last the links. The catch blocks keep driver and control errors from leaving the
// destructor, which would terminate the program.
TODBCStatement::~TODBCStatement() {
    try {
        FTerminated = true;
        Close();
        StopWorker();
        Unprepare();
    } catch (...) {
    }
    if (FConnection) {
        // Without this the connection would keep a pointer to a destroyed statement among its
        // dependents.
        FConnection->RemoveDependent(this);
        FConnection = nullptr;
    }
    FFields.clear();
    // Controls hold a pointer to this statement, so they must hear ncDestroying even when
    // notifications had been switched off.
    FLinkNotify = true;
    try {
        Notify(ncDestroying, 0);
    } catch (...) {
    }
    FLinks.clear();
    FWorker.reset();
}

// ---- properties ---------------------------------------------------------------------------------

void TODBCStatement::SetODBCConnection(TODBCConnection* value) {
    if (value == FConnection) {
        return;
    }
    // The handle belongs to the old connection, so it is released while FConnection still points
    // there. An open result is closed on the way.
    Unprepare();
    if (FConnection) {
        FConnection->RemoveDependent(this);
    }
    FConnection = value;
    if (FConnection) {
        FConnection->AddDependent(this);
    }
}

// Opens or closes the result. While the component is still loading, the request is only stored,
// and Loaded carries it out once the other properties are set.
void TODBCStatement::SetActive(bool value) {
    if (Loading()) {
        FPendingActive = value;
        return;
    }
    if (value) {
        if (FAsyncCall == acAsyncOn) {
            OpenAsync();
        } else {
            FExecMode = emOpenResult;
            RunWithReconnect(true);
        }
    } else {
        // Set before the worker is cancelled, so that its polling loop in ExecuteAsync stops
        // instead of calling the driver again.
        FTerminated = true;
        if (FWorker) {
            FWorker->Cancel();
        }
        Close();
    }
}

// The common end of all the SQL setters here. The handle was prepared from the old text and the
// key set describes the old query, so both go; an open result is closed rather than refused.
void TODBCStatement::SQLChanged() {
    Unprepare();
    FKeyset.reset();
}

void TODBCStatement::SetSQL(const QStringList& lines) {
    FSQL = lines;
    SQLChanged();
}

// Accepts both line endings and drops one empty last line, so that a final line break adds no
// line: "A\r\nB\r\n" gives A and B, while "A\n\n" gives A and an empty line.
void TODBCStatement::SetSQLText(const QString& text) {
    QString normalized = text;
    normalized.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = normalized.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty()) {
        lines.removeLast();
    }
    SetSQL(lines);
}

// The index must name an existing line; the list is not extended.
void TODBCStatement::SetSQLLine(int index, const QString& line) {
    FSQL[index] = line;
    SQLChanged();
}

void TODBCStatement::AddSQLLine(const QString& line) {
    FSQL.append(line);
    SQLChanged();
}

void TODBCStatement::ClearSQL() {
    FSQL.clear();
    SQLChanged();
}

void TODBCStatement::SetUniDirectional(bool value) {
    if (value == FUniDirectional) {
        return;
    }
    CheckNotActive();
    // The buffers and the status array are sized for the row set: bind anew.
    Unprepare();
    FUniDirectional = value;
    // A one-way result is read one row at a time. Switching back to false leaves the row set at 1
    // until SetRowSetSize is called.
    if (value) {
        FRowSetSize = 1;
    }
}

void TODBCStatement::SetRowSetSize(int value) {
    if (value == FRowSetSize) {
        return;
    }
    CheckNotActive();
    // The row set must be larger than the tallest linked control: with a link showing 10 rows, 10
    // is refused and 11 accepted. RecomputeLinkRows applies the same rule when the links change.
    if (FLinkRows >= value) {
        throw EODBCFatalError(QStringLiteral("Очень мало значение RowSetSize в ODBCStatement"));
    }
    Unprepare();
    FRowSetSize = value;
}

// Unlike SetRowSetSize, this does not refuse an open result; Unprepare closes it, and the next
// Prepare follows the new method.
void TODBCStatement::SetExecuteMethod(TODBCExecuteMethod value) {
    FExecuteMethod = value;
    Unprepare();
}

// Close runs for both values, and it sets the flag back to true when it finds a running worker or
// an open result to end.
void TODBCStatement::SetTerminated(bool value) {
    FTerminated = value;
    Close();
}

// Negative sizes are ignored. The size is handed to the fields as DescribeAndBind creates them, so
// a change shows at the next preparation.
void TODBCStatement::SetBufSizeForText(int value) {
    if (value >= 0) {
        FBufSizeForText = value;
    }
}

void TODBCStatement::WriteColumnObj(QDataStream& stream) const {
    platdoc::WriteColumnObj(stream, FColumnEx);
}

// Titles, widths and visibility are applied by DescribeAndBind, so settings read now do not reach
// fields that already exist.
void TODBCStatement::ReadColumnObj(QDataStream& stream) {
    platdoc::ReadColumnObj(stream, FColumnEx);
}

// Compares names exactly, including case; of several columns with one name the first wins. The
// field stays owned by the statement and is gone after the next Unprepare or DescribeAndBind, so
// callers must not keep the pointer across those.
TODBCField* TODBCStatement::FieldByName(const QString& name) const {
    for (const auto& field : FFields) {
        if (field->FieldName() == name) {
            return field.get();
        }
    }
    throw EODBCFatalError(QString::fromUtf8(NoSuchFieldText) + name + QLatin1Char('\''));
}

// ---- the check ----------------------------------------------------------------------------------

QString TODBCStatement::Origin() const {
    return FSQL.join(QStringLiteral("\r\n"));
}

TODBCReturn TODBCStatement::CheckResult(TODBCReturn code) {
    return CheckResultOf(code, FHandle);
}

// Turns a failing code into an exception and lets the handler decide its fate. When
// OnODBCException clears reRaise, the failing code itself is returned, so a caller can continue
// after SQL_ERROR with outputs the driver never wrote. Codes such as SQL_NO_DATA_FOUND,
// SQL_NEED_DATA and SQL_STILL_EXECUTING pass through, and the callers test for them.
TODBCReturn TODBCStatement::CheckResultOf(TODBCReturn code, TODBCHandle statementHandle) {
    if (code != SQL_ERROR && code != SQL_SUCCESS_WITH_INFO) {
        return code;  // the common path costs no call
    }
    TODBCHandle env = FConnection ? FConnection->EnvironmentHandle() : nullptr;
    TODBCHandle dbc = FConnection ? FConnection->ConnectionHandle() : nullptr;
    try {
        return CheckODBCResult(code, env, dbc, statementHandle, Origin());
    } catch (const EODBCWarning& warning) {
        // Ignored warnings do not reach OnODBCException at all. Otherwise its second argument
        // tells the two cases apart: false for a warning, true for an error.
        if (FIgnoreWarnings) {
            return code;
        }
        bool reRaise = true;
        if (OnODBCException) {
            OnODBCException(this, false, warning, reRaise);
        }
        if (reRaise) {
            throw;
        }
        return code;
    } catch (const EODBCError& error) {
        bool reRaise = true;
        if (OnODBCException) {
            OnODBCException(this, true, error, reRaise);
        }
        if (reRaise) {
            throw;
        }
        return code;
    }
}

void TODBCStatement::CheckNotActive() const {
    if (FActive) {
        throw EODBCFatalError(QString::fromUtf8(NotWhileActiveText));
    }
}

// ---- preparing ----------------------------------------------------------------------------------

void TODBCStatement::Allocate() {
    CheckNotActive();
    if (!FConnection) {
        throw EODBCFatalError(QString::fromUtf8(NoConnectionText));
    }
    FConnection->Connect();
    // A handle left by a preparation that failed half-way is used again instead of allocating a
    // second one.
    if (!FHandle) {
        SQLHSTMT handle = SQL_NULL_HSTMT;
        // There is no statement handle yet to carry the diagnostics, so the connection checks this
        // call.
        FConnection->CheckResult(SQLAllocStmt(FConnection->ConnectionHandle(), &handle));
        FHandle = handle;
    }
}

// Must run between allocation and preparation: ODBC does not let cursor type, concurrency,
// simulated cursors or bookmarks change once a statement is prepared or has an open cursor.
void TODBCStatement::SetOptions() {
    SQLHSTMT h = FHandle;
    // Return codes are ignored: drivers refuse options they do not know.
    SQLSetStmtOption(h, SQL_BIND_TYPE, SQL_BIND_BY_COLUMN);
    // Indexed by the enumeration's value, so the order of this table and of the enumerators must
    // stay the same. The cursor table below depends on its enumeration in the same way.
    static const SQLULEN concurrency[] = {SQL_CONCUR_READ_ONLY, SQL_CONCUR_LOCK, SQL_CONCUR_ROWVER,
                                          SQL_CONCUR_VALUES};
    SQLSetStmtOption(h, SQL_CONCURRENCY, concurrency[FConcurrency]);
    static const SQLULEN cursor[] = {SQL_CURSOR_FORWARD_ONLY, SQL_CURSOR_STATIC, SQL_CURSOR_DYNAMIC,
                                     SQL_CURSOR_KEYSET_DRIVEN};
    SQLSetStmtOption(h, SQL_CURSOR_TYPE, cursor[FCursorType]);
    if (FCursorType == ctKEYSET_DRIVEN) {
        SQLSetStmtOption(h, SQL_KEYSET_SIZE, SQLULEN(FKeySetSize));
    }
    SQLSetStmtOption(h, SQL_ROWSET_SIZE, SQLULEN(FRowSetSize));
    SQLSetStmtOption(h, SQL_QUERY_TIMEOUT, SQLULEN(FTimeOut));
    SQLSetStmtOption(h, SQL_ASYNC_ENABLE, FAsyncCall == acAsyncOn ? 1 : 0);
    // 0 means no limit in ODBC and is passed on, as are 254 and more. Other values are not sent:
    // an FMaxLength of 100 leaves the driver's own setting in force.
    if (FMaxLength == 0 || FMaxLength >= 254) {
        SQLSetStmtOption(h, SQL_MAX_LENGTH, SQLULEN(FMaxLength));
    }
    SQLSetStmtOption(h, SQL_MAX_ROWS, SQLULEN(FMaxRows));
    SQLSetStmtOption(h, SQL_NOSCAN, FScanEscape == seScanOn ? SQL_NOSCAN_ON : SQL_NOSCAN_OFF);
    SQLSetStmtOption(h, SQL_RETRIEVE_DATA, FRetrieveData == rdRD_ON ? SQL_RD_ON : SQL_RD_OFF);
    SQLSetStmtOption(h, SQL_SIMULATE_CURSOR, SQLULEN(FSimulateCursor));
    SQLSetStmtOption(h, SQL_USE_BOOKMARKS, FBookMarks == bm_BookMarkOn ? 1 : 0);
    // With an empty name the driver generates a cursor name of its own.
    if (!FCursorName.isEmpty()) {
        const QByteArray name = FCursorName.toUtf8();
        SQLSetCursorName(h, reinterpret_cast<SQLCHAR*>(const_cast<char*>(name.constData())),
                         SQL_NTS);
    }
}

// Does its work once, until Unprepare clears FPrepared. With emPrepareThenExecute the text is only
// prepared and its columns are described before execution; otherwise the text is executed right
// here, which is why RunWithReconnect calls SQLExecute for the first method alone.
void TODBCStatement::Prepare() {
    if (FPrepared) {
        return;
    }
    Allocate();
    SetOptions();
    // Kept in a member because the text is needed after this call: the worker executes it
    // directly, and RunWithReconnect prepares it again after block queries. Lines A and B become
    // "A\r\nB\r\n".
    FSQLText.clear();
    for (const QString& line : FSQL) {
        FSQLText += line.toUtf8();
        FSQLText += "\r\n";
    }
    auto* text = reinterpret_cast<SQLCHAR*>(FSQLText.data());
    if (FExecuteMethod == emPrepareThenExecute) {
        CheckResult(SQLPrepare(FHandle, text, SQL_NTS));
    } else {
        if (FAsyncCall == acAsyncOn) {
            return;  // the worker executes and describes
        }
        CheckResult(SQLExecDirect(FHandle, text, SQL_NTS));
    }
    DescribeAndBind();
    // Set last, so a failure while describing or binding leaves FPrepared false with a handle
    // allocated. Unprepare tests for both for this reason.
    FPrepared = true;
}

// Rebuilds the fields from the driver's description of the result, binds their buffers and puts
// the position before the first row. An execution in emNoResult mode asks for no columns and ends
// up with no fields.
void TODBCStatement::DescribeAndBind() {
    FFields.clear();
    FRowStatus.clear();
    int count = 0;
    if (FExecMode != emNoResult) {
        FRowsAffected = 0;
        SQLSMALLINT columns = 0;
        CheckResult(SQLNumResultCols(FHandle, &columns));
        count = columns;
    }
    for (int column = 1; column <= count; ++column) {
        TODBCColumnInfo info;
        char name[AttributeBufferSize] = {};
        SQLSMALLINT nameLength = 0;
        SQLSMALLINT type = 0;
        SQLULEN precision = 0;
        SQLSMALLINT scale = 0;
        SQLSMALLINT nullable = 0;
        CheckResult(SQLDescribeCol(FHandle, SQLUSMALLINT(column), reinterpret_cast<SQLCHAR*>(name),
                                   AttributeBufferSize, &nameLength, &type, &precision, &scale,
                                   &nullable));
        info.ColumnNo = column;
        info.FieldName = QString::fromUtf8(name);
        info.SQLType = type;
        info.Precision = std::int32_t(precision);
        info.Scale = scale;
        // A driver that cannot tell answers SQL_NULLABLE_UNKNOWN, which counts as nullable here.
        info.Nullable = nullable != SQL_NO_NULLS;
        info.AutoIncrement = AttributeNumber(FHandle, column, SQL_COLUMN_AUTO_INCREMENT, *this);
        info.CaseSensitive = AttributeNumber(FHandle, column, SQL_COLUMN_CASE_SENSITIVE, *this);
        info.DisplayWidth =
            std::int32_t(AttributeNumber(FHandle, column, SQL_COLUMN_DISPLAY_SIZE, *this));
        // The display size of a long text column can be enormous, which is useless as a width on
        // screen.
        if (type == SQL_LONGVARCHAR) {
            info.DisplayWidth = 20;
        }
        info.DisplayLabel = AttributeText(FHandle, column, SQL_COLUMN_LABEL, *this);
        info.ColumnLength =
            std::int32_t(AttributeNumber(FHandle, column, SQL_COLUMN_LENGTH, *this));
        info.Money = AttributeNumber(FHandle, column, SQL_COLUMN_MONEY, *this);
        info.OwnerName = AttributeText(FHandle, column, SQL_COLUMN_OWNER_NAME, *this);
        info.QualifierName = AttributeText(FHandle, column, SQL_COLUMN_QUALIFIER_NAME, *this);
        info.Searchable = AttributeNumber(FHandle, column, SQL_COLUMN_SEARCHABLE, *this);
        info.TableName = AttributeText(FHandle, column, SQL_COLUMN_TABLE_NAME, *this);
        info.Unsigned = AttributeNumber(FHandle, column, SQL_COLUMN_UNSIGNED, *this);
        info.Updatable = AttributeNumber(FHandle, column, SQL_COLUMN_UPDATABLE, *this);
        info.Visible = true;
        // Stored settings are found by column name and applied last, so they win over the driver's
        // label and over the width of 20 for long text.
        if (const TColumnObj* settings = FColumnEx.Find(info.FieldName)) {
            info.DisplayLabel = settings->Title;
            info.DisplayWidth = settings->Width;
            info.Visible = settings->Visible;
        }
        FFields.push_back(CreateODBCField(info, FReadTextAsBlob, FBufSizeForText, this));
    }
    // Remembers the size the buffers were made for, since FRowSetSize is a property that can
    // change separately.
    FBoundRowSetSize = FRowSetSize;
    if (count > 0) {
        for (const auto& field : FFields) {
            // A field without a buffer size is left unbound, so fetching puts nothing into it.
            if (field->BufferSize() <= 0) {
                continue;
            }
            // The buffers must exist before SQLBindCol, which stores the addresses of data and
            // indicators. Allocating them again later would leave the driver writing to the old
            // memory.
            field->AllocateBuffers(FRowSetSize);
            CheckResult(SQLBindCol(FHandle, SQLUSMALLINT(field->ColumnNo()), field->CType(),
                                   field->Data(), field->BufferSize(),
                                   reinterpret_cast<SQLLEN*>(field->Indicators())));
        }
        // One entry per row of the row set, marked as holding no row until something is fetched.
        FRowStatus.assign(std::size_t(FRowSetSize), SQL_ROW_NOROW);
        FBof = true;
        FEof = false;
    } else {
        // Without columns there is nothing to read, so both ends are reported at once.
        FBof = true;
        FEof = true;
    }
    FBlockStart = 0;
    FRowIndex = 0;
    FActualRowSetSize = 0;
    FActualRowCount = 0;
}

// Drops the handle with its bindings and clears what was derived from it, but neither marks the
// result closed nor tells the links. Unprepare therefore calls Close first.
void TODBCStatement::ReleaseHandle() {
    FRowStatus.clear();
    FFields.clear();
    if (FHandle) {
        SQLFreeStmt(FHandle, SQL_DROP);  // failures while releasing are ignored
    }
    FSQLText.clear();
    FHandle = nullptr;
    FPrepared = false;
    // A new handle gets its text from Prepare, so a pending repeat of the preparation no longer
    // applies.
    FKeysetReprepare = false;
    FActualRowSetSize = 0;
    FActualRowCount = 0;
    FBof = FEof = true;
}

void TODBCStatement::Unprepare() {
    // A handle allocated by a preparation that failed half-way is released too: the driver
    // manager frees it with the connection, so it must not outlive a disconnect.
    if (!FPrepared && !FHandle) {
        return;
    }
    // Closing comes first so that links hear ncClosed while the fields still exist.
    Close();
    ReleaseHandle();
}

// ---- opening and closing ------------------------------------------------------------------------

bool TODBCStatement::IsLostLink(const EODBCError& error, bool reconnectFailed) const {
    // The order of the tests matters: a refused login may also arrive as 08001, which the last
    // condition would take for a lost link. 08001 counts only when the reconnection before this
    // attempt had failed; in an error after a successful connection it is an ordinary failure.
    const QString& message = error.Message();
    // A refused login is no lost link: retrying cannot help. psqlODBC reports it as 08001 with
    // the server's text rather than its state 28P01; pinned by the wrong-password test.
    for (const TODBCDetail& detail : error.Details()) {
        if (detail.SQLState == QLatin1String("28000") ||
            detail.SQLState == QLatin1String("28P01")) {
            return false;
        }
    }
    if (message.contains(QLatin1String("28P01")) || message.contains(QLatin1String("28000")) ||
        message.contains(QLatin1String("authentication failed")) ||
        message.contains(QLatin1String("no pg_hba.conf entry"))) {
        return false;
    }
    // psqlODBC passes on the server's own state when a restart ended the session: 57P01
    // (administrator shutdown) or 08006 (connection failure) instead of 08S01; on a link that
    // died while idle it says so in an S1000 ("The connection has been lost"). Pinned by the
    // lost-link tests without auto-commit.
    return message.contains(QLatin1String("08S01")) || message.contains(QLatin1String("57P01")) ||
           message.contains(QLatin1String("08006")) ||
           message.contains(QLatin1String("connection has been lost"), Qt::CaseInsensitive) ||
           (reconnectFailed && message.contains(QLatin1String("08001")));
}

bool TODBCStatement::AskRetry() const {
    return AskRetryIgnore(QCoreApplication::applicationName(), QString::fromUtf8(LostLinkText)) ==
           PromptAnswer::Retry;
}

// Executes the statement and starts over as long as the link is lost and the user answers Retry.
// With a result it leaves the cursor open and notifies the links; without one it closes the cursor
// at once. Arguments from OpenWithParams are bound anew in each attempt.
void TODBCStatement::RunWithReconnect(bool withResult) {
    if (!FConnection) {
        throw EODBCFatalError(QString::fromUtf8(NoConnectionText));
    }
    bool retry = true;
    while (retry) {
        bool reconnectFailed = false;
        // With auto-commit on, each attempt starts on a new connection. With it off the link is
        // kept, since dropping it would end the transaction in progress.
        if (FConnection->AutoCommit() == acAutoCommit_On) {
            FConnection->Disconnect();
        }
        if (!FConnection->Connected()) {
            try {
                FConnection->Connect();
                retry = false;
            } catch (...) {
                // The error is not reported here. Prepare connects again through Allocate, and
                // that failure reaches the handler below, where this flag lets 08001 count as a
                // lost link.
                reconnectFailed = true;
            }
        } else {
            retry = false;
        }
        try {
            CheckNotActive();
            // Under this method Prepare is what executes the text, and it returns at once while
            // FPrepared is set. Without releasing the old state a second run would execute
            // nothing.
            if (FExecuteMethod == emExecDirect) {
                Unprepare();
            }
            Prepare();
            if (FKeysetReprepare && FExecuteMethod == emPrepareThenExecute) {
                // Block queries replaced the prepared text.
                CheckResult(
                    SQLPrepare(FHandle, reinterpret_cast<SQLCHAR*>(FSQLText.data()), SQL_NTS));
            }
            FKeysetReprepare = false;
            if (FExecuteMethod == emPrepareThenExecute) {
                // Declared before the ResetParams guard on purpose: locals are destroyed in
                // reverse order, so the parameters are unbound before the memory they point to is
                // freed.
                std::vector<std::unique_ptr<TParamHolder>> holders;
                if (FOpenArgs) {
                    CheckResult(SQLFreeStmt(FHandle, SQL_RESET_PARAMS));
                    BindArgs(*FOpenArgs, holders);
                }
                struct ResetParams {
                    SQLHSTMT Handle;
                    bool Bound;
                    ~ResetParams() {
                        if (Bound) {
                            SQLFreeStmt(Handle, SQL_RESET_PARAMS);
                        }
                    }
                } reset{FHandle, FOpenArgs != nullptr};
                CheckResult(SQLExecute(FHandle));
            }
            // ODBC lets a driver answer -1 when it does not know the count, as is common for
            // queries.
            SQLLEN rows = 0;
            CheckResult(SQLRowCount(FHandle, &rows));
            FRowsAffected = rows;
            if (FKeyset) {
                // The count is the whole result's, not the first block's.
                FRowsAffected = FKeyset->Rows;
                FKeysetFresh = true;
                FKeysetFirstKeys.clear();
                FKeysetFirstRow = 0;
            }
            // Executed once: a reconnection that failed before this success asks no repeat.
            retry = false;
            if (withResult) {
                // Set before the links are told, so that a control reading the statement from its
                // notification finds it open.
                FActive = true;
                Notify(ncOpened, 0);
            } else {
                // Nothing reads a result of an execution without one; a cursor left open
                // would make the next execution fail.
                SQLFreeStmt(FHandle, SQL_CLOSE);
            }
        } catch (const EODBCError& error) {
            if (FExecuteMethod == emExecDirect) {
                FPrepared = true;  // the next attempt releases the handle first
            }
            // The user is asked only after the error has been recognised as a lost link; other
            // errors leave directly.
            if (!IsLostLink(error, reconnectFailed) || !AskRetry()) {
                throw;
            }
            retry = true;
            // Ends the transaction the failed opening ran in. The link is probably dead, so a
            // failing rollback must not stop the retry.
            if (withResult && FConnection->AutoCommit() == acAutoCommit_Off) {
                try {
                    Rollback();
                } catch (const EODBCError&) {
                }
            }
            // A failed Connect is ignored because the loop sees a connection that is not connected
            // and tries again.
            FConnection->Disconnect();
            try {
                FConnection->Connect();
            } catch (...) {
            }
        }
    }
}

// The mode keeps DescribeAndBind from asking for columns. The number of affected rows is left in
// FRowsAffected.
void TODBCStatement::ExecSQL() {
    FExecMode = emNoResult;
    RunWithReconnect(false);
}

// Ends a running asynchronous execution, an open result, or nothing when there is neither. On the
// worker's own thread the first part is skipped, because waiting for itself would never end.
void TODBCStatement::Close() {
    if (FWorker && !FWorker->Finished() && !FWorker->OnThisThread()) {
        // An asynchronous execution is running: cancel it, wait for the worker (it uses the
        // handle), then drop the handle whose execution was cut off.
        FTerminated = true;
        FWorker->Cancel();
        // SQLCancel is the ODBC call meant to be made from another thread while the handle is
        // busy.
        if (FLastReturn == SQL_STILL_EXECUTING && FHandle) {
            SQLCancel(FHandle);
        }
        FWorker->Wait();
        // Known only after the wait: if the opening finished before the cancellation took effect,
        // FActive is true and the result is closed in the ordinary way below.
        if (!FActive) {
            if (FHandle) {
                CheckResult(SQLFreeStmt(FHandle, SQL_DROP));
            }
            FHandle = nullptr;
            FRowStatus.clear();
            FFields.clear();
            FPrepared = false;
            FLastReturn = 0;
            return;
        }
    }
    if (FActive) {
        FTerminated = true;
        // Cleared before the driver and the links are called, so the statement already counts as
        // closed if the driver call throws or a control calls Close again.
        FActive = false;
        // SQL_CLOSE ends the cursor but keeps the prepared text and the bound columns, so the
        // statement can be executed again without Prepare. Unprepare is what drops the handle.
        CheckResult(SQLFreeStmt(FHandle, SQL_CLOSE));
        Notify(ncClosed, 0);
    }
}

// The end of a transaction leaves its diagnostics on the connection, not on any statement.
void TODBCStatement::Commit() {
    // Without a connection, or with auto-commit on, there is no transaction to end and the call
    // does nothing. Otherwise it commits the work of all statements on this connection, not just
    // this one.
    if (FConnection && FConnection->AutoCommit() == acAutoCommit_Off) {
        CheckResultOf(SQLTransact(FConnection->EnvironmentHandle(), FConnection->ConnectionHandle(),
                                  SQL_COMMIT),
                      nullptr);
    }
}

void TODBCStatement::Rollback() {
    // Like Commit it acts on the whole connection, and only with auto-commit off.
    if (FConnection && FConnection->AutoCommit() == acAutoCommit_Off) {
        CheckResultOf(SQLTransact(FConnection->EnvironmentHandle(), FConnection->ConnectionHandle(),
                                  SQL_ROLLBACK),
                      nullptr);
    }
}

// Asks the links to repaint; the query is not executed again.
void TODBCStatement::Refresh() {
    Notify(ncRefresh, 0);
}

// ---- asynchronous opening -----------------------------------------------------------------------

void TODBCStatement::OpenAsync() {
    // An opening is already under way, so a second request is ignored.
    if (FLastReturn == SQL_STILL_EXECUTING) {
        return;
    }
    if (!FConnection) {
        throw EODBCFatalError(QString::fromUtf8(NoConnectionText));
    }
    FExecMode = emAsyncOpen;
    bool retry = true;
    // Only the connecting is repeated here. An error during the execution itself is kept by the
    // worker in FAsyncError, without a question to the user.
    while (retry) {
        if (FConnection->AutoCommit() == acAutoCommit_On) {
            FConnection->Disconnect();
        }
        retry = false;
        if (!FConnection->Connected()) {
            try {
                FConnection->Connect();
            } catch (const EODBCError& error) {
                if (!IsLostLink(error, false) || !AskRetry()) {
                    throw;
                }
                retry = true;
                FConnection->Disconnect();
            }
        }
    }
    // An earlier Close leaves this true, and the worker's loop would then end before executing
    // anything.
    FTerminated = false;
    CheckNotActive();
    if (FExecuteMethod == emExecDirect) {
        try {
            Unprepare();
        } catch (...) {
        }
    }
    // When SQLPrepare fails, FPrepared stays false and the worker sends the text with
    // SQLExecDirect instead, whose error ends up in FAsyncError. Under emExecDirect FPrepared is
    // false here by design.
    try {
        Prepare();
    } catch (...) {
    }
    // The previous worker must have ended before its error is cleared and its object replaced.
    StopWorker();
    FAsyncError = nullptr;
    // Marked before the worker starts so that a Close() right away knows it must cancel.
    FLastReturn = SQL_STILL_EXECUTING;
    FWorker = std::make_unique<TExecThread>([this] { ExecuteAsync(); },
                                            [this](QObject*) {
                                                if (OnOpenedAsync) {
                                                    OnOpenedAsync(this);
                                                }
                                            },
                                            this);
}

// The worker's part of OpenAsync. In ODBC's asynchronous mode a call returns SQL_STILL_EXECUTING
// and has to be repeated until it gives another code, so the loops here poll. No exception leaves
// the method; it is stored in FAsyncError unless the statement was terminated.
void TODBCStatement::ExecuteAsync() {
    FLastReturn = SQL_STILL_EXECUTING;
    try {
        while (FLastReturn == SQL_STILL_EXECUTING && !FTerminated) {
            if (FPrepared) {
                FLastReturn = CheckResult(SQLExecute(FHandle));
            } else {
                FLastReturn = CheckResult(
                    SQLExecDirect(FHandle, reinterpret_cast<SQLCHAR*>(FSQLText.data()), SQL_NTS));
            }
        }
        if (FTerminated) {
            FLastReturn = 0;
            return;  // the thread that terminated closes the statement
        }
        // With direct execution the columns are known only now that the text has run.
        if (!FPrepared) {
            DescribeAndBind();
            FPrepared = true;
        }
        SQLLEN rows = 0;
        TODBCReturn rc = SQL_STILL_EXECUTING;
        while (rc == SQL_STILL_EXECUTING) {
            rc = CheckResult(SQLRowCount(FHandle, &rows));
        }
        FRowsAffected = rows;
        FActive = true;
        FLastReturn = 0;
        Notify(ncOpened, 0);
    } catch (...) {
        // Replaces SQL_STILL_EXECUTING, so that a later OpenAsync is not taken for a repeated
        // request and ignored.
        FLastReturn = SQL_ERROR;
        // After a termination the error is merely the result of the cancellation and is dropped.
        if (!FTerminated) {
            FAsyncError = std::current_exception();
        }
    }
}

// Waits without cancelling, so a long execution holds the caller until it ends; Close cancels
// before it waits. Called on the worker's own thread it does nothing.
void TODBCStatement::StopWorker() {
    if (FWorker && !FWorker->OnThisThread()) {
        FWorker->Wait();
        FWorker.reset();
    }
}

// Returns once the worker has ended and keeps its object. A failure is not thrown here but stays
// in FAsyncError.
void TODBCStatement::WaitAsync() {
    if (FWorker) {
        FWorker->Wait();
    }
}

// ---- parameters ---------------------------------------------------------------------------------

void TODBCStatement::BindArgs(const std::vector<TODBCArg>& args,
                              std::vector<std::unique_ptr<TParamHolder>>& holders) {
    // Marker numbers start at 1, so args[i] goes to marker i + 1. One holder is added per argument
    // in the same order, which ExecWithParams uses to get from a marker back to its stream.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const auto number = SQLUSMALLINT(i + 1);
        const TODBCArg* arg = &args[i];
        // Follows argument pointers to the final value. The chain must not lead back to itself, or
        // this loop would not end.
        while (arg && arg->ArgKind() == TODBCArg::akPointer) {
            arg = arg->Pointer();
        }
        if (!arg || arg->ArgKind() == TODBCArg::akUnsupported) {
            throw EODBCFatalError(QString::fromUtf8(ParameterErrorText));
        }
        SQLSMALLINT sqlType = 0;
        SQLULEN size = 0;
        SQLSMALLINT decimals = 0;
        SQLSMALLINT nullable = 0;
        // psqlODBC cannot always describe a marker; then the argument's own kind decides.
        if (!SQL_SUCCEEDED(
                SQLDescribeParam(FHandle, number, &sqlType, &size, &decimals, &nullable))) {
            DefaultParamType(*arg, &sqlType, &size);
        }

        auto holder = std::make_unique<TParamHolder>();
        SQLSMALLINT cType = SQL_C_DEFAULT;
        SQLPOINTER value = nullptr;
        SQLLEN bufferLength = 0;
        // The holder's own indicator is used except for akParam, which brings the caller's.
        SQLLEN* indicator = &holder->Indicator;
        switch (arg->ArgKind()) {
            case TODBCArg::akInteger:
                cType = SQL_C_SLONG;
                holder->Integer = arg->Integer();
                value = &holder->Integer;
                holder->Indicator = 0;
                break;
            case TODBCArg::akBoolean:
                cType = SQL_C_BIT;
                holder->Byte = arg->Boolean() ? 1 : 0;
                value = &holder->Byte;
                holder->Indicator = 0;
                break;
            case TODBCArg::akChar:
                cType = SQL_C_CHAR;
                holder->Char = arg->Char();
                value = &holder->Char;
                // One byte without a terminator, so the length is given explicitly instead of
                // SQL_NTS.
                bufferLength = 1;
                holder->Indicator = 1;
                break;
            case TODBCArg::akDate:
            case TODBCArg::akTimestamp:
            case TODBCArg::akFloat: {
                const double v = arg->Float();
                // A date argument decides its own type: the SQLite driver describes every marker
                // as text, and psqlODBC describes a marker differently once it was executed.
                if (arg->ArgKind() != TODBCArg::akFloat) {
                    CheckDateRange(v);
                    sqlType = arg->ArgKind() == TODBCArg::akDate ? SQL_DATE : SQL_TIMESTAMP;
                    // The lengths of the written forms: 10 for yyyy-mm-dd and 19 for yyyy-mm-dd
                    // hh:mm:ss.
                    size = arg->ArgKind() == TODBCArg::akDate ? 10 : 19;
                }
                // A plain akFloat also comes here when the driver describes its marker as a date
                // or time. The number is then read as a day count whose fraction is the time of
                // day, so a fraction of .5 means 12:00:00.
                if (sqlType == SQL_DATE || sqlType == SQL_TYPE_DATE || sqlType == SQL_TIME ||
                    sqlType == SQL_TYPE_TIME || sqlType == SQL_TIMESTAMP ||
                    sqlType == SQL_TYPE_TIMESTAMP) {
                    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
                    DecodeDate(v, &year, &month, &day);
                    DecodeTime(v, &hour, &minute, &second, &msec);
                    holder->Indicator = 0;
                    if (sqlType == SQL_DATE || sqlType == SQL_TYPE_DATE) {
                        cType = SQL_C_DATE;
                        holder->Date = {SQLSMALLINT(year), SQLUSMALLINT(month), SQLUSMALLINT(day)};
                        value = &holder->Date;
                    } else if (sqlType == SQL_TIME || sqlType == SQL_TYPE_TIME) {
                        cType = SQL_C_TIME;
                        holder->Time = {SQLUSMALLINT(hour), SQLUSMALLINT(minute),
                                        SQLUSMALLINT(second)};
                        value = &holder->Time;
                    } else {
                        cType = SQL_C_TIMESTAMP;
                        // The last member is the fraction of a second and stays 0: the decoded
                        // milliseconds are not sent, in keeping with the size of 19.
                        holder->Timestamp = {SQLSMALLINT(year),
                                             SQLUSMALLINT(month),
                                             SQLUSMALLINT(day),
                                             SQLUSMALLINT(hour),
                                             SQLUSMALLINT(minute),
                                             SQLUSMALLINT(second),
                                             0};
                        value = &holder->Timestamp;
                    }
                } else if (sqlType == SQL_REAL) {
                    cType = SQL_C_FLOAT;
                    holder->Single = float(v);
                    value = &holder->Single;
                    holder->Indicator = 0;
                } else {
                    // SQL_FLOAT is double precision: a 32-bit float would lose digits.
                    cType = SQL_C_DOUBLE;
                    holder->Double = v;
                    value = &holder->Double;
                    holder->Indicator = 0;
                }
                break;
            }
            case TODBCArg::akString:
                cType = SQL_C_CHAR;
                holder->Text = arg->String().toUtf8();
                value = holder->Text.data();
                // Counts the terminating zero that QByteArray keeps after its data. With SQL_NTS
                // the driver measures the text itself and stops at the first zero byte.
                bufferLength = holder->Text.size() + 1;
                holder->Indicator = SQL_NTS;
                // The size counts UTF-8 bytes, and Cyrillic letters take two each: 15 of them need
                // 30, so a marker described with 20 is declared with 30. A larger described size
                // stays as it is.
                if (size < SQLULEN(holder->Text.size())) {
                    size = SQLULEN(std::max<qsizetype>(holder->Text.size(), 1));
                }
                break;
            case TODBCArg::akStream: {
                QIODevice* stream = arg->Stream();
                const qint64 streamSize = stream ? stream->size() : 0;
                cType = SQL_C_BINARY;
                holder->Stream = stream;
                // Not an address but the marker's number, which SQLParamData hands back when it
                // wants this stream's data. For marker 3 the token is 3, and ExecWithParams looks
                // in holders[2].
                value = reinterpret_cast<SQLPOINTER>(quintptr(number));
                // Tells the driver that the data follows during execution and how long it is; the
                // macro encodes a length of 50 as -150. A null stream counts as empty.
                holder->Indicator = SQL_LEN_DATA_AT_EXEC(SQLLEN(streamSize));
                size = SQLULEN(streamSize);
                break;
            }
            case TODBCArg::akParam: {
                TODBCParam* param = arg->Param();
                cType = param->CType;
                // Bound in place without a copy: the caller's value and LengthIndicator must stay
                // valid until the execution is over.
                value = param->Value;
                bufferLength = param->BufferLength;
                indicator = reinterpret_cast<SQLLEN*>(&param->LengthIndicator);
                break;
            }
            case TODBCArg::akNull:
                cType = SQL_C_DEFAULT;
                holder->Indicator = SQL_NULL_DATA;
                // Some drivers reject a column size of 0 as invalid even when the value is null.
                if (size == 0) {
                    size = 1;
                }
                break;
            default:
                throw EODBCFatalError(QString::fromUtf8(ParameterErrorText));
        }
        CheckResult(SQLBindParameter(FHandle, number, SQL_PARAM_INPUT, cType, sqlType, size, 0,
                                     value, bufferLength, indicator));
        // Moving the unique_ptr does not move the holder it owns, so the addresses just bound stay
        // valid even when the vector grows.
        holders.push_back(std::move(holder));
    }
}

// Runs the text currently prepared on the handle with new arguments. It neither prepares nor
// reconnects, and the cursor stays open for the caller to read.
void TODBCStatement::ExecuteWithArgs(const std::vector<TODBCArg>& args) {
    CheckResult(SQLFreeStmt(FHandle, SQL_RESET_PARAMS));
    std::vector<std::unique_ptr<TParamHolder>> holders;
    BindArgs(args, holders);
    const TODBCReturn executed = SQLExecute(FHandle);
    SQLFreeStmt(FHandle, SQL_RESET_PARAMS);
    CheckResult(executed);
}

void TODBCStatement::OpenWithParams(const std::vector<TODBCArg>& args) {
    if (FExecuteMethod == emExecDirect) {
        throw EODBCFatalError(QString::fromUtf8(NeedsPrepareText));
    }
    for (const TODBCArg& arg : args) {
        // A stream is sent while executing, which opening a result does not do.
        if (arg.ArgKind() == TODBCArg::akStream) {
            throw EODBCFatalError(QString::fromUtf8(ParameterErrorText));
        }
    }
    FExecMode = emOpenResult;
    // Lent to RunWithReconnect for the length of this call, so that a retry can bind the arguments
    // again. The guard below clears the pointer on an exception too, or a later SetActive would
    // bind arguments that no longer exist.
    FOpenArgs = &args;
    struct Forget {
        const std::vector<TODBCArg>*& Args;
        ~Forget() { Args = nullptr; }
    } forget{FOpenArgs};
    RunWithReconnect(true);
}

// Executes once with arguments and sends streams on demand. It does not go through
// RunWithReconnect, so a lost link is reported to the caller without a question.
void TODBCStatement::ExecWithParams(const std::vector<TODBCArg>& args) {
    FExecMode = emNoResult;
    if (FExecuteMethod == emExecDirect) {
        throw EODBCFatalError(QString::fromUtf8(NeedsPrepareText));
    }
    Prepare();
    CheckResult(SQLFreeStmt(FHandle, SQL_RESET_PARAMS));
    // Must be declared before the guard below, which then unbinds the parameters before the
    // holders are destroyed.
    std::vector<std::unique_ptr<TParamHolder>> holders;
    // Parameters stay bound to the holders only while they live.
    struct ResetParams {
        SQLHSTMT Handle;
        ~ResetParams() { SQLFreeStmt(Handle, SQL_RESET_PARAMS); }
    } reset{FHandle};

    BindArgs(args, holders);

    TODBCReturn rc = CheckResult(SQLExecute(FHandle));
    // The driver asks for one stream at a time: SQLParamData names the marker and SQLPutData
    // delivers its content. The SQLParamData after the last stream completes the execution and
    // returns its final code, which ends the loop.
    while (rc == SQL_NEED_DATA) {
        SQLPOINTER token = nullptr;
        rc = CheckResult(SQLParamData(FHandle, &token));
        if (rc != SQL_NEED_DATA) {
            break;
        }
        const auto index = std::size_t(reinterpret_cast<quintptr>(token)) - 1;
        QIODevice* stream = index < holders.size() ? holders[index]->Stream : nullptr;
        QByteArray content;
        // A QBuffer's whole content is sent whatever its read position; any other stream is
        // rewound first to give the same result.
        if (auto* buffer = qobject_cast<QBuffer*>(stream)) {
            content = buffer->data();  // a memory stream's own buffer
        } else if (stream) {
            stream->seek(0);
            content = stream->readAll();
        }
        CheckResult(SQLPutData(FHandle, content.data(), SQLLEN(content.size())));
    }
    SQLLEN rows = 0;
    // A driver that cannot count does not make the execution fail; FRowsAffected then keeps its
    // former value.
    if (SQL_SUCCEEDED(SQLRowCount(FHandle, &rows))) {
        FRowsAffected = rows;
    }
    // A cursor left open by the execution would make the next one fail.
    SQLFreeStmt(FHandle, SQL_CLOSE);
}

// ---- component ----------------------------------------------------------------------------------

void TODBCStatement::Loaded() {
    // The base class goes first, because SetActive would merely store the request again while
    // Loading() is still true.
    TODBCConnectionDependent::Loaded();
    if (FPendingActive) {
        SetActive(true);
    }
}

void TODBCStatement::ConnectionDestroying() {
    // The statement handle cannot outlive its connection, so it is released before the tie is cut.
    Unprepare();
    SetODBCConnection(nullptr);
}

void TODBCStatement::ConnectionClosed() {
    Unprepare();
}

void TODBCStatement::ConnectionHandleFreed() {
    Unprepare();
}

// ---- links --------------------------------------------------------------------------------------

void TODBCStatement::Notify(TODBCNotifyCode code, int argument) {
    // The switch silences OnChange as well as the links.
    if (!FLinkNotify) {
        return;
    }
    // Controls may unlink themselves when told; walk a copy, last registered first (none made
    // for a statement read in a loop without controls).
    if (!FLinks.empty()) {
        // The copy still contains a control that another one unlinks during the walk, and that
        // control is notified too.
        const std::vector<TLinkRec> links = FLinks;
        for (auto it = links.rbegin(); it != links.rend(); ++it) {
            it->Control->ODBCNotify(this, code, argument);
        }
    }
    // Raised for movements alone, after the links have followed them; opening, closing and
    // repainting do not count as changes.
    if ((code == ncFirst || code == ncLast || code == ncMoved) && OnChange) {
        OnChange(this);
    }
}

// Finds the tallest link and requires the row set to be larger: links of 5 and 12 rows need a
// RowSetSize of at least 13. On failure it throws before FLinkRows is updated.
void TODBCStatement::RecomputeLinkRows() {
    int largest = 0;
    for (const TLinkRec& link : FLinks) {
        largest = std::max(largest, link.Rows);
    }
    if (largest >= FRowSetSize) {
        throw EODBCFatalError(QStringLiteral("Очень мало значение RowSetSize в ODBCStatement"));
    }
    FLinkRows = largest;
}

void TODBCStatement::AddLink(TODBCLink* control, int rows) {
    FLinks.push_back({control, rows});
    RecomputeLinkRows();
}

void TODBCStatement::RemoveLink(TODBCLink* control) {
    // Searches from the newest registration back and removes a single entry, so a control
    // registered twice stays linked once.
    for (auto it = FLinks.rbegin(); it != FLinks.rend(); ++it) {
        if (it->Control == control) {
            // erase needs a forward iterator, and a reverse iterator's base() points one element
            // further on; stepping ahead first makes base() land on the entry found.
            FLinks.erase(std::next(it).base());
            break;
        }
    }
    RecomputeLinkRows();
}

// Changes the row count of the control's newest registration. For a control that is not linked no
// entry changes, but the limit is still checked.
void TODBCStatement::SetLinkRows(TODBCLink* control, int rows) {
    for (auto it = FLinks.rbegin(); it != FLinks.rend(); ++it) {
        if (it->Control == control) {
            it->Rows = rows;
            break;
        }
    }
    RecomputeLinkRows();
}

}  // namespace platdoc
