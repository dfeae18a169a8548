/*
 * Builds a modal message box from the prompt's kind and button set, runs it and turns the pressed
 * button into a PromptAnswer. The kind picks just the icon, while the button set picks the buttons
 * and is used again for the default button and the fallback answer. Show blocks until the box
 * closes and keeps nothing between calls.
 */
#include "QtPrompt.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>

namespace platdoc {

PromptAnswer QtPrompt::Show(PromptKind kind, PromptButtons buttons, const QString& caption,
                            const QString& text) {
    QMessageBox::Icon icon = QMessageBox::Information;
    switch (kind) {
        case PromptKind::Error:
            icon = QMessageBox::Critical;
            break;
        case PromptKind::Warning:
            icon = QMessageBox::Warning;
            break;
        case PromptKind::Question:
            icon = QMessageBox::Question;
            break;
        case PromptKind::Information:
            break;
    }
    QMessageBox::StandardButtons standard = QMessageBox::Ok;
    switch (buttons) {
        case PromptButtons::Ok:
            standard = QMessageBox::Ok;
            break;
        case PromptButtons::OkCancel:
            standard = QMessageBox::Ok | QMessageBox::Cancel;
            break;
        case PromptButtons::RetryIgnore:
            standard = QMessageBox::Retry | QMessageBox::Ignore;
            break;
        case PromptButtons::YesNo:
            standard = QMessageBox::Yes | QMessageBox::No;
            break;
        case PromptButtons::YesNoCancel:
            standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
            break;
    }
    // With no active window the parent is null and the box stands on its own.
    QMessageBox box(icon, caption, text, standard, QApplication::activeWindow());
    // button() gives null for a button outside the chosen set, so each label is changed only where
    // its button exists.
    if (auto* b = box.button(QMessageBox::Cancel))
        b->setText(QStringLiteral("Отмена"));
    if (auto* b = box.button(QMessageBox::Retry))
        b->setText(QStringLiteral("Повтор"));
    if (auto* b = box.button(QMessageBox::Ignore))
        b->setText(QStringLiteral("Пропустить"));
    if (auto* b = box.button(QMessageBox::Yes))
        b->setText(QStringLiteral("Да"));
    if (auto* b = box.button(QMessageBox::No))
        b->setText(QStringLiteral("Нет"));
    // Enter gives a question's safe answer: nothing is saved, deleted or replaced unasked.
    if (buttons == PromptButtons::YesNo)
        box.setDefaultButton(QMessageBox::No);
    // Wide enough for its whole title, which the frame would cut.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        // A caption 200 pixels wide asks for 320. The zero-height spacer goes into a new last row
        // across all columns, so it widens the box without moving its contents; the layout owns
        // it.
        const int titleWidth = box.fontMetrics().horizontalAdvance(caption) + 120;
        grid->addItem(new QSpacerItem(titleWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    switch (box.exec()) {
        case QMessageBox::Ok:
            return PromptAnswer::Ok;
        case QMessageBox::Retry:
            return PromptAnswer::Retry;
        case QMessageBox::Ignore:
            return PromptAnswer::Ignore;
        case QMessageBox::Yes:
            return PromptAnswer::Yes;
        case QMessageBox::No:
            return PromptAnswer::No;
        // Cancel has no case of its own and comes here, so its answer depends on the button set.
        default:
            return SafeAnswer(buttons);
    }
}

}  // namespace platdoc
