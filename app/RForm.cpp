#include "RForm.h"

#include <QAction>
#include <QMdiSubWindow>
#include <QMenu>
#include <iterator>

#include "DateEdit.h"
#include "Prompt.h"
#include "WindowMessage.h"

namespace platdoc {

namespace {

// Texts of the system menu by position; empty where the Windows menu has a separator.
const QString kSystemMenuTexts[] = {
    QStringLiteral("&Восстановить"),
    QStringLiteral("&Переместить"),
    QStringLiteral("Раз&мер"),
    QStringLiteral("&Свернуть"),
    QStringLiteral("&Увеличить"),
    QString(),
    QStringLiteral("&Закрыть         Ctrl+F4"),
    QString(),
    QStringLiteral("&Следующее         Ctrl+F6"),
};

const char* const kTranslatedProperty = "platdocSystemMenuTranslated";

}  // namespace

TRForm::TRForm(QWidget* owner) : QWidget(owner) {}

QFont TRForm::FormFont(const QFont& base) {
    QFont font = base;
    font.setFamilies({QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setPixelSize(11);
    return font;
}

void TRForm::ShowInvalidDates(TCustomDateEdit* edit, const QString& caption) {
    edit->OnInvalidDate = [edit, caption](const QString& message) {
        ShowError(caption, QStringLiteral("%1: %2").arg(message, edit->text()));
    };
}

void TRForm::SetSystemMenuTexts(QMenu* menu) {
    if (!menu) {
        return;
    }
    // The only checkable item of QMdiSubWindow's menu is its "stay on top" toggle, which the
    // Windows menu does not have and which would shift every later position by one.
    for (QAction* action : menu->actions()) {
        if (action->isCheckable()) {
            menu->removeAction(action);
        }
    }
    const QList<QAction*> actions = menu->actions();
    const int count = static_cast<int>(std::size(kSystemMenuTexts));
    for (int position = 0; position < count && position < actions.size(); ++position) {
        QAction* action = actions[position];
        if (kSystemMenuTexts[position].isEmpty() || action->isSeparator()) {
            continue;
        }
        action->setText(kSystemMenuTexts[position]);
        // The text already names the key; Qt would show the action's shortcut a second time.
        action->setShortcutVisibleInContextMenu(false);
    }
}

bool TRForm::event(QEvent* event) {
    if (const TWindowMessage* message = TWindowMessage::From(event)) {
        MessageReceived(*message);
        return true;
    }
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        TranslateSubWindowMenu();
    }
    return QWidget::event(event);
}

void TRForm::MessageReceived(const TWindowMessage&) {}

void TRForm::TranslateSubWindowMenu() {
    auto* subWindow = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!subWindow || !subWindow->systemMenu()) {
        return;
    }
    QMenu* menu = subWindow->systemMenu();
    if (menu->property(kTranslatedProperty).toBool()) {
        return;
    }
    SetSystemMenuTexts(menu);
    menu->setProperty(kTranslatedProperty, true);
}

}  // namespace platdoc
