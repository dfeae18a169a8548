/*
 * Turns a completed left click into a call of OnClick. Trigger posts the press and release to the
 * panel itself, so the work starts from the event loop and not on the caller's stack.
 */
#include "DeferredClick.h"

#include <QCoreApplication>
#include <QMouseEvent>

namespace platdoc {

TDeferredClick::TDeferredClick(QWidget* parent) : QFrame(parent) {
    resize(55, 45);
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(3);
    hide();
}

void TDeferredClick::Trigger() {
    const QPointF origin(0, 0);
    // The queue owns a posted event and deletes it, so each one is made on the heap.
    QCoreApplication::postEvent(
        this, new QMouseEvent(QEvent::MouseButtonPress, origin, origin, Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        this, new QMouseEvent(QEvent::MouseButtonRelease, origin, origin, Qt::LeftButton,
                              Qt::NoButton, Qt::NoModifier));
}

bool TDeferredClick::event(QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                FPressed = true;
            return true;
        case QEvent::MouseButtonRelease:
            if (FPressed && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                // Cleared before the call: OnClick may run an event loop of its own, in which a
                // further press and release must pair up afresh.
                FPressed = false;
                if (OnClick)
                    OnClick();
            }
            return true;
        default:
            return QFrame::event(event);
    }
}

}  // namespace platdoc
