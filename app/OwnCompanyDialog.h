#pragma once

#include <QDialog>
#include <vector>

#include "OwnCompany.h"

class QTableWidget;
class QPushButton;

namespace platdoc {

// The directory of the organisation's own accounts: a row per account with its bank, the
// default one checked. Saving checks the requisites and writes the rows in one transaction.
class TOwnCompanyDialog : public QDialog {
    Q_OBJECT
  public:
    TOwnCompanyDialog(const QString& connectStr, QWidget* parent = nullptr);

    // The rows as they stand in the table.
    std::vector<TOwnAccount> Accounts() const;
    void SetAccounts(const std::vector<TOwnAccount>& accounts);
    // Checks and writes the rows; false (with the problems shown) when they cannot be saved.
    bool Save();

    QTableWidget* Table = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* DeleteButton = nullptr;
    QPushButton* SaveButton = nullptr;
    QPushButton* CancelButton = nullptr;

  private:
    void AddRow(const TOwnAccount& account);
    void DefaultChanged(int row);

    QString FConnectStr;
    bool FFilling = false;
};

}  // namespace platdoc
