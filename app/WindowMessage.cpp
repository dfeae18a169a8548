/*
 * Carries numbered window messages over Qt's event system. Posting and sending build the same
 * event, whose constructor looks up the type for its number. That lookup reserves the number with
 * Qt on first use and throws when it cannot, so a bad number fails in the sender, before anything
 * is queued or delivered.
 */
#include "WindowMessage.h"

#include <QCoreApplication>
#include <QHash>

#include "Exceptions.h"

namespace platdoc {

TWindowMessage::TWindowMessage(int msg, qintptr wParam, qintptr lParam)
    : QEvent(EventType(msg)), FMsg(msg), FWParam(wParam), FLParam(lParam) {}

QEvent::Type TWindowMessage::EventType(int msg) {
    // Qt would answer a second request for the same hint with another number, so the first answer
    // is kept: 1324 stays 1000 + 1324 = 2324.
    static QHash<int, QEvent::Type> reserved;
    auto found = reserved.constFind(msg);
    if (found != reserved.constEnd()) {
        return *found;
    }
    const int wanted = QEvent::User + msg;
    if (msg < 0 || wanted > QEvent::MaxUser) {
        throw Exception(QStringLiteral("Недопустимый номер сообщения окна: %1").arg(msg));
    }
    // registerEventType hands the hint back only while no one else holds it; anything else
    // would make two kinds of events indistinguishable.
    const int got = QEvent::registerEventType(wanted);
    if (got != wanted) {
        throw Exception(QStringLiteral("Тип события сообщения %1 уже занят").arg(msg));
    }
    const auto type = static_cast<QEvent::Type>(got);
    reserved.insert(msg, type);
    return type;
}

const TWindowMessage* TWindowMessage::From(const QEvent* event) {
    return dynamic_cast<const TWindowMessage*>(event);
}

void PostMessage(QObject* receiver, int msg, qintptr wParam, qintptr lParam) {
    if (receiver) {
        // The event queue takes ownership, hence the heap.
        QCoreApplication::postEvent(receiver, new TWindowMessage(msg, wParam, lParam));
    }
}

void SendMessage(QObject* receiver, int msg, qintptr wParam, qintptr lParam) {
    if (receiver) {
        TWindowMessage message(msg, wParam, lParam);
        QCoreApplication::sendEvent(receiver, &message);
    }
}

}  // namespace platdoc
