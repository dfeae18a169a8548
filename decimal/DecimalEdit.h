#pragma once

#include <QColor>
#include <functional>

#include "Decimal.h"
#include "ZolEdit.h"

class QMenu;

namespace platdoc {

// A single-line edit whose content is an exact decimal: it takes only what makes a number,
// shows the value grouped with a fixed number of fraction digits, coloured by sign, and exposes
// the value as a decimal text ("-1234.50").
class TCustomDecimalEdit : public TCustomZolEdit {
    Q_OBJECT
  public:
    explicit TCustomDecimalEdit(QWidget* parent = nullptr);

    QString Value() const;
    void SetValue(const QString& value);

    QChar ThousandSeparator() const { return FThousandSeparator; }
    void SetThousandSeparator(QChar separator);
    QChar DecimalSeparator() const { return FDecimalSeparator; }
    void SetDecimalSeparator(QChar separator);
    bool UseRegionalSettings() const { return FUseRegionalSettings; }
    void SetUseRegionalSettings(bool use);
    bool HasCommas() const { return FHasCommas; }
    void SetHasCommas(bool hasCommas);
    int Precision() const { return FValue.Precision(); }
    void SetPrecision(int precision);
    bool ValueAutoResize() const { return FValue.AutoResize(); }
    void SetValueAutoResize(bool autoResize);
    // Horizontal alignment of the text: Qt::AlignLeft, Qt::AlignRight or Qt::AlignHCenter.
    Qt::Alignment Alignment() const { return FAlignment; }
    void SetAlignment(Qt::Alignment alignment);
    QColor FontColor_Negative() const { return FFontColorNegative; }
    void SetFontColor_Negative(const QColor& color);
    QColor FontColor_Positive() const { return FFontColorPositive; }
    void SetFontColor_Positive(const QColor& color);
    QColor FontColor_Zero() const { return FFontColorZero; }
    void SetFontColor_Zero(const QColor& color);

    // Selects from a to b (a in 0..length, b in -1..length; -1 is the end of the text).
    void SetSelection(int a, int b);

    // The most digits the clerk may type or paste before the decimal mark; 0 for no limit.
    // Values the program sets are not held to it.
    int MaxIntegerDigits() const { return FMaxIntegerDigits; }
    void SetMaxIntegerDigits(int digits) { FMaxIntegerDigits = digits; }
    // Hears why a keystroke or a paste was refused, besides the beep.
    std::function<void(const QString& reason)> OnRefused;

  protected:
    virtual void TextToValue(const QString& text);
    virtual void UpdateText();
    // The text changed: takes the value over, then tells CurrencySetProc and OnChange.
    void Change();
    // Refusals of the character filter and of paste are heard.
    virtual void Beep();

    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

    // AsText normalizes, which never changes the value: readers stay const.
    mutable TDecimal FValue;

  private:
    bool FilterCharacter(QChar& ch) const;
    void TypeCharacter(QChar ch);
    void Backspace(QKeyEvent* event);
    void DeleteForward(QKeyEvent* event);
    void PasteChecked();
    // The text as it would be with the selection replaced by `inserted`, and the caret there.
    QString TextWithSelectionReplaced(const QString& inserted, int* position) const;
    bool Normalizes(QString text) const;
    // Whether a text in the control's marks keeps to MaxIntegerDigits.
    bool FitsIntegerDigits(QString text) const;
    void Refuse(const QString& reason);
    // A text in the control's own marks made plain: "." as the point, grouping marks dropped or,
    // with keepGroups, blanks (checked by the money reader to part groups of three).
    QString OwnMarksRead(const QString& text, bool keepGroups) const;
    void TakeSystemSeparators();

    QChar FThousandSeparator;
    QChar FDecimalSeparator;
    bool FUseRegionalSettings = true;
    bool FHasCommas = true;
    Qt::Alignment FAlignment = Qt::AlignLeft;
    QColor FFontColorNegative;
    QColor FFontColorPositive;
    QColor FFontColorZero;
    bool FUpdating = false;  // the control rewrites its own text: no change handling
    int FCaretShift = 0;     // extra caret move for the next rewrite, set by key handling
    int FMaxIntegerDigits = 0;
};

}  // namespace platdoc
