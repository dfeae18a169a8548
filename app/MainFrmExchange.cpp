// The main window's part in the exchange with the bank: the "Сеанс" menu's export of the list's
// orders, the bank's statement and the BIK directory.
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include "BankExchangeActions.h"
#include "ListP.h"
#include "MainFrm.h"
#include "Prompt.h"
#include "ServerRights.h"

namespace platdoc {

// Stores the new actions in members because ApplyExchangeRights later enables or disables them
// through those pointers, so this has to run before it.
void TFormMain::CreateExchangeMenu(QMenu* session) {
    session->addSeparator();
    MMExport =
        session->addAction(QStringLiteral("&Выгрузить в банк…"), this, &TFormMain::MMExportClick);
    MMStatement = session->addAction(QStringLiteral("&Загрузить выписку…"), this,
                                     &TFormMain::MMStatementClick);
    QMenu* directory = session->addMenu(QStringLiteral("Справочник &БИК"));
    MMBikImport =
        directory->addAction(QStringLiteral("&Загрузить…"), this, &TFormMain::MMBikImportClick);
}

// With no connection, or when reading the rights fails, the actions stay as they were.
// MMOwnCompany is set here too although CreateExchangeMenu does not make it, so it must already
// exist.
void TFormMain::ApplyExchangeRights() {
    TSessionRights rights;
    if (FConnectStr.isEmpty() || !RunShowingErrors(QStringLiteral("Права пользователя"), [&] {
            rights = ReadSessionRights(FConnectStr);
        })) {
        return;
    }
    const std::pair<QAction*, TRight> actions[] = {{MMExport, TRight::BankExchange},
                                                   {MMStatement, TRight::BankExchange},
                                                   {MMBikImport, TRight::Directories},
                                                   {MMOwnCompany, TRight::Directories}};
    for (const auto& [action, right] : actions) {
        action->setEnabled(rights.Has(right));
        // The empty text matters when the rights are read again: it clears the refusal an earlier
        // call left on an action that is now allowed.
        action->setStatusTip(rights.Has(right) ? QString() : MissingRightText(right));
    }
}

// The active window wins if it is an order list. Otherwise another open list is taken, so the
// export also works while, say, an order window is in front. Null means that no list is open.
TListPP* TFormMain::ExportList() const {
    if (QMdiSubWindow* active = FMdiArea->activeSubWindow()) {
        if (auto* list = qobject_cast<TListPP*>(active->widget())) {
            return list;
        }
    }
    for (QMdiSubWindow* window : FMdiArea->subWindowList(QMdiArea::StackingOrder)) {
        if (auto* list = qobject_cast<TListPP*>(window->widget())) {
            return list;
        }
    }
    return nullptr;
}

void TFormMain::MMExportClick() {
    if (FConnectStr.isEmpty()) {
        return;
    }
    TListPP* list = ExportList();
    if (!list) {
        Prompt().Show(PromptKind::Information, PromptButtons::Ok, QStringLiteral("Выгрузка в банк"),
                      QStringLiteral("Откройте список платежных поручений: в банк выгружаются "
                                     "поручения за его период."));
        return;
    }
    // Only the bounds of the list's period are passed on, not its rows or the selected order.
    ExportOrdersToBank(this, FConnectStr, list->RangeStart(), list->RangeEnd());
}

void TFormMain::MMStatementClick() {
    // The connection is tested first, so the import does not start without one. A false result
    // from it skips the refresh below.
    if (FConnectStr.isEmpty() || !ImportBankStatement(this, FConnectStr)) {
        return;
    }
    // The lists show the new status.
    for (QMdiSubWindow* window : FMdiArea->subWindowList()) {
        // The cast gives null for sub-windows holding other forms, and they are passed over.
        if (auto* list = qobject_cast<TListPP*>(window->widget())) {
            list->RefreshKeepingRow();
        }
    }
}

void TFormMain::MMBikImportClick() {
    if (!FConnectStr.isEmpty()) {
        ImportBikDirectory(this, FConnectStr);
    }
}

}  // namespace platdoc
