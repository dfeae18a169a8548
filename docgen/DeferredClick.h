#pragma once

#include <QFrame>
#include <functional>

namespace platdoc {

// A hidden panel that runs work after the current event: Trigger queues a left-button press and
// release to the panel itself, and the release runs OnClick once the queue reaches it.
class TDeferredClick : public QFrame {
    Q_OBJECT

  public:
    explicit TDeferredClick(QWidget* parent = nullptr);

    // Queues the click; OnClick runs when the events posted before it have been handled.
    void Trigger();

    std::function<void()> OnClick;

  protected:
    // The click is taken from the queue even while the window is disabled: the work it defers
    // often runs with its window disabled.
    bool event(QEvent* event) override;

  private:
    bool FPressed = false;
};

}  // namespace platdoc
