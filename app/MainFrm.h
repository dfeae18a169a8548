#pragma once

#include <QList>
#include <QString>
#include <memory>

#include "RForm.h"

class QAction;
class QLabel;
class QMdiArea;
class QMenu;
class QMenuBar;
class QMdiSubWindow;
class QStatusBar;

namespace platdoc {

class IDataSourceRegistry;
class TODBCConnection;
class TODBCEnvironment;
class TListPP;

// How Tile arranges the MDI children.
enum TTileMode {
    tbHorizontal,  // one above the other
    tbVertical,    // side by side
};

// The MDI frame of the application: its menus, the arrangement of the child windows, and the
// relay of "an order was saved" to every child window.
class TFormMain : public TRForm {
    Q_OBJECT
  public:
    explicit TFormMain(QWidget* parent = nullptr);
    ~TFormMain() override;

    // The connection string every child window gets a copy of; empty when start-up failed.
    const QString& ConnectStr() const { return FConnectStr; }

    QMdiArea* MdiArea() const { return FMdiArea; }
    TTileMode TileMode() const { return FTileMode; }
    void SetTileMode(TTileMode mode) { FTileMode = mode; }
    // Arranges the children that are neither hidden nor minimized in one row (tbVertical) or one
    // column (tbHorizontal), the active child first; a maximized child is restored first.
    void Tile();
    void Cascade();

    void N2Click();
    // The register of payment orders for the range of the active list window.
    void N3Click();
    // The directory of the organisation's own accounts, modal.
    void MMOwnCompanyClick();
    void N5Click();
    void MMVerticalClick();
    void MMHorisontalClick();
    void MMCascadeClick();

    QMenuBar* MainMenu1 = nullptr;
    QAction* N2 = nullptr;
    QAction* N3 = nullptr;
    QAction* MMOwnCompany = nullptr;
    QAction* N5 = nullptr;
    QMenu* MMWindows = nullptr;
    QAction* MMVertical = nullptr;
    QAction* MMHorisontal = nullptr;
    QAction* MMCascade = nullptr;
    QAction* N8 = nullptr;

    // Exchange with the bank (MainFrmExchange.cpp): the orders of the active list (or the
    // topmost one) to a file, the bank's statement in, the BIK directory in.
    void MMExportClick();
    void MMStatementClick();
    void MMBikImportClick();
    QAction* MMExport = nullptr;
    QAction* MMStatement = nullptr;
    QAction* MMBikImport = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    // Start-up gives the connection its data source and composes its connection string; the
    // main window itself never connects.
    TODBCEnvironment* Env = nullptr;
    TODBCConnection* Conn = nullptr;

  signals:
    // The window closed: every child window is closed and the program is to end.
    void Closed();

  protected:
    void MessageReceived(const TWindowMessage& message) override;
    void closeEvent(QCloseEvent* event) override;

  private:
    void CreateMenus();
    void CreateExchangeMenu(QMenu* session);
    // The exchange's commands are off for a user without the accountant's right.
    void ApplyExchangeRights();
    TListPP* ExportList() const;
    void CreateStatusBar();
    void FormCreate();
    // Brings an older database to the program's schema version, on its own connection.
    void UpgradeDatabase();
    void FormClose();
    void UpdateWindowList();

    QMdiArea* FMdiArea = nullptr;
    TTileMode FTileMode = tbHorizontal;
    QString FConnectStr;
    std::unique_ptr<IDataSourceRegistry> FRegistry;
    QList<QAction*> FWindowListActions;
};

}  // namespace platdoc
