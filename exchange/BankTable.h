#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "BikDirectory.h"

namespace platdoc {

class TODBCEnvironment;
class TODBCConnection;
class TODBCStatement;

// The table `banks`: the BIK directory in the payment-order database.
class TBankTable {
  public:
    explicit TBankTable(const QString& connectionString);
    ~TBankTable();
    TBankTable(const TBankTable&) = delete;
    TBankTable& operator=(const TBankTable&) = delete;

    // The directory's entries replace the table's rows in one transaction: on any failure the
    // old rows stay as they were.
    void Replace(const std::vector<TBankEntry>& entries);
    // The bank of a BIK; none for an unknown BIK or a text that is not nine digits.
    std::optional<TBankEntry> Find(const QString& bik);
    int Count();

  private:
    std::unique_ptr<TODBCEnvironment> FEnvironment;
    std::unique_ptr<TODBCConnection> FConnection;
    std::unique_ptr<TODBCStatement> FStatement;
};

}  // namespace platdoc
