#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "BikDirectory.h"
#include "SqlSession.h"

namespace platdoc {

// What an import did to the table.
struct TBankImportCounts {
    int Added = 0;
    int Changed = 0;
    int Closed = 0;  // marked as no longer working; the row stays for the orders that name it
    int Unchanged = 0;

    // "добавлено 2, изменено 1, закрыто 1, без изменений 1720"
    QString Text() const;
};

// The table `banks`: the BIK directory in the payment-order database.
class TBankTable {
  public:
    explicit TBankTable(const QString& connectionString) : FSession(connectionString) {}

    // Brings the table to the directory in one transaction: on any failure the old rows stay as
    // they were. The whole directory adds and changes its banks and closes those it no longer
    // lists; a changes file adds, changes and closes only the banks it names. No row is deleted,
    // so an import never shrinks the directory.
    TBankImportCounts Import(const TBikDirectory& directory);
    // The directory's entries replace the table's rows in one transaction: on any failure the
    // old rows stay as they were. An empty list is refused.
    void Replace(const std::vector<TBankEntry>& entries);
    // The bank of a BIK; none for an unknown BIK or a text that is not nine digits.
    std::optional<TBankEntry> Find(const QString& bik);
    int Count();

  private:
    std::vector<TBankEntry> All();
    void Insert(const std::vector<TBankEntry>& entries);
    void Update(const TBankEntry& entry);

    TSqlSession FSession;
};

}  // namespace platdoc
