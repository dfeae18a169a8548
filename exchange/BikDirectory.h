#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

namespace platdoc {

// One participant of the Bank of Russia's BIK directory, as the table `banks` keeps it.
struct TBankEntry {
    QString Bik;
    QString Name;         // ParticipantInfo NameP
    QString Settlement;   // "г. Москва": ParticipantInfo Tnp and Nnp
    QString CorrAccount;  // the correspondent account (Accounts of kind CRSA), empty for none
    bool Active = true;   // false for a participant or account the directory marks deleted
};

// Reads the directory in its XML form (ED807: one BICDirectoryEntry per BIK). Raises
// EExchangeFormatError with the line for XML that is not well-formed, an entry without a
// nine-digit BIC, or a BIK given twice.
std::vector<TBankEntry> ParseBikDirectory(const QByteArray& xml);
std::vector<TBankEntry> ReadBikDirectory(const QString& path);

}  // namespace platdoc
