/*
 * Builds, reads and words the rows of order_history. OrderHistoryInsert only returns the text of a
 * statement; the caller executes it, which lets the row share the transaction of the change it
 * describes. ReadOrderHistory turns the rows back into TOrderHistoryEntry values, and their
 * Description chooses a sentence by the action, with captions and value formats taken from the
 * helpers here.
 */
#include "OrderHistory.h"

#include <pwd.h>
#include <unistd.h>
#include <QDateTime>

#include "DateTime.h"
#include "MoneyFormat.h"
#include "SqlSession.h"
#include "VarsObj.h"
#include "ZOLCustomObject.h"

namespace platdoc {

namespace {

// Captions of the order window's fields, by column (lower case, as the server names them).
const std::pair<const char*, const char*> ColumnCaptions[] = {
    {"platnum", "Номер"},
    {"platdate", "Дата"},
    {"summa", "Сумма"},
    {"vid", "Вид платежа"},
    {"description", "Назначение платежа"},
    {"inn_debet", "ИНН плательщика"},
    {"name_debet", "Плательщик"},
    {"acc_debet", "№ счета плательщика"},
    {"name_bank_debet", "Банк плательщика"},
    {"bik_bank_debet", "БИК банка плательщика"},
    {"acc_bank_debet", "№ счета банка плательщика"},
    {"inn_credit", "ИНН получателя"},
    {"name_credit", "Получатель"},
    {"acc_credit", "№ счета получателя"},
    {"name_bank_credit", "Банк получателя"},
    {"bik_bank_credit", "БИК банка получателя"},
    {"acc_bank_credit", "№ счета банка получателя"},
    {"vid_op", "Вид оп."},
    {"naz_op", "Наз. пл."},
    {"kod", "Код"},
    {"srok_plat", "Срок плат."},
    {"ocher_plat", "Очер. плат."},
    {"reserve", "Рез. поле"},
    {"kpp_debet", "КПП плательщика"},
    {"kpp_credit", "КПП получателя"},
    {"status_sost", "Статус (101)"},
    {"kbk", "КБК (104)"},
    {"oktmo", "ОКТМО (105)"},
    {"osn_plat", "Основание платежа (106)"},
    {"nalog_period", "Налоговый период (107)"},
    {"nom_doc", "Номер документа (108)"},
    {"date_doc", "Дата документа (109)"},
    {"status_bank", "Состояние в банке"},
    {"date_spisano", "Списано со счета"},
    {"date_otpravleno", "Отправлено в банк"},
};

// Amounts and dates read as the list and the order window show them ("1 234,50",
// "31.12.2026" in a Russian session), not as the database keeps them.
QString ValueText(const QString& column, const QString& value) {
    // A null and an empty string read the same here, so a change from NULL to '' shows "(пусто)"
    // on both sides.
    if (value.isEmpty()) {
        return QStringLiteral("(пусто)");
    }
    // The names are compared as they are, so the column must come in lower case; only
    // OrderColumnCaption converts it.
    if (column == QLatin1String("summa")) {
        return FormatScreenAmount(value);
    }
    for (const char* dateColumn : {"platdate", "srok_plat", "date_spisano", "date_otpravleno"}) {
        if (column == QLatin1String(dateColumn)) {
            // Only the date part is parsed: "2026-12-31 00:00:00" gives 31 December 2026. A value
            // that is no ISO date is shown as stored rather than lost.
            const QDate date = QDate::fromString(value.left(10), Qt::ISODate);
            return date.isValid()
                       ? FormatShortDate(EncodeDate(date.year(), date.month(), date.day()))
                       : value;
        }
    }
    return value;
}

}  // namespace

QString TOrderHistoryEntry::Description() const {
    if (Action == QLatin1String("insert")) {
        return QStringLiteral("создано");
    }
    if (Action == QLatin1String("delete")) {
        return QStringLiteral("удалено");
    }
    if (Action == QLatin1String("sign")) {
        // For signatures Field holds the signature's number instead of a column. The signer's name
        // is in NewValue when signing, and in OldValue when the signature is taken off.
        return QStringLiteral("подписано: %1 (%2)").arg(SignatureTitle(Field.toInt()), NewValue);
    }
    if (Action == QLatin1String("unsign")) {
        return QStringLiteral("подпись снята: %1 (%2)")
            .arg(SignatureTitle(Field.toInt()), OldValue);
    }
    // Reached for "update", and also for any action not named above.
    return QStringLiteral("изменено «%1»: %2 → %3")
        .arg(OrderColumnCaption(Field), ValueText(Field, OldValue), ValueText(Field, NewValue));
}

// Callers ask this before writing history themselves. Writing it on PostgreSQL as well would
// record each change twice.
bool ServerKeepsOrderHistory(TDBMSKind kind) {
    return kind == dkPostgreSQL;
}

QString LocalUserName() {
    // USER is preferred, and LOGNAME counts only when USER is unset or empty.
    for (const char* variable : {"USER", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(variable);
        if (!name.isEmpty()) {
            return name;
        }
    }
    // A session without the variables (a service, a bare container) still has its account.
    if (const passwd* account = getpwuid(geteuid());
        account && account->pw_name && *account->pw_name) {
        // getpwuid returns storage that a later call may overwrite, so the name is copied into a
        // QString at once.
        return QString::fromLocal8Bit(account->pw_name);
    }
    // Keeps the author of a change from being empty when no name can be found.
    return QStringLiteral("?");
}

QString OrderHistoryInsert(int orderId, const QString& who, const QString& action,
                           const QString& field, const QString& oldValue, const QString& newValue) {
    // A null QString becomes NULL, an empty one an empty literal. Arguments left at their defaults
    // are null, so a "delete" row has NULL for the field and both values. The text is cut to 255
    // characters before it is quoted; cutting afterwards could remove the closing quote.
    auto literal = [](const QString& text) {
        return text.isNull() ? QStringLiteral("NULL")
                             : TZOLCustomObject::StringLiteral(text.left(255));
    };
    // All seven values go in with one arg call, which replaces the placeholders in a single pass.
    // With chained calls, a value containing "%6" would itself be filled in by a later one.
    return QStringLiteral(
               "INSERT INTO order_history (order_id, changed_at, changed_by, action, field_name, "
               "old_value, new_value) VALUES (%1, %2, %3, %4, %5, %6, %7)")
        .arg(QString::number(orderId),
             literal(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"))),
             literal(who.left(63)), literal(action), literal(field), literal(oldValue),
             literal(newValue));
}

QString OrderColumnCaption(const QString& column) {
    // Accepts any letter case: "SUMMA" finds "Сумма". An unknown column is returned below in its
    // original case.
    const QString key = column.toLower();
    for (const auto& [name, caption] : ColumnCaptions) {
        if (key == QLatin1String(name)) {
            return QString::fromUtf8(caption);
        }
    }
    return column;
}

QString SignatureTitle(int signature) {
    // Any number other than 1 gets the second title.
    return signature == 1 ? QStringLiteral("руководитель") : QStringLiteral("главный бухгалтер");
}

std::vector<TOrderHistoryEntry> ReadOrderHistory(const QString& connectStr, int orderId) {
    TSqlSession session(connectStr);
    std::vector<TOrderHistoryEntry> entries;
    // Sorted by id because changed_at counts whole seconds, and the changes of one save can share
    // a second. The cast is meant to leave 19 characters, "YYYY-MM-DD hh:mm:ss".
    for (const QStringList& row :
         session.Rows(QStringLiteral(
                          "SELECT CAST(changed_at AS VARCHAR(19)), changed_by, action, field_name, "
                          "old_value, new_value FROM order_history WHERE order_id = %1 "
                          "ORDER BY id")
                          .arg(orderId))) {
        // Cuts the time again because SQLite ignores the length in VARCHAR(19). The values follow
        // the order of the struct's members, so the SELECT and TOrderHistoryEntry have to change
        // together.
        entries.push_back({row.value(0).left(19), row.value(1), row.value(2), row.value(3),
                           row.value(4), row.value(5)});
    }
    return entries;
}

}  // namespace platdoc
