#pragma once

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <memory>
#include <optional>
#include <vector>

#include "ODBCParam.h"

#include "PlatDoc.h"
#include "RForm.h"

class QAction;
class QComboBox;
class QFrame;
class QLineEdit;
class QLabel;
class QMenu;
class QToolButton;

namespace platdoc {

class TDateEdit;
class TDocPrint;
class TODBCGrid;
class TODBCText;
class TCustomODBCGrid;
class TODBCField;

// The MDI child that lists the payment orders of a date range and opens them. Its grid and its
// status text follow the read statement of its TPlatDocList; after an order is saved anywhere
// the list is read again and moved to that order.
class TListPP : public TRForm {
    Q_OBJECT
  public:
    explicit TListPP(QWidget* owner = nullptr);
    ~TListPP() override;

    // Set by the creator before the first message.
    const QString& ConnectStr() const { return FConnectStr; }
    void SetConnectStr(const QString& text) { FConnectStr = text; }

    // The list, or null before the first message or request for it.
    TPlatDocList* PlatDocList() const { return FPlatDocList.get(); }

    void SBListClick();
    void SBNewClick();
    void SBEditClick();
    // A new order window with a copy of the current order (today's date, the next number).
    void SBCopyClick();
    // Asks, then deletes the current order in a transaction; every window hears of it.
    void SBDeleteClick();
    void SBExitClick();
    // Orders chosen for one action together: Space or Ctrl+click on a row takes it in or out.
    // Delete and the export of the current order then act on all of them.
    const QSet<qintptr>& Chosen() const { return FChosen; }
    void ToggleChosen();
    // Lists the range again with the search text and the status chosen (Enter in the search).
    void ApplyFilter();
    // A double click on a column's title orders the list by it; a second one turns the order.
    void SortByColumn(int gridColumn);
    // The condition of a search text and a status choice (0 all, 1 not sent, 2 sent,
    // 3 executed), its values bound to its markers; empty for every order.
    static QString FilterCondition(const QString& search, int status,
                                   std::vector<TODBCArg>& values);
    // Prints the register of payment orders for the list's range (the range the grid shows,
    // the date edits' before the first list) through the document generator's preview.
    void PrintRegister();
    // Prints the chosen orders in the list's order, or the current one when none is chosen, from
    // their saved records with one print setup: on the queue confirmed once (a job each), else
    // into the one PDF file asked for. An order that fails is named with the reason.
    void PMPrintClick();
    // Replaces the document run, for tests.
    void SetDocPrint(std::unique_ptr<TDocPrint> docPrint);
    void ODBCGridDrawDataCell(TCustomODBCGrid* Sender, int DataCol, TODBCField* Column,
                              QString& Value, Qt::Alignment& Alignment);

    QFrame* Panel1 = nullptr;
    TDateEdit* DateEditStart = nullptr;
    TDateEdit* DateEditEnd = nullptr;
    QToolButton* SBList = nullptr;
    QToolButton* SBNew = nullptr;
    QToolButton* SBEdit = nullptr;
    QToolButton* SBCopy = nullptr;
    QToolButton* SBDelete = nullptr;
    QToolButton* SBExit = nullptr;
    // Search in number, recipient, recipient's INN and purpose; the bank's status.
    QLineEdit* EditSearch = nullptr;
    QComboBox* CBStatus = nullptr;
    TODBCGrid* ODBCGrid = nullptr;
    // The number of listed orders and their sum, under the grid.
    QLabel* LabelTotals = nullptr;
    QFrame* BottomPanel = nullptr;
    TODBCText* ODBCText = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* PMList = nullptr;
    QAction* PMNew = nullptr;
    QAction* PMEdit = nullptr;
    QAction* PMCopy = nullptr;   // Ctrl+D
    QAction* PMPrint = nullptr;  // Ctrl+P
    QAction* PMRegister = nullptr;
    QAction* PMDelete = nullptr;
    QAction* PMExit = nullptr;

    // Exchange with the bank from the list (ListPExchange.cpp).
    // The range the date edits show.
    QDate RangeStart();
    QDate RangeEnd();
    // Writes the orders of the range, or the current one, to a file for the bank.
    void PMExportClick();
    void PMExportCurrentClick();
    // Reads the list again and stays on the order it stood on.
    void RefreshKeepingRow();
    QAction* PMExport = nullptr;
    QAction* PMExportCurrent = nullptr;

  protected:
    void MessageReceived(const TWindowMessage& message) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CreateControls();
    void CreateExchangeActions();
    void CreatePrintAction();
    // The keys of the chosen orders as the list shows them, or the current order's; the title
    // of their printout.
    QList<int> ChosenInListOrder(QString& title);
    // What the connection's user may not do is off, with the missing right as its hint.
    void ApplyRights();
    void FormCreate();
    // Keeps the range and the size for the next list, after this program's end too.
    void KeepSettings();
    // Creates the list from the connection string once, and binds the grid and the text.
    void EnsureList();
    void SetColumnWidths();
    // The width a grid column (0 for Номер) is given, in pixels.
    int ColumnWidth(int index) const;
    // The last column takes what the window leaves, so no column is off-screen.
    void StretchLastColumn();
    // One order saved or deleted since the list was read: what it was in the list before.
    struct TChange {
        TPlatDocList::TListed Before;
        bool Deleted = false;
        std::int64_t Position = -1;  // the order's place before, when the cursor stood on it
    };
    // Reads the list again with the range it has, stays on the order with this key (or the end).
    // With the change of the order `key` (or of the deleted one) the totals are carried across
    // it instead of being added up again over the range.
    void Reload(qintptr key, const TChange* change = nullptr);
    // Notes what the order with this key is in the list before `writer` saves or deletes it.
    void NoteBefore(qintptr writer, qintptr key);
    // The change `writer` made to the order with this key, when its state before was noted.
    std::optional<TChange> TakeChange(qintptr writer, qintptr key, bool deleted);
    // Where the cursor stays when order `deleted` leaves the list: on its current order, or
    // on the deleted one's neighbour.
    qintptr KeyAfterDelete(qintptr deleted);
    void ShowTotals(const TPlatDocList::TTotals& totals);

    QString FConnectStr;
    QSet<qintptr> FChosen;
    TPlatDocList::TTotals FTotals;
    bool FTotalsKnown = false;  // FTotals are those of the list as it was last read
    struct TBefore {
        bool Known = false;
        qintptr Writer = 0;
        qintptr Key = 0;
        TPlatDocList::TListed State;
        std::int64_t Position = -1;
    };
    TBefore FBefore;
    qintptr FDeletedHere = 0;  // the order this list deleted and has already reloaded without
    // Deletes one order in its own transaction; a refusal by the server's rights says so.
    void DeleteOrder(qintptr key);
    // Deletes the chosen orders after one question; those the bank may hold stay, named.
    void DeleteChosen();
    int FSortColumn = 0;  // grid column the list is ordered by; 0 for date and number
    bool FSortDescending = false;
    std::unique_ptr<TPlatDocList> FPlatDocList;
    std::unique_ptr<TDocPrint> FDocPrint;
};

}  // namespace platdoc
