#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "ODBCParam.h"

namespace platdoc {

class TODBCField;

// One key of an ordered result: its SQL, the result column that holds its value, and its
// direction. A nullable key's nulls come first ascending and last descending, on every server.
struct TODBCKey {
    QString Expression;  // "Platechky.PlatDate"
    QString FieldName;   // the result column with the key's value ("Дата")
    bool Descending = false;
    bool Nullable = true;
    QString Marker = QStringLiteral("?");  // how a value is written, "CAST(? AS NUMERIC)"
};

// A long ordered result read a block at a time by its keys (TODBCStatement::OpenKeyset).
struct TODBCKeyset {
    // SELECT ... FROM ... WHERE ...: ends in its WHERE condition, without ORDER BY.
    QStringList Select;
    std::vector<TODBCArg> Args;  // for the "?" markers of Select, in order
    // The same rows, with the same markers, for the queries that bound the first key from below
    // (its value of a row or greater) and from above (empty: Select). Written with the first
    // key's column's bound on that side kept from its index, they let a database that plans
    // before it sees the values (SQLite) read from the row's place instead of from that bound.
    QStringList SelectAbove;
    QStringList SelectBelow;
    // The order of the rows; the keys together are unique (the last one alone, usually).
    std::vector<TODBCKey> Keys;
    std::int64_t Rows = -1;  // the number of rows when the caller knows it; counted otherwise
};

enum TKeysetSide { ksBefore, ksAfter, ksAtOrAfter };

// The ORDER BY items of the keys, or of the reverse order.
QString KeysetOrder(const std::vector<TODBCKey>& keys, bool reversed);
// A condition on the rows before, after, or at and after the row whose keys have `values`
// (TODBCArg::Null() for a null); the values it binds are appended to `args` in marker order.
QString KeysetCondition(const std::vector<TODBCKey>& keys, const std::vector<TODBCArg>& values,
                        TKeysetSide side, std::vector<TODBCArg>& args);
// How KeysetCondition bounds the first key alone by the row's value of it: '>' from below
// (the value or greater), '<' from above, 0 not at all.
char FirstKeyBound(const std::vector<TODBCKey>& keys, const std::vector<TODBCArg>& values,
                   TKeysetSide side);
// The current row's value of a field as an argument that compares with its column.
TODBCArg KeyValue(const TODBCField& field);

}  // namespace platdoc
