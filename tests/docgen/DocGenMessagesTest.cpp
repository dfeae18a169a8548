/*
 * Checks the two ways a message reaches a host object, sent at once or posted to the event loop,
 * and how an event gives back its text and sender.
 */
#include "DocGenMessages.h"

#include <gtest/gtest.h>

#include "LayoutFixture.h"

namespace platdoc {
namespace {

TEST(DocGenMessages, SentArriveAtOncePostedAfterTheLoopRuns) {
    test::RecordingHost host;
    EXPECT_TRUE(SendWPM(&host, WPM_PROGRESSSTEP, 7));
    // Posting only queues the message: the count stays at 1 until processEvents runs.
    PostWPM(&host, WPM_RELAYOUT);
    ASSERT_EQ(host.Messages.size(), 1u);
    EXPECT_EQ(host.Messages[0].WParam, 7);
    QCoreApplication::processEvents();
    ASSERT_EQ(host.Messages.size(), 2u);
    EXPECT_EQ(host.Messages[1].Message, WPM_RELAYOUT);
    EXPECT_FALSE(SendWPM(nullptr, WPM_PRINT));
    PostWPM(nullptr, WPM_PRINT);  // nothing to deliver to, nothing queued
}

TEST(DocGenMessages, TextNotificationsCarryTheTextAndATypedSender) {
    test::RecordingHost host;
    host.Rewrite = [](const QString& s) { return s + "!"; };
    int sender = 0;
    // The host may rewrite the text, and the caller gets the result; without a host the text comes
    // back as it was.
    EXPECT_EQ(NotifyText(&host, WPM_TEXTSET, "a", &sender, TWPMSender::Cell), "a!");
    EXPECT_EQ(NotifyText(nullptr, WPM_TEXTSET, "a", &sender, TWPMSender::Cell), "a");
    TStrObj text("x");
    // The address of the text travels in wParam. The sender is a plain pointer with a type tag, so
    // asking for a cell when the tag says work place gives null.
    TWPMEvent event(WPM_HEADERSET, reinterpret_cast<qintptr>(&text), &sender,
                    TWPMSender::WorkPlace);
    EXPECT_EQ(event.StrObj(), &text);
    EXPECT_EQ(event.SenderCell(), nullptr);
    EXPECT_EQ(static_cast<void*>(event.SenderWorkPlace()), &sender);
    TWPMEvent progress(WPM_PROGRESSSTART, 5);
    EXPECT_EQ(progress.StrObj(), nullptr);  // wParam is a number there
    EXPECT_TRUE(IsWPMEvent(&progress));
    QEvent other(QEvent::User);
    EXPECT_FALSE(IsWPMEvent(&other));
}

}  // namespace
}  // namespace platdoc
