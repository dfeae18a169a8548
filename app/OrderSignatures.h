#pragma once

#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <vector>

#include "Exceptions.h"

namespace platdoc {

// The two signatures an order goes to the bank with.
enum TSignatureKind { skHead = 1, skChiefAccountant = 2 };

struct TOrderSignature {
    int Signature = skHead;
    QString SignedBy;
    QString SignedAt;  // "YYYY-MM-DD hh:mm:ss"
};

// A signature the rules refuse; nothing was written.
class ESignatureRefused : public Exception {
  public:
    using Exception::Exception;
};

// The signatures of the orders in order_signatures. Signing freezes the order: a later change
// of what it says takes both off (the server's trigger on PostgreSQL, the order's own write on
// SQLite).
class TOrderSignatures {
  public:
    explicit TOrderSignatures(QString connectStr) : FConnectStr(std::move(connectStr)) {}

    // Signature 1 and 2 of the order, those given.
    std::vector<TOrderSignature> Of(int orderId) const;
    // Both signatures are there.
    bool IsSigned(int orderId) const;
    // The orders among `ids` that have both signatures.
    QSet<int> SignedAmong(const QList<int>& ids) const;

    // Signs the saved order. On the server the signer is the database user and the time the
    // server's, whatever `signer` says; on SQLite `signer` is the name the program asked for.
    // Refused with ESignatureRefused for an order that is not saved, the bank has, or that has
    // this signature, and when the other signature is the same person's. The history gets a row
    // in the same transaction.
    void Sign(int orderId, TSignatureKind signature, const QString& signer);

    // "руководитель: ivanova, 31.12.2026 10:15"
    static QString Text(const TOrderSignature& signature);

  private:
    QString FConnectStr;
};

}  // namespace platdoc
