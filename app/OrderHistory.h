#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "ODBCConn.h"

namespace platdoc {

// One row of an order's history: a column's change, or the order made, deleted, signed or its
// signature taken off.
struct TOrderHistoryEntry {
    QString ChangedAt;  // "YYYY-MM-DD hh:mm:ss", the time of the machine that wrote it
    QString ChangedBy;  // the database user; on SQLite the account's or the signer's name
    QString Action;     // "insert", "update", "delete", "sign", "unsign"
    QString Field;      // update: the column (lower case); sign, unsign: "1" or "2"
    QString OldValue;
    QString NewValue;

    // "изменено «Сумма»: 10,00 → 12,00" (amounts and dates in the session's form),
    // "подписано: руководитель (ivanova)", ...
    QString Description() const;
};

// PostgreSQL writes the history itself, by triggers; elsewhere the program writes it in the
// transaction of the change.
bool ServerKeepsOrderHistory(TDBMSKind kind);

// Who the program records on a database without users of its own: the account's name.
QString LocalUserName();

// The statement that records one change of an order now, by `who`.
QString OrderHistoryInsert(int orderId, const QString& who, const QString& action,
                           const QString& field = QString(), const QString& oldValue = QString(),
                           const QString& newValue = QString());

// The caption the order window gives a column of Platechky ("summa" → "Сумма"); the column's own
// name for one it does not show.
QString OrderColumnCaption(const QString& column);

// "руководитель" (1), "главный бухгалтер" (2).
QString SignatureTitle(int signature);

// The history of one order, oldest first.
std::vector<TOrderHistoryEntry> ReadOrderHistory(const QString& connectStr, int orderId);

}  // namespace platdoc
