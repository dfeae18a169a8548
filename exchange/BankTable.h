#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "BikDirectory.h"
#include "SqlSession.h"

namespace platdoc {

// The table `banks`: the BIK directory in the payment-order database.
class TBankTable {
  public:
    explicit TBankTable(const QString& connectionString) : FSession(connectionString) {}

    // The directory's entries replace the table's rows in one transaction: on any failure the
    // old rows stay as they were.
    void Replace(const std::vector<TBankEntry>& entries);
    // The bank of a BIK; none for an unknown BIK or a text that is not nine digits.
    std::optional<TBankEntry> Find(const QString& bik);
    int Count();

  private:
    TSqlSession FSession;
};

}  // namespace platdoc
