#pragma once

#include <QString>
#include <QStringList>
#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "ODBCColumnObj.h"
#include "ODBCConn.h"
#include "ODBCDiag.h"
#include "ODBCExecThread.h"
#include "ODBCField.h"
#include "ODBCKeyset.h"
#include "ODBCLink.h"
#include "ODBCParam.h"

namespace platdoc {

enum TODBCCursorType { ctFORWARD_ONLY, ctSTATIC, ctDYNAMIC, ctKEYSET_DRIVEN };
enum TODBCConcurrency { ocREAD_ONLY, ocLOCK, ocROWVER, ocVALUES };
enum TODBCExecuteMethod { emExecDirect, emPrepareThenExecute };
enum TODBCAsyncCall { acAsyncOff, acAsyncOn };
enum TODBCScanEscape { seScanOff, seScanOn };
enum TODBCRetrieveData { rdRD_ON, rdRD_OFF };
enum TODBCSimulateCursor { scNon_Unique, scTry_Unique, scUnique };
enum TODBCBookMarks { bm_BookMarkOff, bm_BookMarkOn };
enum TODBCUniqueIndex { uiSQL_INDEX_UNIQUE, uiSQL_INDEX_ALL };
enum TODBCAccuracy { acSQL_QUICK, acSQL_ENSURE };

// How a statement was last executed.
enum TODBCExecMode { emOpenResult = 0, emNoResult = 1, emAsyncOpen = 2 };

class TODBCStatement;
using TODBCNotifyEvent = std::function<void(TODBCStatement* sender)>;
// Consulted by the statement's check; leaving reRaise true re-raises the exception.
using TODBCExceptionEvent =
    std::function<void(TODBCStatement* sender, bool isError, const EODBCInfo& info, bool& reRaise)>;

// One SQL statement on a connection: executes its SQL text, describes the result into fields
// bound column-wise for RowSetSize rows, and moves a current row over the result block by block.
class TODBCStatement : public TODBCConnectionDependent {
  public:
    explicit TODBCStatement(QObject* owner = nullptr);
    ~TODBCStatement() override;
    TODBCStatement(const TODBCStatement&) = delete;
    TODBCStatement& operator=(const TODBCStatement&) = delete;

    // ---- properties -------------------------------------------------------------------------
    TODBCConnection* ODBCConnection() const { return FConnection; }
    void SetODBCConnection(TODBCConnection* value);

    // Writing true opens (on a worker thread with acAsyncOn), false closes; while loading only
    // the pending value is kept.
    bool Active() const { return FActive; }
    void SetActive(bool value);

    bool IgnoreWarnings() const { return FIgnoreWarnings; }
    void SetIgnoreWarnings(bool value) { FIgnoreWarnings = value; }

    // Any change of the text releases the handle.
    const QStringList& SQL() const { return FSQL; }
    void SetSQL(const QStringList& lines);
    void SetSQLText(const QString& text);  // split at line breaks
    void SetSQLLine(int index, const QString& line);
    void AddSQLLine(const QString& line);
    void ClearSQL();

    bool UseDataBuffers() const { return FUseDataBuffers; }
    void SetUseDataBuffers(bool value) { FUseDataBuffers = value; }
    // True also sets RowSetSize to 1.
    bool UniDirectional() const { return FUniDirectional; }
    void SetUniDirectional(bool value);
    TODBCCursorType CursorType() const { return FCursorType; }
    void SetCursorType(TODBCCursorType value) { FCursorType = value; }
    TODBCConcurrency Concurrency() const { return FConcurrency; }
    void SetConcurrency(TODBCConcurrency value) { FConcurrency = value; }
    // Must stay above the largest row count of the linked controls.
    int RowSetSize() const { return FRowSetSize; }
    void SetRowSetSize(int value);
    int ActualRowSetSize() const { return FActualRowSetSize; }
    int ActualRowCount() const { return FActualRowCount; }
    int KeySetSize() const { return FKeySetSize; }
    void SetKeySetSize(int value) { FKeySetSize = value; }
    TODBCExecuteMethod ExecuteMethod() const { return FExecuteMethod; }
    void SetExecuteMethod(TODBCExecuteMethod value);
    int TimeOut() const { return FTimeOut; }  // seconds
    void SetTimeOut(int value) { FTimeOut = value; }
    TODBCAsyncCall AsyncCall() const { return FAsyncCall; }
    void SetAsyncCall(TODBCAsyncCall value) { FAsyncCall = value; }
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value) { FMaxLength = value; }
    int MaxRows() const { return FMaxRows; }
    void SetMaxRows(int value) { FMaxRows = value; }
    TODBCScanEscape ScanEscape() const { return FScanEscape; }
    void SetScanEscape(TODBCScanEscape value) { FScanEscape = value; }
    TODBCRetrieveData RetrieveData() const { return FRetrieveData; }
    void SetRetrieveData(TODBCRetrieveData value) { FRetrieveData = value; }
    TODBCSimulateCursor SimulateCursor() const { return FSimulateCursor; }
    void SetSimulateCursor(TODBCSimulateCursor value) { FSimulateCursor = value; }
    TODBCBookMarks BookMarks() const { return FBookMarks; }
    void SetBookMarks(TODBCBookMarks value) { FBookMarks = value; }
    TODBCUniqueIndex UniqueIndex() const { return FUniqueIndex; }
    void SetUniqueIndex(TODBCUniqueIndex value) { FUniqueIndex = value; }
    TODBCAccuracy Accuracy() const { return FAccuracy; }
    void SetAccuracy(TODBCAccuracy value) { FAccuracy = value; }
    // Cancellation flag of an asynchronous opening; writing it also closes the statement.
    bool Terminated() const { return FTerminated; }
    void SetTerminated(bool value);
    // Applied with SQLSetCursorName before preparing when not empty.
    const QString& CursorName() const { return FCursorName; }
    void SetCursorName(const QString& value) { FCursorName = value; }
    // Bytes per row for long text; negative values are ignored.
    int BufSizeForText() const { return FBufSizeForText; }
    void SetBufSizeForText(int value);
    const TColumnEx& ColumnEx() const { return FColumnEx; }
    TColumnEx& ColumnEx() { return FColumnEx; }
    void SetColumnEx(const TColumnEx& value) { FColumnEx.Assign(value); }
    bool ReadTextAsBlob() const { return FReadTextAsBlob; }
    void SetReadTextAsBlob(bool value) { FReadTextAsBlob = value; }

    // The stored "ColumnObj" form of ColumnEx.
    void WriteColumnObj(QDataStream& stream) const;
    void ReadColumnObj(QDataStream& stream);

    // ---- events -----------------------------------------------------------------------------
    TODBCNotifyEvent OnChange;  // after First, Last and every movement
    TODBCExceptionEvent OnODBCException;
    TODBCNotifyEvent OnRefresh;  // never raised
    TODBCNotifyEvent OnThread;   // never raised
    // After an asynchronous opening, on the worker thread.
    TODBCNotifyEvent OnOpenedAsync;

    // ---- execution --------------------------------------------------------------------------
    void Open() { SetActive(true); }
    void Close();
    void ExecSQL();
    // Needs emPrepareThenExecute; binds the arguments to the "?" markers in order.
    void ExecWithParams(const std::vector<TODBCArg>& args);
    // Opens the result as Open() does, the arguments bound to the "?" markers in order; needs
    // emPrepareThenExecute and takes no streams.
    void OpenWithParams(const std::vector<TODBCArg>& args);
    void Prepare();
    void Unprepare();
    // SQLTransact when the connection's AutoCommit is off; otherwise nothing.
    void Commit();
    void Rollback();
    // Code 0 to the links.
    void Refresh();

    std::int64_t RowsAffected() const { return FRowsAffected; }
    TODBCExecMode ExecMode() const { return FExecMode; }
    TODBCHandle StatementHandle() const { return FHandle; }
    bool Allocated() const { return FHandle != nullptr; }
    bool Prepared() const { return FPrepared; }
    // The failure that ended the last asynchronous opening, if any.
    std::exception_ptr AsyncError() const { return FAsyncError; }
    // Waits until a running asynchronous opening has ended.
    void WaitAsync();

    int FieldCount() const { return static_cast<int>(FFields.size()); }
    // None when out of range.
    TODBCField* Fields(int index) const {
        return index < 0 || index >= FieldCount() ? nullptr : FFields[std::size_t(index)].get();
    }
    // Exact (case-sensitive) name; raises EODBCFatalError when there is none.
    TODBCField* FieldByName(const QString& name) const;

    // The statement's check: the shared return-code check with the SQL text as origin, warnings
    // dropped with IgnoreWarnings, and OnODBCException consulted.
    TODBCReturn CheckResult(TODBCReturn code);

    // ---- navigation -------------------------------------------------------------------------
    void First();
    void Next();
    void Prior();
    void Last();
    // Returns the signed number of rows moved; one notification for the whole move.
    int MoveBy(int count);
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    std::int64_t RecNo() const { return FRecNo; }
    int RowIndex() const { return FRowIndex; }
    // Rows the bound buffers hold (RowSetSize when the result was bound).
    int BufferRows() const { return FBoundRowSetSize; }
    bool AtFirstRowSet() const { return FAtFirstRowSet; }
    bool EndInRowSet() const { return FEndInRowSet; }
    // Moves RowIndex inside the row set past skippable rows without fetching.
    int MoveInRowSet(int count);
    void RestoreRowIndex() { FRowIndex = FSavedRowIndex; }

    // ---- keyset paging ------------------------------------------------------------------------
    // Opens `keyset` holding one block of its rows: each block fetch is a query for the rows
    // after or before the keys of a row already read (far jumps count their way there), so a long
    // result costs a block. Navigation, RecNo and the links behave as over the whole result.
    void OpenKeyset(const TODBCKeyset& keyset);
    bool KeysetPaging() const { return FKeyset != nullptr; }
    // Makes the row at the 0-based `position`, whose key values are `keys`, the current one, the
    // rows before it that the links show in the block; one notification of the rows moved.
    // Without keyset paging: First() and MoveBy(position).
    void Locate(std::int64_t position, const std::vector<TODBCArg>& keys);

    void AddLink(TODBCLink* control, int rows);
    void RemoveLink(TODBCLink* control);
    void SetLinkRows(TODBCLink* control, int rows);
    int LinkRows() const { return FLinkRows; }

    // Row statuses of the current row set (SQL_ROW_*), RowSetSize entries.
    const std::vector<std::uint16_t>& RowStatus() const { return FRowStatus; }
    // Test seam: called after every block fetch with the absolute number of the block's first
    // row, so tests can mark rows deleted where no driver does.
    using TRowStatusHook =
        std::function<void(std::int64_t firstRow, std::uint16_t* status, int delivered)>;
    void SetRowStatusHook(TRowStatusHook hook) { FRowStatusHook = std::move(hook); }

    // Unbound columns read the current row with SQLGetData inside this scope: the cursor is put
    // on that row by fetching (positioning fails on some drivers) and the block is restored.
    class GetDataScope {
      public:
        explicit GetDataScope(TODBCStatement& statement);
        ~GetDataScope();
        GetDataScope(const GetDataScope&) = delete;
        GetDataScope& operator=(const GetDataScope&) = delete;

      private:
        TODBCStatement& FStatement;
        bool FShifted = false;
    };

    // ---- component --------------------------------------------------------------------------
    void Loaded() override;
    void ConnectionDestroying() override;
    void ConnectionClosed() override;
    void ConnectionHandleFreed() override;

  private:
    struct TLinkRec {
        TODBCLink* Control;
        int Rows;
    };
    struct TParamHolder;
    void BindArgs(const std::vector<TODBCArg>& args,
                  std::vector<std::unique_ptr<TParamHolder>>& holders);
    // Executes the prepared text with the arguments bound to its markers for the execution.
    void ExecuteWithArgs(const std::vector<TODBCArg>& args);

    // The check with the diagnostics of the given statement handle, or of the connection alone
    // when it is null.
    TODBCReturn CheckResultOf(TODBCReturn code, TODBCHandle statementHandle);
    void CheckNotActive() const;
    void Allocate();
    void SetOptions();
    void DescribeAndBind();
    void ReleaseHandle();
    void RunWithReconnect(bool withResult);
    bool IsLostLink(const EODBCError& error, bool reconnectFailed) const;
    bool AskRetry() const;
    void OpenAsync();
    void ExecuteAsync();
    void StopWorker();
    void SQLChanged();
    QString Origin() const;
    void Notify(TODBCNotifyCode code, int argument);
    void RecomputeLinkRows();

    // Navigation helpers.
    TODBCReturn FetchBlock(std::int16_t orientation, std::int64_t offset, bool check);
    void AfterBlockFetch(TODBCReturn rc);
    void Recount();
    bool Skippable(int index) const;
    std::int64_t CountRows();
    int FetchedAt(std::int64_t row);
    void RequireScrollable() const;
    // Keyset paging (ODBCStmtKeyset.cpp).
    TODBCReturn KeysetFetch(std::int16_t orientation, std::int64_t offset, int& delivered);
    TODBCReturn KeysetQuery(const QStringList& text, const std::vector<TODBCArg>& args,
                            int& delivered);
    TODBCReturn FetchKeysetBlock(int& delivered);
    std::vector<TODBCArg> KeysOfRow(int index);
    std::int64_t KeysetCount();

    TODBCConnection* FConnection = nullptr;  // not owned
    bool FActive = false;
    bool FPendingActive = false;
    bool FIgnoreWarnings = true;
    QStringList FSQL;
    const std::vector<TODBCArg>* FOpenArgs = nullptr;  // while OpenWithParams runs
    bool FUseDataBuffers = false;
    bool FUniDirectional = false;
    TODBCCursorType FCursorType = ctSTATIC;
    TODBCConcurrency FConcurrency = ocREAD_ONLY;
    int FRowSetSize = 100;
    int FActualRowSetSize = 0;
    int FActualRowCount = 0;
    int FKeySetSize = 1;
    TODBCExecuteMethod FExecuteMethod = emPrepareThenExecute;
    int FTimeOut = 0;
    TODBCAsyncCall FAsyncCall = acAsyncOff;
    int FMaxLength = 0;
    int FMaxRows = 0;
    TODBCScanEscape FScanEscape = seScanOff;
    TODBCRetrieveData FRetrieveData = rdRD_ON;
    TODBCSimulateCursor FSimulateCursor = scUnique;
    TODBCBookMarks FBookMarks = bm_BookMarkOff;
    TODBCUniqueIndex FUniqueIndex = uiSQL_INDEX_ALL;
    TODBCAccuracy FAccuracy = acSQL_ENSURE;
    std::atomic<bool> FTerminated{true};
    QString FCursorName;
    int FBufSizeForText = 4096;
    TColumnEx FColumnEx;
    bool FReadTextAsBlob = false;

    TODBCHandle FHandle = nullptr;
    bool FPrepared = false;
    QByteArray FSQLText;  // the lines, each closed by CR LF, as UTF-8
    std::vector<std::unique_ptr<TODBCField>> FFields;
    std::int64_t FRowsAffected = 0;
    std::atomic<int> FLastReturn{0};
    TODBCExecMode FExecMode = emOpenResult;
    std::unique_ptr<TExecThread> FWorker;
    std::exception_ptr FAsyncError;

    // Navigation state. The driver's relative fetch and row numbers cannot be trusted on every
    // driver, so the absolute number of the block's first row is kept here.
    std::vector<std::uint16_t> FRowStatus;
    int FBoundRowSetSize = 0;      // rows the buffers were allocated for
    std::int64_t FBlockStart = 0;  // absolute 1-based number of the block's first row
    int FRowIndex = 0;
    int FSavedRowIndex = 0;
    bool FBof = true;
    bool FEof = true;
    bool FAtFirstRowSet = false;
    bool FEndInRowSet = false;
    std::int64_t FRecNo = -1;
    int FLinkRows = 0;
    std::vector<TLinkRec> FLinks;
    bool FLinkNotify = true;
    TRowStatusHook FRowStatusHook;

    std::unique_ptr<TODBCKeyset> FKeyset;    // while the result is read by its keys
    bool FKeysetFresh = false;               // the opening's first block is still to be fetched
    bool FKeysetReprepare = false;           // the handle holds a block query instead of SQL
    std::vector<TODBCArg> FKeysetFirstKeys;  // of the first row of the block read last
    std::int64_t FKeysetFirstRow = 0;        // its absolute number, -1 unknown
};

}  // namespace platdoc
