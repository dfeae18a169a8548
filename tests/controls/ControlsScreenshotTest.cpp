/*
 * Drives a date edit and its calendar popup and saves their looks as PNG files in
 * PLATDOC_SCREENSHOT_DIR. The form is filled and shown before the first picture; a double click
 * then opens the popup for the second.
 */
#include <gtest/gtest.h>
#include <QDir>

#include "CalendarPopup.h"
#include "ControlsTestSupport.h"
#include "WebLabel.h"

using namespace platdoc;
using namespace platdoc::test;

// Pictures of the controls as a clerk sees them, for looking at after a run.
TEST(ControlsScreenshots, DateEditAndOpenCalendar) {
    const QString dir = QStringLiteral(PLATDOC_SCREENSHOT_DIR);
    ASSERT_TRUE(QDir().mkpath(dir));

    DateEditForm form;
    form.Window.resize(240, 70);
    TDateEdit empty(&form.Window);
    empty.setGeometry(110, 10, 90, 21);
    TWebLabel link(&form.Window);
    link.setText(QStringLiteral("Вид платежа :"));
    link.setGeometry(10, 40, 120, 16);
    form.Edit->SetValue(D(2000, 2, 15));
    ASSERT_TRUE(form.ShowActive());
    EXPECT_TRUE(form.Window.grab().save(dir + QStringLiteral("/date-edit.png")));

    TfrmCalPop* popup = form.Edit->CalendarPopup();
    QTest::mouseDClick(form.Edit, Qt::LeftButton, {}, QPoint(5, 5));
    // Fetched again, because the pointer read before the double click cannot be relied on to show
    // the popup which that click opens.
    popup = form.Edit->CalendarPopup();
    ASSERT_NE(popup, nullptr);
    QTest::keyClick(popup, Qt::Key_Down);  // 22 February 2000, a Tuesday
    const QPixmap picture = popup->grab();
    EXPECT_EQ(picture.size(), popup->size());
    EXPECT_TRUE(picture.save(dir + QStringLiteral("/calendar-popup.png")));
    popup->close();
}
