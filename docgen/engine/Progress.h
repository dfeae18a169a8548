#pragma once

#include <QElapsedTimer>
#include <QString>

namespace platdoc {

// Progress of long generator work (queries, inserting result rows, laying out, splitting
// tables), as a window shows it. The work calls it between rows; the window decides what is
// painted (see TProgressThrottle).
class IProgress {
  public:
    virtual ~IProgress() = default;
    virtual void ShowProgress(const QString& text, int maximum, int position) = 0;
    virtual void SetProgressPosition(int position) = 0;
    virtual void HideProgress() = 0;
};

// Decides which positions of a gauge are worth a repaint: only one that moves the shown value
// by at least one of the gauge's units (its pixels), and at most about 25 a second. A table of
// 100,000 rows steps a million times; painting each step costs more than the work itself.
class TProgressThrottle {
  public:
    static constexpr int kMinIntervalMs = 40;

    // A new run of steps towards maximum on a gauge of the given units; the first visible step
    // after it is shown at once.
    void Reset(int maximum, int units);
    // True when position should be shown now; it then counts as shown.
    bool Due(int position);

  private:
    long long Unit(int position) const;

    int FMaximum = 1;
    int FUnits = 1;
    long long FShownUnit = 0;
    QElapsedTimer FLastShown;  // invalid until the first shown step
};

}  // namespace platdoc
