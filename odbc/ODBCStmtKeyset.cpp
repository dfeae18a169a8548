// Keyset paging of TODBCStatement: a long ordered result is read a block at a time, each block
// by a query for the rows after (or before) the keys of a row already read. The statement keeps
// the absolute number of the block's first row, so navigation, RecNo and the links behave as
// over the driver's whole result while only a block of rows is held.

#include <sql.h>
#include <sqlext.h>

#include "ODBCKeyset.h"
#include "ODBCStmt.h"

namespace platdoc {

namespace {

QString OrderItem(const TODBCKey& key, bool descending) {
    QString item = key.Expression + (descending ? QStringLiteral(" DESC") : QStringLiteral(" ASC"));
    if (key.Nullable) {
        item += descending ? QStringLiteral(" NULLS LAST") : QStringLiteral(" NULLS FIRST");
    }
    return item;
}

bool IsNullArg(const TODBCArg& value) {
    return value.ArgKind() == TODBCArg::akNull;
}

// Key `key` compared with `value` in the ascending order with nulls first: '<', '=' or '>'.
QString Compare(const TODBCKey& key, const TODBCArg& value, char relation,
                std::vector<TODBCArg>& args) {
    const bool null = IsNullArg(value);
    switch (relation) {
        case '=':
            if (null) {
                return key.Expression + QStringLiteral(" IS NULL");
            }
            args.push_back(value);
            return key.Expression + QStringLiteral(" = ") + key.Marker;
        case '>':
            if (null) {
                return key.Expression + QStringLiteral(" IS NOT NULL");
            }
            args.push_back(value);
            return key.Expression + QStringLiteral(" > ") + key.Marker;
        default:
            if (null) {
                return QStringLiteral("1 = 0");
            }
            args.push_back(value);
            if (key.Nullable) {
                return QLatin1Char('(') + key.Expression + QStringLiteral(" IS NULL OR ") +
                       key.Expression + QStringLiteral(" < ") + key.Marker + QLatin1Char(')');
            }
            return key.Expression + QStringLiteral(" < ") + key.Marker;
    }
}

QStringList BlockQuery(const TODBCKeyset& keyset, const QString& condition, bool reversed,
                       int limit, std::int64_t offset = 0, char firstKeyBound = 0) {
    const QStringList& bounded = firstKeyBound == '>'   ? keyset.SelectAbove
                                 : firstKeyBound == '<' ? keyset.SelectBelow
                                                        : keyset.Select;
    QStringList text = bounded.isEmpty() ? keyset.Select : bounded;
    if (!condition.isEmpty()) {
        text << QStringLiteral("AND (") + condition + QLatin1Char(')');
    }
    text << QStringLiteral("ORDER BY ") + KeysetOrder(keyset.Keys, reversed);
    QString limits = QStringLiteral("LIMIT ") + QString::number(limit);
    if (offset > 0) {
        limits += QStringLiteral(" OFFSET ") + QString::number(offset);
    }
    text << limits;
    return text;
}

QByteArray TextOf(const QStringList& lines) {
    QByteArray text;
    for (const QString& line : lines) {
        text += line.toUtf8();
        text += "\r\n";
    }
    return text;
}

}  // namespace

QString KeysetOrder(const std::vector<TODBCKey>& keys, bool reversed) {
    QStringList items;
    for (const TODBCKey& key : keys) {
        items << OrderItem(key, key.Descending != reversed);
    }
    return items.join(QStringLiteral(", "));
}

char FirstKeyBound(const std::vector<TODBCKey>& keys, const std::vector<TODBCArg>& values,
                   TKeysetSide side) {
    if (keys.empty() || values.size() != keys.size() || IsNullArg(values.front())) {
        return 0;
    }
    // Later in the list is greater for an ascending key. The nulls of a nullable key sort
    // below every value: the rows below a value have no bound of it alone.
    if ((side == ksBefore) != !keys.front().Descending) {
        return '>';
    }
    return keys.front().Nullable ? 0 : '<';
}

QString KeysetCondition(const std::vector<TODBCKey>& keys, const std::vector<TODBCArg>& values,
                        TKeysetSide side, std::vector<TODBCArg>& args) {
    if (keys.empty() || values.size() != keys.size()) {
        return QString();
    }
    // Later in the list is greater for an ascending key, smaller for a descending one.
    const auto later = [side](const TODBCKey& key) {
        const bool ascending = !key.Descending;
        return (side == ksBefore) != ascending ? '>' : '<';
    };
    QStringList parts;
    // The first key alone bounds the rows, so that its index serves the condition.
    const TODBCKey& first = keys.front();
    const char bound = FirstKeyBound(keys, values, side);
    if (bound != 0) {
        args.push_back(values.front());
        parts << first.Expression +
                     (bound == '>' ? QStringLiteral(" >= ") : QStringLiteral(" <= ")) +
                     first.Marker;
    }
    QStringList alternatives;
    const std::size_t count = keys.size() + (side == ksAtOrAfter ? 1 : 0);
    for (std::size_t i = 0; i < count; ++i) {
        QStringList all;
        for (std::size_t j = 0; j < i && j < keys.size(); ++j) {
            all << Compare(keys[j], values[j], '=', args);
        }
        if (i < keys.size()) {
            all << Compare(keys[i], values[i], later(keys[i]), args);
        }
        alternatives << QLatin1Char('(') + all.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    parts << QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    return parts.join(QStringLiteral(" AND "));
}

TODBCArg KeyValue(const TODBCField& field) {
    if (field.IsNull()) {
        return TODBCArg::Null();
    }
    switch (field.SQLType()) {
        case SQL_DATE:
        case SQL_TYPE_DATE:
            return TODBCArg::Date(field.AsDateTime());
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIMESTAMP:
            return TODBCArg::Timestamp(field.AsDateTime());
        case SQL_INTEGER:
        case SQL_SMALLINT:
        case SQL_TINYINT:
            return TODBCArg(field.AsInteger());
        case SQL_FLOAT:
        case SQL_REAL:
        case SQL_DOUBLE:
            return TODBCArg(field.GetAsVariant().toDouble());
        default:
            return TODBCArg(field.AsString());
    }
}

// ---- the statement's side -----------------------------------------------------------------------

void TODBCStatement::OpenKeyset(const TODBCKeyset& keyset) {
    auto owned = std::make_unique<TODBCKeyset>(keyset);
    if (owned->Keys.empty()) {
        throw EODBCFatalError(QStringLiteral("Не заданы ключи порядка строк"));
    }
    SetSQL(BlockQuery(*owned, QString(), false, FRowSetSize));
    FKeyset = std::move(owned);
    try {
        OpenWithParams(FKeyset->Args);
        for (const auto& field : FFields) {
            // A column read with SQLGetData would need its row fetched alone, by its key.
            if (field->BufferSize() <= 0) {
                throw EODBCFatalError(QStringLiteral("Поле '%1' нельзя читать по блокам строк")
                                          .arg(field->FieldName()));
            }
        }
    } catch (...) {
        Unprepare();
        FKeyset.reset();
        throw;
    }
}

std::vector<TODBCArg> TODBCStatement::KeysOfRow(int index) {
    const int saved = FRowIndex;
    FRowIndex = index;
    std::vector<TODBCArg> values;
    try {
        for (const TODBCKey& key : FKeyset->Keys) {
            values.push_back(KeyValue(*FieldByName(key.FieldName)));
        }
    } catch (...) {
        FRowIndex = saved;
        throw;
    }
    FRowIndex = saved;
    return values;
}

TODBCReturn TODBCStatement::KeysetQuery(const QStringList& text, const std::vector<TODBCArg>& args,
                                        int& delivered) {
    SQLFreeStmt(FHandle, SQL_CLOSE);
    const QByteArray bytes = TextOf(text);
    // The columns stay bound: every block query has the same select list.
    CheckResult(
        SQLPrepare(FHandle, reinterpret_cast<SQLCHAR*>(const_cast<char*>(bytes.data())), SQL_NTS));
    FKeysetReprepare = true;
    ExecuteWithArgs(args);
    return FetchKeysetBlock(delivered);
}

TODBCReturn TODBCStatement::FetchKeysetBlock(int& delivered) {
    SQLULEN rows = 0;
    TODBCReturn rc = SQL_STILL_EXECUTING;
    while (rc == SQL_STILL_EXECUTING) {
        rc = SQLExtendedFetch(FHandle, SQL_FETCH_FIRST, 0, &rows, FRowStatus.data());
    }
    if (rc == SQL_ERROR) {
        CheckResult(rc);
    }
    delivered = rc == SQL_NO_DATA ? 0 : int(rows);
    // Drivers need not mark the entries after a short block; the end is found by them.
    for (std::size_t i = std::size_t(delivered); i < FRowStatus.size(); ++i) {
        FRowStatus[i] = SQL_ROW_NOROW;
    }
    return rc;
}

TODBCReturn TODBCStatement::KeysetFetch(std::int16_t orientation, std::int64_t offset,
                                        int& delivered) {
    const TODBCKeyset& keyset = *FKeyset;
    const int size = FBoundRowSetSize;
    const bool fresh = FKeysetFresh;
    FKeysetFresh = false;
    std::vector<TODBCArg> args;
    const auto from = [&](const std::vector<TODBCArg>& values, TKeysetSide side, bool reversed,
                          int limit) {
        args = keyset.Args;
        const QString condition = KeysetCondition(keyset.Keys, values, side, args);
        return KeysetQuery(BlockQuery(keyset, condition, reversed, limit, 0,
                                      FirstKeyBound(keyset.Keys, values, side)),
                           args, delivered);
    };
    const auto remember = [&](TODBCReturn rc, std::int64_t firstRow) {
        if (delivered > 0) {
            FKeysetFirstKeys = KeysOfRow(0);
            FKeysetFirstRow = firstRow;
        }
        return rc;
    };
    if (orientation == SQL_FETCH_FIRST || (orientation == SQL_FETCH_ABSOLUTE && offset <= 1)) {
        if (fresh) {
            // The opening executed the first block's query: its rows are still to be fetched.
            return remember(FetchKeysetBlock(delivered), 1);
        }
        return remember(
            KeysetQuery(BlockQuery(keyset, QString(), false, size), keyset.Args, delivered), 1);
    }
    if (orientation == SQL_FETCH_LAST) {
        // The last rows in reverse, then the block from the earliest of them.
        const TODBCReturn rc =
            KeysetQuery(BlockQuery(keyset, QString(), true, size), keyset.Args, delivered);
        if (delivered == 0) {
            return rc;
        }
        const TODBCReturn block = from(KeysOfRow(delivered - 1), ksAtOrAfter, false, size);
        return remember(block, -1);
    }
    const std::int64_t index = offset - FBlockStart;
    if (FActualRowSetSize > 0 && index >= 0 && index < FActualRowSetSize) {
        return remember(from(KeysOfRow(int(index)), ksAtOrAfter, false, size), offset);
    }
    if (FActualRowSetSize > 0 && index == FActualRowSetSize) {
        return remember(from(KeysOfRow(int(index) - 1), ksAfter, false, size), offset);
    }
    if (FActualRowSetSize > 0 && index < 0 && -index <= size) {
        // The rows before the block in reverse; the earliest of them starts the new block.
        from(KeysOfRow(0), ksBefore, true, int(-index));
        if (delivered == 0) {
            return remember(
                KeysetQuery(BlockQuery(keyset, QString(), false, size), keyset.Args, delivered), 1);
        }
        const std::vector<TODBCArg> start = KeysOfRow(delivered - 1);
        return remember(from(start, ksAtOrAfter, false, size), offset);
    }
    if (offset == FKeysetFirstRow && !FKeysetFirstKeys.empty()) {
        // The block read last, again (after a fetch past the end).
        const std::vector<TODBCArg> start = FKeysetFirstKeys;
        return remember(from(start, ksAtOrAfter, false, size), offset);
    }
    // Far from the rows read: the database counts its way there.
    return remember(
        KeysetQuery(BlockQuery(keyset, QString(), false, size, offset - 1), keyset.Args, delivered),
        offset);
}

std::int64_t TODBCStatement::KeysetCount() {
    if (FKeyset->Rows >= 0) {
        return FKeyset->Rows;
    }
    const QByteArray text = TextOf(QStringList{QStringLiteral("SELECT count(*) FROM (")} +
                                   FKeyset->Select + QStringList{QStringLiteral(") keyset_rows")});
    // On a handle of its own: this one's columns are bound to the block's buffers.
    SQLHSTMT counting = SQL_NULL_HSTMT;
    FConnection->CheckResult(SQLAllocStmt(FConnection->ConnectionHandle(), &counting));
    TODBCHandle own = FHandle;
    FHandle = counting;
    SQLBIGINT rows = 0;
    try {
        CheckResult(SQLPrepare(FHandle, reinterpret_cast<SQLCHAR*>(const_cast<char*>(text.data())),
                               SQL_NTS));
        ExecuteWithArgs(FKeyset->Args);
        CheckResult(SQLFetch(FHandle));
        SQLLEN indicator = 0;
        CheckResult(SQLGetData(FHandle, 1, SQL_C_SBIGINT, &rows, sizeof rows, &indicator));
    } catch (...) {
        FHandle = own;
        SQLFreeStmt(counting, SQL_DROP);
        throw;
    }
    FHandle = own;
    SQLFreeStmt(counting, SQL_DROP);
    FKeyset->Rows = rows;
    return rows;
}

void TODBCStatement::Locate(std::int64_t position, const std::vector<TODBCArg>& keys) {
    RequireScrollable();
    if (!FKeyset || !FActive || FRowStatus.empty() || position <= 0) {
        First();
        if (position > 0) {
            MoveBy(int(std::min<std::int64_t>(position, 1 << 30)));
        }
        return;
    }
    const TODBCKeyset& keyset = *FKeyset;
    const std::int64_t before = FRecNo;
    FKeysetFresh = false;
    int delivered = 0;
    std::vector<TODBCArg> start = keys;
    // The rows before it that the links show come with it into the block.
    const int back = std::min(FLinkRows, FBoundRowSetSize - 1);
    int above = 0;
    if (back > 0) {
        std::vector<TODBCArg> args = keyset.Args;
        const QString condition = KeysetCondition(keyset.Keys, keys, ksBefore, args);
        KeysetQuery(BlockQuery(keyset, condition, true, back, 0,
                               FirstKeyBound(keyset.Keys, keys, ksBefore)),
                    args, delivered);
        above = delivered;
        if (above > 0) {
            start = KeysOfRow(above - 1);
        }
    }
    std::vector<TODBCArg> args = keyset.Args;
    const QString condition = KeysetCondition(keyset.Keys, start, ksAtOrAfter, args);
    const TODBCReturn rc = KeysetQuery(BlockQuery(keyset, condition, false, FBoundRowSetSize, 0,
                                                  FirstKeyBound(keyset.Keys, start, ksAtOrAfter)),
                                       args, delivered);
    FActualRowSetSize = delivered;
    if (FActualRowSetSize <= above) {
        Last();  // the row has gone meanwhile
        return;
    }
    FBlockStart = std::max<std::int64_t>(1, position - above + 1);
    FKeysetFirstKeys = KeysOfRow(0);
    FKeysetFirstRow = FBlockStart;
    if (FRowStatusHook) {
        FRowStatusHook(FBlockStart, FRowStatus.data(), FActualRowSetSize);
    }
    AfterBlockFetch(rc);
    FAtFirstRowSet = FBlockStart == 1;
    FBof = FEof = false;
    FRowIndex = above;
    FRecNo = position;
    if (position != before) {
        Notify(ncMoved, int(std::clamp<std::int64_t>(position - before, -(1 << 30), 1 << 30)));
    }
}

}  // namespace platdoc
