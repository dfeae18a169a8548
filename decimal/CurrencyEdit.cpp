/*
 * Presets the decimal edit for roubles and leaves the wording of the amount to MoneyToWords.
 */
#include "CurrencyEdit.h"

namespace platdoc {

TCustomCurrencyEdit::TCustomCurrencyEdit(QWidget* parent) : TCustomDecimalEdit(parent) {
    SetCurrencyType(ctRUB);
    SetAlignment(Qt::AlignRight);
    SetFontColor_Negative(Qt::red);
    SetPrecision(2);
    // Fixes the layout at 255 integer digits.
    SetValueAutoResize(false);
}

QString TCustomCurrencyEdit::AmountInWords() const {
    return MoneyToWords(Value(), FCurrencyType, Precision());
}

}  // namespace platdoc
