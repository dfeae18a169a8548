#pragma once

#include <QPointer>
#include <QWidget>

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

    // Repaints when shown, otherwise only refreshes the metrics.
    void Repaint() override;
    TSheetLabel* NewLabel() override;
    TSheetTable* NewTable() override;

  protected:
    void ScreenDpi(int& x, int& y) const override;
    void ScreenSized(int width, int height) override { resize(width, height); }
    // Posts the message to every component control.
    void Broadcast(TWPMessage message) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace platdoc
