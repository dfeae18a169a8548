#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QString>

namespace platdoc {

class TSheet;
class TSheetLabel;
class TSheetTable;
class TBrixCell;

// The generator's window messages, delivered as Qt events of these types. Sent ones go through
// QCoreApplication::sendEvent (the sender reads the result right after), posted ones through
// postEvent.
enum TWPMessage : int {
    WPM_PRINT = 0x7EA,
    WPM_RELAYOUT = 0x7EB,
    WPM_EDITTEXT = 0x7ED,
    WPM_TEXTSET = 0x7F1,
    WPM_HEADERSET = 0x7F2,
    WPM_FOOTERSET = 0x7F3,
    WPM_RESCALE = 0x7F4,
    WPM_ABORT = 0x7F5,
    WPM_PROGRESSSTART = 0x7F6,
    WPM_PROGRESSSTEP = 0x7F7,
    WPM_PROGRESSEND = 0x7F8,
};

// One string passed in and out of the text notifications; the host may rewrite Str.
class TStrObj {
  public:
    explicit TStrObj(QString s = QString()) : Str(std::move(s)) {}
    QString Str;
};

// What the lParam of a message points at.
enum class TWPMSender { None, WorkPlace, Label, Table, Cell };

// A generator message. wParam and lParam keep their meanings: for the text notifications wParam
// is the TStrObj, for WPM_EDITTEXT the component, for progress a number; lParam names the
// sender, typed by LParamKind().
class TWPMEvent : public QEvent {
  public:
    TWPMEvent(TWPMessage message, qintptr wParam = 0, void* lParam = nullptr,
              TWPMSender kind = TWPMSender::None);

    TWPMessage Message() const { return static_cast<TWPMessage>(type()); }
    qintptr WParam() const { return FWParam; }
    void* LParam() const { return FLParam; }
    TWPMSender LParamKind() const { return FKind; }

    // The text object of WPM_TEXTSET, WPM_HEADERSET and WPM_FOOTERSET; null for other messages.
    TStrObj* StrObj() const;
    // The sender, when lParam is of that kind; null otherwise.
    TSheet* SenderWorkPlace() const;
    TSheetLabel* SenderLabel() const;
    TSheetTable* SenderTable() const;
    TBrixCell* SenderCell() const;

  private:
    qintptr FWParam;
    void* FLParam;
    TWPMSender FKind;
};

// True for an event of the generator's message range.
bool IsWPMEvent(const QEvent* event);

// Delivers a message at once; nothing when target is null. Returns whether it was handled.
bool SendWPM(QObject* target, TWPMessage message, qintptr wParam = 0, void* lParam = nullptr,
             TWPMSender kind = TWPMSender::None);
// Queues a message; nothing when target is null.
void PostWPM(QObject* target, TWPMessage message, qintptr wParam = 0, void* lParam = nullptr,
             TWPMSender kind = TWPMSender::None);

// Passes text through a host's text notification: returns what the host left in the object, or
// the text unchanged without a host.
QString NotifyText(QObject* host, TWPMessage message, const QString& text, void* sender,
                   TWPMSender kind);

}  // namespace platdoc
