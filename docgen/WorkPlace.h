#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <vector>

#include "Sheet.h"

namespace platdoc {

class TPlaceComponent;

// A sheet shown as a control: one preview page, or the editor's endless sheet. Each label and
// table of the sheet is shown by a control on it; it paints the paper with its grid and bands
// where it is exposed.
//
// Ownership: the sheet owns its labels and tables; the work place owns the controls showing
// them (its Qt children, made and freed as the sheet makes and frees its components). A work
// place made without a sheet owns a sheet of its own (the editor's); one made for a sheet only
// shows it (a preview page, owned by its paginator), and a sheet freed first leaves it empty.
class TWorkPlace : public QWidget, public ISheetView {
    Q_OBJECT

  public:
    explicit TWorkPlace(QWidget* parent = nullptr);
    TWorkPlace(TSheet& sheet, QWidget* parent);
    ~TWorkPlace() override;

    // The sheet shown; valid until a sheet owned elsewhere is freed.
    TSheet& Sheet() const { return *FSheet; }
    bool HasSheet() const { return FSheet != nullptr; }

    QPointer<TPlaceComponent> CurrentComponent;  // the component last double-clicked
    // A double click on a component asks the host to edit the text of CurrentComponent.
    std::function<void()> OnEditText;

    // The control showing a component of the sheet; null for none.
    TPlaceComponent* ControlOf(const TSheetComponent& component) const;
    // The controls in the order of the sheet's components.
    const std::vector<TPlaceComponent*>& Controls() const { return FControls; }

    // Has every component redraw at the sheet's scale now, locked ones too.
    void RescaleControls();

    void ScreenDpi(int& x, int& y) const override;
    void ScreenSized(int width, int height) override { resize(width, height); }
    // Repaints when shown.
    bool RepaintSheet() override;
    // Each component control lays out again, or redraws at the new scale, once the current
    // event is handled.
    void RelayoutComponents() override;
    void RescaleComponents() override;
    void LabelAdded(TSheetLabel& label) override;
    void TableAdded(TSheetTable& table) override;
    void ComponentRemoved(TSheetComponent& component) override;
    void SheetGone() override;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void Attach();
    // Frees the controls and stops showing the sheet.
    void Detach();

    std::unique_ptr<TSheet> FOwnSheet;  // null when the sheet is owned elsewhere
    TSheet* FSheet;
    std::vector<TPlaceComponent*> FControls;  // children of this control
};

}  // namespace platdoc
