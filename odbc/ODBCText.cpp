/*
 * Shows a field's value without caching it: DisplayText() reads it from the statement again at
 * each paint and each auto-size. SetODBCStatement() registers the control with the statement,
 * whose later ODBCNotify() calls lead to Changed(), which resizes if asked and schedules a
 * repaint. Both sides know of the link, so it ends either through this control letting go or
 * through the statement's ncDestroying notice.
 */
#include "ODBCText.h"

#include "ODBCAccessible.h"

#include <QPainter>

#include "Exceptions.h"
#include "ODBCStmt.h"

namespace platdoc {

TODBCText::TODBCText(QWidget* parent) : QLabel(parent) {
    resize(40, 13);
    InstallODBCAccessibility();
}

TODBCText::~TODBCText() {
    try {
        // Unlinks first, so the statement is not left notifying a destroyed control. An exception
        // leaving a destructor would end the program, hence the catch-all.
        SetODBCStatement(nullptr);
    } catch (...) {
    }
}

void TODBCText::SetODBCStatement(TODBCStatement* statement) {
    if (statement == FStatement) {
        return;
    }
    bool wasActive = false;
    if (FStatement) {
        TODBCStatement* old = FStatement;
        wasActive = old->Active();
        // Cleared before RemoveLink(), so the control already holds no statement if that call
        // throws or calls back.
        FStatement = nullptr;
        old->RemoveLink(this);
    }
    FStatement = statement;
    if (statement) {
        statement->AddLink(this, 1);
    }
    // wasActive covers leaving an open statement: the old value must vanish even when the new
    // statement is null or closed.
    if (wasActive || (statement && statement->Active())) {
        Changed();
    }
}

void TODBCText::SetODBCFieldName(const QString& name) {
    if (name == FFieldName) {
        return;
    }
    FFieldName = name;
    if (FStatement && FStatement->Active()) {
        Changed();
    }
}

void TODBCText::SetColor(const QColor& value) {
    FColor = value;
    update();
}

void TODBCText::SetTransparent(bool value) {
    FTransparent = value;
    update();
}

void TODBCText::SetAutoSize(bool value) {
    FAutoSize = value;
    Changed();
}

QString TODBCText::DisplayText() const {
    // Eof alone leaves the current row in place (after Last(), or Next() on the last row): its
    // value still shows; only an empty result (Bof and Eof) shows nothing.
    if (!FStatement || !FStatement->Active() || FFieldName.isEmpty() ||
        (FStatement->Bof() && FStatement->Eof()) || FStatement->ActualRowCount() <= 0) {
        return {};
    }
    const TODBCField* field = FStatement->FieldByName(FFieldName);
    return field->IsNull() ? QString() : field->AsString();
}

void TODBCText::ODBCNotify(TODBCStatement*, TODBCNotifyCode code, int) {
    switch (code) {
        case ncOpened:
        case ncClosed:
        case ncFirst:
        case ncLast:
        case ncMoved:
            Changed();
            break;
        case ncDestroying:
            FStatement = nullptr;  // the statement forgets its links itself
            update();
            break;
        default:
            break;
    }
}

void TODBCText::Changed() {
    if (FAutoSize) {
        QString text;
        try {
            // A failed lookup leaves the text empty, which keeps the field error out of the
            // setters and the statement's notification.
            text = DisplayText();
        } catch (const Exception&) {
        }
        const QSize size = fontMetrics().size(Qt::TextSingleLine, text);
        // The margin counts on both sides, matching the inset in paintEvent(): a 50 by 13 text
        // with margin 2 gives 54 by 17.
        resize(size.width() + 2 * margin(), size.height() + 2 * margin());
    }
    update();
}

void TODBCText::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (!FTransparent) {
        painter.fillRect(rect(), FColor);
    }
    QString text;
    try {
        text = DisplayText();
    } catch (const Exception&) {
        // An unknown field name paints nothing; DisplayText() reports it to callers.
    }
    painter.setPen(palette().color(foregroundRole()));
    painter.setFont(font());
    int flags = int(alignment());
    if (wordWrap()) {
        flags |= Qt::TextWordWrap;
    }
    painter.drawText(contentsRect().adjusted(margin(), margin(), -margin(), -margin()), flags,
                     text);
}

}  // namespace platdoc
