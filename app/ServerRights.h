#pragma once

#include <QString>

#include "Exceptions.h"

namespace platdoc {

// What a person may do with the orders of a shared server, each the part of one role.
enum class TRight {
    EditOrders,    // enter orders, edit and delete drafts (platdoc_clerk)
    Sign,          // give an order a signature (platdoc_signer)
    BankExchange,  // export to the bank, import statements (platdoc_accountant)
    Directories,   // the BIK directory and the own company (platdoc_accountant)
};

// "Подписывать может только подписант (роль platdoc_signer)".
QString MissingRightText(TRight right);

// The rights of the connection's user. On SQLite (one user) and for the owner of the tables
// every right is there; on a server without the roles' groups too, as nothing holds them back.
struct TSessionRights {
    // The database has users of its own (PostgreSQL): the signer is the one logged in.
    bool SharedServer = false;
    bool EditOrders = true;
    bool Sign = true;
    bool BankExchange = true;
    bool Directories = true;

    bool Has(TRight right) const;
};
TSessionRights ReadSessionRights(const QString& connectStr);

// What to tell the user for a failure of an action that needs `right`: the rule's own text when
// the server's rules refused it, the missing right for the server's "permission denied", and
// the failure's own message for anything else.
QString RefusalText(const Exception& failure, TRight right);

}  // namespace platdoc
