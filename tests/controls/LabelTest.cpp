/*
 * Checks hover, click and link behaviour of the labels by sending them events directly. The hover
 * test follows the colour and underline from entry to leaving, and the click tests count calls of
 * OnClick. For links, a fake browser writes down its arguments, and the test compares them with
 * the URL once that program has finished.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QTemporaryDir>

#include "BrowserTestEnvironment.h"
#include "ControlsTestSupport.h"
#include "HotLabel.h"
#include "WebLabel.h"

using namespace platdoc;
using namespace platdoc::test;

namespace {

// The event is made by hand, so the test does not depend on where the real pointer is.
void Enter(QWidget* widget) {
    QEnterEvent event(QPointF(2, 2), QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)));
    QApplication::sendEvent(widget, &event);
}

void Leave(QWidget* widget) {
    QEvent event(QEvent::Leave);
    QApplication::sendEvent(widget, &event);
}

}  // namespace

TEST(HotLabel, HoverTakesTheHotColourAndUnderlineLeavingRestoresTheColour) {
    for (const bool underlinedBefore : {false, true}) {
        THotLabel label;
        label.setText(QStringLiteral("Вид платежа :"));
        // The colours are set before the pointer enters, because entry is when the colour to
        // restore is remembered.
        label.SetFontColor(Qt::black);
        label.SetHotColor(Qt::blue);
        QFont font = label.font();
        font.setUnderline(underlinedBefore);
        label.setFont(font);

        Enter(&label);
        EXPECT_EQ(label.FontColor(), QColor(Qt::blue));
        EXPECT_TRUE(label.font().underline());
        Leave(&label);
        EXPECT_EQ(label.FontColor(), QColor(Qt::black));
        EXPECT_FALSE(label.font().underline()) << "the underline is removed either way";
    }
    THotLabel red;
    red.SetFontColor(Qt::red);
    Enter(&red);
    Leave(&red);
    EXPECT_EQ(red.FontColor(), QColor(Qt::red)) << "the colour at entry is the one restored";
    EXPECT_EQ(red.cursor().shape(), Qt::PointingHandCursor);
}

TEST(HotLabel, ClickIsAPressAndReleaseOnTheLabel) {
    THotLabel label;
    label.resize(80, 15);
    int clicks = 0;
    label.OnClick = [&] { ++clicks; };
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
    // Neither a right click nor a press whose release falls at x 200, beyond the label's width of
    // 80, may raise the count above 1.
    QTest::mouseClick(&label, Qt::RightButton, {}, QPoint(5, 5));
    QTest::mousePress(&label, Qt::LeftButton, {}, QPoint(5, 5));
    QTest::mouseRelease(&label, Qt::LeftButton, {}, QPoint(200, 5));  // let go elsewhere
    EXPECT_EQ(clicks, 1);
}

class WebLabelTest : public BrowserTestEnvironment {};

TEST_F(WebLabelTest, ClickOpensTheUrlAsTheBrowsersOnlyArgument) {
    const QString argsFile = Root.filePath(QStringLiteral("args.txt"));
    // The %u in the entry marks the place of the URL, which must replace it as a single argument
    // despite its blank.
    SetDefaultBrowserEntry(InstallFakeBrowser(QStringLiteral("fakebrowser"), argsFile) +
                           QStringLiteral(" %u"));
    // Shell metacharacters and blanks must arrive literally, in one argument.
    const QString url = QStringLiteral("http://example.test/a b?x=1;touch '%1'&y=$(id)")
                            .arg(Root.filePath(QStringLiteral("injected")));

    TWebLabel label;
    label.resize(80, 15);
    label.SetURL(url);
    int clicks = 0;
    label.OnClick = [&] { ++clicks; };
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
    // The browser runs as a process of its own, so its arguments are read only after the .done
    // file has appeared.
    ASSERT_TRUE(WaitFor([&] { return QFile::exists(argsFile + QStringLiteral(".done")); }));
    EXPECT_EQ(ReadArguments(argsFile), QStringList{url});
    // Had a shell interpreted the URL, the touch after the semicolon could have created this file.
    EXPECT_FALSE(QFile::exists(Root.filePath(QStringLiteral("injected"))));
}

TEST_F(WebLabelTest, ClickWithoutABrowserOnlyRunsOnClick) {
    TWebLabel label;
    label.resize(80, 15);
    // A URL is set but no browser entry is, so opening has nothing to start; OnClick must run all
    // the same.
    label.SetURL(QStringLiteral("http://example.test/"));
    int clicks = 0;
    label.OnClick = [&] { ++clicks; };
    QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(clicks, 1);
}
