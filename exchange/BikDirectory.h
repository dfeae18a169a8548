#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>
#include <vector>

namespace platdoc {

// A restriction the directory puts on a participant (RstrList) or on one of its accounts
// (AccRstrList): its code (LMRS, URRS, CLRS, FPRS…) and the day it starts.
struct TBankRestriction {
    QString Account;  // empty for the participant's own restriction
    QString Code;
    QDate Date;

    // "URRS с 01.01.2026", "счет 30101810400000000225: LMRS с 01.01.2026"
    QString Text() const;
    bool operator==(const TBankRestriction& other) const {
        return Account == other.Account && Code == other.Code && Date == other.Date;
    }
};

// What a changes file does with an entry (ChangeType); a full directory's entries carry none.
enum TBankChange { bcNone, bcAdded, bcChanged, bcDeleted };

// One participant of the Bank of Russia's BIK directory, as the table `banks` keeps it.
struct TBankEntry {
    QString Bik;
    QString Name;         // ParticipantInfo NameP
    QString Settlement;   // "г. Москва": ParticipantInfo Tnp and Nnp
    QString CorrAccount;  // the correspondent account (Accounts of kind CRSA), empty for none
    bool Active = true;   // false for a participant or account the directory marks deleted
    std::vector<TBankRestriction> Restrictions{};
    TBankChange Change = bcNone;

    // What the directory holds against a payment through this bank from or to one of `accounts`
    // (the customer's, the bank's own): the bank excluded, a restriction on it or on one of those
    // accounts. Warnings, since the clerk decides; empty when there is none.
    QStringList Warnings(const QStringList& accounts) const;
    // The same bank as the table keeps it (the change mark aside).
    bool SameAs(const TBankEntry& other) const {
        return Bik == other.Bik && Name == other.Name && Settlement == other.Settlement &&
               CorrAccount == other.CorrAccount && Active == other.Active &&
               Restrictions == other.Restrictions;
    }
};

// A directory file: the whole directory, or the changes since the last one.
struct TBikDirectory {
    bool Changes = false;
    std::vector<TBankEntry> Entries;
};

// The largest directory file (and the largest XML inside a zip) that is read.
constexpr qint64 MaxBikDirectoryBytes = 200 * 1024 * 1024;

// Reads the directory in its XML form (ED807: one BICDirectoryEntry per BIK), or the zip the Bank
// of Russia publishes it in. A changes file is one whose entries carry ChangeType or whose
// CreationReason or InfoTypeCode is not that of the whole directory. Raises EExchangeFormatError
// with the line for XML that is not well-formed, a file that is not ED807 of the Bank of Russia's
// namespace, a directory without entries, bytes that are not in the encoding the declaration
// names, an entry without a nine-digit BIC, or a BIK given twice.
TBikDirectory ParseBikDirectoryFile(const QByteArray& bytes);
TBikDirectory ReadBikDirectoryFile(const QString& path);

// The entries alone, for callers that replace the whole table.
std::vector<TBankEntry> ParseBikDirectory(const QByteArray& xml);
std::vector<TBankEntry> ReadBikDirectory(const QString& path);

}  // namespace platdoc
