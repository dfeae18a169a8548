// The list window's part in the exchange with the bank: its context menu writes the orders it
// shows, or the current one, to a file for the bank.
#include <QMenu>
#include <QToolButton>

#include "BankExchangeActions.h"
#include "DateEdit.h"
#include "DateTime.h"
#include "ListP.h"
#include "ODBCStmt.h"
#include "PlatDoc.h"
#include "Prompt.h"
#include "ServerRights.h"
#include "WindowMessage.h"

namespace platdoc {

// PopupMenu1 has to exist before this runs, and this has to run before ApplyRights, which uses
// both actions without a null check.
void TListPP::CreateExchangeActions() {
    PopupMenu1->addSeparator();
    PMExport =
        PopupMenu1->addAction(QStringLiteral("&Выгрузить в банк…"), this, &TListPP::PMExportClick);
    PMExportCurrent = PopupMenu1->addAction(QStringLiteral("Выгрузить в банк &текущее…"), this,
                                            &TListPP::PMExportCurrentClick);
}

void TListPP::ApplyRights() {
    TSessionRights rights;
    // When the rights can't be read, the error is shown and every button and action keeps the
    // state it had.
    if (!RunShowingErrors(QStringLiteral("Права пользователя"),
                          [&] { rights = ReadSessionRights(FConnectStr); })) {
        return;
    }
    const QString noEdit = rights.EditOrders ? QString() : MissingRightText(TRight::EditOrders);
    for (QToolButton* button : {SBNew, SBCopy, SBDelete}) {
        button->setEnabled(rights.EditOrders);
        if (!rights.EditOrders) {
            button->setToolTip(noEdit);
        }
    }
    // These actions have their own enabled state, apart from the tool buttons'; switching them off
    // also stops their shortcuts, such as Ctrl+D for PMCopy.
    for (QAction* action : {PMNew, PMCopy, PMDelete}) {
        action->setEnabled(rights.EditOrders);
    }
    for (QAction* action : {PMExport, PMExportCurrent}) {
        action->setEnabled(rights.BankExchange);
        action->setStatusTip(rights.BankExchange ? QString()
                                                 : MissingRightText(TRight::BankExchange));
    }
}

QDate TListPP::RangeStart() {
    return QDateFromDateTime(DateEditStart->Value());
}

QDate TListPP::RangeEnd() {
    return QDateFromDateTime(DateEditEnd->Value());
}

// Takes the dates as the edits stand now, even if the grid was read with others, and passes no
// ids, so chosen orders don't narrow it.
void TListPP::PMExportClick() {
    if (!FConnectStr.isEmpty()) {
        ExportOrdersToBank(this, FConnectStr, RangeStart(), RangeEnd());
    }
}

void TListPP::PMExportCurrentClick() {
    // At Eof the grid may still stand on the last order; only an empty list has none.
    if (!FPlatDocList || !FPlatDocList->ReadStatement()->Active() ||
        (FPlatDocList->ReadStatement()->Bof() && FPlatDocList->ReadStatement()->Eof())) {
        return;
    }
    // Chosen orders take precedence over the current row. The set has no defined order, so the ids
    // don't follow the grid's; each key must fit in an int.
    if (!FChosen.isEmpty()) {
        QList<int> ids;
        for (const qintptr key : FChosen) {
            ids << static_cast<int>(key);
        }
        ExportOrdersToBank(this, FConnectStr, RangeStart(), RangeEnd(), ids);
        return;
    }
    // The grid's current row, as opening it would take it.
    TODBCStatement* statement = FPlatDocList->ReadStatement();
    // The order's own date serves as both ends of the range: one dated 5 March goes out as 5 March
    // to 5 March, whatever the date edits show.
    const QDate date =
        QDateFromDateTime(statement->FieldByName(QStringLiteral("Дата"))->AsDateTime());
    ExportOrdersToBank(this, FConnectStr, date, date,
                       {statement->FieldByName(QStringLiteral("id"))->AsInteger()});
}

// Posts the message to this window alone, so the reload waits until the caller has returned to the
// event loop and other lists aren't told. Without a list nothing is posted.
void TListPP::RefreshKeepingRow() {
    if (FPlatDocList && FPlatDocList->ReadStatement()->Active() &&
        !(FPlatDocList->ReadStatement()->Bof() && FPlatDocList->ReadStatement()->Eof())) {
        PostMessage(this, amOrderSaved, -1,
                    FPlatDocList->ReadStatement()->FieldByName(QStringLiteral("id"))->AsInteger());
    } else if (FPlatDocList) {
        // An inactive or empty statement has no id to read, so key 0 stands for no order.
        PostMessage(this, amOrderSaved, -1, 0);
    }
}

}  // namespace platdoc
