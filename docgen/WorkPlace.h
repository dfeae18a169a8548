#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>

#include "Sheet.h"

namespace platdoc {

class TPlaceComponent;

// A sheet shown as a control: one preview page, or the editor's endless sheet. Its labels and
// tables are controls on it; it paints the paper with its grid and bands where it is exposed.
class TWorkPlace : public QWidget, public TSheet {
    Q_OBJECT

  public:
    explicit TWorkPlace(QWidget* parent = nullptr);
    ~TWorkPlace() override;

    QPointer<TPlaceComponent> CurrentComponent;  // the component last double-clicked
    // A double click on a component asks the host to edit the text of CurrentComponent.
    std::function<void()> OnEditText;

    // Has every component redraw at the sheet's scale now, locked ones too.
    void RescaleControls();

    // Repaints when shown, otherwise only refreshes the metrics.
    void Repaint() override;
    TSheetLabel* NewLabel() override;
    TSheetTable* NewTable() override;

  protected:
    void ScreenDpi(int& x, int& y) const override;
    void ScreenSized(int width, int height) override { resize(width, height); }
    // Each component control lays out again, or redraws at the new scale, once the current
    // event is handled.
    void RelayoutComponents() override;
    void RescaleComponents() override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace platdoc
