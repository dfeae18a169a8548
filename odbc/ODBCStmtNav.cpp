// Row-set navigation of TODBCStatement: block fetches, the current row and skippable rows.
//
// Driver notes (measured on Debian 12, pinned by the navigation tests on both drivers):
// the SQLite3 driver multiplies a relative fetch offset by the row-set size, reads
// SQL_ROW_NUMBER as -2, positions SQLSetPos from the wrong end of the block and reports a row
// count of 0 after a SELECT. So the block's absolute first row is kept here and every move is an
// absolute fetch; unbound columns are read after fetching their row to the head of a block.

#include <sql.h>
#include <sqlext.h>

#include "ODBCStmt.h"

namespace platdoc {

namespace {

const char* const UniDirectionalText = "Не могу выполнить при unidirectional SQL предложении";

}  // namespace

void TODBCStatement::RequireScrollable() const {
    if (FUniDirectional) {
        throw EODBCFatalError(QString::fromUtf8(UniDirectionalText));
    }
}

bool TODBCStatement::Skippable(int index) const {
    if (index < 0 || index >= int(FRowStatus.size())) {
        return false;
    }
    const std::uint16_t status = FRowStatus[std::size_t(index)];
    return status == SQL_ROW_DELETED || status == SQL_ROW_ERROR;
}

void TODBCStatement::Recount() {
    int skippable = 0;
    for (int i = 0; i < FActualRowSetSize; ++i) {
        if (Skippable(i)) {
            ++skippable;
        }
    }
    FActualRowCount = FActualRowSetSize - skippable;
}

// One block fetch at an absolute row (FETCH_FIRST/LAST for those orientations). With check set
// it goes through the statement's check; otherwise the caller checks the code.
TODBCReturn TODBCStatement::FetchBlock(std::int16_t orientation, std::int64_t offset, bool check) {
    SQLULEN delivered = 0;
    TODBCReturn rc = SQL_STILL_EXECUTING;
    if (FKeyset) {
        int rows = 0;
        rc = KeysetFetch(orientation, offset, rows);
        delivered = SQLULEN(rows);
    }
    while (rc == SQL_STILL_EXECUTING) {
        rc = SQLExtendedFetch(FHandle, SQLUSMALLINT(orientation), SQLLEN(offset), &delivered,
                              FRowStatus.data());
    }
    FActualRowSetSize = rc == SQL_NO_DATA ? 0 : int(delivered);
    if (orientation == SQL_FETCH_FIRST) {
        FBlockStart = 1;
    } else if (orientation == SQL_FETCH_ABSOLUTE) {
        FBlockStart = offset;
    }
    // After FETCH_LAST the block's start is known only to Last(), which calls the hook itself.
    if (FRowStatusHook && orientation != SQL_FETCH_LAST && rc != SQL_NO_DATA && rc != SQL_ERROR) {
        FRowStatusHook(FBlockStart, FRowStatus.data(), FActualRowSetSize);
    }
    if (check) {
        CheckResult(rc);
    }
    return rc;
}

void TODBCStatement::AfterBlockFetch(TODBCReturn) {
    Recount();
    FEndInRowSet = FActualRowSetSize < FBoundRowSetSize &&
                   FRowStatus[std::size_t(FActualRowSetSize)] == SQL_ROW_NOROW;
}

// Rows delivered by a fetch of the block starting at an absolute row (0 past the end).
int TODBCStatement::FetchedAt(std::int64_t row) {
    SQLULEN delivered = 0;
    std::vector<SQLUSMALLINT> status(static_cast<std::size_t>(FBoundRowSetSize));
    TODBCReturn rc = SQL_STILL_EXECUTING;
    while (rc == SQL_STILL_EXECUTING) {
        rc = SQLExtendedFetch(FHandle, SQL_FETCH_ABSOLUTE, SQLLEN(row), &delivered, status.data());
    }
    CheckResult(rc);
    return rc == SQL_NO_DATA ? 0 : int(delivered);
}

// The number of result rows where the driver does not tell it: a search with absolute fetches.
std::int64_t TODBCStatement::CountRows() {
    if (FKeyset) {
        return KeysetCount();
    }
    const int size = FBoundRowSetSize;
    std::int64_t full = 0;  // a row whose block is full
    std::int64_t probe = 1;
    for (;;) {
        const int delivered = FetchedAt(probe);
        if (delivered == size) {
            full = probe;
            probe *= 2;
            continue;
        }
        if (delivered > 0) {
            return probe + delivered - 1;
        }
        break;  // probe lies past the end
    }
    if (full == 0) {
        return 0;
    }
    std::int64_t empty = probe;
    while (empty - full > 1) {
        const std::int64_t middle = full + (empty - full) / 2;
        const int delivered = FetchedAt(middle);
        if (delivered == size) {
            full = middle;
        } else if (delivered > 0) {
            return middle + delivered - 1;
        } else {
            empty = middle;
        }
    }
    return full + size - 1;
}

void TODBCStatement::First() {
    FRecNo = -1;
    FBof = true;
    if (FUniDirectional) {
        TODBCReturn rc = SQL_STILL_EXECUTING;
        if (FHandle && !FFields.empty()) {
            while (rc == SQL_STILL_EXECUTING) {
                rc = CheckResult(SQLFetch(FHandle));
            }
        } else {
            rc = SQL_NO_DATA;
        }
        FEof = rc == SQL_NO_DATA;
        FRowIndex = 0;
        FActualRowSetSize = FEof ? 0 : 1;
        if (!FEof) {
            FRecNo = 0;
        }
        Notify(ncFirst, 0);
        return;
    }
    FAtFirstRowSet = true;
    FEndInRowSet = false;
    if (FRowStatus.empty() || !FHandle) {
        FEof = true;
    } else {
        const TODBCReturn rc = FetchBlock(SQL_FETCH_FIRST, 0, true);
        FEof = rc == SQL_NO_DATA;
        AfterBlockFetch(rc);
        if (!FEof) {
            FRowIndex = 0;
            if (Skippable(0)) {
                MoveInRowSet(1);
            }
            FRecNo = 0;
        }
    }
    Notify(ncFirst, 0);
}

void TODBCStatement::Next() {
    FBof = false;
    if (FUniDirectional) {
        const TODBCReturn rc =
            FHandle && !FFields.empty() ? CheckResult(SQLFetch(FHandle)) : TODBCReturn(SQL_NO_DATA);
        FEof = rc == SQL_NO_DATA;
        if (!FEof) {
            ++FRecNo;
        }
        Notify(ncMoved, 1);
        return;
    }
    if (FRowIndex < FActualRowSetSize - 1) {
        ++FRowIndex;
    } else if (FEndInRowSet || FRowStatus.empty()) {
        FEof = true;
    } else {
        const std::int64_t blockStart = FBlockStart;
        const TODBCReturn rc =
            FetchBlock(SQL_FETCH_ABSOLUTE, FBlockStart + FBoundRowSetSize - FLinkRows, true);
        FEof = rc == SQL_NO_DATA;
        if (FEof) {
            // The full block held the last row: fetch it back, so the last row stays current
            // with its own RecNo and the end is known without another fetch.
            AfterBlockFetch(FetchBlock(SQL_FETCH_ABSOLUTE, blockStart, true));
            FEndInRowSet = true;
            FRowIndex = FActualRowSetSize - 1;
            if (Skippable(FRowIndex)) {
                MoveInRowSet(-1);
            }
            return;
        }
        AfterBlockFetch(rc);
        FAtFirstRowSet = false;
        // The new block repeats the last LinkRows rows of the previous one.
        FRowIndex = FLinkRows;
        if (FActualRowSetSize == FLinkRows) {
            FEof = true;
            FRowIndex = FLinkRows - 1;
        }
    }
    if (!FEof) {
        if (Skippable(FRowIndex)) {
            Next();
            return;
        }
        ++FRecNo;
        Notify(ncMoved, 1);
    } else if (Skippable(FRowIndex)) {
        MoveInRowSet(-1);
    }
}

void TODBCStatement::Prior() {
    RequireScrollable();
    FEof = false;
    if (FRowIndex > 0) {
        --FRowIndex;
    } else if (FAtFirstRowSet || FRowStatus.empty()) {
        FBof = true;
    } else {
        // The absolute number of the current row, which the driver cannot always tell.
        const std::int64_t rowNumber = FBlockStart + FRowIndex;
        if (rowNumber <= 1) {
            FBof = true;
        } else {
            const std::int64_t back = FBoundRowSetSize - FLinkRows;
            TODBCReturn rc;
            if (rowNumber - back >= 1) {
                rc = FetchBlock(SQL_FETCH_ABSOLUTE, rowNumber - back, true);
                Recount();
                FRowIndex = int(back) - 1;
            } else {
                // Less than a block before the start: the first block, as a relative fetch
                // answers with its 01S06 warning.
                rc = FetchBlock(SQL_FETCH_ABSOLUTE, 1, true);
                Recount();
                FAtFirstRowSet = true;
                FRowIndex = int(rowNumber - 2);
            }
            FBof = rc == SQL_NO_DATA;
            FEndInRowSet = false;
        }
    }
    if (!FBof) {
        if (Skippable(FRowIndex)) {
            Prior();
            return;
        }
        --FRecNo;
        Notify(ncMoved, -1);
    } else if (Skippable(FRowIndex)) {
        MoveInRowSet(1);
    }
}

void TODBCStatement::Last() {
    FRecNo = FRowsAffected - 1;
    FEof = true;
    RequireScrollable();
    if (FRowStatus.empty() || !FHandle) {
        FBof = true;
        return;
    }
    // Without a row count from the driver, find it first (the search moves the cursor, so it
    // runs before the last block is fetched).
    std::int64_t rows = FRowsAffected;
    if (rows <= 0) {
        rows = CountRows();
        FRecNo = rows - 1;
    }
    const TODBCReturn rc = FetchBlock(SQL_FETCH_LAST, 0, true);
    FBof = rc == SQL_NO_DATA;
    FBlockStart = std::max<std::int64_t>(1, rows - FActualRowSetSize + 1);
    if (FRowStatusHook && !FBof) {
        FRowStatusHook(FBlockStart, FRowStatus.data(), FActualRowSetSize);
    }
    Recount();
    FEndInRowSet = true;
    if (!FBof) {
        FAtFirstRowSet = FBlockStart == 1;
        FRowIndex = FActualRowSetSize - 1;
        if (Skippable(FRowIndex)) {
            FRecNo += MoveInRowSet(-1);
        }
        Notify(ncLast, 0);
    }
}

int TODBCStatement::MoveBy(int count) {
    RequireScrollable();
    if (!((count > 0 && !FEof) || (count < 0 && !FBof))) {
        return 0;
    }
    FLinkNotify = false;
    FBof = FEof = false;
    int moved = 0;
    try {
        if (count > 0) {
            while (moved < count) {
                Next();
                if (FEof) {
                    break;
                }
                ++moved;
            }
        } else {
            while (moved > count) {
                Prior();
                if (FBof) {
                    break;
                }
                --moved;
            }
        }
    } catch (...) {
        FLinkNotify = true;
        throw;
    }
    FLinkNotify = true;
    if (moved != 0) {
        Notify(ncMoved, moved);
    }
    return moved;
}

int TODBCStatement::MoveInRowSet(int count) {
    FSavedRowIndex = FRowIndex;
    int moved = 0;
    if (count > 0 && FRowIndex < FActualRowSetSize - 1) {
        for (int step = 0; step < count && FRowIndex < FActualRowSetSize; ++step) {
            do {
                ++FRowIndex;
                ++moved;
            } while (FRowIndex < FActualRowSetSize && Skippable(FRowIndex));
        }
    } else if (count < 0 && FRowIndex > 0) {
        for (int step = 0; step > count && FRowIndex >= 0; --step) {
            do {
                --FRowIndex;
                --moved;
            } while (FRowIndex >= 0 && Skippable(FRowIndex));
        }
    }
    return moved;
}

// ---- reading unbound columns --------------------------------------------------------------------

TODBCStatement::GetDataScope::GetDataScope(TODBCStatement& statement) : FStatement(statement) {
    if (statement.FUniDirectional || statement.FRowStatus.empty() || statement.FBlockStart < 1 ||
        statement.FKeyset) {
        return;  // a plain fetch leaves the cursor on the row
    }
    // Drivers disagree on which row of a block SQLGetData reads (and SQLSetPos is unreliable),
    // so the row is fetched alone, as a block of one. That also starts the column's data anew
    // for a second read. The block is fetched back when the scope ends.
    SQLHSTMT handle = statement.FHandle;
    SQLSetStmtOption(handle, SQL_ROWSET_SIZE, 1);
    SQLULEN delivered = 0;
    SQLUSMALLINT status[1] = {};
    TODBCReturn rc = SQL_STILL_EXECUTING;
    while (rc == SQL_STILL_EXECUTING) {
        rc = SQLExtendedFetch(handle, SQL_FETCH_ABSOLUTE,
                              SQLLEN(statement.FBlockStart + statement.FRowIndex), &delivered,
                              status);
    }
    SQLSetStmtOption(handle, SQL_ROWSET_SIZE, SQLULEN(statement.FBoundRowSetSize));
    FShifted = statement.FRowIndex != 0;
    statement.CheckResult(rc);
}

TODBCStatement::GetDataScope::~GetDataScope() {
    if (!FShifted) {
        return;
    }
    try {
        FStatement.FetchedAt(FStatement.FBlockStart);  // the bound buffers hold the block again
    } catch (...) {
    }
}

}  // namespace platdoc
