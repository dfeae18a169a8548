/*
 * Maps positions to gauge units and lets a repaint through when the unit changed and enough time
 * has passed.
 */
#include "Progress.h"

#include <algorithm>

namespace platdoc {

void TProgressThrottle::Reset(int maximum, int units) {
    FMaximum = std::max(1, maximum);
    FUnits = std::max(1, units);
    FShownUnit = 0;
    FLastShown.invalidate();
}

long long TProgressThrottle::Unit(int position) const {
    // Widened before multiplying: position 3,000,000 on 1,000 units would overflow an int.
    return static_cast<long long>(std::clamp(position, 0, FMaximum)) * FUnits / FMaximum;
}

bool TProgressThrottle::Due(int position) {
    const long long unit = Unit(position);
    if (unit == FShownUnit) {
        return false;
    }
    if (FLastShown.isValid() && FLastShown.elapsed() < kMinIntervalMs) {
        return false;
    }
    FShownUnit = unit;
    FLastShown.start();
    return true;
}

}  // namespace platdoc
