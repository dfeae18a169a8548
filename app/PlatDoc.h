#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "ODBCConn.h"
#include "ODBCKeyset.h"
#include "ODBCParam.h"
#include "ZOLCustomObject.h"

namespace platdoc {

// A payment order: one row of the table Platechky mapped to its attribute values, owned here:
// the first 24 columns of the table, then today's requisites (KPPs and the tax and budget fields
// 101, 104-109). Writing is inherited; after an insert the database's key goes into id.
// An order's number is held by another order of the same year.
class ENumberTaken : public Exception {
  public:
    using Exception::Exception;
};

class TPlatDoc : public TZOLCustomObject {
  public:
    explicit TPlatDoc(const QString& connectionString);
    ~TPlatDoc() override;

    // The SELECT of every column, then the current row into the values.
    void Load() override;
    // Copies the current row of ReadStatement into the values, each left clean. Nothing
    // happens on an inactive statement or an empty result.
    void ReadRow() override;
    // A number another order of the year holds already (another clerk saved it first) gives
    // way to the next free one, found under the lock of the year's numbers and named by
    // RenumberedFrom; the server's serialization failure of two saves at once is tried again.
    void Insert(int tables) override;
    // The number the last insert asked for when it saved under another; empty when it did not.
    const QString& RenumberedFrom() const { return FRenumberedFrom; }
    // What the clerk is told about that: the asked number, the year and the number saved.
    QString RenumberedText() const;

    TZOLInteger& id() { return *FId; }
    TZOLString& PlatNum() { return *FPlatNum; }
    TZOLDateTime& PlatDate() { return *FPlatDate; }
    TZOLDecimal& summa() { return *FSumma; }
    TZOLString& vid() { return *FVid; }
    TZOLString& description() { return *FDescription; }
    TZOLString& Inn_debet() { return *FInnDebet; }
    TZOLString& Name_debet() { return *FNameDebet; }
    TZOLString& Acc_debet() { return *FAccDebet; }
    TZOLString& Name_bank_debet() { return *FNameBankDebet; }
    TZOLString& BIK_bank_debet() { return *FBikBankDebet; }
    TZOLString& Acc_bank_debet() { return *FAccBankDebet; }
    TZOLString& Inn_credit() { return *FInnCredit; }
    TZOLString& Name_credit() { return *FNameCredit; }
    TZOLString& Acc_credit() { return *FAccCredit; }
    TZOLString& Name_bank_credit() { return *FNameBankCredit; }
    TZOLString& BIK_bank_credit() { return *FBikBankCredit; }
    TZOLString& Acc_bank_credit() { return *FAccBankCredit; }
    TZOLString& vid_op() { return *FVidOp; }
    TZOLString& naz_op() { return *FNazOp; }
    TZOLString& kod() { return *FKod; }
    TZOLDateTime& Srok_plat() { return *FSrokPlat; }
    TZOLString& Ocher_plat() { return *FOcherPlat; }
    TZOLString& Reserve() { return *FReserve; }
    TZOLString& Kpp_debet() { return *FKppDebet; }        // 102
    TZOLString& Kpp_credit() { return *FKppCredit; }      // 103
    TZOLString& Status_sost() { return *FStatusSost; }    // 101
    TZOLString& KBK() { return *FKbk; }                   // 104
    TZOLString& OKTMO() { return *FOktmo; }               // 105
    TZOLString& Osn_plat() { return *FOsnPlat; }          // 106
    TZOLString& Nalog_period() { return *FNalogPeriod; }  // 107
    TZOLString& Nom_doc() { return *FNomDoc; }            // 108
    TZOLString& Date_doc() { return *FDateDoc; }          // 109

    // Result column name of each attribute in registration order: its alias, else its column.
    const QStringList& ResultColumns() const { return FResultColumns; }

    // Characters a text column of Platechky holds, alike in both schemas; 0 for a column that
    // is no text. The window's edits take no more, so no database refuses or cuts an order.
    static int TextWidth(const QString& column);
    // Digits before the decimal point the amount column holds (NUMERIC(15,2) on the server).
    static constexpr int AmountIntegerDigits = 13;

    // The number a new order of the year gets: the largest all-digit number among the orders
    // dated in that year plus one, "1" when there is none. Reads on the write connection, so
    // the read statement keeps its row.
    QString NextNumber(int year);
    // The query of the year's highest all-digit number that the index Platechky_NumericNumber of
    // the schema answers: its first row, if any, holds the number. Empty for a database of
    // another kind, whose year is read whole.
    static QStringList HighestNumberQuery(TDBMSKind kind, int year);

  protected:
    // Where the server keeps no history (SQLite): the history of the write, and the signatures
    // taken off an order whose content changed or that was deleted.
    void WriteWithinTransaction(TZOLSQLKind kind) override;
    // Whether ReadRow reads the attribute of this index; those not read keep their values.
    virtual bool ReadsAttribute(size_t /*index*/) const { return true; }
    QString RowDeletedText() const override;
    QString RowChangedText() const override;
    // Adds the order's recipient to the known recipients unless it is there already.
    void WriteWithRow(TODBCStatement& statement) override;
    // An order's number is one of its year: raises ENumberTaken when another order of the year
    // holds it (an update only checks a changed number or date, so older twins stay editable).
    void CheckBeforeRow(TODBCStatement& statement, bool isUpdate) override;

    // The SELECT of all columns handed to ReadStatement, with extra lines after it.
    void OpenSelect(const QStringList& extraLines);

  private:
    // A value as the history records it: a date as YYYY-MM-DD, no date as empty.
    static QString HistoryText(TZOLType& attribute, bool stored);

    template <class T>
    T* Register(const QString& column, const QString& alias, bool isKey = false);
    void InsertOnce(int tables);
    static constexpr int kInsertAttempts = 5;

    std::vector<std::unique_ptr<TZOLType>> FOwned;
    QStringList FResultColumns;
    QString FRenumberedFrom;
    int FInsertTables = -1;
    TZOLInteger* FId;
    TZOLString* FPlatNum;
    TZOLDateTime* FPlatDate;
    TZOLDecimal* FSumma;
    TZOLString* FVid;
    TZOLString* FDescription;
    TZOLString* FInnDebet;
    TZOLString* FNameDebet;
    TZOLString* FAccDebet;
    TZOLString* FNameBankDebet;
    TZOLString* FBikBankDebet;
    TZOLString* FAccBankDebet;
    TZOLString* FInnCredit;
    TZOLString* FNameCredit;
    TZOLString* FAccCredit;
    TZOLString* FNameBankCredit;
    TZOLString* FBikBankCredit;
    TZOLString* FAccBankCredit;
    TZOLString* FVidOp;
    TZOLString* FNazOp;
    TZOLString* FKod;
    TZOLDateTime* FSrokPlat;
    TZOLString* FOcherPlat;
    TZOLString* FReserve;
    TZOLString* FKppDebet;
    TZOLString* FKppCredit;
    TZOLString* FStatusSost;
    TZOLString* FKbk;
    TZOLString* FOktmo;
    TZOLString* FOsnPlat;
    TZOLString* FNalogPeriod;
    TZOLString* FNomDoc;
    TZOLString* FDateDoc;
};

// All orders of an inclusive date range, ordered by date and order number, for the list window.
// Besides the order's values it reads the bank's answer (status and debit day) for the grid only:
// no value holds them, so no save of a list row ever writes them.
class TPlatDocList : public TPlatDoc {
  public:
    explicit TPlatDocList(const QString& connectionString);

    TDateTime PeriodStart() const { return FPeriodStart; }
    void SetPeriodStart(TDateTime value) { FPeriodStart = value; }
    TDateTime PeriodEnd() const { return FPeriodEnd; }
    void SetPeriodEnd(TDateTime value) { FPeriodEnd = value; }

    // A condition the listed orders meet besides the range ("Platechky.Name_credit LIKE ?"),
    // its values bound to its "?" markers in order, never spliced into the text. Empty: every
    // order of the range.
    void SetCondition(const QString& condition, const std::vector<TODBCArg>& values);
    // The list's order by its keys, each with the result column that holds it; empty for date,
    // number (none first) and key. The last key is unique (Platechky.id), so that each order
    // has one place in the list.
    void SetOrder(const std::vector<TODBCKey>& keys);
    // The read statement holds a block of the list's rows, read by the list's keys as it moves,
    // instead of the driver's whole result: a long range costs what is shown.
    void SetPaged(bool value) { FPaged = value; }
    // Only what the list window uses is read: the key, the shown columns, the purpose and the
    // bank's columns; the other values stay empty. A long range then costs the driver a third
    // of the memory and time.
    void SetShownOnly(bool value) { FShownOnly = value; }

    // Runs the list query, shows only the list's columns (number, date, amount, payer,
    // recipient, the bank's status and debit day), and reads the first row. The previous
    // result is let go first, whatever its size.
    void Load() override;
    // Load with the number of listed orders known (from Totals), which paging needs at the end.
    void LoadCounted(std::int64_t rows);
    // The next row into the values.
    void MoveNext();
    // How many listed orders come before the order with this key, counted by the database in
    // the list's order (over the date index in the list's own), the condition included: -1 when
    // it is not in the list. `keys` gets the order's values of the list's keys. With the number
    // of listed orders known (`rows`), an order in the list's second half is placed by counting
    // those after it, so that a recent order costs a short count however long the range.
    int PositionOf(std::int32_t key, std::vector<TODBCArg>* keys = nullptr, std::int64_t rows = -1);
    // The keys given, in the list's order; keys the list does not hold are left out.
    QList<int> InListOrder(const QList<int>& ids);

    // The number of orders in the range and the exact sum of their amounts (a decimal text
    // with "."), read on the write connection so that the list keeps its row.
    struct TTotals {
        int Count = 0;
        QString Sum = QStringLiteral("0");
    };
    TTotals Totals();
    // Whether the order with this key is listed, its amount as the totals add it ("0" for
    // none) and its values of the list's keys: one read by the key.
    struct TListed {
        bool Listed = false;
        QString Amount = QStringLiteral("0");
        std::vector<TODBCArg> Keys;
        // Listed both times with the same values of the list's keys: the order keeps its place.
        bool SamePlace(const TListed& other) const;
    };
    TListed Listed(std::int32_t key);
    // The totals with one order's place in them changed from `before` to `after`: exact, as
    // the amounts are added as decimal texts.
    static TTotals Changed(const TTotals& totals, const TListed& before, const TListed& after);
    // Runs `reads` of the write side (PositionOf, Totals) on one connection, as one read-only
    // transaction: with auto-commit each of their queries would connect anew, which is most of
    // a save's cost on a server.
    void ReadTogether(const std::function<void()>& reads);

  protected:
    bool ReadsAttribute(size_t index) const override;

  private:
    // The range and the clerk's condition; `outOfIndex` keeps the range's start ('>') or end
    // ('<') from the date index, for queries that bound the date on that side by an order's.
    QStringList PeriodCondition(char outOfIndex = 0) const;
    // On SQLite, in an order by date first: the query planner takes the range's bound for the
    // index unless it is kept out, and reads from the range's start.
    bool PeriodOutOfIndex() const;
    // The order's keys: those set, or date, number and key.
    std::vector<TODBCKey> OrderKeys() const;
    // The old way of summing, row by row, for amounts the database cannot add exactly.
    void AddAmounts(const QStringList& condition, TTotals& totals);

    TDateTime FPeriodStart = 0;
    TDateTime FPeriodEnd = 0;
    QString FCondition;
    std::vector<TODBCArg> FConditionValues;
    std::vector<TODBCKey> FOrder;
    bool FShownOnly = false;
    bool FPaged = false;
};

// The one order whose key is the current value of id; a missing key changes nothing.
class TPlatDocOne : public TPlatDoc {
  public:
    using TPlatDoc::TPlatDoc;
    void Load() override;
};

}  // namespace platdoc
