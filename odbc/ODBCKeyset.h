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
// The current row's value of a field as an argument that compares with its column.
TODBCArg KeyValue(const TODBCField& field);

}  // namespace platdoc
