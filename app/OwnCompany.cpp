/*
 * Keeps the organisation's own accounts in the own_accounts table and checks them before they are
 * saved. The list is read and written whole, with Row_no holding its order, and saving sees to it
 * that a list with rows has exactly one default. The check borrows the payer's part of the rules
 * for orders, because these accounts fill the payer of a new order.
 */
#include "OwnCompany.h"

#include <QStringList>

#include "ODBCField.h"
#include "ODBCStmt.h"
#include "Requisites.h"
#include "SqlSession.h"

namespace platdoc {

bool TOwnAccount::operator==(const TOwnAccount& other) const {
    return Name == other.Name && Inn == other.Inn && Kpp == other.Kpp && Account == other.Account &&
           BankName == other.BankName && Bik == other.Bik && BankAccount == other.BankAccount &&
           Default == other.Default;
}

std::vector<TOwnAccount> ReadOwnAccounts(const QString& connectStr) {
    TSqlSession session(connectStr);
    std::vector<TOwnAccount> accounts;
    session.ForEachRow(QStringLiteral("SELECT Name, Inn, Kpp, Account, Bank_name, BIK, "
                                      "Bank_account, Is_default FROM own_accounts ORDER BY "
                                      "Row_no"),
                       [&](TODBCStatement& row) {
                           TOwnAccount account;
                           // Names keep their spaces as stored, while codes and account numbers
                           // are trimmed.
                           account.Name = row.Fields(0)->AsString();
                           account.Inn = row.Fields(1)->AsString().trimmed();
                           account.Kpp = row.Fields(2)->AsString().trimmed();
                           account.Account = row.Fields(3)->AsString().trimmed();
                           account.BankName = row.Fields(4)->AsString();
                           account.Bik = row.Fields(5)->AsString().trimmed();
                           account.BankAccount = row.Fields(6)->AsString().trimmed();
                           account.Default = row.Fields(7)->AsInteger() != 0;
                           accounts.push_back(account);
                       });
    return accounts;
}

void SaveOwnAccounts(const QString& connectStr, std::vector<TOwnAccount> accounts) {
    bool marked = false;
    // The list came by value, so the marks are put right in a copy: of the marks 0, 1, 1 only the
    // second row stays marked, and 0, 0 becomes 1, 0.
    for (TOwnAccount& account : accounts) {
        account.Default = account.Default && !marked;
        marked = marked || account.Default;
    }
    if (!marked && !accounts.empty()) {
        accounts.front().Default = true;
    }
    TSqlSession session(connectStr);
    session.Begin();
    // The old rows go in the same transaction that inserts the new ones, so no reader finds the
    // table half filled. An empty list leaves it empty.
    session.Exec(QStringLiteral("DELETE FROM own_accounts"));
    std::int32_t position = 0;
    for (const TOwnAccount& account : accounts) {
        // Rows are numbered from 1 in the order of the list, and ReadOwnAccounts sorts by that
        // number.
        session.ExecWithParams(
            QStringLiteral("INSERT INTO own_accounts (Row_no, Name, Inn, Kpp, Account, "
                           "Bank_name, BIK, Bank_account, Is_default) VALUES (?, ?, ?, ?, ?, ?, "
                           "?, ?, ?)"),
            {++position, account.Name, account.Inn, account.Kpp, account.Account, account.BankName,
             account.Bik, account.BankAccount, static_cast<std::int32_t>(account.Default ? 1 : 0)});
    }
    session.Commit();
}

TOwnAccount DefaultOwnAccount(const QString& connectStr) {
    for (const TOwnAccount& account : ReadOwnAccounts(connectStr)) {
        if (account.Default) {
            return account;
        }
    }
    return TOwnAccount();
}

QString OwnAccountProblems(const std::vector<TOwnAccount>& accounts) {
    QStringList lines;
    int number = 0;
    for (const TOwnAccount& account : accounts) {
        ++number;
        // Only the payer's fields are filled in, so the check may also report fields left empty
        // here; the switch below lets the payer's failures alone through. The bank's name is not
        // passed to the check.
        TOrderRequisites order;
        order.PayerName = account.Name;
        order.PayerInn = account.Inn;
        order.PayerKpp = account.Kpp;
        order.PayerAccount = account.Account;
        order.PayerBik = account.Bik;
        order.PayerBankAccount = account.BankAccount;
        for (const TRequisiteFailure& failure : CheckOrderRequisites(order)) {
            switch (failure.Field) {
                case ofPayerName:
                case ofPayerInn:
                case ofPayerKpp:
                case ofPayerAccount:
                case ofPayerBik:
                case ofPayerBankAccount:
                    // Caption and reason go in with one call of arg, so a "%1" inside either of
                    // them stays as it is.
                    lines << QStringLiteral("Строка %1: %2: %3")
                                 .arg(number)
                                 .arg(OrderFieldCaption(failure.Field), failure.Reason);
                    break;
                default:
                    break;
            }
        }
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace platdoc
