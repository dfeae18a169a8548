#pragma once

#include <QObject>

namespace platdoc {

// Base of the non-visual data-access components: owned by their Qt parent (the "owner") and
// able to take property values while being restored, applying deferred ones when loading ends.
class TODBCComponent : public QObject {
  public:
    explicit TODBCComponent(QObject* owner = nullptr) : QObject(owner) {}

    // Marks the component as being loaded: setters that would act at once (Connected, Active)
    // only record the value until Loaded() runs.
    void BeginLoading() { FLoading = true; }
    bool Loading() const { return FLoading; }

    // Ends loading; overrides apply their pending values after calling this base.
    virtual void Loaded() { FLoading = false; }

  private:
    bool FLoading = false;
};

}  // namespace platdoc
