/*
 * Reads and adds rows of order_signatures, one row for each signature of an order. The calls that
 * touch the table open a session of their own from the connection string, so nothing is kept
 * between them. Sign checks and writes within one transaction and reports a refusal by throwing
 * ESignatureRefused. ServerKeepsOrderHistory decides whether the signer's name comes from the
 * database and whether the history row is written here.
 */
#include "OrderSignatures.h"

#include <QDateTime>

#include "OrderHistory.h"
#include "SqlSession.h"
#include "ZOLCustomObject.h"

namespace platdoc {

std::vector<TOrderSignature> TOrderSignatures::Of(int orderId) const {
    TSqlSession session(FConnectStr);
    std::vector<TOrderSignature> signatures;
    for (const QStringList& row : session.Rows(
             QStringLiteral("SELECT signature, signed_by, CAST(signed_at AS VARCHAR(19)) FROM "
                            "order_signatures WHERE order_id = %1 ORDER BY signature")
                 .arg(orderId))) {
        // The time stays text, cut to "YYYY-MM-DD hh:mm:ss", which is the pattern Text parses.
        signatures.push_back({row.value(0).toInt(), row.value(1), row.value(2).left(19)});
    }
    return signatures;
}

bool TOrderSignatures::IsSigned(int orderId) const {
    return Of(orderId).size() == 2;
}

QSet<int> TOrderSignatures::SignedAmong(const QList<int>& ids) const {
    QSet<int> signedOrders;
    // An empty list would make "IN ()", which PostgreSQL rejects.
    if (ids.isEmpty()) {
        return signedOrders;
    }
    TSqlSession session(FConnectStr);
    constexpr int KeysPerStatement = 500;
    // Splitting bounds the length of a statement: 1200 ids make three, of 500, 500 and 200. An id
    // given twice does no harm, as the result is a set.
    for (int first = 0; first < ids.size(); first += KeysPerStatement) {
        QStringList keys;
        for (int i = first; i < std::min<int>(ids.size(), first + KeysPerStatement); ++i) {
            keys << QString::number(ids[i]);
        }
        for (const QStringList& row : session.Rows(
                 QStringLiteral("SELECT order_id FROM order_signatures WHERE order_id IN (%1) "
                                "GROUP BY order_id HAVING count(*) = 2")
                     .arg(keys.join(QLatin1Char(','))))) {
            signedOrders.insert(row.value(0).toInt());
        }
    }
    return signedOrders;
}

void TOrderSignatures::Sign(int orderId, TSignatureKind signature, const QString& signer) {
    TSqlSession session(FConnectStr);
    const bool server = ServerKeepsOrderHistory(session.DBMSKind());
    const QString who =
        server ? session.Rows(QStringLiteral("SELECT session_user")).at(0).value(0) : signer;
    if (who.trimmed().isEmpty()) {
        throw ESignatureRefused(QStringLiteral("Не указано, кто подписывает"));
    }
    // The checks read inside the transaction that inserts, and they stand before the first write,
    // so a refusal has changed nothing.
    session.Begin();
    const std::vector<QStringList> order = session.Rows(
        QStringLiteral("SELECT PlatNum, Status_bank FROM Platechky WHERE id = %1").arg(orderId));
    if (order.empty()) {
        throw ESignatureRefused(QStringLiteral("Подписать можно только сохраненное поручение"));
    }
    // A bank status that is not blank marks the order as sent.
    if (!order[0].value(1).trimmed().isEmpty()) {
        throw ESignatureRefused(
            QStringLiteral("Отправленное в банк платежное поручение не подписывают"));
    }
    for (const QStringList& row : session.Rows(
             QStringLiteral("SELECT signature, signed_by FROM order_signatures WHERE order_id = %1")
                 .arg(orderId))) {
        if (row.value(0).toInt() == signature) {
            throw ESignatureRefused(QStringLiteral("Поручение уже подписано: %1 (%2)")
                                        .arg(SignatureTitle(signature), row.value(1)));
        }
        // Reached only for the other kind of signature, since the same kind was refused just
        // above, whoever gave it.
        if (row.value(1) == who) {
            throw ESignatureRefused(
                QStringLiteral("Вторую подпись ставит другой человек: первую уже поставил ") + who);
        }
    }
    const QString now =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    session.Exec(QStringLiteral("INSERT INTO order_signatures (order_id, signature, signed_by, "
                                "signed_at) VALUES (%1, %2, %3, %4)")
                     .arg(orderId)
                     .arg(static_cast<int>(signature))
                     .arg(TZOLCustomObject::StringLiteral(who.left(63)),
                          TZOLCustomObject::StringLiteral(now)));
    // The program adds the history row only where the server does not keep the history; otherwise
    // the signing would be recorded twice.
    if (!server) {
        session.Exec(OrderHistoryInsert(orderId, who, QStringLiteral("sign"),
                                        QString::number(signature), QString(), who));
    }
    session.Commit();
}

QString TOrderSignatures::Text(const TOrderSignature& signature) {
    const QDateTime at =
        QDateTime::fromString(signature.SignedAt, QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // A time that does not parse is shown as it was read.
    return QStringLiteral("%1: %2, %3")
        .arg(SignatureTitle(signature.Signature), signature.SignedBy,
             at.isValid() ? at.toString(QStringLiteral("dd.MM.yyyy hh:mm")) : signature.SignedAt);
}

}  // namespace platdoc
