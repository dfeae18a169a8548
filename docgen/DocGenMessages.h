#pragma once

#include <QEvent>

namespace platdoc {

// Messages the generator's objects exchange with their notify handle, as Qt event types.
enum TDocGenMessage : int {
    WPM_FIRST = 0x7EA,
};

}  // namespace platdoc
