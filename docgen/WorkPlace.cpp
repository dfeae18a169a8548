#include "WorkPlace.h"

#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

#include "BrixLabel.h"
#include "BrixTable.h"
#include "Printer.h"
#include "Prompt.h"

namespace platdoc {

TWorkPlace::TWorkPlace(QWidget* parent)
    : QWidget(parent), FOwnSheet(std::make_unique<TSheet>()), FSheet(FOwnSheet.get()) {
    Attach();
}

TWorkPlace::TWorkPlace(TSheet& sheet, QWidget* parent) : QWidget(parent), FSheet(&sheet) {
    Attach();
}

void TWorkPlace::Attach() {
    move(0, 0);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A sheet on the screen is laid out for the system printer.
    Printer();
    // A sheet on the screen tells its findings in boxes as they come.
    FSheet->Diagnostics().Host = &PromptDiagnosticsHost();
    FSheet->SetView(this);
    for (TSheetComponent* component : FSheet->Components()) {
        if (auto* table = dynamic_cast<TSheetTable*>(component)) {
            TableAdded(*table);
        } else if (auto* label = dynamic_cast<TSheetLabel*>(component)) {
            LabelAdded(*label);
        }
    }
}

TWorkPlace::~TWorkPlace() {
    // The controls go while the sheet they show still exists.
    Detach();
}

void TWorkPlace::Detach() {
    while (!FControls.empty()) {
        TPlaceComponent* control = FControls.back();
        FControls.pop_back();
        delete control;
    }
    if (FSheet && FSheet->View() == this) {
        FSheet->SetView(nullptr);
    }
    FSheet = nullptr;
}

bool TWorkPlace::RepaintSheet() {
    if (!isVisible()) {
        return false;
    }
    repaint();
    return true;
}

void TWorkPlace::LabelAdded(TSheetLabel& label) {
    FControls.push_back(new TBrixLabel(this, label));
}

void TWorkPlace::TableAdded(TSheetTable& table) {
    FControls.push_back(new TBrixTable(this, table));
}

void TWorkPlace::ComponentRemoved(TSheetComponent& component) {
    const auto it = std::find_if(FControls.begin(), FControls.end(),
                                 [&](TPlaceComponent* c) { return &c->Model() == &component; });
    if (it != FControls.end()) {
        TPlaceComponent* control = *it;
        FControls.erase(it);
        delete control;
    }
}

void TWorkPlace::SheetGone() {
    // Only a sheet owned elsewhere goes before its work place.
    Detach();
    hide();
}

TPlaceComponent* TWorkPlace::ControlOf(const TSheetComponent& component) const {
    for (TPlaceComponent* control : FControls) {
        if (&control->Model() == &component) {
            return control;
        }
    }
    return nullptr;
}

void TWorkPlace::ScreenDpi(int& x, int& y) const {
    x = logicalDpiX();
    y = logicalDpiY();
}

void TWorkPlace::RelayoutComponents() {
    for (TPlaceComponent* control : FControls) {
        QMetaObject::invokeMethod(control, &TPlaceComponent::Relayout, Qt::QueuedConnection);
    }
}

void TWorkPlace::RescaleComponents() {
    for (TPlaceComponent* control : FControls) {
        QMetaObject::invokeMethod(control, &TPlaceComponent::Rescale, Qt::QueuedConnection);
    }
}

void TWorkPlace::RescaleControls() {
    // A copy: a control redrawing may not change the list, but the loop must not depend on it.
    const std::vector<TPlaceComponent*> controls = FControls;
    for (TPlaceComponent* control : controls) {
        control->Rescale();
    }
}

void TWorkPlace::paintEvent(QPaintEvent* event) {
    if (!FSheet) {
        return;
    }
    QPainter painter(this);
    FSheet->Paint(painter, event->rect());
}

}  // namespace platdoc
