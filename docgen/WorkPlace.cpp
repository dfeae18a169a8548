#include "WorkPlace.h"

#include <QPaintEvent>
#include <QPainter>

#include "BrixLabel.h"
#include "BrixTable.h"
#include "Printer.h"
#include "Prompt.h"

namespace platdoc {

TWorkPlace::TWorkPlace(QWidget* parent) : QWidget(parent) {
    move(0, 0);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A sheet on the screen is laid out for the system printer.
    Printer();
    // A sheet on the screen tells its findings in boxes as they come.
    Diagnostics().Host = &PromptDiagnosticsHost();
}

TWorkPlace::~TWorkPlace() {
    // The controls go while the sheet they show still exists.
    DeleteComponents();
}

void TWorkPlace::Repaint() {
    if (isVisible()) {
        repaint();
    } else {
        UpdateMetrics();
    }
}

TSheetLabel* TWorkPlace::NewLabel() {
    return new TBrixLabel(this);
}

TSheetTable* TWorkPlace::NewTable() {
    return new TBrixTable(this);
}

void TWorkPlace::ScreenDpi(int& x, int& y) const {
    x = logicalDpiX();
    y = logicalDpiY();
}

void TWorkPlace::RelayoutComponents() {
    for (TSheetComponent* component : Components()) {
        if (auto* control = dynamic_cast<TPlaceComponent*>(component)) {
            QMetaObject::invokeMethod(control, &TPlaceComponent::Relayout, Qt::QueuedConnection);
        }
    }
}

void TWorkPlace::RescaleComponents() {
    for (TSheetComponent* component : Components()) {
        if (auto* control = dynamic_cast<TPlaceComponent*>(component)) {
            QMetaObject::invokeMethod(control, &TPlaceComponent::Rescale, Qt::QueuedConnection);
        }
    }
}

void TWorkPlace::RescaleControls() {
    for (TSheetComponent* component : Components()) {
        if (auto* control = dynamic_cast<TPlaceComponent*>(component)) {
            control->Rescale();
        }
    }
}

void TWorkPlace::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    Paint(painter, event->rect());
}

}  // namespace platdoc
