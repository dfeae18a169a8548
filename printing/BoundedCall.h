#pragma once

#include <functional>

namespace platdoc {

// Runs work on a thread of its own and waits for it. On the thread of the application object
// its event loop keeps running meanwhile (windows repaint and timers fire; user input waits),
// so a slow print server never freezes the windows. The work must bound its own time.
void RunAwayFromEventLoop(const std::function<void()>& work);

}  // namespace platdoc
