/*
 * Checks that posted window messages are queued, delivered or dropped correctly, and that window
 * numbers lead back to live widgets. The message tests post with PostMessage and then call
 * QCoreApplication::sendPostedEvents themselves, because no event loop runs in between; whatever
 * reaches TRecordingForm lands in Received, in order of arrival. The handle test works without
 * messages and follows one number past the deletion of its widget.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QPointer>

#include "Exceptions.h"
#include "RForm.h"
#include "WindowHandle.h"
#include "WindowMessage.h"

namespace platdoc {
namespace {

struct TReceived {
    int Msg;
    qintptr WParam;
    qintptr LParam;
    // EXPECT_EQ on two vectors compares their elements with this operator.
    bool operator==(const TReceived& o) const {
        return Msg == o.Msg && WParam == o.WParam && LParam == o.LParam;
    }
};

class TRecordingForm : public TRForm {
  public:
    std::vector<TReceived> Received;

  protected:
    void MessageReceived(const TWindowMessage& message) override {
        Received.push_back({message.Msg(), message.WParam(), message.LParam()});
    }
};

TEST(WindowMessageTest, PostedMessagesArriveLaterAndInPostingOrder) {
    TRecordingForm form;
    PostMessage(&form, amCreateObject);
    PostMessage(&form, amLoadOrder, 0, 42);
    // 1LL << 40 needs more than 32 bits, so a parameter cut to an int on the way would arrive as 0
    // and fail the comparison.
    PostMessage(&form, amOrderSaved, -7, 1LL << 40);
    EXPECT_TRUE(form.Received.empty()) << "posting must not deliver at once";

    QCoreApplication::sendPostedEvents();
    const std::vector<TReceived> expected = {
        {amCreateObject, 0, 0}, {amLoadOrder, 0, 42}, {amOrderSaved, -7, 1LL << 40}};
    EXPECT_EQ(form.Received, expected);
}

TEST(WindowMessageTest, MessageToAWindowClosedMeanwhileIsDropped) {
    auto* form = new TRecordingForm;
    PostMessage(form, amCreateObject);
    // Qt discards the events still queued for a QObject when it is destroyed.
    delete form;
    QCoreApplication::sendPostedEvents();  // must not reach freed memory (sanitizer build)
    PostMessage(nullptr, amCreateObject);
    QCoreApplication::sendPostedEvents();
}

TEST(WindowMessageTest, EachMessageHasItsOwnEventTypeAndOtherEventsAreNoMessages) {
    EXPECT_NE(TWindowMessage::EventType(amCreateObject), TWindowMessage::EventType(amNewOrder));
    EXPECT_EQ(TWindowMessage::EventType(amOrderSaved), TWindowMessage::EventType(amOrderSaved));
    QEvent other(QEvent::User);
    EXPECT_EQ(TWindowMessage::From(&other), nullptr);
    EXPECT_THROW(TWindowMessage::EventType(-1), Exception);
    EXPECT_THROW(TWindowMessage::EventType(QEvent::MaxUser), Exception);
}

TEST(WindowHandleTest, HandlesArePositiveStableUniqueAndNotReused) {
    // On the heap, so that it can die while its number is still held.
    auto* first = new QWidget;
    QWidget second;
    const qintptr handle = WindowHandle(first);
    EXPECT_GT(handle, 0);
    EXPECT_EQ(WindowHandle(first), handle);
    EXPECT_NE(WindowHandle(&second), handle);
    EXPECT_EQ(FindWindowByHandle(handle), first);
    EXPECT_EQ(WindowHandle(nullptr), 0);

    delete first;
    EXPECT_EQ(FindWindowByHandle(handle), nullptr);
    // A new window, even at the freed address, never takes the old number.
    QWidget third;
    EXPECT_NE(WindowHandle(&third), handle);
    EXPECT_EQ(FindWindowByHandle(handle), nullptr);
}

}  // namespace
}  // namespace platdoc
