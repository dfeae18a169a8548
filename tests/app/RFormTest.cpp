/*
 * Checks that an MDI child's system menu gets Russian texts by position while the actions behind
 * them go on working. One test reads the menu of a real subwindow and triggers its entries; the
 * other passes a hand-made menu straight to the renaming function. Both compare through one helper
 * that flattens a menu to a string list, so texts, order and separators are checked together.
 */
#include <gtest/gtest.h>
#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>

#include "RForm.h"

namespace platdoc {
namespace {

// A separator becomes "-", so its place takes part in the comparison as a text does.
QStringList Texts(const QMenu* menu) {
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    return texts;
}

TEST(RFormTest, MdiChildSystemMenuIsRussianAndKeepsItsCommands) {
    QMdiArea area;
    area.resize(640, 480);
    area.show();
    auto* form = new TRForm;
    form->resize(200, 100);
    // The subwindow takes ownership of the form and the area that of the subwindow, so the form
    // needs no delete.
    QMdiSubWindow* subWindow = area.addSubWindow(form);
    subWindow->show();

    QMenu* menu = subWindow->systemMenu();
    ASSERT_NE(menu, nullptr);
    const QStringList expected = {
        QStringLiteral("&Восстановить"),
        QStringLiteral("&Переместить"),
        QStringLiteral("Раз&мер"),
        QStringLiteral("&Свернуть"),
        QStringLiteral("&Увеличить"),
        QStringLiteral("-"),
        QStringLiteral("&Закрыть         Ctrl+F4"),
    };
    EXPECT_EQ(Texts(menu), expected);

    // Showing again must not strip or rename anything twice.
    form->hide();
    form->show();
    EXPECT_EQ(Texts(menu), expected);

    // Places count the separator too: it is at 5, so the closing command is at 6.
    QAction* close = menu->actions().at(6);
    EXPECT_EQ(close->shortcut(), QKeySequence(QKeySequence::Close)) << "Ctrl+F4 still closes";
    EXPECT_FALSE(close->isShortcutVisibleInContextMenu()) << "the key is in the text already";

    // Maximizing comes before restoring, since restoring shows only on a maximized window; closing
    // is last because it hides the subwindow.
    menu->actions().at(4)->trigger();
    EXPECT_TRUE(subWindow->isMaximized());
    menu->actions().at(0)->trigger();
    EXPECT_FALSE(subWindow->isMaximized());
    menu->actions().at(3)->trigger();
    EXPECT_TRUE(subWindow->isMinimized());
    close->trigger();
    EXPECT_FALSE(subWindow->isVisible());
}

TEST(RFormTest, SystemMenuTextsGoByPositionPastSeparatorsAndUntitledPlaces) {
    QMenu menu;
    for (const char* text :
         {"Restore", "-", "Size", "Minimize", "Maximize", "Five", "Close", "Seven", "Next"}) {
        if (QByteArray(text) == "-") {
            menu.addSeparator();  // at a place that has a text: stays a separator
        } else {
            menu.addAction(QString::fromLatin1(text));
        }
    }
    bool closed = false;
    // Connected before the renaming, so the later trigger shows that the same action object is
    // still there.
    QObject::connect(menu.actions().at(6), &QAction::triggered, [&closed] { closed = true; });

    TRForm::SetSystemMenuTexts(&menu);
    const QStringList expected = {
        QStringLiteral("&Восстановить"),
        QStringLiteral("-"),
        QStringLiteral("Раз&мер"),
        QStringLiteral("&Свернуть"),
        QStringLiteral("&Увеличить"),
        QStringLiteral("Five"),  // places 5 and 7 are the Windows menu's separators
        QStringLiteral("&Закрыть         Ctrl+F4"),
        QStringLiteral("Seven"),
        QStringLiteral("&Следующее         Ctrl+F6"),
    };
    EXPECT_EQ(Texts(&menu), expected);
    menu.actions().at(6)->trigger();
    EXPECT_TRUE(closed) << "renaming keeps the command";

    // A null menu has to be accepted; returning without a crash is the whole check.
    TRForm::SetSystemMenuTexts(nullptr);
}

}  // namespace
}  // namespace platdoc
