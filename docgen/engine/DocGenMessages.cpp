/*
 * Wraps the generator's message codes in Qt events and delivers them at once or through the queue.
 * The code becomes the event type, and the sender kind decides which typed accessor yields lParam.
 * NotifyText builds on SendWPM: it lends the host a string object and returns whatever the handler
 * left there.
 */
#include "DocGenMessages.h"

namespace platdoc {

// The codes start at 0x7EA (2026), above QEvent::User (1000), so they do not collide with Qt's
// built-in event types.
TWPMEvent::TWPMEvent(TWPMessage message, qintptr wParam, void* lParam, TWPMSender kind)
    : QEvent(static_cast<QEvent::Type>(message)), FWParam(wParam), FLParam(lParam), FKind(kind) {}

TStrObj* TWPMEvent::StrObj() const {
    const auto message = Message();
    if (message == WPM_TEXTSET || message == WPM_HEADERSET || message == WPM_FOOTERSET) {
        return reinterpret_cast<TStrObj*>(FWParam);
    }
    return nullptr;
}

TSheet* TWPMEvent::SenderWorkPlace() const {
    return FKind == TWPMSender::WorkPlace ? static_cast<TSheet*>(FLParam) : nullptr;
}
TSheetLabel* TWPMEvent::SenderLabel() const {
    return FKind == TWPMSender::Label ? static_cast<TSheetLabel*>(FLParam) : nullptr;
}
TSheetTable* TWPMEvent::SenderTable() const {
    return FKind == TWPMSender::Table ? static_cast<TSheetTable*>(FLParam) : nullptr;
}
TBrixCell* TWPMEvent::SenderCell() const {
    return FKind == TWPMSender::Cell ? static_cast<TBrixCell*>(FLParam) : nullptr;
}

bool IsWPMEvent(const QEvent* event) {
    return event && event->type() >= static_cast<QEvent::Type>(WPM_PRINT) &&
           event->type() <= static_cast<QEvent::Type>(WPM_PROGRESSEND);
}

bool SendWPM(QObject* target, TWPMessage message, qintptr wParam, void* lParam, TWPMSender kind) {
    if (!target) {
        return false;
    }
    TWPMEvent event(message, wParam, lParam, kind);
    return QCoreApplication::sendEvent(target, &event);
}

void PostWPM(QObject* target, TWPMessage message, qintptr wParam, void* lParam, TWPMSender kind) {
    if (target) {
        // Allocated on the heap because Qt's queue takes ownership and deletes it after delivery.
        // Objects behind wParam and lParam must live until then.
        QCoreApplication::postEvent(target, new TWPMEvent(message, wParam, lParam, kind));
    }
}

QString NotifyText(QObject* host, TWPMessage message, const QString& text, void* sender,
                   TWPMSender kind) {
    if (!host) {
        return text;
    }
    // A local object is enough here, since sendEvent returns only after the handlers have run.
    TStrObj holder(text);
    SendWPM(host, message, reinterpret_cast<qintptr>(&holder), sender, kind);
    return holder.Str;
}

}  // namespace platdoc
