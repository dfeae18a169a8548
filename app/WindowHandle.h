#pragma once

#include <QtGlobal>

class QWidget;

namespace platdoc {

// The stand-in for a window handle in message parameters: a positive number given to a window
// the first time it is asked for, the same for as long as the window lives, and never given to
// another window afterwards.
qintptr WindowHandle(QWidget* window);

// The living window with that handle, or nullptr.
QWidget* FindWindowByHandle(qintptr handle);

}  // namespace platdoc
