#pragma once

#include <QEvent>
#include <QObject>
#include <QtGlobal>

namespace platdoc {

// The application's own window messages: the window-message base for applications (0x400) plus
// 300 to 303. The numbers travel with the events so receivers can be written like the protocol.
enum TAppMessage : int {
    amCreateObject = 1324,  // create your persistent object from your connection string
    amNewOrder = 1325,      // show a new, unsaved order
    amLoadOrder = 1326,     // load the order whose key is LParam
    amOrderSaved = 1327,    // an order was saved: WParam = handle of the saver, LParam = its key
    amOrderDeleted = 1328,  // an order was deleted: LParam = its key
    amCopyOrder = 1329,     // show a new, unsaved copy of the order whose key is LParam
    // An order is about to be saved or deleted: WParam = handle of the writer (0 for a list),
    // LParam = its key (0 for a new order). Sent, not posted: the windows see it as it was.
    amOrderChanging = 1330,
};

// A window message as a Qt event. Each message number has its own event type, QEvent::User plus
// the number, reserved with Qt once so no other registered type can take it.
class TWindowMessage : public QEvent {
  public:
    TWindowMessage(int msg, qintptr wParam, qintptr lParam);

    int Msg() const { return FMsg; }
    qintptr WParam() const { return FWParam; }
    qintptr LParam() const { return FLParam; }

    // The event type of a message number (0 .. QEvent::MaxUser - QEvent::User).
    static QEvent::Type EventType(int msg);
    // The message an event carries, or nullptr when it is no window message.
    static const TWindowMessage* From(const QEvent* event);

  private:
    int FMsg;
    qintptr FWParam;
    qintptr FLParam;
};

// Queues a message for the receiver; messages to one receiver are handled in posting order.
// A message to a receiver destroyed before it is handled is dropped.
void PostMessage(QObject* receiver, int msg, qintptr wParam = 0, qintptr lParam = 0);
// Hands the message to the receiver now and returns when it was handled.
void SendMessage(QObject* receiver, int msg, qintptr wParam = 0, qintptr lParam = 0);

}  // namespace platdoc
