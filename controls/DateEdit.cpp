#include "DateEdit.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>

#include "CalendarPopup.h"
#include "Exceptions.h"
#include "ProcessSettings.h"

namespace platdoc {

namespace {

// The mask with the session's date separator ("__.__.____" in a Russian session).
QString EmptyDateText() {
    const QString separator(ProcessSettings::Instance().DateSeparator());
    return QStringLiteral("__") + separator + QStringLiteral("__") + separator +
           QStringLiteral("____");
}
const QString BelowRangeMessage = QStringLiteral("Дата меньше нижней границы диапазона");
const QString AboveRangeMessage = QStringLiteral("Дата больше верхней границы диапазона");
const QString NotIntegerMessage = QStringLiteral("\"%1\" не является целым числом");

constexpr int LastEditablePos = TCustomDateEdit::MaskLength - 1;

constexpr ushort CtrlC = 3;
constexpr ushort CtrlV = 22;
constexpr ushort CtrlX = 24;
constexpr ushort BackspaceChar = 8;
constexpr ushort EnterChar = 13;
constexpr ushort EscChar = 27;

// A part of the typed date as an integer: digits only, so blanks and underscores are errors.
int PartToInt(const QString& part) {
    bool allDigits = !part.isEmpty();
    for (const QChar ch : part) {
        allDigits = allDigits && ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    }
    if (!allDigits) {
        throw EConvertError(NotIntegerMessage.arg(part));
    }
    return part.toInt();
}

// The character a key press types, with Ctrl+letter as its control character, or a null char.
QChar TypedCharacter(const QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Escape:
            return QChar(EscChar);
        case Qt::Key_Return:
        case Qt::Key_Enter:
            return QChar(EnterChar);
        case Qt::Key_Backspace:
            return QChar(BackspaceChar);
        default:
            break;
    }
    if ((event->modifiers() & Qt::ControlModifier) && event->key() >= Qt::Key_A &&
        event->key() <= Qt::Key_Z) {
        return QChar(static_cast<ushort>(event->key() - Qt::Key_A + 1));
    }
    return event->text().isEmpty() ? QChar() : event->text().at(0);
}

}  // namespace

TCustomDateEdit::TCustomDateEdit(QWidget* parent) : QLineEdit(parent) {
    // The program formats and parses dates in this one form from the first date edit on.
    ProcessSettings::Instance().SetShortDateFormat(QStringLiteral("dd/mm/yyyy"));
    // A plain edit of the old toolkit took no dropped text; a drop would break the mask.
    setAcceptDrops(false);
    // Only digits are typed; an input method would insert text past the key rules.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    ShowValueText();
}

TCustomDateEdit::~TCustomDateEdit() = default;

TfrmCalPop* TCustomDateEdit::CalendarPopup() const {
    return FCalendarPopup;
}

bool TCustomDateEdit::IsEditablePos(int pos) {
    return pos >= 0 && pos <= LastEditablePos && pos != 2 && pos != 5;
}

int TCustomDateEdit::NextEditablePos(int pos) {
    int p = pos;
    while (p <= LastEditablePos && !IsEditablePos(p)) {
        ++p;
    }
    if (p > LastEditablePos) {
        return PrevEditablePos(LastEditablePos);
    }
    return p < 0 ? 0 : p;
}

int TCustomDateEdit::PrevEditablePos(int pos) {
    int p = pos > LastEditablePos ? LastEditablePos : pos;
    while (p >= 0 && !IsEditablePos(p)) {
        --p;
    }
    if (p < 0) {
        return NextEditablePos(0);
    }
    return p;
}

bool TCustomDateEdit::IsCharAccepted(int pos, QChar ch) {
    if (ch < QLatin1Char('0') || ch > QLatin1Char('9') || !IsEditablePos(pos)) {
        return false;
    }
    if (pos == 0) {
        return ch <= QLatin1Char('3');
    }
    if (pos == 3) {
        return ch <= QLatin1Char('1');
    }
    return true;
}

TDateTime TCustomDateEdit::Value() {
    if (!CommitText()) {
        Beep();
        setFocus();
    }
    return FValue;
}

void TCustomDateEdit::SetValue(TDateTime value) {
    if (value == FValue) {
        ShowValueText();
        return;
    }
    FPrevValue = FValue;
    if (value != NoDate) {
        if (FDateStart != NoDate && value < FDateStart) {
            throw EConvertError(BelowRangeMessage);
        }
        if (FDateEnd != NoDate && value > FDateEnd) {
            throw EConvertError(AboveRangeMessage);
        }
        FValue = value;
        DecodeDate(value, &FYear, &FMonth, &FDay);
    } else {
        FValue = NoDate;
        FYear = FMonth = FDay = 0;
    }
    if (value != NoDate) {
        // The stored values are compared, not the getters: reading a partner's Value would
        // commit its half-typed text and could pull the focus over there.
        if (FMasterDateEdit && FMasterDateEdit->FValue > value) {
            FMasterDateEdit->SetValue(value);
        }
        if (FSlaveDateEdit && FSlaveDateEdit->FValue < value) {
            FSlaveDateEdit->SetValue(value);
        }
    }
    ShowValueText();
}

void TCustomDateEdit::Reset() {
    if (isModified()) {
        ShowValueText();
    } else {
        try {
            SetValue(FPrevValue);
        } catch (const EConvertError& e) {
            ReportInvalidDate(e.Message());
            Beep();
        }
    }
    setModified(false);
}

void TCustomDateEdit::ShowCalendar() {
    if (isReadOnly()) {
        return;
    }
    CommitText();
    if (FCalendarPopup) {
        FCalendarPopup->close();
    }
    FCalendarPopup = new TfrmCalPop(this);
    FCalendarPopup->show();
}

bool TCustomDateEdit::CommitText() {
    if (!isModified()) {
        return true;
    }
    try {
        const QString typed = text();
        const int day = PartToInt(typed.mid(0, 2));
        const int month = PartToInt(typed.mid(3, 2));
        const int year = PartToInt(typed.mid(6, 4));
        SetValue(EncodeDate(year, month, day));
        return true;
    } catch (const EConvertError& e) {
        ReportInvalidDate(e.Message());
        return false;
    }
}

void TCustomDateEdit::Beep() {
    QApplication::beep();
}

void TCustomDateEdit::ReportInvalidDate(const QString& message) {
    // The date is typed again from its first digit once the message is read.
    SetCaret(0);
    if (OnInvalidDate) {
        OnInvalidDate(message);
    }
}

void TCustomDateEdit::SetCaret(int pos) {
    FCaretPos = qBound(0, pos, LastEditablePos);
    setCursorPosition(FCaretPos);  // also leaves an empty selection there
}

void TCustomDateEdit::ShowValueText() {
    if (FValue != NoDate) {
        const QChar separator = ProcessSettings::Instance().DateSeparator();
        setText(QStringLiteral("%1%2%3%2%4")
                    .arg(FDay, 2, 10, QLatin1Char('0'))
                    .arg(separator)
                    .arg(FMonth, 2, 10, QLatin1Char('0'))
                    .arg(FYear, 4, 10, QLatin1Char('0')));
    } else {
        setText(EmptyDateText());
    }
    if (parentWidget()) {
        SetCaret(FCaretPos);
    }
}

void TCustomDateEdit::keyPressEvent(QKeyEvent* event) {
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    // The calendar opens from the keyboard as a drop-down list does.
    if ((event->key() == Qt::Key_F4 && !(modifiers & Qt::AltModifier)) ||
        (event->key() == Qt::Key_Down && (modifiers & Qt::AltModifier))) {
        ShowCalendar();
        return;
    }
    if (modifiers & Qt::AltModifier) {
        event->ignore();  // left to menus and shortcuts
        return;
    }
    const bool shiftOrCtrl = modifiers & (Qt::ShiftModifier | Qt::ControlModifier);
    const int current = cursorPosition();
    switch (event->key()) {
        case Qt::Key_Right:
            SetCaret(NextEditablePos(current + 1));
            return;
        case Qt::Key_Backspace:
            if (!shiftOrCtrl) {
                SetCaret(PrevEditablePos(current - 1));  // moves only: nothing is deleted
            }
            return;
        case Qt::Key_Delete:
            if (shiftOrCtrl) {
                break;
            }
            SetCaret(PrevEditablePos(current - 1));
            return;
        case Qt::Key_Left:
            SetCaret(PrevEditablePos(current - 1));
            return;
        case Qt::Key_Home:
            SetCaret(0);
            return;
        case Qt::Key_End:
            SetCaret(LastEditablePos);
            return;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (!isReadOnly()) {
                StepDay(event->key() == Qt::Key_Up ? 1 : -1);
            }
            return;
        default:
            break;
    }
    const QChar ch = TypedCharacter(event);
    if (ch.isNull()) {
        QLineEdit::keyPressEvent(event);  // keys that type nothing keep the edit's own meaning
        return;
    }
    HandleCharacter(ch, event);
}

void TCustomDateEdit::HandleCharacter(QChar ch, QKeyEvent* event) {
    const ushort code = ch.unicode();
    if (code == CtrlC || code == CtrlV || code == CtrlX) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    if (code == EscChar) {
        Reset();
    } else if (code == BackspaceChar || isReadOnly()) {
        // consumed
    } else if (code == EnterChar) {
        if (!CommitText()) {
            Beep();
        }
    } else if (ch == QLatin1Char(' ')) {
        SetValue(NoDate);
    } else if (hasSelectedText() && IsCharAccepted(NextEditablePos(selectionStart()), ch)) {
        // Digits typed over a selection overtype from its first digit on.
        SetCaret(NextEditablePos(selectionStart()));
        OvertypeDigit(ch);
    } else if (IsCharAccepted(cursorPosition(), ch)) {
        OvertypeDigit(ch);
    } else {
        Beep();
    }
}

void TCustomDateEdit::StepDay(int days) {
    if (!CommitText()) {
        Beep();
        return;
    }
    // No date yet: the arrows start from today.
    const QDate from = FValue == NoDate ? QDate::currentDate() : QDateFromDateTime(FValue);
    try {
        SetValue(DateTimeFromQDate(FValue == NoDate ? from : from.addDays(days)));
    } catch (const EConvertError& e) {
        ReportInvalidDate(e.Message());
        Beep();
    }
}

void TCustomDateEdit::OvertypeDigit(QChar digit) {
    const int pos = cursorPosition();
    QString typed = text();
    if (typed.length() <= pos) {
        // After a cut the text is shorter than the mask: the mask fills the gap again.
        typed += EmptyDateText().mid(typed.length());
    }
    typed[pos] = digit;
    setText(typed);
    setModified(true);
    SetCaret(NextEditablePos(pos + 1));
}

void TCustomDateEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    switch (event->reason()) {
        case Qt::MouseFocusReason:  // the press that follows places the caret
            FEnteredByMouse = true;
            break;
        case Qt::ActiveWindowFocusReason:
        case Qt::PopupFocusReason:
            SetCaret(FCaretPos);  // back from another window: the caret stays where it was
            break;
        default:
            // Entering by Tab selects the whole text and leaves the caret past the mask, where
            // no digit is taken: typing starts at the first digit instead.
            SetCaret(0);
            break;
    }
}

void TCustomDateEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Only a move of the focus inside the window leaves the edit: another window becoming
    // active, a message box or the calendar popup opening is no exit.
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) {
        return;
    }
    if (!CommitText()) {
        Beep();
        TakeFocusBack();
    }
}

void TCustomDateEdit::TakeFocusBack() {
    // Queued: the focus change that left the edit is still being delivered.
    QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
}

void TCustomDateEdit::mousePressEvent(QMouseEvent* event) {
    QLineEdit::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // The edit puts the caret at the nearest character boundary; the character under the mouse
    // is the one to the right of the boundary left of the pointer.
    int pos = cursorPosition();
    if (pos > 0 && cursorRect().center().x() > event->position().toPoint().x()) {
        --pos;
    }
    // A click that enters the edit starts typing at the first digit, as Tab does; a click in
    // an edit already being typed in moves the caret to the digit under the mouse.
    SetCaret(FEnteredByMouse ? 0 : PrevEditablePos(pos));
    FEnteredByMouse = false;
}

void TCustomDateEdit::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
    ShowCalendar();
}

}  // namespace platdoc
