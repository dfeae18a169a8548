/*
 * Keeps the BIK directory in the `banks` table. Columns fixes one column order that EntryOf reads
 * by index and Insert binds by position, so the three must change together. Import compares the
 * stored rows with a parsed directory and closes, updates or adds banks, counting each outcome;
 * Replace swaps the whole content instead. Both refuse an empty list first and do their writing
 * between Begin and Commit, while Find and Count only read.
 */
#include "BankTable.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>

#include "Exceptions.h"
#include "ODBCParam.h"

namespace platdoc {

namespace {

const QString Columns = QStringLiteral("BIK, Name, Settlement, Corr_account, Active, Restrictions");

// The restrictions in one column: "account|code|YYYY-MM-DD" joined by ";", the account empty for
// the participant's own. Codes, accounts and dates hold none of these marks.
QString RestrictionsText(const std::vector<TBankRestriction>& restrictions) {
    QStringList parts;
    for (const TBankRestriction& r : restrictions) {
        parts << r.Account + QLatin1Char('|') + r.Code + QLatin1Char('|') +
                     r.Date.toString(Qt::ISODate);
    }
    return parts.join(QLatin1Char(';'));
}

// Undoes RestrictionsText: "|X|2024-05-01" gives code X with an empty account. An undated
// restriction is stored as "|X|" and comes back with a null date. Skipping empty parts turns an
// empty column into no restrictions instead of one blank one.
std::vector<TBankRestriction> RestrictionsOf(const QString& text) {
    std::vector<TBankRestriction> restrictions;
    for (const QString& part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList fields = part.split(QLatin1Char('|'));
        restrictions.push_back(
            {fields.value(0), fields.value(1), QDate::fromString(fields.value(2), Qt::ISODate)});
    }
    return restrictions;
}

// Needs at least the first five columns, which are indexed directly; a row without the sixth just
// gets no restrictions.
TBankEntry EntryOf(const QStringList& row) {
    TBankEntry entry;
    entry.Bik = row[0];
    entry.Name = row[1];
    entry.Settlement = row[2];
    entry.CorrAccount = row[3];
    entry.Active = row[4].toInt() != 0;
    entry.Restrictions = RestrictionsOf(row.value(5));
    return entry;
}

}  // namespace

QString TBankImportCounts::Text() const {
    return QStringLiteral("добавлено %1, изменено %2, закрыто %3, без изменений %4")
        .arg(Added)
        .arg(Changed)
        .arg(Closed)
        .arg(Unchanged);
}

std::vector<TBankEntry> TBankTable::All() {
    std::vector<TBankEntry> entries;
    for (const QStringList& row :
         FSession.Rows(QStringLiteral("SELECT ") + Columns + QStringLiteral(" FROM banks"))) {
        entries.push_back(EntryOf(row));
    }
    return entries;
}

void TBankTable::Insert(const std::vector<TBankEntry>& entries) {
    // Bound parameters, as the directory's names hold quotes of every kind; many rows to one
    // statement, since a round trip per row to a server would take most of the import's time.
    constexpr std::size_t RowsPerInsert = 100;
    const QString head =
        QStringLiteral("INSERT INTO banks (") + Columns + QStringLiteral(") VALUES ");
    // 250 entries make three statements of 100, 100 and 50 rows, the first two with 600 parameters
    // each. An empty list, which Import may pass, runs none.
    for (std::size_t first = 0; first < entries.size(); first += RowsPerInsert) {
        const std::size_t last = std::min(entries.size(), first + RowsPerInsert);
        QStringList rows;
        std::vector<TODBCArg> args;
        for (std::size_t i = first; i < last; ++i) {
            const TBankEntry& entry = entries[i];
            rows << QStringLiteral("(?, ?, ?, ?, ?, ?)");
            // The same order as Columns, one value per question mark.
            args.insert(args.end(),
                        {entry.Bik, entry.Name, entry.Settlement, entry.CorrAccount,
                         std::int32_t(entry.Active ? 1 : 0), RestrictionsText(entry.Restrictions)});
        }
        FSession.ExecWithParams(head + rows.join(QStringLiteral(", ")), args);
    }
}

void TBankTable::Update(const TBankEntry& entry) {
    FSession.ExecWithParams(
        QStringLiteral("UPDATE banks SET Name = ?, Settlement = ?, Corr_account = ?, Active = ?, "
                       "Restrictions = ? WHERE BIK = ?"),
        {entry.Name, entry.Settlement, entry.CorrAccount, std::int32_t(entry.Active ? 1 : 0),
         RestrictionsText(entry.Restrictions), entry.Bik});
}

void TBankTable::Replace(const std::vector<TBankEntry>& entries) {
    if (entries.empty()) {
        throw Exception(
            QStringLiteral("В справочнике БИК нет ни одного участника: справочник не "
                           "изменен"));
    }
    FSession.Begin();
    FSession.Exec(QStringLiteral("DELETE FROM banks"));
    Insert(entries);
    FSession.Commit();
}

TBankImportCounts TBankTable::Import(const TBikDirectory& directory) {
    if (directory.Entries.empty()) {
        throw Exception(
            QStringLiteral("В справочнике БИК нет ни одного участника: справочник не "
                           "изменен"));
    }
    FSession.Begin();
    QHash<QString, TBankEntry> existing;
    // The rows are read once, inside the transaction, and show the table as it was before the
    // import. The updates below do not touch this copy, so a BIK should be listed once, which
    // ParseXml ensures by refusing repeats.
    for (TBankEntry& entry : All()) {
        existing.insert(entry.Bik, std::move(entry));
    }
    TBankImportCounts counts;
    std::vector<TBankEntry> added;
    QSet<QString> listed;
    for (const TBankEntry& entry : directory.Entries) {
        listed.insert(entry.Bik);
        const auto old = existing.constFind(entry.Bik);
        if (entry.Change == bcDeleted) {
            // Closed, not removed: old orders still name the bank.
            if (old != existing.constEnd() && old->Active) {
                // A copy of the stored row, so only Active changes; the name and accounts given in
                // the deleting entry are ignored.
                TBankEntry closed = *old;
                closed.Active = false;
                Update(closed);
                ++counts.Closed;
            } else {
                ++counts.Unchanged;
            }
            continue;
        }
        if (old == existing.constEnd()) {
            // Collected rather than written here, so that Insert can send many rows per statement.
            added.push_back(entry);
            ++counts.Added;
        } else if (old->SameAs(entry)) {
            ++counts.Unchanged;
        } else {
            Update(entry);
            // The conditional picks which counter to raise. Turning Active off counts as closed
            // even if the name changed too; turning it on again counts as changed.
            ++(old->Active && !entry.Active ? counts.Closed : counts.Changed);
        }
    }
    // A changes file names only some banks, so a bank it leaves out is left alone and is not
    // counted either.
    if (!directory.Changes) {
        // The whole directory no longer lists these: they stop working, their rows stay.
        for (const TBankEntry& old : std::as_const(existing)) {
            if (listed.contains(old.Bik)) {
                continue;
            }
            if (old.Active) {
                TBankEntry closed = old;
                closed.Active = false;
                Update(closed);
                ++counts.Closed;
            } else {
                ++counts.Unchanged;
            }
        }
    }
    Insert(added);
    FSession.Commit();
    return counts;
}

// A closed bank is found as well, so callers must look at Active. An unfit text and an unknown BIK
// give the same empty result.
std::optional<TBankEntry> TBankTable::Find(const QString& bik) {
    static const QRegularExpression nineDigits(QStringLiteral("^\\d{9}$"));
    if (!nineDigits.match(bik).hasMatch()) {
        return std::nullopt;
    }
    // The BIK is nine digits by now, so it goes into the text as it stands.
    const std::vector<QStringList> rows =
        FSession.Rows(QStringLiteral("SELECT ") + Columns +
                      QStringLiteral(" FROM banks WHERE BIK = '") + bik + QLatin1Char('\''));
    if (rows.empty()) {
        return std::nullopt;
    }
    return EntryOf(rows.front());
}

// Closed banks are counted too, as their rows stay.
int TBankTable::Count() {
    const std::vector<QStringList> rows =
        FSession.Rows(QStringLiteral("SELECT COUNT(*) FROM banks"));
    return rows.empty() ? 0 : rows.front().value(0).toInt();
}

}  // namespace platdoc
