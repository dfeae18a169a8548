/*
 * Maps payment orders, the rows of Platechky, to typed values and saves, numbers, lists and totals
 * them. The constructor registers the columns in a fixed order, and the attributes, the select
 * list and the result column names share that order, by which ReadRow fills the values. A save
 * checks the number within its year, remembers the recipient and, where the server does not do so
 * itself, writes the history. In the list class, rows, positions and totals are all taken over one
 * period and one condition, so they speak of the same orders. Lists are read through the read
 * statement, counts and totals through the write statement.
 */
#include "PlatDoc.h"

#include <algorithm>

#include "DateTime.h"
#include "DecimalText.h"
#include "ODBCConn.h"
#include "ODBCField.h"
#include "ODBCStmt.h"
#include "OrderHistory.h"

namespace platdoc {

namespace {

const QString PlatechkyTable = QStringLiteral("Platechky");

// Result columns the list window shows: number, date, amount, payer, recipient.
constexpr int ListColumns[] = {1, 2, 3, 7, 13};
// Besides those the window reads the key and the purpose.
constexpr int KeyColumn = 0;
// These numbers, like those in ListColumns, are places in the constructor's order of Register
// calls: 0 is id, 5 is description, 7 is Name_debet. A column registered in between would shift
// them.
constexpr int PurposeColumn = 5;

bool IsListColumn(size_t index) {
    return std::find(std::begin(ListColumns), std::end(ListColumns), static_cast<int>(index)) !=
           std::end(ListColumns);
}

// Declared widths of the text columns, as sql/*/schema.sql have them.
const std::pair<const char*, int> TextWidths[] = {
    {"PlatNum", 10},
    {"vid", 20},
    {"description", 255},
    {"Inn_debet", 12},
    {"Name_debet", 160},
    {"Acc_debet", 20},
    {"Name_bank_debet", 160},
    {"BIK_bank_debet", 9},
    {"Acc_bank_debet", 20},
    {"Inn_credit", 12},
    {"Name_credit", 160},
    {"Acc_credit", 20},
    {"Name_bank_credit", 160},
    {"BIK_bank_credit", 9},
    {"Acc_bank_credit", 20},
    {"vid_op", 10},
    {"naz_op", 10},
    {"kod", 25},
    {"Ocher_plat", 10},
    {"Reserve", 40},
    {"Kpp_debet", 9},
    {"Kpp_credit", 9},
    {"Status_sost", 2},
    {"KBK", 20},
    {"OKTMO", 11},
    {"Osn_plat", 2},
    {"Nalog_period", 10},
    {"Nom_doc", 15},
    {"Date_doc", 10},
};

// Adds "[-]digits[.d[d]]" (at most 18 integer digits) to a kopeck count; false for any other text.
bool AddKopecks(const QString& text, __int128& kopecks) {
    // The text is scanned into a local value and kopecks changes only at the end, so a refused
    // text leaves the running sum as it was. "-12.5" is read as 125, padded to 1250 and added as
    // -1250.
    const int length = static_cast<int>(text.size());
    int i = 0;
    const bool negative = length > 0 && text[0] == QLatin1Char('-');
    if (negative) {
        ++i;
    }
    __int128 value = 0;
    int digits = 0;
    for (; i < length && text[i] != QLatin1Char('.'); ++i, ++digits) {
        // Leading zeros count towards the limit as well. Eighteen integer and two fraction digits
        // stay below 10^20, which leaves __int128 ample room for the sum of many rows.
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9') || digits >= 18) {
            return false;
        }
        value = value * 10 + (text[i].unicode() - '0');
    }
    // Refuses empty text, a lone "-" and forms such as ".5". A point with nothing after it passes:
    // "5." is 500 kopecks.
    if (digits == 0) {
        return false;
    }
    int fraction = 0;
    if (i < length) {
        for (++i; i < length; ++i, ++fraction) {
            if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9') || fraction >= 2) {
                return false;
            }
            value = value * 10 + (text[i].unicode() - '0');
        }
    }
    // Brings the value to kopecks whatever number of fraction digits it had: "7" goes 7, 70, 700,
    // while "7.25" is 725 already.
    for (; fraction < 2; ++fraction) {
        value *= 10;
    }
    kopecks += negative ? -value : value;
    return true;
}

// Takes the digits from the right, at least one, so that zero prints too. Padding to three keeps a
// digit before the point: 5 becomes "005" and then "0.05", and -1234 becomes "-12.34".
QString KopecksText(__int128 kopecks) {
    const bool negative = kopecks < 0;
    __int128 magnitude = negative ? -kopecks : kopecks;
    QString digits;
    do {
        digits.prepend(QChar(static_cast<char>('0' + static_cast<int>(magnitude % 10))));
        magnitude /= 10;
    } while (magnitude > 0);
    while (digits.size() < 3) {
        digits.prepend(QLatin1Char('0'));
    }
    digits.insert(digits.size() - 2, QLatin1Char('.'));
    return negative ? QLatin1Char('-') + digits : digits;
}

// Accepts ASCII digits only, where QChar::isDigit would also take those of other scripts. Empty
// text is refused, so a caller that allows it has to test for it first, as digitsOf does.
bool IsAllDigits(const QString& text) {
    if (text.isEmpty()) {
        return false;
    }
    for (const QChar ch : text) {
        if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) {
            return false;
        }
    }
    return true;
}

}  // namespace

// Creates the value, keeps it in FOwned and gives the base a raw pointer to it. Attributes,
// SelectList and FResultColumns each get one entry per call, so one index means the same column in
// all three. The result column goes by the alias, or by the column's own name if there is none.
template <class T>
T* TPlatDoc::Register(const QString& column, const QString& alias, bool isKey) {
    auto value = std::make_unique<T>();
    value->SetFieldName(column);
    value->SetTableName(PlatechkyTable);
    value->SetIsKey(isKey);
    // Taken before the move, which leaves the unique_ptr empty. The object itself stays where it
    // is, so the pointer holds even when FOwned grows.
    T* raw = value.get();
    FOwned.push_back(std::move(value));
    Attributes().push_back(raw);
    QString entry = PlatechkyTable + QLatin1Char('.') + column;
    if (!alias.isEmpty()) {
        // The quotes keep the alias as written, letter case included: PlatNum is selected as
        // Platechky.PlatNum as "Номер".
        entry += QStringLiteral(" as \"") + alias + QLatin1Char('"');
    }
    SelectList().append(entry);
    FResultColumns.append(alias.isEmpty() ? column : alias);
    return raw;
}

// The order of these calls matters: ListColumns, KeyColumn and PurposeColumn point into it, so a
// new column belongs after the last one. Only id is a key; the history of changes leaves it out
// for that reason.
TPlatDoc::TPlatDoc(const QString& connectionString) : TZOLCustomObject(connectionString) {
    FId = Register<TZOLInteger>(QStringLiteral("id"), QString(), true);
    FPlatNum = Register<TZOLString>(QStringLiteral("PlatNum"), QStringLiteral("Номер"));
    FPlatDate = Register<TZOLDateTime>(QStringLiteral("PlatDate"), QStringLiteral("Дата"));
    FSumma = Register<TZOLDecimal>(QStringLiteral("summa"), QStringLiteral("Сумма"));
    FVid = Register<TZOLString>(QStringLiteral("vid"), QString());
    FDescription =
        Register<TZOLString>(QStringLiteral("description"), QStringLiteral("Назначение"));
    FInnDebet = Register<TZOLString>(QStringLiteral("Inn_debet"), QString());
    FNameDebet = Register<TZOLString>(QStringLiteral("Name_debet"), QStringLiteral("Плательщик"));
    FAccDebet = Register<TZOLString>(QStringLiteral("Acc_debet"), QString());
    FNameBankDebet = Register<TZOLString>(QStringLiteral("Name_bank_debet"), QString());
    FBikBankDebet = Register<TZOLString>(QStringLiteral("BIK_bank_debet"), QString());
    FAccBankDebet = Register<TZOLString>(QStringLiteral("Acc_bank_debet"), QString());
    FInnCredit = Register<TZOLString>(QStringLiteral("Inn_credit"), QString());
    FNameCredit = Register<TZOLString>(QStringLiteral("Name_credit"), QStringLiteral("Получатель"));
    FAccCredit = Register<TZOLString>(QStringLiteral("Acc_credit"), QString());
    FNameBankCredit = Register<TZOLString>(QStringLiteral("Name_bank_credit"), QString());
    FBikBankCredit = Register<TZOLString>(QStringLiteral("BIK_bank_credit"), QString());
    FAccBankCredit = Register<TZOLString>(QStringLiteral("Acc_bank_credit"), QString());
    FVidOp = Register<TZOLString>(QStringLiteral("vid_op"), QString());
    FNazOp = Register<TZOLString>(QStringLiteral("naz_op"), QString());
    FKod = Register<TZOLString>(QStringLiteral("kod"), QString());
    FSrokPlat = Register<TZOLDateTime>(QStringLiteral("Srok_plat"), QString());
    FOcherPlat = Register<TZOLString>(QStringLiteral("Ocher_plat"), QString());
    FReserve = Register<TZOLString>(QStringLiteral("Reserve"), QString());
    FKppDebet = Register<TZOLString>(QStringLiteral("Kpp_debet"), QString());
    FKppCredit = Register<TZOLString>(QStringLiteral("Kpp_credit"), QString());
    FStatusSost = Register<TZOLString>(QStringLiteral("Status_sost"), QString());
    FKbk = Register<TZOLString>(QStringLiteral("KBK"), QString());
    FOktmo = Register<TZOLString>(QStringLiteral("OKTMO"), QString());
    FOsnPlat = Register<TZOLString>(QStringLiteral("Osn_plat"), QString());
    FNalogPeriod = Register<TZOLString>(QStringLiteral("Nalog_period"), QString());
    FNomDoc = Register<TZOLString>(QStringLiteral("Nom_doc"), QString());
    FDateDoc = Register<TZOLString>(QStringLiteral("Date_doc"), QString());
    Tables().append(PlatechkyTable);
}

// The values go before the base's statements and connections.
TPlatDoc::~TPlatDoc() {
    // The base's list holds plain pointers to the values in FOwned, so it is emptied before the
    // values are destroyed.
    Attributes().clear();
    FOwned.clear();
}

QString TPlatDoc::RowDeletedText() const {
    return QStringLiteral("Платежное поручение удалено другим пользователем");
}

QString TPlatDoc::RowChangedText() const {
    return QStringLiteral(
        "Платежное поручение изменено другим пользователем после того, как его "
        "открыли");
}

// Remembers the order's recipient in recipients for later use, through the statement it is handed,
// so the insert belongs to the same transaction as that statement's other work. An order without a
// recipient name adds nothing. The statement gets its former execute method back after the insert.
void TPlatDoc::WriteWithRow(TODBCStatement& statement) {
    if (FNameCredit->Value().trimmed().isEmpty()) {
        return;
    }
    const TODBCExecuteMethod method = statement.ExecuteMethod();
    statement.Close();
    // The values go in as parameters, so quotes in a name need no escaping. The seven arguments
    // below must stay in the order of the INSERT's columns.
    statement.SetExecuteMethod(emPrepareThenExecute);
    // A conflict is a recipient known already, by this save or another clerk's at once.
    statement.SetSQL({QStringLiteral(
        "INSERT INTO recipients (Inn_credit, Kpp_credit, Name_credit, Acc_credit, "
        "Name_bank_credit, BIK_bank_credit, Acc_bank_credit) VALUES (?, ?, ?, ?, ?, ?, ?) ON "
        "CONFLICT DO NOTHING")});
    statement.ExecWithParams({FInnCredit->Value(), FKppCredit->Value(), FNameCredit->Value(),
                              FAccCredit->Value(), FNameBankCredit->Value(),
                              FBikBankCredit->Value(), FAccBankCredit->Value()});
    statement.Close();
    statement.SetExecuteMethod(method);
}

// Builds the select into SQL(), adds the caller's lines, such as a Where, and leaves the read
// statement on the first row. An empty result leaves it at Eof, which the callers test before they
// read.
void TPlatDoc::OpenSelect(const QStringList& extraLines) {
    BuildSQL(skSelect, -1);
    SQL() += extraLines;
    ReadStatement()->Close();
    ReadStatement()->SetSQL(SQL());
    ReadStatement()->Open();
    ReadStatement()->First();
}

// Without extra lines the whole table is selected and the values take its first row. An empty
// table leaves them as they were.
void TPlatDoc::Load() {
    OpenSelect({});
    if (!ReadStatement()->Eof()) {
        ReadRow();
    }
}

// Copies the current row of the read statement into the values. Bof and Eof together mean a result
// without rows; then, as with a closed statement, the values keep what they held.
void TPlatDoc::ReadRow() {
    TODBCStatement* statement = ReadStatement();
    if (!statement->Active() || (statement->Bof() && statement->Eof())) {
        return;
    }
    const std::vector<TZOLType*>& attributes = Attributes();
    for (size_t i = 0; i < attributes.size(); ++i) {
        // A narrowed list load leaves these columns out of its select, so the result has no field
        // to look up for them.
        if (!ReadsAttribute(i)) {
            continue;
        }
        TODBCField* field = ResultField(FResultColumns.at(static_cast<int>(i)));
        TZOLType* attribute = attributes[i];
        switch (attribute->Kind()) {
            case zkInteger:
                static_cast<TZOLInteger*>(attribute)->SetValue(field->AsInteger());
                break;
            case zkDateTime:
                static_cast<TZOLDateTime*>(attribute)->SetValue(field->AsDateTime());
                break;
            case zkString:
                static_cast<TZOLString*>(attribute)->SetValue(field->AsString());
                break;
            case zkDecimal:
                // The amount is taken from the field as text, not as a double, so its decimal
                // digits do not pass through binary rounding.
                static_cast<TZOLDecimal*>(attribute)->SetValue(
                    DecimalFromResultText(field->AsString()));
                break;
            default:
                break;
        }
        attribute->Accept();
    }
}

// Makes sure that no other order of the same year bears this number. Orders without a number or
// date are not checked, nor are updates that change neither. When the number is taken, a new order
// gets the next free one, while an update ends with ENumberTaken. Number 17 dated 5 March 2024 is
// compared with the orders from 1 January to 31 December 2024.
void TPlatDoc::CheckBeforeRow(TODBCStatement& statement, bool isUpdate) {
    const QString number = FPlatNum->Value().trimmed();
    if (number.isEmpty() || FPlatDate->Value() == 0 ||
        (isUpdate && !FPlatNum->IsChanged() && !FPlatDate->IsChanged())) {
        return;
    }
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(FPlatDate->Value(), &year, &month, &day);
    // The statement is used here for several commands of its own, so the caller's execute method
    // is kept and put back afterwards.
    const TODBCExecuteMethod method = statement.ExecuteMethod();
    statement.Close();
    // Numbers of a year are checked one save at a time, so no other save of a number comes
    // between this check and this write: SQLite's write lock, taken first; on the server a lock
    // of the year, with a new order's check reading what is committed once it holds it.
    statement.SetExecuteMethod(emExecDirect);
    QStringList locks;
    if (WriteConnection()->DBMSKind() == dkSQLite) {
        // The condition holds for no row, so nothing is changed, but as an UPDATE the statement
        // still needs the write lock.
        locks << QStringLiteral("UPDATE Platechky SET id = id WHERE 0 = 1");
    } else if (WriteConnection()->DBMSKind() == dkPostgreSQL) {
        if (!isUpdate) {
            // PostgreSQL takes this only before the first query of a transaction, so it goes ahead
            // of the lock. Under read committed each statement sees what was committed before it
            // began; a snapshot from before the wait would miss a number that another save has
            // just committed.
            locks << QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED");
        }
        // The lock is held until the transaction ends, so it covers the write that follows the
        // check. The year is its second key: saves of 2023 and 2024 do not wait for each other.
        locks << QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('Platechky.PlatNum'), %1)")
                     .arg(year);
    }
    for (const QString& lock : locks) {
        statement.SetSQL({lock});
        // The lock function is called by a SELECT, which returns a row, so it is opened as a
        // query; the other commands return none.
        if (lock.startsWith(QLatin1String("SELECT"))) {
            statement.Open();
        } else {
            statement.ExecSQL();
        }
        statement.Close();
    }
    statement.SetExecuteMethod(emPrepareThenExecute);
    // Both sides are trimmed, so " 17 " and "17" count as the same number. The condition on id
    // leaves out the order itself, which would otherwise clash with its own stored row when only
    // its date moves within the year.
    statement.SetSQL({QStringLiteral("SELECT count(*) FROM Platechky WHERE trim(PlatNum) = ?"),
                      QStringLiteral("And PlatDate >= ") + DateLiteral(EncodeDate(year, 1, 1)),
                      QStringLiteral("And PlatDate <= ") + DateLiteral(EncodeDate(year, 12, 31)),
                      QStringLiteral("And id <> ") + QString::number(FId->Value())});
    statement.OpenWithParams({number});
    statement.First();
    const bool taken = !statement.Eof() && statement.Fields(0)->AsString() != QLatin1String("0");
    statement.Close();
    statement.SetExecuteMethod(method);
    if (taken && !isUpdate) {
        // Under the lock the next free number is the one this save gets.
        if (FRenumberedFrom.isEmpty()) {
            // Only the first refused number is kept. If Insert has to try again and the number
            // given here is taken by then, RenumberedText still names the one the save began with.
            FRenumberedFrom = number;
        }
        FPlatNum->SetValue(NextNumber(year));
        statement.SetExecuteMethod(method);
        // The insert was built with the refused number, so it is built again, for the same tables
        // that Insert was given.
        BuildSQL(skInsert, FInsertTables);
        return;
    }
    if (taken) {
        // An existing order is not renumbered on its own: the exception ends the save and leaves
        // the choice of another number to the clerk.
        throw ENumberTaken(QStringLiteral("Номер %1 за %2 год уже есть у другого платежного "
                                          "поручения: поручение не сохранено.")
                               .arg(number, QString::number(year)));
    }
}

// Has a meaning only after an insert that changed the number, as Insert empties FRenumberedFrom at
// its start. It sets the refused number beside the one that PlatNum holds now.
QString TPlatDoc::RenumberedText() const {
    int year = 0;
    int month = 0;
    int day = 0;
    DecodeDate(FPlatDate->Value(), &year, &month, &day);
    return QStringLiteral("Номер ") + FRenumberedFrom + QStringLiteral(" за ") +
           QString::number(year) +
           QStringLiteral(
               " год уже есть у другого платежного поручения: поручение сохранено "
               "под номером ") +
           FPlatNum->Value() + QLatin1Char('.');
}

// Calls InsertOnce up to kInsertAttempts times. Only a serialization failure leads to another try;
// any other error, or the last failure, goes to the caller. FRenumberedFrom is cleared before the
// loop and not in it, so a number replaced during a failed try is still reported.
void TPlatDoc::Insert(int tables) {
    FRenumberedFrom.clear();
    FInsertTables = tables;
    for (int attempt = 1;; ++attempt) {
        try {
            InsertOnce(tables);
            return;
        } catch (const EODBCError& e) {
            // Two saves at once on the server: one gives way and tries again.
            if (attempt >= kInsertAttempts || !IsSerializationFailure(e)) {
                throw;
            }
            // The next try starts with autocommit on, whatever mode the failed one left behind.
            WriteConnection()->SetAutoCommit(acAutoCommit_On);
        }
    }
}

void TPlatDoc::InsertOnce(int tables) {
    // The row is in the table once the base committed, even if re-reading the list failed
    // afterwards: the key must still reach id, or the next save would insert the order again.
    auto takeNewId = [this] {
        if (NewId() != 0) {
            FId->SetValue(NewId());
            FId->Accept();
        }
    };
    try {
        TZOLCustomObject::Insert(tables);
    } catch (...) {
        takeNewId();
        // Rethrows the same exception object, so Insert can still recognise an EODBCError and
        // decide whether to try again.
        throw;
    }
    takeNewId();
}

// Records a save in the order history and takes off the signatures of a changed or deleted order.
// Where the server keeps the history itself, nothing is written here, or changes would be recorded
// twice. An update in which no value reads differently writes nothing and leaves the signatures in
// place.
void TPlatDoc::WriteWithinTransaction(TZOLSQLKind kind) {
    if (ServerKeepsOrderHistory(WriteConnection()->DBMSKind())) {
        return;
    }
    TODBCStatement* statement = WriteStatement();
    auto exec = [statement](const QString& sql) {
        statement->Close();
        statement->SetSQL(QStringList{sql});
        statement->ExecSQL();
        statement->Close();
    };
    const QString who = LocalUserName();
    if (kind == skInsert) {
        // id receives the new key only after the base's insert has returned, so at this point it
        // has to come from NewId.
        exec(OrderHistoryInsert(NewId(), who, QStringLiteral("insert")));
        return;
    }
    const int orderId = FId->Value();
    QStringList changes;
    if (kind == skUpdate) {
        for (TZOLType* attribute : Attributes()) {
            // Both sides are compared as history text, so a value changed and then set back adds
            // no row, nor does a date that differs only in its time of day.
            const QString before = HistoryText(*attribute, true);
            const QString after = HistoryText(*attribute, false);
            if (!attribute->IsKey() && attribute->Modified() && before != after) {
                changes << OrderHistoryInsert(orderId, who, QStringLiteral("update"),
                                              attribute->FieldName().toLower(), before, after);
            }
        }
        if (changes.isEmpty()) {
            return;
        }
    } else {
        changes << OrderHistoryInsert(orderId, who, QStringLiteral("delete"));
    }
    // A signed order is frozen: what it says changed, so its signatures are off.
    statement->Close();
    statement->SetSQL(QStringList{
        QStringLiteral("SELECT signature, signed_by FROM order_signatures WHERE order_id = %1")
            .arg(orderId)});
    statement->Open();
    // The history rows are gathered first and run after the result is closed, because exec uses
    // this same statement and would end the loop's result.
    QStringList unsigned_;
    for (statement->First(); !statement->Eof(); statement->Next()) {
        unsigned_ << OrderHistoryInsert(orderId, who, QStringLiteral("unsign"),
                                        statement->Fields(0)->AsString(),
                                        statement->Fields(1)->AsString());
    }
    statement->Close();
    // On an update the lost signatures are recorded before the changed values, on a delete after
    // the deletion. The signatures themselves are deleted last, when the history already has a row
    // for each of them.
    if (kind == skUpdate) {
        changes = unsigned_ + changes;
    } else {
        changes += unsigned_;
    }
    if (!unsigned_.isEmpty()) {
        changes << QStringLiteral("DELETE FROM order_signatures WHERE order_id = %1").arg(orderId);
    }
    for (const QString& sql : changes) {
        exec(sql);
    }
}

// Gives the stored or the current value as the history shows it. Dates lose their time, as in
// "2024-03-05", and NoDate gives empty text. Any other kind gives empty text for both states, so
// it does not show up as a change.
QString TPlatDoc::HistoryText(TZOLType& attribute, bool stored) {
    switch (attribute.Kind()) {
        case zkString: {
            auto& value = static_cast<TZOLString&>(attribute);
            return stored ? value.OldValue() : value.Value();
        }
        case zkDecimal: {
            auto& value = static_cast<TZOLDecimal&>(attribute);
            return stored ? value.OldValue() : value.Value();
        }
        case zkInteger: {
            auto& value = static_cast<TZOLInteger&>(attribute);
            return QString::number(stored ? value.OldValue() : value.Value());
        }
        case zkDateTime: {
            auto& value = static_cast<TZOLDateTime&>(attribute);
            const TDateTime date = stored ? value.OldValue() : value.Value();
            return date == NoDate ? QString()
                                  : QDateFromDateTime(date).toString(QStringLiteral("yyyy-MM-dd"));
        }
        default:
            return QString();
    }
}

// Gives 0 for a column without an entry in TextWidths, such as id, PlatDate or summa. The
// comparison minds letter case, so "platnum" gives 0 as well.
int TPlatDoc::TextWidth(const QString& column) {
    for (const auto& [name, width] : TextWidths) {
        if (column == QLatin1String(name)) {
            return width;
        }
    }
    return 0;
}

// Builds the query for the highest number of a year, or gives an empty list for other databases,
// which sends NextNumber to read every number. Sorting by length and then by text puts digit
// strings in the order of numbers: "10" is longer than "9", and "12" comes after "11". Blank
// numbers pass the conditions too and end up last.
QStringList TPlatDoc::HighestNumberQuery(TDBMSKind kind, int year) {
    // The expressions are those of the index in sql/*/schema.sql, character for character: the
    // number without the blanks QString::trimmed takes off, its digits without leading zeros.
    if (kind == dkSQLite) {
        static const QString trimmed = QStringLiteral(
            "trim(PlatNum, char(9, 10, 11, 12, 13, 32, 133, 160, 5760, 8192, 8193, 8194, 8195, "
            "8196, 8197, 8198, 8199, 8200, 8201, 8202, 8232, 8233, 8239, 8287, 12288))");
        static const QString digits = QStringLiteral("ltrim(") + trimmed + QStringLiteral(", '0')");
        // "+" keeps the date index out: only the year's part of the number index is searched.
        return {QStringLiteral("SELECT PlatNum FROM Platechky"),
                QStringLiteral("WHERE substr(PlatDate, 1, 4) = '%1'")
                    .arg(year, 4, 10, QLatin1Char('0')),
                QStringLiteral("AND +PlatDate >= ") + DateLiteral(EncodeDate(year, 1, 1)),
                QStringLiteral("AND +PlatDate <= ") + DateLiteral(EncodeDate(year, 12, 31)),
                QStringLiteral("AND ") + trimmed + QStringLiteral(" NOT GLOB '*[^0-9]*'"),
                QStringLiteral("ORDER BY length(") + digits + QStringLiteral(") DESC, ") + digits +
                    QStringLiteral(" DESC LIMIT 1")};
    }
    if (kind == dkPostgreSQL) {
        static const QString blanks = QStringLiteral(
            "[\\t\\n\\v\\f\\r \\u0085\\u00a0\\u1680\\u2000-\\u200a\\u2028\\u2029\\u202f\\u205f"
            "\\u3000]*");
        static const QString digits =
            QStringLiteral("ltrim(regexp_replace(PlatNum, '[^0-9]', '', 'g'), '0')");
        // The pattern lets through only digits with blanks around them, so the removal of all
        // non-digits takes off just those blanks. COLLATE "C" compares byte by byte, whatever the
        // locale of the database.
        return {QStringLiteral("SELECT PlatNum FROM Platechky"),
                QStringLiteral("WHERE EXTRACT(YEAR FROM PlatDate) = %1").arg(year),
                QStringLiteral("AND PlatNum ~ '^") + blanks + QStringLiteral("[0-9]*") + blanks +
                    QStringLiteral("$'"),
                QStringLiteral("ORDER BY length(") + digits + QStringLiteral(") DESC, ") + digits +
                    QStringLiteral(" COLLATE \"C\" DESC LIMIT 1")};
    }
    return {};
}

// Gives the year's largest number plus one, without leading zeros: "0099" leads to "100", and a
// year without numbers to "1". Two saves could get the same answer unless the year is locked, as
// CheckBeforeRow does before it calls this.
QString TPlatDoc::NextNumber(int year) {
    // Numbers are texts: "9" < "10" only as numbers, and "17-Б" is no number at all. Compared
    // as digit strings without leading zeros, so that no width overflows.
    auto digitsOf = [](const QString& stored, QString* digits) {
        // " 007 " becomes "7". Blank text and "000" become an empty string, which stands for 0,
        // and "17-Б" gives false.
        QString number = stored.trimmed();
        if (!number.isEmpty() && !IsAllDigits(number)) {
            return false;
        }
        while (!number.isEmpty() && number.startsWith(QLatin1Char('0'))) {
            number.remove(0, 1);
        }
        *digits = number;
        return true;
    };
    TODBCStatement* statement = WriteStatement();
    // The kind of database is known once the connection was open.
    if (WriteConnection()->DBMSKind() == dkUnknown && !WriteConnection()->Connected()) {
        WriteConnection()->Connect();
    }
    QString largest;
    bool found = false;
    const QStringList highest = HighestNumberQuery(WriteConnection()->DBMSKind(), year);
    if (!highest.isEmpty()) {
        statement->Close();
        statement->SetSQL(highest);
        statement->Open();
        statement->First();
        // A blank, zero or no number at the top means that no number of the year is above 0.
        found = statement->Eof() || digitsOf(statement->Fields(0)->AsString(), &largest);
        statement->Close();
    }
    if (!found) {
        // Another database, or a number the index takes for digits that is none: every number
        // of the year is read.
        statement->Close();
        statement->SetSQL(
            {QStringLiteral("SELECT PlatNum FROM Platechky"),
             QStringLiteral("Where PlatDate >= ") + DateLiteral(EncodeDate(year, 1, 1)),
             QStringLiteral("And PlatDate <= ") + DateLiteral(EncodeDate(year, 12, 31))});
        statement->Open();
        for (statement->First(); !statement->Eof(); statement->Next()) {
            QString number;
            if (!digitsOf(statement->Fields(0)->AsString(), &number)) {
                continue;
            }
            // The same order as in the query: length first, then text. It works only because the
            // leading zeros are gone; otherwise "009" would beat "10".
            if (number.size() > largest.size() ||
                (number.size() == largest.size() && number > largest)) {
                largest = number;
            }
        }
        statement->Close();
    }
    // Adds one to the digit string.
    QString next = largest.isEmpty() ? QStringLiteral("0") : largest;
    int i = static_cast<int>(next.size()) - 1;
    // Carries from the right: "199" turns into "190", then "100", and the 1 is raised to give
    // "200". With "99" every digit turns to 0, i reaches -1 and a 1 goes in front: "100".
    while (i >= 0 && next[i] == QLatin1Char('9')) {
        next[i--] = QLatin1Char('0');
    }
    if (i < 0) {
        next.prepend(QLatin1Char('1'));
    } else {
        next[i] = QChar(next[i].unicode() + 1);
    }
    return next;
}

// Takes the key from id, which has to be set before the call, and reads that one row. If there is
// no such row, the values stay as they were.
void TPlatDocOne::Load() {
    OpenSelect({QStringLiteral("Where Platechky.id = ") + QString::number(id().GetValue())});
    if (!ReadStatement()->Eof()) {
        ReadRow();
    }
}

// These columns go into the select list only, so ReadRow has no value to put them in. They stand
// after the registered columns, and LoadCounted knows them by an index of Attributes().size() or
// more.
TPlatDocList::TPlatDocList(const QString& connectionString) : TPlatDoc(connectionString) {
    SelectList().append(QStringLiteral("Platechky.Status_bank as \"Состояние\""));
    SelectList().append(QStringLiteral("Platechky.Date_spisano as \"Списано\""));
    SelectList().append(QStringLiteral("Platechky.Date_otpravleno as \"Отправлено\""));
}

// The Where lines shared by the list's queries: the period with both its end days, then the
// clerk's condition. outOfIndex names the comparison whose date gets the "+": '>' for the start of
// the period, '<' for its end, any other value for neither.
QStringList TPlatDocList::PeriodCondition(char outOfIndex) const {
    // SQLite's unary "+" keeps a term from the index and changes nothing else.
    const auto date = [](bool kept) {
        return kept ? QStringLiteral("+Platechky.PlatDate") : QStringLiteral("Platechky.PlatDate");
    };
    QStringList lines{QStringLiteral("Where ") + date(outOfIndex == '>') + QStringLiteral(" >= ") +
                          DateLiteral(FPeriodStart),
                      QStringLiteral("And ") + date(outOfIndex == '<') + QStringLiteral(" <= ") +
                          DateLiteral(FPeriodEnd)};
    if (!FCondition.isEmpty()) {
        // The brackets hold an Or inside the condition together. Without them, "A Or B" would also
        // let in orders that meet B outside the period.
        lines << QStringLiteral("And (") + FCondition + QLatin1Char(')');
    }
    return lines;
}

// The values belong to the condition's "?" markers, in their order. The condition comes before any
// marker that a query adds itself, so the queries put these values first and append their own.
void TPlatDocList::SetCondition(const QString& condition, const std::vector<TODBCArg>& values) {
    FCondition = condition;
    FConditionValues = values;
}

// An empty list brings back the default order of OrderKeys. PositionOf uses the new order at once,
// while rows already loaded stay in the old one until the next load.
void TPlatDocList::SetOrder(const std::vector<TODBCKey>& keys) {
    FOrder = keys;
}

// True on SQLite when the list is sorted by date first. A condition on the sort keys then bounds
// the same date column as the period does, and the period's term on that side can be kept out of
// the index. front() has an element, as OrderKeys falls back to three keys.
bool TPlatDocList::PeriodOutOfIndex() const {
    return WriteConnection()->DBMSKind() == dkSQLite &&
           OrderKeys().front().Expression == QLatin1String("Platechky.PlatDate");
}

// In the default order id comes last, so orders with the same date and number still have one fixed
// place. Paging and PositionOf rely on such an order, so keys given to SetOrder need a unique one
// among them.
std::vector<TODBCKey> TPlatDocList::OrderKeys() const {
    if (!FOrder.empty()) {
        return FOrder;
    }
    // The range leaves out orders without a date.
    return {{QStringLiteral("Platechky.PlatDate"), QStringLiteral("Дата"), false, false},
            {QStringLiteral("Platechky.PlatNum"), QStringLiteral("Номер"), false, true},
            {QStringLiteral("Platechky.id"), QStringLiteral("id"), false, false}};
}

// Gives the place of an order in the list, counted from 0, or -1 if the period or the condition
// leaves it out. It reads the order's own sort keys and then counts the orders on one side of
// them. rows, if above 0, is the length of the list and allows a count from its end; keys, if
// given, receives the sort keys.
int TPlatDocList::PositionOf(std::int32_t key, std::vector<TODBCArg>* keys, std::int64_t rows) {
    const std::vector<TODBCKey> order = OrderKeys();
    TODBCStatement* statement = WriteStatement();
    statement->Close();
    // The order's keys, if it is listed: in the range and meeting the clerk's condition.
    QStringList expressions;
    for (const TODBCKey& item : order) {
        expressions << item.Expression;
    }
    QStringList find{QStringLiteral("SELECT ") + expressions.join(QStringLiteral(", ")) +
                     QStringLiteral(" FROM Platechky")};
    find << PeriodCondition() << QStringLiteral("And Platechky.id = ?");
    std::vector<TODBCArg> findValues = FConditionValues;
    findValues.emplace_back(key);
    statement->SetSQL(find);
    statement->OpenWithParams(findValues);
    statement->First();
    if (statement->Eof()) {
        statement->Close();
        return -1;
    }
    std::vector<TODBCArg> found;
    for (int i = 0; i < statement->FieldCount(); ++i) {
        found.push_back(KeyValue(*statement->Fields(i)));
    }
    statement->Close();
    if (keys) {
        *keys = found;
    }
    if (rows > 0) {
        // The orders after it, counted no further than half the list.
        const std::int64_t half = rows / 2;
        // The limit stops the count once the order proves to lie in the first half. With 100 rows
        // and 10 after it, its place is 100 - 1 - 10 = 89. If 51 are found, the result is dropped
        // and the orders before it are counted instead.
        std::vector<TODBCArg> values = FConditionValues;
        QStringList sql{QStringLiteral("SELECT count(*) FROM (SELECT 1 FROM Platechky")};
        sql << PeriodCondition(PeriodOutOfIndex() ? FirstKeyBound(order, found, ksAfter) : 0)
            << QStringLiteral("And (") + KeysetCondition(order, found, ksAfter, values) +
                   QLatin1Char(')')
            << QStringLiteral("LIMIT %1) after_it").arg(half + 1);
        statement->SetSQL(sql);
        statement->OpenWithParams(values);
        statement->First();
        const std::int64_t after = statement->Fields(0)->AsInteger();
        statement->Close();
        // A negative place would mean that the list has grown beyond rows in the meantime; then
        // the count from the start decides.
        if (after <= half && rows - 1 - after >= 0) {
            return static_cast<int>(rows - 1 - after);
        }
    }
    // The orders before it; in the list's own order the date index bounds the rows counted by
    // those of the range up to its day. The condition's markers come first in the text.
    std::vector<TODBCArg> values = FConditionValues;
    QStringList sql{QStringLiteral("SELECT count(*) FROM Platechky")};
    sql << PeriodCondition()
        << QStringLiteral("And (") + KeysetCondition(order, found, ksBefore, values) +
               QLatin1Char(')');
    statement->SetSQL(sql);
    statement->OpenWithParams(values);
    statement->First();
    // The number of orders before it is its place: with none before, it is 0.
    const int before = statement->Fields(0)->AsInteger();
    statement->Close();
    return before;
}

// Puts the ids in the order of the list and drops those that the period or the condition leaves
// out. Up to 20000 ids are sorted by the query alone. 45000 go in three parts of 20000, 20000 and
// 5000, and then each listed id costs the further queries of PositionOf.
QList<int> TPlatDocList::InListOrder(const QList<int>& ids) {
    constexpr int Part = 20000;  // markers a statement may have on both servers, with room
    QList<int> ordered;
    TODBCStatement* statement = WriteStatement();
    for (int from = 0; from < ids.size(); from += Part) {
        QStringList markers;
        std::vector<TODBCArg> values = FConditionValues;
        for (const int id : ids.mid(from, Part)) {
            markers << QStringLiteral("?");
            values.emplace_back(id);
        }
        statement->Close();
        statement->SetSQL(QStringList{QStringLiteral("SELECT Platechky.id FROM Platechky")}
                          << PeriodCondition()
                          << QStringLiteral("And Platechky.id IN (") +
                                 markers.join(QStringLiteral(", ")) + QLatin1Char(')')
                          << QStringLiteral("ORDER BY ") + KeysetOrder(OrderKeys(), false));
        statement->OpenWithParams(values);
        for (statement->First(); !statement->Eof(); statement->Next()) {
            ordered << statement->Fields(0)->AsInteger();
        }
        statement->Close();
    }
    if (ids.size() > Part) {
        // Parts are put in one order by their places in the list.
        std::vector<std::pair<int, int>> placed;
        for (const int id : ordered) {
            placed.emplace_back(PositionOf(id), id);
        }
        // Pairs compare by their first member, the place, so this sorts by the list's order.
        std::sort(placed.begin(), placed.end());
        ordered.clear();
        for (const auto& item : placed) {
            ordered << item.second;
        }
    }
    return ordered;
}

// Reads the amounts one by one and adds them to totals.Sum, which keeps what it already held. An
// amount that AddKopecks refuses, such as "1.005", goes into rest, and the two sums are joined at
// the end. The condition passed in has to contain the markers that FConditionValues fill.
void TPlatDocList::AddAmounts(const QStringList& condition, TTotals& totals) {
    TODBCStatement* statement = WriteStatement();
    statement->Close();
    statement->SetSQL(QStringList{QStringLiteral("SELECT Platechky.summa FROM Platechky")} +
                      condition);
    if (FConditionValues.empty()) {
        statement->Open();
    } else {
        statement->OpenWithParams(FConditionValues);
    }
    // Amounts of at most two fraction digits add as whole kopecks; anything else exactly as text.
    __int128 kopecks = 0;
    QString rest = QStringLiteral("0");
    for (statement->First(); !statement->Eof(); statement->Next()) {
        const QString amount = DecimalFromResultText(statement->Fields(0)->AsString());
        if (amount.isEmpty()) {
            continue;
        }
        if (!AddKopecks(amount, kopecks)) {
            rest = AddDecimalTexts(rest, amount);
        }
    }
    statement->Close();
    totals.Sum = AddDecimalTexts(totals.Sum, AddDecimalTexts(KopecksText(kopecks), rest));
}

// Counts and sums the listed orders in one of three ways. PostgreSQL adds on the server, SQLite
// adds whole kopecks in one query, and any other database, or SQLite with amounts that do not fit
// this, has its amounts read row by row by AddAmounts.
TPlatDocList::TTotals TPlatDocList::Totals() {
    TODBCStatement* statement = WriteStatement();
    statement->Close();
    // The way of adding depends on the kind of database, which is known only after connecting.
    WriteConnection()->Connect();
    const TDBMSKind kind = WriteConnection()->DBMSKind();
    TTotals totals;
    const auto open = [this, statement](const QStringList& sql) {
        statement->SetSQL(sql);
        if (FConditionValues.empty()) {
            statement->Open();
        } else {
            statement->OpenWithParams(FConditionValues);
        }
        statement->First();
    };
    if (kind == dkPostgreSQL) {
        // The server's numeric column adds exactly.
        open(QStringList{QStringLiteral("SELECT count(*), sum(Platechky.summa) FROM Platechky")} +
             PeriodCondition());
        totals.Count = statement->Fields(0)->AsInteger();
        // The sum is NULL when no order is listed or no listed one has an amount; Sum then keeps
        // its initial value.
        if (!statement->Fields(1)->IsNull()) {
            totals.Sum = DecimalFromResultText(statement->Fields(1)->AsString());
        }
        statement->Close();
        return totals;
    }
    if (kind == dkSQLite) {
        // SQLite keeps the amount as text and would add doubles: the amounts are added as whole
        // kopecks, exact while every amount is of digits, "." and "-" with at most two fraction
        // digits and 13 characters (a double holds it exactly). Should any other be listed,
        // every amount is read and added here; so is a sum beyond 64 bits, which fails.
        try {
            // The third column counts the amounts that cannot be added this way. The last pattern
            // finds three or more characters after a point: "1.005" matches, "1.05" does not.
            // Amounts of 12.34 and 0.66 add up as 1234 + 66 = 1300 and are shown as "13.00".
            open(QStringList{QStringLiteral(
                     "SELECT count(*), sum(CAST(round(Platechky.summa * 100) AS INTEGER)), "
                     "sum(length(Platechky.summa) > 13 OR Platechky.summa GLOB '*[^0-9.-]*' OR "
                     "Platechky.summa GLOB '*.???*') "
                     "FROM Platechky")} +
                 PeriodCondition());
            totals.Count = statement->Fields(0)->AsInteger();
            bool whole = true;
            // toLongLong sets whole to false for text that is not a 64-bit integer, and the result
            // of this query is then not used.
            const qint64 kopecks = statement->Fields(1)->IsNull()
                                       ? 0
                                       : statement->Fields(1)->AsString().toLongLong(&whole);
            // NULL when every amount is.
            const bool others =
                !statement->Fields(2)->IsNull() && statement->Fields(2)->AsInteger() > 0;
            statement->Close();
            if (whole && !others) {
                totals.Sum = KopecksText(kopecks);
                return totals;
            }
        } catch (const EODBCError&) {
            statement->Close();
        }
        // Drops the count that the attempt may have set, so that the row by row way starts from
        // fresh totals.
        totals = TTotals();
    }
    open(QStringList{QStringLiteral("SELECT count(*) FROM Platechky")} + PeriodCondition());
    totals.Count = statement->Fields(0)->AsInteger();
    statement->Close();
    AddAmounts(PeriodCondition(), totals);
    return totals;
}

// Reads in one query whether an order is listed, its amount and its sort keys. Two such states,
// from before and after a save, let Changed and SamePlace work without loading the list again. Key
// 0 stands for no order and gives "not listed" without a query.
TPlatDocList::TListed TPlatDocList::Listed(std::int32_t key) {
    TListed listed;
    if (key == 0) {
        return listed;
    }
    TODBCStatement* statement = WriteStatement();
    statement->Close();
    WriteConnection()->Connect();
    std::vector<TODBCArg> values = FConditionValues;
    values.emplace_back(key);
    QStringList expressions{QStringLiteral("Platechky.summa")};
    for (const TODBCKey& item : OrderKeys()) {
        expressions << item.Expression;
    }
    statement->SetSQL(QStringList{QStringLiteral("SELECT ") +
                                  expressions.join(QStringLiteral(", ")) +
                                  QStringLiteral(" FROM Platechky")}
                      << PeriodCondition() << QStringLiteral("And Platechky.id = ?"));
    statement->OpenWithParams(values);
    statement->First();
    if (!statement->Eof()) {
        listed.Listed = true;
        // Field 0 is the amount, so the sort keys begin at field 1, in the order of OrderKeys.
        for (int i = 1; i < statement->FieldCount(); ++i) {
            listed.Keys.push_back(KeyValue(*statement->Fields(i)));
        }
        // An empty amount adds nothing, as in Totals.
        const QString amount = DecimalFromResultText(statement->Fields(0)->AsString());
        if (!amount.isEmpty()) {
            listed.Amount = amount;
        }
    }
    statement->Close();
    return listed;
}

// True when both states are listed with equal sort keys, so the order need not move among the
// rows. An order missing from the list in either state has no place to compare. Floats are
// compared exactly, so the slightest difference counts as a move.
bool TPlatDocList::TListed::SamePlace(const TListed& other) const {
    if (!Listed || !other.Listed || Keys.size() != other.Keys.size()) {
        return false;
    }
    for (size_t i = 0; i < Keys.size(); ++i) {
        const TODBCArg& a = Keys[i];
        const TODBCArg& b = other.Keys[i];
        if (a.ArgKind() != b.ArgKind() || a.Integer() != b.Integer() ||
            a.Boolean() != b.Boolean() || a.Char() != b.Char() || a.Float() != b.Float() ||
            a.String() != b.String()) {
            return false;
        }
    }
    return true;
}

// Brings the totals up to date from two states of one order: the old state is taken off, the new
// one added. With 3 orders and 100.00, a change from 20.00 to 25.00 gives 3 and 105.00. An order
// listed only before lowers the count by one, one listed only after raises it.
TPlatDocList::TTotals TPlatDocList::Changed(const TTotals& totals, const TListed& before,
                                            const TListed& after) {
    TTotals changed = totals;
    if (before.Listed) {
        --changed.Count;
        const QString& amount = before.Amount;
        // Subtracts by adding the amount with its sign turned: "20.00" becomes "-20.00" and "-5"
        // becomes "5".
        changed.Sum = AddDecimalTexts(changed.Sum, amount.startsWith(QLatin1Char('-'))
                                                       ? amount.mid(1)
                                                       : QLatin1Char('-') + amount);
    }
    if (after.Listed) {
        ++changed.Count;
        changed.Sum = AddDecimalTexts(changed.Sum, after.Amount);
    }
    return changed;
}

// Decides both which columns LoadCounted selects and which values ReadRow fills. FShownOnly
// therefore has to stay the same from a load to the reading of its rows, or ReadRow would look for
// columns that were not selected.
bool TPlatDocList::ReadsAttribute(size_t index) const {
    return !FShownOnly || index == KeyColumn || index == PurposeColumn || IsListColumn(index);
}

// Runs the reads in one transaction on the write connection; queries on the read statement's
// connection are not part of it. Success commits, and an exception rolls back and goes on to the
// caller. Autocommit is on afterwards, whatever it was before, so this does not belong inside a
// transaction that is already open.
void TPlatDocList::ReadTogether(const std::function<void()>& reads) {
    TODBCConnection* connection = WriteConnection();
    TODBCStatement* statement = WriteStatement();
    connection->SetAutoCommit(acAutoCommit_Off);
    try {
        reads();
        statement->Close();
        // Not connected: the reads ran no query, and there is no transaction to end.
        if (connection->Connected()) {
            statement->Commit();
        }
    } catch (...) {
        try {
            statement->Close();
            if (connection->Connected()) {
                statement->Rollback();
            }
        } catch (...) {
            // The reads' failure is the one to report.
        }
        connection->SetAutoCommit(acAutoCommit_On);
        throw;
    }
    connection->SetAutoCommit(acAutoCommit_On);
}

void TPlatDocList::Load() {
    LoadCounted(-1);
}

// Loads the list, in pages if FPaged is set and whole otherwise, hides the columns the grid does
// not show and reads the first row into the values. rows is only handed on with the keyset; the
// unpaged load makes no use of it.
void TPlatDocList::LoadCounted(std::int64_t rows) {
    TODBCStatement* statement = ReadStatement();
    // Closing keeps the driver's rows of the last result until the handle goes.
    statement->Unprepare();
    const QStringList everything = SelectList();
    if (FShownOnly) {
        // The bank's columns follow the order's own and are all read.
        QStringList shown;
        for (int i = 0; i < everything.size(); ++i) {
            if (static_cast<size_t>(i) >= Attributes().size() ||
                ReadsAttribute(static_cast<size_t>(i))) {
                shown << everything[i];
            }
        }
        SelectList() = shown;
    }
    BuildSQL(skSelect, -1);
    // The select list is narrowed only while the SQL is built. Restored, its indexes match
    // Attributes again and the next load starts from all columns.
    SelectList() = everything;
    const std::vector<TODBCKey> keys = OrderKeys();
    if (FPaged) {
        TODBCKeyset keyset;
        keyset.Select = SQL() + PeriodCondition();
        if (PeriodOutOfIndex()) {
            keyset.SelectAbove = SQL() + PeriodCondition('>');
            keyset.SelectBelow = SQL() + PeriodCondition('<');
        }
        keyset.Args = FConditionValues;
        keyset.Keys = keys;
        keyset.Rows = rows;
        // A unique order: each order has one place, which PositionOf counts.
        SQL() = keyset.Select + QStringList{QStringLiteral("ORDER BY ") + KeysetOrder(keys, false)};
        statement->OpenKeyset(keyset);
    } else {
        SQL() +=
            PeriodCondition() + QStringList{QStringLiteral("ORDER BY ") + KeysetOrder(keys, false)};
        statement->SetSQL(SQL());
        if (FConditionValues.empty()) {
            statement->Open();
        } else {
            statement->OpenWithParams(FConditionValues);
        }
    }
    statement->First();
    // The grid shows the list's columns and the bank's, which no value holds.
    QStringList shown;
    // The columns are matched by name because a narrowed result has other indexes: Name_credit is
    // number 13 in ResultColumns but field 6 of the narrowed result.
    for (int column : ListColumns) {
        shown << ResultColumns().at(column);
    }
    for (int i = 0; i < statement->FieldCount(); ++i) {
        const QString name = statement->Fields(i)->FieldName();
        // Hides only registered columns outside ListColumns, such as the key and the purpose,
        // which are read but not shown. The bank's columns are not in ResultColumns and so stay
        // visible.
        if (ResultColumns().contains(name, Qt::CaseInsensitive) &&
            !shown.contains(name, Qt::CaseInsensitive)) {
            statement->Fields(i)->SetVisible(false);
        }
    }
    if (!statement->Eof()) {
        ReadRow();
    }
}

// Moves the cursor one row on and copies that row, so the values keep up with the list. Without a
// connection there is no step, and ReadRow checks for itself whether a result is open.
void TPlatDocList::MoveNext() {
    if (ReadStatement()->ODBCConnection()) {
        ReadStatement()->Next();
    }
    ReadRow();
}

}  // namespace platdoc
