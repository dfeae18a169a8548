#pragma once

#include <QString>
#include <vector>

namespace platdoc {

// One account of the organisation itself with its bank: what a new order's payer is filled
// from. One of them is the default.
struct TOwnAccount {
    QString Name, Inn, Kpp;
    QString Account, BankName, Bik, BankAccount;
    bool Default = false;

    bool operator==(const TOwnAccount& other) const;
};

// The organisation's accounts in their order; the default first among equals is marked.
std::vector<TOwnAccount> ReadOwnAccounts(const QString& connectStr);
// Replaces the accounts in one transaction. The first one is made the default when none is,
// and only the first of several marked stays so.
void SaveOwnAccounts(const QString& connectStr, std::vector<TOwnAccount> accounts);
// The default account; its Name is empty when there is none.
TOwnAccount DefaultOwnAccount(const QString& connectStr);
// What is wrong with the accounts, a line each ("Строка 2: ИНН …"); empty when they can be saved.
QString OwnAccountProblems(const std::vector<TOwnAccount>& accounts);

}  // namespace platdoc
