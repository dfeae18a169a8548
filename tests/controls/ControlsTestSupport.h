#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>
#include <functional>
#include <memory>

#include "DateEdit.h"

namespace platdoc::test {

// A date edit that counts its beeps instead of sounding them.
class TBeepCountingDateEdit : public TDateEdit {
  public:
    using TDateEdit::cursorRect;
    using TDateEdit::TDateEdit;
    int Beeps = 0;

  protected:
    void Beep() override { ++Beeps; }
};

// A window holding one date edit, as a form would; invalid-date messages are collected.
struct DateEditForm {
    DateEditForm() {
        Window.resize(300, 120);
        Edit = new TBeepCountingDateEdit(&Window);
        Edit->setGeometry(10, 10, 90, 21);
        Edit->OnInvalidDate = [this](const QString& message) { Messages.push_back(message); };
    }
    // Shows the window and gives the edit the focus.
    bool ShowActive() {
        Window.show();
        Window.activateWindow();
        Edit->setFocus();
        return QTest::qWaitForWindowActive(&Window);
    }
    QWidget Window;
    TBeepCountingDateEdit* Edit = nullptr;
    std::vector<QString> Messages;
};

inline TDateTime D(int year, int month, int day) {
    return EncodeDate(year, month, day);
}

// Processes events until the condition holds or the time is up.
inline bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs) {
            return false;
        }
        QTest::qWait(10);
    }
    return true;
}

}  // namespace platdoc::test
