#include "Progress.h"

#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QProgressBar>
#include <QTest>
#include <QThread>

#include "EditForm.h"

namespace platdoc {
namespace {

TEST(ProgressThrottle, ShowsOnlyVisibleMovesAndAtMostEvery40Ms) {
    TProgressThrottle gauge;
    gauge.Reset(1000, 100);       // ten steps a unit
    EXPECT_FALSE(gauge.Due(9));   // still the first unit
    EXPECT_TRUE(gauge.Due(10));   // the first visible move is shown at once
    EXPECT_FALSE(gauge.Due(50));  // visible, but too soon after the last
    QThread::msleep(TProgressThrottle::kMinIntervalMs + 10);
    EXPECT_FALSE(gauge.Due(15));  // time enough, but the same unit as shown
    EXPECT_TRUE(gauge.Due(50));
    EXPECT_FALSE(gauge.Due(2000));  // beyond the maximum is the maximum: too soon
    gauge.Reset(0, 0);              // a maximum and a gauge below one count as one
    EXPECT_FALSE(gauge.Due(0));
    EXPECT_TRUE(gauge.Due(1));
}

class PaintCounter : public QObject {
  public:
    int Paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        Paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

TEST(EditorProgress, ManyStepsRepaintTheGaugeAtMost25TimesASecond) {
    TEditFrm editor;
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    PaintCounter counter;
    editor.GG()->installEventFilter(&counter);
    constexpr int kSteps = 200000;
    QElapsedTimer clock;
    clock.start();
    editor.ShowProgress(kFormattingTableText, kSteps, 0);
    const int afterStart = counter.Paints;
    for (int i = 1; i <= kSteps; ++i) {
        editor.SetProgressPosition(i);
    }
    const int paints = counter.Paints - afterStart;
    EXPECT_GE(paints, 1);
    // A shown step paints the gauge as its value changes and again with the panel around it.
    EXPECT_LE(paints, 2 * (clock.elapsed() / TProgressThrottle::kMinIntervalMs + 1));
    EXPECT_GT(editor.GG()->value(), 0);
    editor.HideProgress();
    EXPECT_FALSE(editor.ProgPanel()->isVisible());
}

}  // namespace
}  // namespace platdoc
