#include "DecimalEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <algorithm>
#include <memory>

#include "DecimalText.h"
#include "MoneyText.h"
#include "ProcessSettings.h"
#include "Prompt.h"

namespace platdoc {

namespace {

const QString kErrorCaption = QStringLiteral("Ошибка");
// The edit holds any number of fraction digits until it cuts them to its precision.
const TMoneyTextRules AnyAmount{-1, true};
const QString kOnlyDigits = QStringLiteral("Вводятся только цифры и один десятичный знак");
const QString kTooManyDigits = QStringLiteral("Не более %1 цифр до десятичного знака");
const QString kNotANumber = QStringLiteral("Вставляемый текст не число: «%1»");

// Accepts ASCII digits only, unlike QChar::isDigit, since TDecimal subtracts '0' from each
// character.
bool IsDigit(QChar ch) {
    return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

}  // namespace

TCustomDecimalEdit::TCustomDecimalEdit(QWidget* parent) : TCustomZolEdit(parent) {
    const QColor windowText = QApplication::palette().color(QPalette::Text);
    FFontColorNegative = windowText;
    FFontColorPositive = windowText;
    FFontColorZero = windowText;
    // Only typed characters make a number; composed input would bypass the key rules.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    connect(this, &QLineEdit::textChanged, this, [this] { Change(); });
    TakeSystemSeparators();
    // The separators must be set by now. A virtual call in a constructor runs this class's
    // version, not a derived override.
    UpdateText();
}

QString TCustomDecimalEdit::Value() const {
    return FValue.AsText();
}

void TCustomDecimalEdit::SetValue(const QString& value) {
    const QString old = FValue.AsText();
    const TMoneyReading reading = ReadMoneyText(value, AnyAmount);
    const QString text = reading ? reading.Text() : QStringLiteral("0");
    try {
        FValue.SetText(text);
    } catch (const EDecimalConvertError&) {
        FValue.SetText(old);  // a value that does not fit leaves the old one in place
        throw;
    }
    if (CompareDecimalTexts(old, FValue.AsText()) != 0) {
        UpdateText();
        Change();
    }
}

void TCustomDecimalEdit::SetThousandSeparator(QChar separator) {
    if (separator != FThousandSeparator) {
        FThousandSeparator = separator;
        UpdateText();
    }
}

void TCustomDecimalEdit::SetDecimalSeparator(QChar separator) {
    if (separator != FDecimalSeparator) {
        FDecimalSeparator = separator;
        UpdateText();
    }
}

// Turning this off keeps the separators now in use; turning it on reads the process-wide ones
// again.
void TCustomDecimalEdit::SetUseRegionalSettings(bool use) {
    FUseRegionalSettings = use;
    if (use) {
        TakeSystemSeparators();
        UpdateText();
    }
}

void TCustomDecimalEdit::TakeSystemSeparators() {
    FThousandSeparator = ProcessSettings::Instance().ThousandSeparator();
    FDecimalSeparator = ProcessSettings::Instance().DecimalSeparator();
}

void TCustomDecimalEdit::SetHasCommas(bool hasCommas) {
    if (hasCommas != FHasCommas) {
        FHasCommas = hasCommas;
        UpdateText();
    }
}

void TCustomDecimalEdit::SetPrecision(int precision) {
    if (precision != FValue.Precision()) {
        // Lowering the precision rounds the stored value, whereas typed digits beyond it are cut
        // off. The rewrite that follows runs under FUpdating, so OnChange is not called.
        FValue.SetPrecision(precision);
        UpdateText();
    }
}

void TCustomDecimalEdit::SetValueAutoResize(bool autoResize) {
    FValue.SetAutoResize(autoResize);
    if (!autoResize) {
        // With the integer part at its widest, only the precision limits what can be entered.
        FValue.SetIntLength(TDecimal::MaxLength);
    }
}

void TCustomDecimalEdit::SetAlignment(Qt::Alignment alignment) {
    // Vertical flags are dropped; the text is always centred vertically.
    alignment &= Qt::AlignHorizontal_Mask;
    if (alignment == FAlignment) {
        return;
    }
    FAlignment = alignment;
    setAlignment(alignment | Qt::AlignVCenter);
}

void TCustomDecimalEdit::SetFontColor_Negative(const QColor& color) {
    if (color != FFontColorNegative) {
        FFontColorNegative = color;
        UpdateText();
    }
}

void TCustomDecimalEdit::SetFontColor_Positive(const QColor& color) {
    if (color != FFontColorPositive) {
        FFontColorPositive = color;
        UpdateText();
    }
}

void TCustomDecimalEdit::SetFontColor_Zero(const QColor& color) {
    if (color != FFontColorZero) {
        FFontColorZero = color;
        UpdateText();
    }
}

void TCustomDecimalEdit::SetSelection(int a, int b) {
    const int length = static_cast<int>(text().size());
    a = std::clamp(a, 0, length);
    b = std::clamp(b, -1, length);
    if (b < 0) {
        b = length;
    }
    setSelection(a, b - a);
}

// Rewrites the text from the value without change handling. The local guard resets both flags on
// every way out, including an exception, since a FUpdating left set would make the control ignore
// later edits.
void TCustomDecimalEdit::UpdateText() {
    FUpdating = true;
    struct Reset {
        TCustomDecimalEdit* edit;
        ~Reset() {
            edit->FUpdating = false;
            edit->FCaretShift = 0;
        }
    } reset{this};

    // Must precede the Sign calls: AsText normalizes, so a zero value has sign 0 and takes the
    // zero colour.
    const QString valueText = FValue.AsText();
    const QColor color = FValue.Sign() < 0   ? FFontColorNegative
                         : FValue.Sign() > 0 ? FFontColorPositive
                                             : FFontColorZero;
    QPalette colours = palette();
    if (colours.color(QPalette::Text) != color) {
        colours.setColor(QPalette::Text, color);
        setPalette(colours);
    }
    const QString oldText = text();
    // Read before setText, which moves the caret to the end.
    const int oldCaret = cursorPosition();
    const int oldLength = static_cast<int>(oldText.size());
    const QString newText =
        FormatDecimalText(valueText, FValue.Precision(), FHasCommas ? FThousandSeparator : QChar(),
                          FDecimalSeparator);
    setText(newText);
    // The caret keeps its distance from the end of the text. When the rewrite adds the fraction
    // to a text typed without one, the end of the typed integer part is where the separator now
    // stands, so the next digit still goes into the integer part.
    const int newLength = static_cast<int>(newText.size());
    const qsizetype newSeparator = newText.indexOf(FDecimalSeparator);
    const int end = newSeparator >= 0 && !oldText.contains(FDecimalSeparator)
                        ? static_cast<int>(newSeparator)
                        : newLength;
    // With "," as thousand separator, typing 4 after the 3 in "123.00" gives "1234.00" with the
    // caret at 4; the rewrite to "1,234.00" puts it at 8 - 7 + 4 = 5, still behind the 4. Typing 5
    // over a fully selected text gives "5", then "5.00" with the caret at 1 - 1 + 1 = 1, before
    // the separator.
    setCursorPosition(std::clamp(end - oldLength + oldCaret + FCaretShift, 0, newLength));
}

void TCustomDecimalEdit::TextToValue(const QString& text) {
    const TMoneyReading reading = ReadMoneyText(OwnMarksRead(text, false), AnyAmount);
    const bool isNumber = reading.Ok();
    QString normalized = isNumber ? reading.Text() : QString();
    const QString old = FValue.AsText();
    bool refused = false;
    try {
        if (isNumber) {
            if (!FValue.AutoResize()) {
                FValue.SetIntLength(TDecimal::MaxLength);
                // Extra typed fraction digits are dropped, not rounded.
                normalized = TruncateDecimalText(normalized, FValue.Precision());
            }
            if (CompareDecimalTexts(normalized, old) != 0) {
                FValue.SetText(normalized);
            }
        } else if (text.trimmed().isEmpty()) {
            FValue.Clear();
        }
    } catch (const EDecimalConvertError&) {
        // More digits than the value holds: the typed text is refused and the value stays.
        FValue.SetText(old);
        refused = true;
        Beep();
    }
    if (FValue.AutoResize()) {
        FValue.Compact();
        if (!isNumber || refused || CompareDecimalTexts(old, FValue.AsText()) != 0) {
            UpdateText();
        }
    } else {
        UpdateText();
    }
}

void TCustomDecimalEdit::Change() {
    // Reached through textChanged while UpdateText sets the text; parsing here would start another
    // rewrite inside the first.
    if (FUpdating) {
        return;
    }
    // Runs before the handlers, so they see the new value and the formatted text. If
    // CurrencySetProc throws, OnChange is not called for this edit.
    TextToValue(text());
    // A handler's failure is shown like any other and does not unwind through the toolkit.
    try {
        if (CurrencySetProc) {
            CurrencySetProc(text());
        }
        if (OnChange) {
            OnChange();
        }
    } catch (const Exception& error) {
        ShowError(kErrorCaption, error.Message());
    }
}

void TCustomDecimalEdit::Beep() {
    QApplication::beep();
}

// Takes a copy because NormalizeNumberText rewrites its argument; only the verdict is wanted here.
bool TCustomDecimalEdit::Normalizes(QString text) const {
    return NormalizeNumberText(text, FThousandSeparator, FDecimalSeparator);
}

bool TCustomDecimalEdit::FitsIntegerDigits(QString text) const {
    if (FMaxIntegerDigits <= 0 ||
        !NormalizeNumberText(text, FThousandSeparator, FDecimalSeparator)) {
        return true;
    }
    text.remove(QLatin1Char('-'));
    return text.section(QLatin1Char('.'), 0, 0).size() <= FMaxIntegerDigits;
}

void TCustomDecimalEdit::Refuse(const QString& reason) {
    Beep();
    if (OnRefused) {
        OnRefused(reason);
    }
}

QString TCustomDecimalEdit::OwnMarksRead(const QString& text, bool keepGroups) const {
    // The control knows its own marks: the decimal one becomes "." and the grouping one goes, or
    // becomes a blank that the money reader checks stands between groups of three.
    QString result;
    result.reserve(text.size());
    for (const QChar ch : text) {
        if (ch == FThousandSeparator) {
            if (keepGroups) {
                result += QLatin1Char(' ');
            }
            continue;
        }
        result += ch == FDecimalSeparator ? QLatin1Char('.') : ch;
    }
    return result;
}

// Lets a key or a paste be judged on the whole resulting text before the control changes. Without
// a selection the insertion point is the caret.
QString TCustomDecimalEdit::TextWithSelectionReplaced(const QString& inserted,
                                                      int* position) const {
    QString result = text();
    int start = cursorPosition();
    if (hasSelectedText()) {
        start = selectionStart();
        result.remove(start, selectedText().size());
    }
    result.insert(start, inserted);
    if (position) {
        *position = start;
    }
    return result;
}

// Rewrites each accepted decimal mark to ".", the only form TypeCharacter tests for. Carriage
// return is refused here and handled by keyPressEvent.
bool TCustomDecimalEdit::FilterCharacter(QChar& ch) const {
    // A clerk types "," or "." for the decimal mark out of habit; whichever the process-wide
    // separator is at the moment (the document editor sets it to "."), both mean the mark, so a
    // typed amount never changes its magnitude.
    if (ch == FDecimalSeparator || ch == ProcessSettings::Instance().DecimalSeparator() ||
        ch == QLatin1Char(',') || ch == QLatin1Char('.')) {
        ch = QLatin1Char('.');
    }
    const bool control = ch.unicode() < 0x20 || ch.unicode() == 0x7f;
    const bool allowed = ch == QLatin1Char('+') || ch == QLatin1Char('-') ||
                         ch == QLatin1Char('.') || IsDigit(ch) ||
                         (control && ch != QLatin1Char('\r'));
    if (!allowed) {
        return false;
    }
    if (isReadOnly() && (!control || ch == QLatin1Char('\b') || ch == QLatin1Char('.'))) {
        return false;
    }
    return true;
}

void TCustomDecimalEdit::TypeCharacter(QChar ch) {
    if (ch == QLatin1Char('+') || ch == QLatin1Char('-')) {
        if (FValue.Sign() != 0) {
            FValue.SetSign(ch == QLatin1Char('-') ? -FValue.Sign() : 1);
            UpdateText();
            Change();
        }
        return;
    }
    int position = 0;
    const QString without = TextWithSelectionReplaced(QString(), &position);
    const qsizetype separator = without.indexOf(FDecimalSeparator);
    if (ch == QLatin1Char('.')) {
        if (separator >= 0) {
            setCursorPosition(static_cast<int>(separator) + 1);
            return;
        }
        if (!FValue.AutoResize() && FValue.Precision() == 0) {
            return;
        }
        if (Normalizes(TextWithSelectionReplaced(QString(FDecimalSeparator), nullptr))) {
            insert(QString(FDecimalSeparator));
        }
        return;
    }
    // A digit.
    if (!FValue.AutoResize() && separator >= 0) {
        if (!hasSelectedText() && cursorPosition() == text().size()) {
            return;  // the fraction is full
        }
        if (position > separator) {
            // The text is cut back to the precision after the insert, so the digit overtypes
            // the next one and the caret moves past it.
            FCaretShift = 1;
        }
    }
    const QString typed = TextWithSelectionReplaced(QString(ch), nullptr);
    if (!FitsIntegerDigits(typed)) {
        FCaretShift = 0;
        Refuse(kTooManyDigits.arg(FMaxIntegerDigits));
        return;
    }
    if (Normalizes(typed)) {
        insert(QString(ch));
    }
    FCaretShift = 0;
}

void TCustomDecimalEdit::Backspace(QKeyEvent* event) {
    if (isReadOnly()) {
        Beep();
        return;
    }
    if (!hasSelectedText()) {
        const QString current = text();
        const int caret = cursorPosition();
        // Deleting a thousand separator would not change the number, and formatting would put it
        // back, so the caret only steps over it.
        if (caret > 0 && current.at(caret - 1) == FThousandSeparator) {
            cursorBackward(false);
            return;
        }
        const qsizetype separator = current.indexOf(FDecimalSeparator);
        if (!FValue.AutoResize() && separator >= 0) {
            // In the fixed layout the decimal mark cannot be deleted: without it 12.34 would be
            // read as 1234.
            if (caret == separator + 1) {
                cursorBackward(false);
                return;
            }
            if (caret > separator + 1) {
                // Backspace at the end of "12.34" leaves "12.3" with the caret at 4, padded to
                // "12.30". The shift gives 5 - 4 + 4 - 1 = 4, so the next Backspace removes the 3
                // and not the padding zero.
                FCaretShift = -1;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
    FCaretShift = 0;
}

// Mirrors Backspace: the caret steps over a thousand separator and, in the fixed layout, over the
// decimal mark instead of deleting it.
void TCustomDecimalEdit::DeleteForward(QKeyEvent* event) {
    if (isReadOnly()) {
        return;
    }
    if (!hasSelectedText()) {
        const QString current = text();
        const int caret = cursorPosition();
        if (caret < current.size() && current.at(caret) == FThousandSeparator) {
            cursorForward(false);
            return;
        }
        if (!FValue.AutoResize() && caret < current.size() &&
            current.at(caret) == FDecimalSeparator) {
            cursorForward(false);
            return;
        }
    }
    QLineEdit::keyPressEvent(event);
}

void TCustomDecimalEdit::PasteChecked() {
    if (isReadOnly()) {
        return;
    }
    // An amount in the control's own form (copied from it) is read with its marks; anything else
    // as money from outside: "1234,05" from a spreadsheet is 1234.05, never 123405 with the ","
    // taken for the control's grouping mark.
    const QString clipboard = QApplication::clipboard()->text();
    TMoneyReading reading = ReadMoneyText(OwnMarksRead(clipboard, true), AnyAmount);
    if (!reading) {
        reading = ReadMoneyText(clipboard, AnyAmount);
    }
    if (!reading) {
        const QString shown = clipboard.simplified();
        Refuse(kNotANumber.arg(shown.size() > 40 ? shown.left(40) + QStringLiteral("…") : shown));
        return;
    }
    if (reading.Negative()) {
        // The sign belongs to the value, not to the text: a negative amount replaces it whole.
        if (!hasSelectedText() || selectedText() != text()) {
            Beep();
            return;
        }
        SetValue(reading.Text());
        return;
    }
    QString pasted = reading.Text();
    pasted.replace(QLatin1Char('.'), FDecimalSeparator);
    const QString result = TextWithSelectionReplaced(pasted, nullptr);
    if (!FitsIntegerDigits(result)) {
        Refuse(kTooManyDigits.arg(FMaxIntegerDigits));
        return;
    }
    if (!Normalizes(result)) {
        Beep();
        return;
    }
    insert(pasted);
}

void TCustomDecimalEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        PasteChecked();
        return;
    }
    if (event->matches(QKeySequence::Cut) && isReadOnly()) {
        return;
    }
    if (event->key() == Qt::Key_Backspace) {
        Backspace(event);
        return;
    }
    if (event->key() == Qt::Key_Delete) {
        DeleteForward(event);
        return;
    }
    const QString typed = event->text();
    if (typed.isEmpty() || (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) {
        QLineEdit::keyPressEvent(event);  // navigation and shortcuts
        return;
    }
    QChar ch = typed.at(0);
    if (!FilterCharacter(ch)) {
        if (ch.isPrint() && !isReadOnly()) {
            Refuse(kOnlyDigits);
        } else {
            Beep();
        }
        if (ch == QLatin1Char('\r')) {
            QLineEdit::keyPressEvent(event);  // Enter still reaches the default button
        }
        return;
    }
    if (ch.unicode() < 0x20 || ch.unicode() == 0x7f) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    TypeCharacter(ch);
}

void TCustomDecimalEdit::contextMenuEvent(QContextMenuEvent* event) {
    // createStandardContextMenu gives the menu to the caller, so the pointer deletes it once exec
    // returns.
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    // The menu's paste goes through the same check as the keyboard's.
    if (QAction* pasteAction = menu->findChild<QAction*>(QStringLiteral("edit-paste"))) {
        // Qt's own paste slot has to go first; left connected, it would insert the clipboard
        // without the check.
        disconnect(pasteAction, &QAction::triggered, nullptr, nullptr);
        connect(pasteAction, &QAction::triggered, this, [this] { PasteChecked(); });
    }
    if (isReadOnly()) {
        if (QAction* cutAction = menu->findChild<QAction*>(QStringLiteral("edit-cut"))) {
            cutAction->setEnabled(false);
        }
    }
    menu->exec(event->globalPos());
}

}  // namespace platdoc
