#pragma once

#include <QString>
#include <QStringView>
#include <array>

namespace platdoc {

// Currency of an amount written in words.
enum TCurrencyType { ctRUB, ctUSD, ctDM };

// One record of the word table: a number word (hundreds, tens or units digit, -1 where it does
// not apply) or a noun in one grammatical form.
struct FMoneyWrite {
    int Hundreds;
    int Tens;  // 1 marks ten to nineteen
    int Units;
    int Form;  // noun after one (1), after two to four (2), after five to twenty and zero (5)
    char16_t Gender;       // u'М', u'Ж', or 0 for ten to nineteen
    const char16_t* Code;  // noun code, empty for number words
    const char16_t* Word;
};

constexpr int kMoneyWriteCount = 69;
// Searched from the first record; the first match wins.
extern const std::array<FMoneyWrite, kMoneyWriteCount> MoneyWriteTable;

// Noun codes of the groups above the units.
inline constexpr QStringView kThousandCode = u"103XX";
inline constexpr QStringView kMillionCode = u"106XX";
inline constexpr QStringView kMilliardCode = u"109XX";
inline constexpr QStringView kTrillionCode = u"1012X";

// Main and minor noun codes of a currency ("RUB"/"KOP", "USD"/"CENT", "DM"/"PF").
QStringView MainCurrencyCode(TCurrencyType currency);
QStringView MinorCurrencyCode(TCurrencyType currency);

// The noun of `code` in `form`; empty when the table has none.
QString LookupNoun(QStringView code, int form);

struct TriadWords {
    QString Words;  // every word followed by one blank, the noun last
    int Form = 5;   // the form the noun took
};

// Words of one group of three digits (0..999) with its noun. Zero gives no number word and form 5.
TriadWords TriadToWords(int group, QStringView code);

// The amount in Russian words ("Один рубль 00 копеек"), rounded half up to whole minor units;
// a non-zero minorUnits appends the minor units in two digits with their noun. Raises
// EDecimalConvertError for an amount of 10^15 or more, which has no group words.
QString MoneyToWords(const QString& amount, TCurrencyType currency, int minorUnits);

}  // namespace platdoc
