#pragma once

#include <QLineEdit>
#include <QPointer>
#include <functional>

#include "DateTime.h"

namespace platdoc {

class TfrmCalPop;

// Called with the error text when typed or chosen text is not an acceptable date.
using TInvalidDateEvent = std::function<void(const QString& message)>;

// One-line edit for a date typed over the mask "__/__/____" (day/month/year; the "/" is the
// session's date separator, "." in a Russian session). The caret jumps
// over the separators, digits overtype, Up and Down move the date by a day, a double click, F4
// or Alt+Down opens the calendar popup. A value of 0 means no date.
class TCustomDateEdit : public QLineEdit {
    Q_OBJECT

  public:
    static constexpr int MaskLength = 10;

    explicit TCustomDateEdit(QWidget* parent = nullptr);
    ~TCustomDateEdit() override;

    // Commits the typed text first; when that fails it beeps and takes the focus back, and the
    // stored value is returned unchanged.
    TDateTime Value();
    // Raises EConvertError when the date lies outside DateStart..DateEnd; moves the chained
    // master or slave along so that the range start never exceeds its end.
    void SetValue(TDateTime value);

    TDateTime DateStart() const { return FDateStart; }
    void SetDateStart(TDateTime value) { FDateStart = value; }
    TDateTime DateEnd() const { return FDateEnd; }
    void SetDateEnd(TDateTime value) { FDateEnd = value; }
    // The range start this edit must not precede.
    TCustomDateEdit* MasterDateEdit() const { return FMasterDateEdit; }
    void SetMasterDateEdit(TCustomDateEdit* edit) { FMasterDateEdit = edit; }
    // The range end this edit must not follow.
    TCustomDateEdit* SlaveDateEdit() const { return FSlaveDateEdit; }
    void SetSlaveDateEdit(TCustomDateEdit* edit) { FSlaveDateEdit = edit; }

    TInvalidDateEvent OnInvalidDate;

    int CaretPos() const { return FCaretPos; }
    int Day() const { return FDay; }
    int Month() const { return FMonth; }
    int Year() const { return FYear; }
    TDateTime PrevValue() const { return FPrevValue; }

    // Esc: discards typed text, or with nothing typed goes back to the value before the last
    // change.
    virtual void Reset();
    // Double click: commits the text and opens the calendar popup (not when read-only).
    void ShowCalendar();
    // The open calendar popup, or null.
    TfrmCalPop* CalendarPopup() const;

    // Takes the typed text over as the value; reports a failure through OnInvalidDate and
    // returns false. Unmodified text commits trivially.
    bool CommitText();

    // Caret movement over the mask: positions 2 and 5 are separators.
    static bool IsEditablePos(int pos);
    static int NextEditablePos(int pos);
    static int PrevEditablePos(int pos);
    // Whether a typed character may stand at a text position (day tens 0-3, month tens 0-1).
    static bool IsCharAccepted(int pos, QChar ch);

  protected:
    // The one place the control beeps; tests count the beeps here.
    virtual void Beep();

    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

  private:
    friend class TfrmCalPop;

    void SetCaret(int pos);
    void ShowValueText();
    void ReportInvalidDate(const QString& message);
    void HandleCharacter(QChar ch, QKeyEvent* event);
    void OvertypeDigit(QChar digit);
    // Up and Down: the date a day later or earlier, within the range.
    void StepDay(int days);
    void TakeFocusBack();

    TDateTime FValue = NoDate;
    TDateTime FPrevValue = NoDate;
    TDateTime FDateStart = NoDate;
    TDateTime FDateEnd = NoDate;
    int FDay = 0;
    int FMonth = 0;
    int FYear = 0;
    int FCaretPos = 0;
    bool FEnteredByMouse = false;  // the focus came with a mouse press not yet handled
    QPointer<TCustomDateEdit> FMasterDateEdit;
    QPointer<TCustomDateEdit> FSlaveDateEdit;
    QPointer<TfrmCalPop> FCalendarPopup;
};

// The date edit as the windows place it.
class TDateEdit : public TCustomDateEdit {
    Q_OBJECT

  public:
    using TCustomDateEdit::TCustomDateEdit;
};

}  // namespace platdoc
