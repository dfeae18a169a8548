#pragma once

#include <QFont>
#include <QWidget>

class QMenu;

namespace platdoc {

class TCustomDateEdit;
class TWindowMessage;

// The base of every window of the application. It gives the window's system menu Russian texts
// and hands the application's window messages to MessageReceived.
//
// Under Qt a window has a system menu of its own only as an MDI child (QMdiSubWindow's menu);
// the texts are set when the form is put into a sub-window. A top-level window's menu belongs
// to the window manager.
class TRForm : public QWidget {
    Q_OBJECT
  public:
    explicit TRForm(QWidget* owner = nullptr);

    // Renames a system menu's items by their place in the Windows system menu, keeping each
    // item's command. Qt's extra "stay on top" toggle is taken out first, which gives the menu
    // the Windows order (restore, move, size, minimize, maximize, separator, close); places the
    // menu lacks are skipped and separators keep no text.
    static void SetSystemMenuTexts(QMenu* menu);

    // The narrow sans-serif (11 pixels) the forms' fixed positions are made for: with the
    // default font, dates do not fit their edits and grid columns.
    static QFont FormFont(const QFont& base);

    // A date the edit refuses is said at once in an error box that names what was typed.
    static void ShowInvalidDates(TCustomDateEdit* edit, const QString& caption);

  protected:
    bool event(QEvent* event) override;

    // An application window message arrived (posted to this form). The base does nothing.
    virtual void MessageReceived(const TWindowMessage& message);

  private:
    void TranslateSubWindowMenu();
};

}  // namespace platdoc
