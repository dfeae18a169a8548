#include "ServerRights.h"

#include <QRegularExpression>

#include "ODBCConn.h"
#include "ODBCDiag.h"
#include "SqlSession.h"

namespace platdoc {

namespace {

// The server's refusal for a lacking right, the rules' own and the grants'.
constexpr const char* InsufficientPrivilege = "42501";

bool IsPermissionRefusal(const Exception& failure) {
    if (const auto* odbc = dynamic_cast<const EODBCInfo*>(&failure)) {
        for (const TODBCDetail& detail : odbc->Details()) {
            if (detail.SQLState == QLatin1String(InsufficientPrivilege)) {
                return true;
            }
        }
    }
    return failure.Message().contains(QLatin1String("permission denied")) ||
           failure.Message().contains(QLatin1String(InsufficientPrivilege));
}

}  // namespace

QString MissingRightText(TRight right) {
    switch (right) {
        case TRight::EditOrders:
            return QStringLiteral(
                "Вводить и изменять платежные поручения может только исполнитель "
                "(роль platdoc_clerk)");
        case TRight::Sign:
            return QStringLiteral("Подписывать может только подписант (роль platdoc_signer)");
        case TRight::BankExchange:
            return QStringLiteral(
                "Выгружать поручения в банк и загружать выписки может только бухгалтер "
                "(роль platdoc_accountant)");
        case TRight::Directories:
            return QStringLiteral(
                "Справочник банков и реквизиты своей организации ведет только бухгалтер "
                "(роль platdoc_accountant)");
    }
    return QString();
}

bool TSessionRights::Has(TRight right) const {
    switch (right) {
        case TRight::EditOrders:
            return EditOrders;
        case TRight::Sign:
            return Sign;
        case TRight::BankExchange:
            return BankExchange;
        case TRight::Directories:
            return Directories;
    }
    return false;
}

TSessionRights ReadSessionRights(const QString& connectStr) {
    TSqlSession session(connectStr);
    TSessionRights rights;
    if (session.DBMSKind() != dkPostgreSQL) {
        return rights;
    }
    rights.SharedServer = true;
    // The owner (and whoever may act as the owner) is bound by no rule; a group that is not
    // there (roles.sql not applied) gives nobody a right, so its members are not asked about.
    const std::vector<QStringList> rows = session.Rows(
        QStringLiteral("SELECT pg_catalog.pg_has_role(current_user, c.relowner, 'MEMBER'), "
                       "pg_catalog.has_table_privilege(c.oid, 'INSERT'), "
                       "pg_catalog.has_table_privilege('order_signatures', 'INSERT'), "
                       "CASE WHEN EXISTS (SELECT 1 FROM pg_catalog.pg_roles WHERE rolname = "
                       "'platdoc_accountant') THEN pg_catalog.pg_has_role(current_user, "
                       "'platdoc_accountant', 'MEMBER') ELSE false END, "
                       "pg_catalog.has_table_privilege('banks', 'INSERT') "
                       "FROM pg_catalog.pg_class c WHERE c.oid = 'platechky'::regclass"));
    const QStringList row = rows.empty() ? QStringList() : rows.front();
    auto yes = [&row](int column) {
        const QString value = row.value(column).trimmed().toLower();
        return value == QLatin1String("1") || value == QLatin1String("t") ||
               value == QLatin1String("true");
    };
    if (row.isEmpty() || yes(0)) {
        return rights;
    }
    rights.EditOrders = yes(1);
    rights.Sign = yes(2);
    rights.BankExchange = yes(3);
    rights.Directories = yes(4);
    return rights;
}

QString RefusalText(const Exception& failure, TRight right) {
    if (!IsPermissionRefusal(failure)) {
        return failure.Message();
    }
    // The rules' own texts are Russian and say what is not allowed; the grants' are the
    // server's English "permission denied for table ...", which says nothing to a clerk.
    static const QRegularExpression ruleText(
        QStringLiteral("ERROR:\\s*([^\\n;]*\\p{Cyrillic}[^\\n;]*)"));
    const QRegularExpressionMatch match = ruleText.match(failure.Message());
    if (match.hasMatch() && !failure.Message().contains(QLatin1String("permission denied"))) {
        return match.captured(1).trimmed();
    }
    return MissingRightText(right);
}

}  // namespace platdoc
