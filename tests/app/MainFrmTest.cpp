/*
 * Drives a real main window through its menu actions, shortcuts and posted messages, then checks
 * what reaches the MDI children, the prompts and the database. One fixture builds a fresh window
 * before each test; the start-up fixture leaves construction to the test, because the constructor
 * itself looks for the data source that the test must register first. Messages and deferred
 * deletions wait in Qt's event queue, so the tests flush it by hand before looking at results.
 * Deletions need a flush that names DeferredDelete, since a plain sendPostedEvents outside an
 * event loop leaves them queued. Prompts and the file chooser are replaced by scripted ones where
 * a test expects them.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QShortcut>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

#include "BankExchangeActions.h"
#include "DateEdit.h"
#include "DateTime.h"
#include "DocPrint.h"
#include "ListP.h"
#include "MainFrm.h"
#include "MdiChildren.h"
#include "ODBCConn.h"
#include "ODBCDataSources.h"
#include "ODBCStmt.h"
#include "PPOnly.h"
#include "PlatDoc.h"
#include "QtTranslations.h"
#include "ScopedDataHome.h"
#include "ScriptedPrompt.h"
#include "StartUp.h"
#include "TestDatabases.h"
#include "TestSchema.h"
#include "WindowHandle.h"
#include "WindowMessage.h"

namespace platdoc {
namespace {

// Every window message any object receives, in arrival order.
class TMessageLog : public QObject {
  public:
    // Receiver is kept for comparison by address; the log neither owns the object nor keeps it
    // alive, so don't dereference it after a child may have closed.
    struct TEntry {
        QObject* Receiver;
        int Msg;
        qintptr WParam;
        qintptr LParam;
    };
    // A filter on the application object sees an event before its receiver does, whichever object
    // that is. The application must therefore exist before a log is created.
    TMessageLog() { QCoreApplication::instance()->installEventFilter(this); }
    // Unhooks while Entries still exists; the QObject destructor would do it only after the
    // members are gone.
    ~TMessageLog() override { QCoreApplication::instance()->removeEventFilter(this); }
    std::vector<TEntry> Entries;

    // Keeps arrival order and repeats, so comparing the result with an expected vector checks the
    // order and the number of deliveries at once.
    std::vector<QObject*> ReceiversOf(int msg) const {
        std::vector<QObject*> receivers;
        for (const TEntry& e : Entries) {
            if (e.Msg == msg) {
                receivers.push_back(e.Receiver);
            }
        }
        return receivers;
    }

  protected:
    // From() gives null for events that are not window messages, and those are passed over.
    // Returning false lets the event go on to its receiver; true would swallow it, and the
    // relaying under test would stop.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (const TWindowMessage* m = TWindowMessage::From(event)) {
            Entries.push_back({watched, m->Msg(), m->WParam(), m->LParam()});
        }
        return false;
    }
};

class TChild : public TRForm {
  public:
    explicit TChild(const QString& caption, bool refuseClose = false) : FRefuseClose(refuseClose) {
        setWindowTitle(caption);
        resize(200, 120);
    }

  protected:
    // A close event arrives already accepted, so doing nothing lets the window close. Ignoring it
    // makes close() return false, which is how a test plays a child that refuses.
    void closeEvent(QCloseEvent* event) override {
        if (FRefuseClose) {
            event->ignore();
        }
    }

  private:
    bool FRefuseClose;
};

// Separators become "-" so that comparing lists also checks the grouping of the items. The & marks
// stay in the texts, so the keyboard letters are compared too.
QStringList Texts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return texts;
}

class MainFrmTest : public ::testing::Test {
  protected:
    void SetUp() override { Main = std::make_unique<TFormMain>(); }
    // The window goes first, and the flush then carries out deletions still queued by it or by the
    // test, so none of them runs in the middle of the next test.
    void TearDown() override {
        Main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Returns the MDI frame, not the form. The TChild is the frame's widget(), and that inner
    // widget is what receives window messages.
    QMdiSubWindow* AddChild(const QString& caption, bool refuseClose = false) {
        return AddMdiChild(Main->MdiArea(), new TChild(caption, refuseClose));
    }

    std::unique_ptr<TFormMain> Main;
};

TEST_F(MainFrmTest, CaptionMenusAndStatusBar) {
    Main->show();
    EXPECT_EQ(Main->windowTitle(), QStringLiteral("Документы первичные"));
    EXPECT_TRUE(Main->isMaximized());
    EXPECT_EQ(MainForm(), Main.get());

    QStringList titles;
    for (QAction* menu : Main->MainMenu1->actions()) {
        titles << menu->text();
    }
    // Whole ordered lists are compared here and below, so adding, renaming or moving a menu item
    // has to be matched in this test.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("&Сеанс"), QStringLiteral("&Окна"),
                                   QStringLiteral("Сп&равка")}));
    const QList<QAction*> top = Main->MainMenu1->actions();
    EXPECT_EQ(Texts(top[0]->menu()),
              (QStringList{QStringLiteral("&Список Платежных поручений"),
                           QStringLiteral("&Реестр платежных поручений"),
                           QStringLiteral("Реквизиты &организации…"), QStringLiteral("-"),
                           QStringLiteral("&Выгрузить в банк…"),
                           QStringLiteral("&Загрузить выписку…"), QStringLiteral("Справочник &БИК"),
                           QStringLiteral("-"), QStringLiteral("Заверш&ение сеанса")}));
    // Ties the menu found by position to the member, because other tests reach the window menu
    // through MMWindows.
    EXPECT_EQ(top[1]->menu(), Main->MMWindows);
    EXPECT_EQ(Texts(Main->MMWindows),
              (QStringList{QStringLiteral("&Расположить"), QStringLiteral("&Каскад")}));
    EXPECT_EQ(Texts(Main->MMWindows->actions()[0]->menu()),
              (QStringList{QStringLiteral("&Вертикально"), QStringLiteral("&Горизонтально")}));
    EXPECT_EQ(Texts(top[2]->menu()), QStringList{QStringLiteral("&Замечания по работе программы")});
    EXPECT_FALSE(Main->N8->isEnabled());

    // Direct children only, so a label nested inside some other status bar widget would not be
    // counted as a panel.
    const QList<QLabel*> panels =
        Main->StatusBar1->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly);
    // An ASSERT, because the lines below index panels 0 to 2 and must not run on a shorter list.
    ASSERT_EQ(panels.size(), 3);
    EXPECT_EQ(panels[0]->width(), 200);
    EXPECT_EQ(panels[1]->width(), 200);
    EXPECT_EQ(panels[2]->width(), 50);
    for (QLabel* panel : panels) {
        EXPECT_TRUE(panel->text().isEmpty());
    }
}

TEST_F(MainFrmTest, ListMenuOpensARussianMdiChildAndPostsItCreateObject) {
    Main->show();
    // Installed before the menu action, so a message sent directly while the list opens would
    // already be in the log when it is checked for being empty.
    TMessageLog log;
    Main->N2->trigger();
    const QList<QMdiSubWindow*> children = Main->MdiArea()->subWindowList();
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children[0]->windowTitle(), QStringLiteral("Список платежных поручений"));
    // The child keeps its own size (wide enough for every column) and opens centred in the
    // frame, or at its left edge when the frame is narrower.
    EXPECT_EQ(children[0]->widget()->height(), 413);
    EXPECT_GE(children[0]->widget()->width(), 400);
    // A subwindow's geometry is measured in the viewport, so its centre can be compared with that
    // of the viewport's own rectangle.
    const QRect area = Main->MdiArea()->viewport()->rect();
    if (children[0]->width() <= area.width()) {
        // One pixel of slack covers integer rounding. In an area 1000 wide the centre is 499; a
        // child 401 wide has its centre at 499 when placed at x 299 and at 500 when placed at x
        // 300.
        EXPECT_LE(std::abs(children[0]->geometry().center().x() - area.center().x()), 1);
    } else {
        EXPECT_EQ(children[0]->x(), 0);
    }
    EXPECT_LE(std::abs(children[0]->geometry().center().y() - area.center().y()), 1);
    EXPECT_EQ(children[0]->systemMenu()->actions().at(0)->text(), QStringLiteral("&Восстановить"));
    EXPECT_TRUE(log.Entries.empty()) << "the message is posted, not sent";

    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(log.ReceiversOf(amCreateObject), std::vector<QObject*>{children[0]->widget()});
}

// A document run that counts its starts and keeps the parameters of the last.
class TCountingRun : public TDocPrint {
  public:
    int Runs = 0;
    QStringList RunParams;

  protected:
    // Replaces the base class's run without calling it, so a test sees the request and its
    // parameters without producing a document.
    void Run() override {
        ++Runs;
        RunParams = Params;
    }
};

// The register is the active list's; without a list the clerk is told to open one.
TEST_F(MainFrmTest, RegisterMenuPrintsForTheActiveList) {
    Main->show();
    {
        // The scripted prompt lives only in this block, so it covers the case with no list open
        // and is gone before the lists are created.
        ScopedScriptedPrompt prompt;
        Main->N3->trigger();
        ASSERT_EQ(prompt->History().size(), 1u);
        EXPECT_EQ(prompt->History()[0].Kind, PromptKind::Error);
    }
    const test::TScopedDataHome home;
    const QString path =
        home.FilePath(QStringLiteral("platdoc/Шаблоны/Реестр платежных поручений.tpl"));
    // Opening a file for writing does not create missing directories, so the path is made first.
    // The template stays empty: TCountingRun::Run does not read it.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Plain pointers taken before each run object is moved into its list. They stay usable because
    // no list is closed before the checks.
    TCountingRun* runs[2] = {};
    for (int i = 0; i < 2; ++i) {
        auto* list = new TListPP;
        list->SetConnectStr(QStringLiteral("DSN=nowhere;"));
        // Gives the lists different start dates, 2020-01-01 for i = 0 and 2020-02-01 for i = 1, so
        // the first run parameter also tells which list was printed.
        list->DateEditStart->SetValue(EncodeDate(2020, i + 1, 1));
        auto run = std::make_unique<TCountingRun>();
        runs[i] = run.get();
        list->SetDocPrint(std::move(run));
        AddMdiChild(Main->MdiArea(), list);
    }
    // The list opened first is made active, so code that simply took the newest list would fail
    // the counts below.
    Main->MdiArea()->setActiveSubWindow(Main->MdiArea()->subWindowList()[0]);
    Main->N3->trigger();
    EXPECT_EQ(runs[0]->Runs, 1);
    EXPECT_EQ(runs[1]->Runs, 0);
    EXPECT_EQ(runs[0]->RunParams.value(0), QStringLiteral("2020-01-01"));
}

TEST_F(MainFrmTest, OrderSavedIsRelayedToEveryChildFromTheLastToTheFirst) {
    QMdiSubWindow* first = AddChild(QStringLiteral("first"));
    QMdiSubWindow* second = AddChild(QStringLiteral("second"));
    QMdiSubWindow* third = AddChild(QStringLiteral("third"));
    Main->MdiArea()->setActiveSubWindow(first);  // the relay follows the list, not the focus
    // The sender is one of the children on purpose: the expected receivers include it, so the
    // relay must not skip the window the message came from.
    const qintptr sender = WindowHandle(second->widget());

    // Created after the children, so messages sent while they were being opened are not logged.
    TMessageLog log;
    PostToMainForm(amOrderSaved, sender, 17);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();  // the relayed copies

    // One delivery to the main window plus one relayed copy for each of the three children.
    ASSERT_EQ(log.Entries.size(), 4u);
    const std::vector<QObject*> expected = {Main.get(), third->widget(), second->widget(),
                                            first->widget()};
    EXPECT_EQ(log.ReceiversOf(amOrderSaved), expected);
    for (const auto& entry : log.Entries) {
        EXPECT_EQ(entry.WParam, sender);
        EXPECT_EQ(entry.LParam, 17);
    }
}

TEST_F(MainFrmTest, OrderSavedWithNoChildIsRelayedToNobodyAndOtherMessagesAreNotRelayed) {
    TMessageLog log;
    PostToMainForm(amOrderSaved, 1, 2);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(log.ReceiversOf(amOrderSaved), std::vector<QObject*>{Main.get()});

    AddChild(QStringLiteral("child"));
    // Drops what was logged while the child was being added, so the count below starts from zero.
    log.Entries.clear();
    PostToMainForm(amCreateObject);
    PostToMainForm(amLoadOrder, 0, 5);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents();
    // Two entries are the main window's own deliveries of the two messages. Relaying either one to
    // the child would raise the count to three or more.
    EXPECT_EQ(log.Entries.size(), 2u);
}

TEST_F(MainFrmTest, WindowMenuListsTheChildrenAndActivatesTheChosenOne) {
    Main->show();
    QMdiSubWindow* first = AddChild(QStringLiteral("Один"));
    QMdiSubWindow* second = AddChild(QStringLiteral("Два"));
    Main->MdiArea()->setActiveSubWindow(second);
    // The child entries are brought up to date on this signal. Emitting it by hand stands in for
    // opening the menu, so no popup has to be shown.
    emit Main->MMWindows->aboutToShow();
    const QStringList expected = {QStringLiteral("&Расположить"), QStringLiteral("&Каскад"),
                                  QStringLiteral("-"), QStringLiteral("&1 Один"),
                                  QStringLiteral("&2 Два")};
    // The sizes must match before items are indexed: 0 and 1 are the fixed entries, 2 is the
    // separator, 3 and 4 are the children in the order they were added.
    ASSERT_EQ(Texts(Main->MMWindows), expected);
    const QList<QAction*> items = Main->MMWindows->actions();
    EXPECT_FALSE(items[3]->isChecked());
    EXPECT_TRUE(items[4]->isChecked());

    items[3]->trigger();
    EXPECT_EQ(Main->MdiArea()->activeSubWindow(), first);

    second->close();
    // Closing only queues the frame's deletion; the flush carries it out before the menu is filled
    // again. With both children gone the separator must vanish as well.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    emit Main->MMWindows->aboutToShow();
    EXPECT_EQ(Texts(Main->MMWindows),
              (QStringList{QStringLiteral("&Расположить"), QStringLiteral("&Каскад")}));
}

// Every item of the menus has a letter of its own in its menu; F10 opens the first menu.
TEST_F(MainFrmTest, MenusAreReachedByKeyboard) {
    // A std::function because the lambda calls itself for submenus. The set of letters belongs to
    // one call, so a letter may be used again in another menu but not twice in the same one.
    std::function<void(const QList<QAction*>&, const QString&)> check =
        [&](const QList<QAction*>& actions, const QString& where) {
            QSet<QChar> letters;
            for (const QAction* action : actions) {
                if (action->isSeparator()) {
                    continue;
                }
                const QString text = action->text();
                const qsizetype amp = text.indexOf(QLatin1Char('&'));
                // Requires a character after the &, otherwise the at() below would read past the
                // end. A failed ASSERT leaves just this level of the recursion; the calling level
                // carries on.
                ASSERT_TRUE(amp >= 0 && amp + 1 < text.size())
                    << (where + " / " + text).toStdString();
                // In "Сп&равка" the & is at index 2, so the letter is "р" at index 3. Lower case
                // makes "&С" and "&с" count as the same key.
                const QChar letter = text.at(amp + 1).toLower();
                EXPECT_FALSE(letters.contains(letter)) << (where + " / " + text).toStdString();
                letters.insert(letter);
                if (action->menu()) {
                    check(action->menu()->actions(), where + " / " + text);
                }
            }
        };
    check(Main->MainMenu1->actions(), QStringLiteral("menu bar"));

    Main->show();
    Main->activateWindow();
    // Key presses reach shortcuts only in an active window, so F10 would be lost if it were sent
    // before activation.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Main.get()));
    QTest::keyClick(Main.get(), Qt::Key_F10);
    EXPECT_EQ(Main->MainMenu1->activeAction(), Main->MainMenu1->actions().value(0));
    QTest::keyClick(Main->MainMenu1, Qt::Key_Escape);
    QTest::keyClick(Main->MainMenu1, Qt::Key_Escape);
}

TEST_F(MainFrmTest, TilingSideBySideAndOneAboveTheOther) {
    Main->show();
    QMdiSubWindow* a = AddChild(QStringLiteral("a"));
    QMdiSubWindow* b = AddChild(QStringLiteral("b"));
    QMdiSubWindow* c = AddChild(QStringLiteral("c"));
    QMdiSubWindow* minimized = AddChild(QStringLiteral("minimized"));
    // One child minimized and one maximized: tiling has to leave the first alone and restore the
    // second. The minimized child gets no share of the area, hence the division by three and not
    // four.
    minimized->showMinimized();
    b->showMaximized();
    Main->MdiArea()->setActiveSubWindow(b);
    const QSize area = Main->MdiArea()->viewport()->size();
    const int third = area.width() / 3;

    Main->MMVertical->trigger();
    EXPECT_EQ(Main->TileMode(), tbVertical);
    EXPECT_FALSE(b->isMaximized());
    EXPECT_TRUE(minimized->isMinimized()) << "a minimized child stays where it is";
    // The active child first, then the others as they were last active.
    EXPECT_EQ(b->geometry(), QRect(0, 0, third, area.height()));
    // Which of the two comes next depends on earlier activation, so they are sorted by left edge
    // and only the resulting columns are checked.
    std::vector<QRect> rest = {a->geometry(), c->geometry()};
    std::sort(rest.begin(), rest.end(),
              [](const QRect& l, const QRect& r) { return l.x() < r.x(); });
    EXPECT_EQ(rest[0], QRect(third, 0, third, area.height()));
    // The last column takes what integer division leaves over. With an area 1000 wide a third is
    // 333, so this column starts at 666 and is 334 wide.
    EXPECT_EQ(rest[1], QRect(2 * third, 0, area.width() - 2 * third, area.height()));

    Main->MMHorisontal->trigger();
    EXPECT_EQ(Main->TileMode(), tbHorizontal);
    const int row = area.height() / 3;
    EXPECT_EQ(b->geometry(), QRect(0, 0, area.width(), row));
    // The rows must fill the area to the pixel. At height 700 a row is 233 and three rows make
    // 699, so one of the rows below the active child has to take the spare pixel.
    int covered = 0;
    for (QMdiSubWindow* w : {a, b, c}) {
        EXPECT_EQ(w->width(), area.width());
        covered += w->height();
    }
    EXPECT_EQ(covered, area.height());
}

TEST_F(MainFrmTest, CascadeStaggersTheChildren) {
    Main->show();
    QMdiSubWindow* a = AddChild(QStringLiteral("a"));
    QMdiSubWindow* b = AddChild(QStringLiteral("b"));
    // Tiling first leaves both children at full height, so the height check below proves that
    // cascading resizes them and doesn't just move them.
    Main->MMVertical->trigger();
    Main->MMCascade->trigger();
    // Each next child a step right and down, no longer full height as the tiling left them.
    const QPoint step = b->pos() - a->pos();
    // Either child may be in front, so the step may be (30, 30) or (-30, -30); both give 900. The
    // product is zero or negative if the step misses one axis or goes right and up.
    EXPECT_GT(step.x() * step.y(), 0) << step.x() << "," << step.y();
    EXPECT_LT(a->height(), Main->MdiArea()->viewport()->height());
}

// Tiling and cascading never squeeze an order window (its frame holds it whole; the area
// scrolls instead) nor the list below its usable size.
TEST_F(MainFrmTest, ArrangingKeepsOrderWindowsWholeAndTheListUsable) {
    ScopedScriptedPrompt prompt;  // the test program has no print template
    Main->show();
    auto* order = new TFormPPOnly;
    QMdiSubWindow* orderFrame = AddMdiChild(Main->MdiArea(), order);
    auto* list = new TListPP;
    QMdiSubWindow* listFrame = AddMdiChild(Main->MdiArea(), list);
    AddChild(QStringLiteral("a"));
    AddChild(QStringLiteral("b"));
    // Taken once, before any arranging, so all three modes are held to the same size and a small
    // loss in each could not add up unnoticed.
    const QSize orderSize = order->size();
    for (QAction* arrange : {Main->MMVertical, Main->MMHorisontal, Main->MMCascade}) {
        arrange->trigger();
        // Lets queued layout and resize events run, so the sizes read below are the final ones.
        QCoreApplication::processEvents();
        const QString name = arrange->text();
        EXPECT_EQ(order->size(), orderSize) << name.toStdString();
        EXPECT_GE(orderFrame->contentsRect().width(), orderSize.width()) << name.toStdString();
        EXPECT_GE(orderFrame->contentsRect().height(), orderSize.height()) << name.toStdString();
        // The list may shrink, unlike the order window, but not below its own minimum size.
        EXPECT_GE(listFrame->contentsRect().width(), list->minimumWidth()) << name.toStdString();
        EXPECT_GE(listFrame->contentsRect().height(), list->minimumHeight()) << name.toStdString();
    }
}

// Ctrl+F4 closes the active child and Ctrl+F6 goes to the next, as their system menus say.
TEST_F(MainFrmTest, CtrlF4ClosesTheActiveChildAndCtrlF6GoesToTheNext) {
    Main->show();
    // A QPointer turns null when its frame is deleted, so the test can ask about a closed child
    // without touching freed memory.
    QPointer<QMdiSubWindow> a = AddChild(QStringLiteral("a"));
    QPointer<QMdiSubWindow> b = AddChild(QStringLiteral("b"));
    Main->MdiArea()->setActiveSubWindow(a);
    auto shortcut = [this](const QKeySequence& keys) {
        for (QShortcut* s : Main->findChildren<QShortcut*>()) {
            if (s->key() == keys) {
                return s;
            }
        }
        // The cast gives both return statements the same type; a bare nullptr would break the
        // deduction of the lambda's return type.
        return static_cast<QShortcut*>(nullptr);
    };
    QShortcut* next = shortcut(QKeySequence(Qt::CTRL | Qt::Key_F6));
    QShortcut* close = shortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    ASSERT_NE(next, nullptr);
    ASSERT_NE(close, nullptr);
    // Emitting the signal directly checks what the shortcut does without depending on keyboard
    // focus.
    emit next->activated();
    EXPECT_EQ(Main->MdiArea()->activeSubWindow(), b);
    emit close->activated();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(b.isNull());
    EXPECT_FALSE(a.isNull());
}

TEST_F(MainFrmTest, EndingTheSessionClosesEveryChildThenTheWindow) {
    Main->show();
    QPointer<QMdiSubWindow> a = AddChild(QStringLiteral("a"));
    QPointer<QMdiSubWindow> b = AddChild(QStringLiteral("b"));
    int closed = 0;
    QObject::connect(Main.get(), &TFormMain::Closed, [&closed] { ++closed; });

    Main->N5->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(b.isNull());
    EXPECT_FALSE(Main->isVisible());
    EXPECT_EQ(closed, 1);
}

TEST_F(MainFrmTest, AChildThatRefusesToCloseKeepsTheMainWindowOpen) {
    Main->show();
    QPointer<QMdiSubWindow> stubborn = AddChild(QStringLiteral("stubborn"), true);
    int closed = 0;
    QObject::connect(Main.get(), &TFormMain::Closed, [&closed] { ++closed; });

    // close() returns false because the child ignored its close event; the main window must then
    // stay visible and not emit Closed.
    EXPECT_FALSE(Main->close());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(stubborn.isNull());
    EXPECT_TRUE(Main->isVisible());
    EXPECT_EQ(closed, 0);
}

// Ending the session asks about unsaved orders before anything closes: Отмена there leaves every
// window open, the list opened before the order included.
TEST_F(MainFrmTest, CancellingTheUnsavedOrdersQuestionKeepsEveryWindow) {
    test::TTestSchema db(test::DatabaseKinds().front());
    db.CreatePlatechky();
    ScopedScriptedPrompt prompt;
    Main->show();
    // One window is opened before the order and another after it. Whichever way the windows are
    // walked when closing, one that closed them as it went would lose a window before reaching the
    // question.
    QPointer<QMdiSubWindow> before = AddChild(QStringLiteral("список"));
    auto* order = new TFormPPOnly;
    order->SetConnectStr(db.ConnectionString());
    QPointer<QMdiSubWindow> frame = AddMdiChild(Main->MdiArea(), order);
    // Posted messages arrive in the order they were posted, so the form is set up before it starts
    // a new order. The text is typed after the flush, which makes it an unsaved edit of that
    // order.
    PostMessage(order, amCreateObject);
    PostMessage(order, amNewOrder);
    QCoreApplication::sendPostedEvents();
    order->mmNaznPlat->setPlainText(QStringLiteral("не сохранено"));
    QPointer<QMdiSubWindow> after = AddChild(QStringLiteral("после"));

    // Forgets prompts raised while the windows were opening, so the count of one below refers to
    // the question about saving.
    prompt->Clear();
    prompt->Answer(PromptAnswer::Cancel);
    Main->N5->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(prompt->History().size(), 1u);
    EXPECT_EQ(prompt->History()[0].Text,
              QStringLiteral("Сохранить изменения в платежном поручении?"));
    EXPECT_FALSE(before.isNull());
    EXPECT_FALSE(frame.isNull());
    EXPECT_FALSE(after.isNull());
    EXPECT_TRUE(Main->isVisible());

    // The edit is still unsaved after the cancelled attempt, so the question comes up again.
    // Answering No discards the edit, and now everything closes.
    prompt->Answer(PromptAnswer::No);
    Main->N5->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(before.isNull());
    EXPECT_TRUE(frame.isNull());
    EXPECT_TRUE(after.isNull());
    EXPECT_FALSE(Main->isVisible());
}

// unixODBC finds the user's odbc.ini through the password database, not HOME; ODBCINI points it
// into the test program's own HOME so the real list is never read or changed.
class TOdbcIniInTestHome : public ::testing::Environment {
  public:
    void SetUp() override {
        // The last argument, 1, overwrites a value inherited from the shell; with 0 an existing
        // ODBCINI would win.
        setenv("ODBCINI",
               (QDir::homePath() + QStringLiteral("/.odbc.ini")).toLocal8Bit().constData(), 1);
    }
};
// Initialising this constant registers the environment before any test runs. GoogleTest takes
// ownership of the object, so it must not be deleted here.
const auto* const kOdbcIniInTestHome = ::testing::AddGlobalTestEnvironment(new TOdbcIniInTestHome);

// Creating the main window runs start-up against the driver manager's real lists (in the test
// program's own HOME); no database file lies beside the test program.
class MainFrmStartUpTest : public ::testing::Test {
  protected:
    // Starts from a known state: no user name or password taken from the shell, and no entry left
    // behind by a run that was cut short.
    void SetUp() override {
        unsetenv("PLATDOC_UID");
        unsetenv("PLATDOC_PWD");
        RemoveDemoDataSource();
    }
    void TearDown() override { RemoveDemoDataSource(); }
    // Builds the attribute list in the driver manager's form: each string ends with a NUL and one
    // more NUL ends the list. A Database attribute gives "DSN=name", NUL, "Database=path", NUL,
    // NUL. The caller must therefore end every attribute in more with its own NUL, or pass it
    // empty.
    static bool ConfigDemoDataSource(TDataSourceRequest request, const QByteArray& more) {
        return TODBCDataSourceRegistry().ConfigDataSource(
            request, QStringLiteral("SQLite3"),
            "DSN=" + DemoDataSourceName().toUtf8() + '\0' + more + '\0');
    }
    // The result is ignored because having no such entry is the ordinary case.
    static void RemoveDemoDataSource() { ConfigDemoDataSource(drRemoveDsn, QByteArray()); }
    // As a fixture member it exists before the test body creates a TFormMain, so it also records
    // prompts raised by the window's constructor.
    ScopedScriptedPrompt Prompt;
};

TEST_F(MainFrmStartUpTest, RegisteredDataSourceGivesTheConnectionString) {
    // The registered SQLite database must exist; an empty file is an empty database.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("accdemo.db"));
    // The temporary QFile closes at the end of the statement and leaves a file of zero length
    // behind.
    ASSERT_TRUE(QFile(path).open(QIODevice::WriteOnly));
    ASSERT_TRUE(ConfigDemoDataSource(drAddDsn, "Database=" + path.toUtf8() + QByteArray(1, '\0')));
    TFormMain main;
    const QString expected =
        QStringLiteral("DSN=Платежное поручение - Demo;APP=Платежные поручения;");
    EXPECT_EQ(main.ConnectStr(), expected);
    EXPECT_EQ(main.Conn->ConnectionString(), expected);
    EXPECT_FALSE(main.Conn->Connected()) << "the main window never connects";
    EXPECT_TRUE(Prompt->History().empty());
}

// A database written by a newer program is refused at start, untouched: the windows open empty
// as without a data source.
TEST_F(MainFrmStartUpTest, ADatabaseNewerThanTheProgramIsNotHandedToTheWindows) {
    test::TempSqliteDatabase db;
    // Needs the sqlite3 command-line tool on the PATH. If it can't be started, execute() returns a
    // nonzero code and the test stops here.
    ASSERT_EQ(QProcess::execute(QStringLiteral("sqlite3"),
                                {db.Path(), QStringLiteral("CREATE TABLE Platechky (id INTEGER); "
                                                           "PRAGMA user_version = 99;")}),
              0);
    ASSERT_TRUE(ConfigDemoDataSource(drAddDsn, "Database=" + db.Path().toUtf8() + '\0'));
    TFormMain main;
    EXPECT_TRUE(main.ConnectStr().isEmpty());
    ASSERT_EQ(Prompt->History().size(), 1u);
    EXPECT_EQ(Prompt->History()[0].Kind, PromptKind::Error);
    EXPECT_TRUE(Prompt->History()[0].Text.contains(QStringLiteral("версия базы 99")))
        << Prompt->History()[0].Text.toStdString();
    // No backup copy beside the database shows that the refusal came before any work on the file
    // began.
    EXPECT_TRUE(QDir(db.Directory()).entryList({QStringLiteral("*.bak-*")}).isEmpty());
}

// The session menu's exchange with the bank: the export takes the active list's range, the
// statement marks the order and the open list shows it.
TEST_F(MainFrmStartUpTest, SessionMenuExportsTheListsRangeAndReadsTheStatement) {
    test::TTestSchema db(QStringLiteral("SQLite"));
    db.CreatePlatechky();
    const QString text = db.ConnectionString();
    // Cuts the file path out of the connection string; 9 is the length of "Database=". In
    // "Driver=X;Database=/tmp/a.db;" the key is at 9, so the path starts at 18 and runs for 9
    // characters up to the semicolon at 27.
    const int start = text.indexOf(QStringLiteral("Database=")) + 9;
    const QString path = text.mid(start, text.indexOf(QLatin1Char(';'), start) - start);
    ASSERT_TRUE(ConfigDemoDataSource(drAddDsn, "Database=" + path.toUtf8() + '\0'));
    {
        TPlatDocOne doc(db.ConnectionString());
        doc.PlatNum().SetValue(QStringLiteral("5"));
        doc.PlatDate().SetValue(EncodeDate(2020, 1, 10));
        doc.summa().SetValue(QStringLiteral("10"));
        doc.description().SetValue(QStringLiteral("Оплата"));
        doc.Insert(-1);
    }
    TFormMain main;
    ASSERT_FALSE(main.ConnectStr().isEmpty());
    main.MMExport->trigger();
    ASSERT_EQ(Prompt->History().size(), 1u);
    EXPECT_TRUE(Prompt->History()[0].Text.startsWith(QStringLiteral("Откройте список")));

    QTemporaryDir dir;
    QString chosen = dir.filePath(QStringLiteral("to_bank.txt"));
    const TFileChooser saved = FileChooser();
    // The replacement holds chosen by reference, so assigning to chosen later makes the same
    // chooser return the statement file instead of the export file.
    FileChooser() = [&chosen](QWidget*, bool, const QString&, const QString&, const QString&) {
        return chosen;
    };
    main.N2Click();
    // The orders of 2020 are outside the month a new list opens on.
    qobject_cast<TListPP*>(main.MdiArea()->subWindowList().value(0)->widget())
        ->DateEditStart->SetValue(EncodeDate(2020, 1, 1));
    QCoreApplication::sendPostedEvents();
    Prompt->Clear();
    Prompt->Answer(PromptAnswer::Yes);  // the order has no requisites: written anyway
    Prompt->Answer(PromptAnswer::Yes);  // and no signatures
    main.MMExport->trigger();
    EXPECT_TRUE(QFile::exists(chosen));

    QFile statement(dir.filePath(QStringLiteral("statement.txt")));
    ASSERT_TRUE(statement.open(QIODevice::WriteOnly));
    // Number, date, sum and the empty payer account repeat the order inserted above, so the
    // statement can be matched to it. The debit date is the new information that should mark the
    // order as executed.
    statement.write(QStringLiteral("1CClientBankExchange\r\nКодировка=UTF8\r\n"
                                   "СекцияДокумент=Платежное поручение\r\nНомер=5\r\n"
                                   "Дата=10.01.2020\r\nСумма=10.00\r\nПлательщикСчет=\r\n"
                                   "ДатаСписано=13.01.2020\r\nКонецДокумента\r\nКонецФайла\r\n")
                        .toUtf8());
    // Closing writes out the buffered text; until then the program could read an incomplete file.
    statement.close();
    chosen = statement.fileName();
    main.MMStatement->trigger();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(db.Column(QStringLiteral("SELECT Status_bank FROM Platechky")),
              QStringList{QStringLiteral("Исполнено")});
    auto* list = qobject_cast<TListPP*>(main.MdiArea()->subWindowList().value(0)->widget());
    ASSERT_NE(list, nullptr);
    // Looks at the list's own result set, not the table. Without a fresh read it would still hold
    // the row as it was before the statement.
    EXPECT_EQ(
        list->PlatDocList()->ReadStatement()->FieldByName(QStringLiteral("Состояние"))->AsString(),
        QStringLiteral("Исполнено"))
        << "the open list was read again";
    // The replacement refers to a local variable of this test, so it must not stay installed after
    // the test ends.
    FileChooser() = saved;
}

TEST_F(MainFrmStartUpTest, WithoutDataSourceAndFileTheWindowOpensWithNoConnectionString) {
    TFormMain main;
    ASSERT_EQ(Prompt->History().size(), 1u);
    EXPECT_EQ(Prompt->History()[0].Kind, PromptKind::Error);
    EXPECT_EQ(Prompt->History()[0].Text, QStringLiteral("Не найдены источник и база данных!"));
    EXPECT_TRUE(main.ConnectStr().isEmpty());

    main.show();
    main.N2->trigger();
    EXPECT_EQ(main.MdiArea()->subWindowList().size(), 1) << "a list window still opens";
}

// Qt's standard buttons speak Russian once the toolkit's translations are installed.
TEST(QtTranslations, StandardButtonsSpeakRussian) {
    ASSERT_TRUE(InstallQtRussianTranslations());
    QDialogButtonBox box(QDialogButtonBox::Yes | QDialogButtonBox::No | QDialogButtonBox::Cancel);
    // The & marking the keyboard letter is removed first, so the comparison is of the word alone.
    EXPECT_EQ(box.button(QDialogButtonBox::Yes)->text().remove(QLatin1Char('&')),
              QStringLiteral("Да"));
    EXPECT_EQ(box.button(QDialogButtonBox::Cancel)->text().remove(QLatin1Char('&')),
              QStringLiteral("Отмена"));
}

}  // namespace
}  // namespace platdoc
