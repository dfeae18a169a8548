/*
 * Keeps track of the main window and its MDI area so that other windows can open children, send
 * messages and show status text without knowing the main form's class. SetMainForm fills the two
 * shared pointers, and the other functions read them at each call. Before that call, or once the
 * widgets are destroyed, the pointers are null and ShowMdiChild opens the form top-level.
 */
#include "MdiChildren.h"

#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStatusBar>
#include <QWidget>

#include "WindowMessage.h"

namespace platdoc {

namespace {

// A QPointer turns null by itself when its widget is destroyed, so no call is needed to unregister
// the window.
QPointer<QWidget> gMainForm;
QPointer<QMdiArea> gMdiArea;

}  // namespace

QWidget* MainForm() {
    return gMainForm;
}

void SetMainForm(QWidget* form, QMdiArea* area) {
    gMainForm = form;
    gMdiArea = area;
}

QMdiSubWindow* ShowMdiChild(QWidget* form) {
    if (!gMdiArea) {
        form->setAttribute(Qt::WA_DeleteOnClose);
        form->show();
        return nullptr;
    }
    return AddMdiChild(gMdiArea, form);
}

QMdiSubWindow* AddMdiChild(QMdiArea* mdiArea, QWidget* form) {
    // The sub-window would shrink a form without a layout to its minimum; a form keeps the size
    // it was given.
    const bool sized = form->testAttribute(Qt::WA_Resized);
    // Read before addSubWindow, which may resize the form.
    const QSize formSize = form->size();
    QMdiSubWindow* subWindow = mdiArea->addSubWindow(form);
    subWindow->setAttribute(Qt::WA_DeleteOnClose);
    if (sized) {
        // Adds the frame and title bar to the form's size. For a 600x400 form in a 208x130
        // sub-window with a 200x100 contents area, the result is 608x430.
        subWindow->resize(formSize + subWindow->size() - subWindow->contentsRect().size());
    }
    const QSize area = mdiArea->viewport()->size();
    const QSize size = subWindow->size();
    // In an area 1000 wide a 600 wide window lands at x = 200. For a 1200 wide one the formula
    // gives -100, and qMax holds it at 0 so that its left edge stays visible.
    subWindow->move(qMax(0, (area.width() - size.width()) / 2),
                    qMax(0, (area.height() - size.height()) / 2));
    subWindow->show();
    return subWindow;
}

void PostToMainForm(int msg, qintptr wParam, qintptr lParam) {
    PostMessage(gMainForm, msg, wParam, lParam);
}

void SendToMainForm(int msg, qintptr wParam, qintptr lParam) {
    SendMessage(gMainForm, msg, wParam, lParam);
}

void SetMainFormStatus(const QString& text) {
    auto* statusBar = gMainForm ? gMainForm->findChild<QStatusBar*>() : nullptr;
    if (!statusBar) {
        return;
    }
    if (auto* panel = statusBar->findChild<QLabel*>()) {
        panel->setText(text);
    } else {
        statusBar->showMessage(text);
    }
}

}  // namespace platdoc
