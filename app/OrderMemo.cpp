/*
 * Measures what the text would become before a key, a paste or an input-method commit reaches
 * QPlainTextEdit. The event is passed on only when the result fits. LengthWith is the shared
 * measure, and a limit of 0 switches each of the checks off.
 */
#include "OrderMemo.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

namespace platdoc {

int TOrderMemo::LengthWith(const QString& inserted) const {
    const QTextCursor cursor = textCursor();
    // The insertion replaces the selection: 10 characters with 4 of them selected and 3 inserted
    // make 9.
    const int selected = cursor.selectionEnd() - cursor.selectionStart();
    // The document counts a line break as one character, as the plain text does.
    return static_cast<int>(toPlainText().size()) - selected + static_cast<int>(inserted.size());
}

void TOrderMemo::keyPressEvent(QKeyEvent* event) {
    QString typed = event->text();
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        typed = QStringLiteral("\n");
    }
    // Keys that insert nothing, such as the arrows or Backspace, must pass even when the text is
    // already over the limit.
    const bool inserts =
        typed == QLatin1String("\n") || (!typed.isEmpty() && typed.at(0).isPrint());
    if (FMaxLength > 0 && inserts && !isReadOnly() && LengthWith(typed) > FMaxLength) {
        QApplication::beep();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void TOrderMemo::insertFromMimeData(const QMimeData* source) {
    if (FMaxLength > 0 && source && source->hasText()) {
        const int length = LengthWith(source->text());
        if (length > FMaxLength) {
            if (OnRefused) {
                OnRefused(length);
            }
            return;
        }
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void TOrderMemo::inputMethodEvent(QInputMethodEvent* event) {
    if (FMaxLength > 0 && !event->commitString().isEmpty() &&
        LengthWith(event->commitString()) > FMaxLength) {
        QApplication::beep();
        event->accept();
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

}  // namespace platdoc
