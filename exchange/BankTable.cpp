#include "BankTable.h"

#include <QRegularExpression>
#include <algorithm>

#include "ODBCParam.h"

namespace platdoc {

void TBankTable::Replace(const std::vector<TBankEntry>& entries) {
    FSession.Begin();
    FSession.Exec(QStringLiteral("DELETE FROM banks"));
    // Bound parameters, as the directory's names hold quotes of every kind; many rows to one
    // statement, since a round trip per row to a server would take most of the import's time.
    constexpr std::size_t RowsPerInsert = 100;
    const QString head =
        QStringLiteral("INSERT INTO banks (BIK, Name, Settlement, Corr_account, Active) VALUES ");
    for (std::size_t first = 0; first < entries.size(); first += RowsPerInsert) {
        const std::size_t last = std::min(entries.size(), first + RowsPerInsert);
        QStringList rows;
        std::vector<TODBCArg> args;
        for (std::size_t i = first; i < last; ++i) {
            const TBankEntry& entry = entries[i];
            rows << QStringLiteral("(?, ?, ?, ?, ?)");
            args.insert(args.end(), {entry.Bik, entry.Name, entry.Settlement, entry.CorrAccount,
                                     std::int32_t(entry.Active ? 1 : 0)});
        }
        FSession.ExecWithParams(head + rows.join(QStringLiteral(", ")), args);
    }
    FSession.Commit();
}

std::optional<TBankEntry> TBankTable::Find(const QString& bik) {
    static const QRegularExpression nineDigits(QStringLiteral("^\\d{9}$"));
    if (!nineDigits.match(bik).hasMatch()) {
        return std::nullopt;
    }
    // The BIK is nine digits by now, so it goes into the text as it stands.
    const std::vector<QStringList> rows = FSession.Rows(
        QStringLiteral(
            "SELECT BIK, Name, Settlement, Corr_account, Active FROM banks WHERE BIK = '") +
        bik + QLatin1Char('\''));
    if (rows.empty()) {
        return std::nullopt;
    }
    const QStringList& row = rows.front();
    return TBankEntry{row[0], row[1], row[2], row[3], row[4].toInt() != 0};
}

int TBankTable::Count() {
    const std::vector<QStringList> rows =
        FSession.Rows(QStringLiteral("SELECT COUNT(*) FROM banks"));
    return rows.empty() ? 0 : rows.front().value(0).toInt();
}

}  // namespace platdoc
