#pragma once

#include "DecimalEdit.h"
#include "MoneyWords.h"

namespace platdoc {

// The decimal edit set up for money: two fraction digits in a fixed layout, right-aligned, red
// when negative, and the amount in words.
class TCustomCurrencyEdit : public TCustomDecimalEdit {
    Q_OBJECT
  public:
    explicit TCustomCurrencyEdit(QWidget* parent = nullptr);

    TCurrencyType CurrencyType() const { return FCurrencyType; }
    void SetCurrencyType(TCurrencyType currency) { FCurrencyType = currency; }

    // MoneyToWords of the value with the precision as the minor-units flag ("Один рубль 00
    // копеек"). Raises EDecimalConvertError for an amount of 10^15 or more.
    QString AmountInWords() const;

  private:
    TCurrencyType FCurrencyType = ctRUB;
};

// The currency edit with its properties published.
class TCurrencyEdit : public TCustomCurrencyEdit {
    Q_OBJECT
    Q_PROPERTY(QString Value READ Value WRITE SetValue)
    Q_PROPERTY(int Precision READ Precision WRITE SetPrecision)
    Q_PROPERTY(bool ValueAutoResize READ ValueAutoResize WRITE SetValueAutoResize)
    Q_PROPERTY(bool HasCommas READ HasCommas WRITE SetHasCommas)
    Q_PROPERTY(bool UseRegionalSettings READ UseRegionalSettings WRITE SetUseRegionalSettings)
    Q_PROPERTY(QChar ThousandSeparator READ ThousandSeparator WRITE SetThousandSeparator)
    Q_PROPERTY(QChar DecimalSeparator READ DecimalSeparator WRITE SetDecimalSeparator)
    Q_PROPERTY(QColor FontColor_Negative READ FontColor_Negative WRITE SetFontColor_Negative)
    Q_PROPERTY(QColor FontColor_Positive READ FontColor_Positive WRITE SetFontColor_Positive)
    Q_PROPERTY(QColor FontColor_Zero READ FontColor_Zero WRITE SetFontColor_Zero)
  public:
    using TCustomCurrencyEdit::TCustomCurrencyEdit;
};

}  // namespace platdoc
