#pragma once

#include <QtGlobal>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

namespace platdoc {

// The application's main window as the other windows see it: the receiver of the messages posted
// "to the main window" and the MDI frame that child windows open in. TFormMain registers itself.
QWidget* MainForm();
void SetMainForm(QWidget* form, QMdiArea* area);

// Opens a child window: as an MDI child of the main window, centred in its client area and freed
// when closed; with no main window (a window tested alone) as a top-level window freed when
// closed. Returns the sub-window, or nullptr when the form opened top-level.
QMdiSubWindow* ShowMdiChild(QWidget* form);

// Opens a child window in the given MDI area, centred and freed when closed.
QMdiSubWindow* AddMdiChild(QMdiArea* area, QWidget* form);

// Posts a window message to the main window; with no main window it is dropped.
void PostToMainForm(int msg, qintptr wParam = 0, qintptr lParam = 0);

// Sends a window message to the main window, which hands it to its children before returning;
// with no main window nothing happens.
void SendToMainForm(int msg, qintptr wParam = 0, qintptr lParam = 0);

// Shows a text in the first panel of the main window's status bar (nothing without one).
void SetMainFormStatus(const QString& text);

}  // namespace platdoc
