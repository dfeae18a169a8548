#include "MainFrm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QVBoxLayout>
#include <algorithm>

#include "ListP.h"
#include "MdiChildren.h"
#include "ODBCConn.h"
#include "ODBCDataSources.h"
#include "ODBCEnvr.h"
#include "OwnCompanyDialog.h"
#include "PPOnly.h"
#include "Prompt.h"
#include "SchemaUpgrade.h"
#include "StartUp.h"
#include "WindowMessage.h"

namespace platdoc {

namespace {

const QString kCaption = QStringLiteral("Документы первичные");

}  // namespace

// The order of the steps matters: the connection is attached to the environment, the menus'
// shortcuts connect to FMdiArea, and the layout takes the finished menu and status bars.
TFormMain::TFormMain(QWidget* parent) : TRForm(parent) {
    setWindowTitle(kCaption);
    Env = new TODBCEnvironment(this);
    Conn = new TODBCConnection(this);
    Conn->SetODBCEnvironment(Env);
    FMdiArea = new QMdiArea(this);
    FMdiArea->setObjectName(QStringLiteral("MdiArea"));
    // Windows that keep their size may reach past the frame: it scrolls to them.
    FMdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    FMdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    CreateMenus();
    CreateStatusBar();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(MainMenu1);
    layout->addWidget(FMdiArea, 1);
    layout->addWidget(StatusBar1);

    // Opens maximized; the restored size is centred on the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect available = screen->availableGeometry();
        // Three quarters of the free screen area: 1920 x 1040 gives 1440 x 780. This is the size
        // the window returns to when it is no longer maximized.
        QRect normal(QPoint(), available.size() * 3 / 4);
        normal.moveCenter(available.center());
        setGeometry(normal);
    }
    setWindowState(windowState() | Qt::WindowMaximized);

    // Registered before FormCreate, so the main form is already known while the data source is
    // opened and the schema upgraded.
    SetMainForm(this, FMdiArea);
    FormCreate();
}

// The registration is cleared only if it still names this window; another main form registered
// since then keeps its own.
TFormMain::~TFormMain() {
    if (MainForm() == this) {
        SetMainForm(nullptr, nullptr);
    }
}

void TFormMain::CreateMenus() {
    MainMenu1 = new QMenuBar(this);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));

    QMenu* session = MainMenu1->addMenu(QStringLiteral("&Сеанс"));
    N2 = session->addAction(QStringLiteral("&Список Платежных поручений"), this,
                            &TFormMain::N2Click);
    N3 = session->addAction(QStringLiteral("&Реестр платежных поручений"), this,
                            &TFormMain::N3Click);
    MMOwnCompany = session->addAction(QStringLiteral("Реквизиты &организации…"), this,
                                      &TFormMain::MMOwnCompanyClick);
    CreateExchangeMenu(session);
    session->addSeparator();
    N5 = session->addAction(QStringLiteral("Заверш&ение сеанса"), this, &TFormMain::N5Click);

    MMWindows = MainMenu1->addMenu(QStringLiteral("&Окна"));
    MMWindows->setObjectName(QStringLiteral("MMWindows"));
    QMenu* arrange = MMWindows->addMenu(QStringLiteral("&Расположить"));
    MMVertical =
        arrange->addAction(QStringLiteral("&Вертикально"), this, &TFormMain::MMVerticalClick);
    MMHorisontal =
        arrange->addAction(QStringLiteral("&Горизонтально"), this, &TFormMain::MMHorisontalClick);
    MMCascade = MMWindows->addAction(QStringLiteral("&Каскад"), this, &TFormMain::MMCascadeClick);
    connect(MMWindows, &QMenu::aboutToShow, this, &TFormMain::UpdateWindowList);

    // The keys the child windows' system menus name: close the active one, go to the next.
    auto* closeChild = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4), this);
    connect(closeChild, &QShortcut::activated, FMdiArea, &QMdiArea::closeActiveSubWindow);
    auto* nextChild = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F6), this);
    connect(nextChild, &QShortcut::activated, FMdiArea, &QMdiArea::activateNextSubWindow);

    // F10 opens the first menu, as on other desktops; the arrows and letters go on from there.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        MainMenu1->setFocus(Qt::ShortcutFocusReason);
        MainMenu1->setActiveAction(MainMenu1->actions().value(0));
    });

    QMenu* help = MainMenu1->addMenu(QStringLiteral("Сп&равка"));
    N8 = help->addAction(QStringLiteral("&Замечания по работе программы"));
    N8->setEnabled(false);
}

void TFormMain::CreateStatusBar() {
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    for (int width : {200, 200, 50}) {
        auto* panel = new QLabel(StatusBar1);
        panel->setFixedWidth(width);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        StatusBar1->addWidget(panel);
    }
}

void TFormMain::FormCreate() {
    FRegistry = CreateDataSourceRegistry();
    FConnectStr = RunDataSourceStartUp(*FRegistry, *Conn, ReadStartUpSettings());
    UpgradeDatabase();
    ApplyExchangeRights();
}

void TFormMain::UpgradeDatabase() {
    // A database this program cannot use (newer, or its upgrade failed) is not handed to the
    // windows: they open empty, as without a data source.
    if (!FConnectStr.isEmpty() && !UpgradeSchemaShowingErrors(FConnectStr)) {
        // With an empty string a list window skips its first load, and its list, export and print
        // requests return without doing anything.
        FConnectStr.clear();
    }
}

void TFormMain::FormClose() {
    FRegistry.reset();
}

void TFormMain::closeEvent(QCloseEvent* event) {
    // A child that refuses to close keeps the whole application open. The order windows with
    // unsaved changes ask first, so that Отмена there leaves every other window as it was.
    QList<QMdiSubWindow*> subWindows = FMdiArea->subWindowList();
    std::stable_partition(subWindows.begin(), subWindows.end(), [](QMdiSubWindow* subWindow) {
        const auto* order = dynamic_cast<const TFormPPOnly*>(subWindow->widget());
        return order && order->HasUnsavedChanges();
    });
    for (QMdiSubWindow* subWindow : subWindows) {
        if (!subWindow->close()) {
            event->ignore();
            return;
        }
    }
    FormClose();
    event->accept();
    emit Closed();
}

// Each click opens another list window. The string is set first, because the posted amCreateObject
// starts a load that uses it.
void TFormMain::N2Click() {
    auto* list = new TListPP;
    list->SetConnectStr(FConnectStr);
    AddMdiChild(FMdiArea, list);
    PostMessage(list, amCreateObject);
}

void TFormMain::N3Click() {
    // The register of the list the clerk works in: the active one, else the last opened.
    TListPP* list = nullptr;
    if (QMdiSubWindow* active = FMdiArea->activeSubWindow()) {
        // The cast gives null for a window of another kind, and the search below goes on. With two
        // lists opened and an order window active, the list opened second is taken.
        list = qobject_cast<TListPP*>(active->widget());
    }
    // Kept in a variable because subWindowList returns a new list on each call, and both iterators
    // must come from the same one.
    const QList<QMdiSubWindow*> windows = FMdiArea->subWindowList(QMdiArea::CreationOrder);
    for (auto it = windows.rbegin(); list == nullptr && it != windows.rend(); ++it) {
        list = qobject_cast<TListPP*>((*it)->widget());
    }
    if (list == nullptr) {
        ShowError(QApplication::applicationDisplayName(),
                  QStringLiteral("Реестр печатается за период списка платежных поручений: "
                                 "откройте список (Сеанс - Список Платежных поручений)."));
        return;
    }
    list->PrintRegister();
}

void TFormMain::MMOwnCompanyClick() {
    if (FConnectStr.isEmpty()) {
        return;
    }
    TOwnCompanyDialog dialog(FConnectStr, this);
    dialog.exec();
}

void TFormMain::N5Click() {
    close();
}

void TFormMain::MMVerticalClick() {
    SetTileMode(tbVertical);
    Tile();
}

void TFormMain::MMHorisontalClick() {
    SetTileMode(tbHorizontal);
    Tile();
}

void TFormMain::MMCascadeClick() {
    Cascade();
}

// Lays the windows out side by side or one below the other, as FTileMode says, so the menu
// handlers set the mode first. Minimized and hidden windows are left out.
void TFormMain::Tile() {
    QList<QMdiSubWindow*> windows;
    // The history ends with the window activated last; walking it backwards gives the active
    // window the first strip.
    const QList<QMdiSubWindow*> history = FMdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = history.rbegin(); it != history.rend(); ++it) {
        if ((*it)->isVisible() && !(*it)->isMinimized()) {
            windows.append(*it);
        }
    }
    if (windows.isEmpty()) {
        return;
    }
    const QSize area = FMdiArea->viewport()->size();
    const int count = static_cast<int>(windows.size());
    // Integer strips; the last one takes the remainder so the area is covered exactly.
    const int extent = FTileMode == tbVertical ? area.width() : area.height();
    // count is not zero here, as an empty list has returned above. For 1000 pixels and three
    // windows the strips are 333, 333 and 334.
    const int strip = extent / count;
    // A window is never made smaller than its contents need (an order window has a fixed
    // size): the strips then run past the area, which scrolls.
    int start = 0;
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* window = windows[i];
        // A maximized window is restored first, so that it can take the geometry given below.
        if (window->isMaximized()) {
            window->showNormal();
        }
        const QSize least = window->minimumSizeHint();
        // The start follows the real lengths. If the first of three windows in 1000 pixels needs
        // 400, the second starts at 400 and the last at 733 with 267 left; a rest that is too
        // small, or negative, is raised to the window's minimum.
        int length = i == count - 1 ? extent - start : strip;
        if (FTileMode == tbVertical) {
            length = qMax(length, least.width());
            window->setGeometry(start, 0, length, qMax(area.height(), least.height()));
        } else {
            length = qMax(length, least.height());
            window->setGeometry(0, start, qMax(area.width(), least.width()), length);
        }
        start += length;
    }
}

void TFormMain::Cascade() {
    FMdiArea->cascadeSubWindows();
    // Cascading sizes the windows to the area; none is left smaller than its contents need.
    for (QMdiSubWindow* window : FMdiArea->subWindowList()) {
        const QSize least = window->minimumSizeHint();
        if (window->width() < least.width() || window->height() < least.height()) {
            // Each dimension is raised on its own: a window of 300 x 500 that needs 400 x 350
            // becomes 400 x 500.
            window->resize(window->size().expandedTo(least));
        }
    }
}

void TFormMain::UpdateWindowList() {
    // Deleting an action also takes it out of the menu. The list must be cleared right after, or
    // the next opening would delete the same actions again.
    qDeleteAll(FWindowListActions);
    FWindowListActions.clear();
    const QList<QMdiSubWindow*> windows = FMdiArea->subWindowList(QMdiArea::CreationOrder);
    if (windows.isEmpty()) {
        return;
    }
    FWindowListActions.append(MMWindows->addSeparator());
    int number = 0;
    for (QMdiSubWindow* window : windows) {
        QAction* action =
            MMWindows->addAction(QStringLiteral("&%1 %2").arg(++number).arg(window->windowTitle()));
        action->setCheckable(true);
        action->setChecked(window == FMdiArea->activeSubWindow());
        connect(action, &QAction::triggered, this,
                [this, window = QPointer<QMdiSubWindow>(window)] {
                    if (window) {
                        FMdiArea->setActiveSubWindow(window);
                    }
                });
        FWindowListActions.append(action);
    }
}

void TFormMain::MessageReceived(const TWindowMessage& message) {
    if (message.Msg() != amOrderSaved && message.Msg() != amOrderDeleted &&
        message.Msg() != amOrderChanging) {
        return;
    }
    // The MDI child list is the order the children were opened in, whatever has the focus.
    const QList<QMdiSubWindow*> children = FMdiArea->subWindowList(QMdiArea::CreationOrder);
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        if (message.Msg() == amOrderChanging) {
            SendMessage((*it)->widget(), message.Msg(), message.WParam(), message.LParam());
        } else {
            PostMessage((*it)->widget(), message.Msg(), message.WParam(), message.LParam());
        }
    }
}

}  // namespace platdoc
