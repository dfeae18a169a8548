/*
 * Spells an amount in Russian by splitting it into groups of three digits and looking up each word
 * in one table of numerals and nouns. Every group is worded together with its noun (thousand,
 * million or the currency), because the noun's gender decides between the forms of one and two,
 * and the last digits decide the noun's form. The groups are joined from the highest down, empty
 * ones are skipped, and the minor units follow in figures. Blanks, the minus and the capital
 * letter are settled at the end, once the whole text is there.
 */
#include "MoneyWords.h"

#include "Decimal.h"

namespace platdoc {

namespace {
constexpr char16_t M = u'М';
constexpr char16_t F = u'Ж';
}  // namespace

// A new record needs kMoneyWriteCount raised, or the table no longer compiles. The masculine один
// and два stand before the feminine ones, so a search without a gender finds them first. A noun's
// gender is used only from its forms 1 and 2, as only one and two agree with it.
const std::array<FMoneyWrite, kMoneyWriteCount> MoneyWriteTable = {{
    // Hundreds.
    {1, -1, -1, 1, M, u"", u"сто"},
    {2, -1, -1, 1, M, u"", u"двести"},
    {3, -1, -1, 1, M, u"", u"триста"},
    {4, -1, -1, 1, M, u"", u"четыреста"},
    {5, -1, -1, 1, M, u"", u"пятьсот"},
    {6, -1, -1, 1, M, u"", u"шестьсот"},
    {7, -1, -1, 1, M, u"", u"семьсот"},
    {8, -1, -1, 1, M, u"", u"восемьсот"},
    {9, -1, -1, 1, M, u"", u"девятьсот"},
    // Tens from twenty.
    {-1, 2, -1, 1, M, u"", u"двадцать"},
    {-1, 3, -1, 1, M, u"", u"тридцать"},
    {-1, 4, -1, 1, M, u"", u"сорок"},
    {-1, 5, -1, 1, M, u"", u"пятьдесят"},
    {-1, 6, -1, 1, M, u"", u"шестьдесят"},
    {-1, 7, -1, 1, M, u"", u"семьдесят"},
    {-1, 8, -1, 1, M, u"", u"восемьдесят"},
    {-1, 9, -1, 1, M, u"", u"девяносто"},
    // Units, masculine, then the two feminine ones.
    {-1, -1, 0, 1, M, u"", u"ноль"},
    {-1, -1, 1, 1, M, u"", u"один"},
    {-1, -1, 2, 1, M, u"", u"два"},
    {-1, -1, 3, 1, M, u"", u"три"},
    {-1, -1, 4, 1, M, u"", u"четыре"},
    {-1, -1, 5, 1, M, u"", u"пять"},
    {-1, -1, 6, 1, M, u"", u"шесть"},
    {-1, -1, 7, 1, M, u"", u"семь"},
    {-1, -1, 8, 1, M, u"", u"восемь"},
    {-1, -1, 9, 1, M, u"", u"девять"},
    {-1, -1, 1, 1, F, u"", u"одна"},
    {-1, -1, 2, 1, F, u"", u"две"},
    // Ten to nineteen.
    {-1, 1, 0, 1, 0, u"", u"десять"},
    {-1, 1, 1, 1, 0, u"", u"одиннадцать"},
    {-1, 1, 2, 1, 0, u"", u"двенадцать"},
    {-1, 1, 3, 1, 0, u"", u"тринадцать"},
    {-1, 1, 4, 1, 0, u"", u"четырнадцать"},
    {-1, 1, 5, 1, 0, u"", u"пятнадцать"},
    {-1, 1, 6, 1, 0, u"", u"шестнадцать"},
    {-1, 1, 7, 1, 0, u"", u"семнадцать"},
    {-1, 1, 8, 1, 0, u"", u"восемнадцать"},
    {-1, 1, 9, 1, 0, u"", u"девятнадцать"},
    // Nouns in the forms 1, 2 and 5.
    {-1, -1, -1, 1, F, u"103XX", u"тысяча"},
    {-1, -1, -1, 2, F, u"103XX", u"тысячи"},
    {-1, -1, -1, 5, F, u"103XX", u"тысяч"},
    {-1, -1, -1, 1, M, u"106XX", u"миллион"},
    {-1, -1, -1, 2, M, u"106XX", u"миллиона"},
    {-1, -1, -1, 5, M, u"106XX", u"миллионов"},
    {-1, -1, -1, 1, M, u"109XX", u"миллиард"},
    {-1, -1, -1, 2, M, u"109XX", u"миллиарда"},
    {-1, -1, -1, 5, M, u"109XX", u"миллиардов"},
    {-1, -1, -1, 1, M, u"1012X", u"триллион"},
    {-1, -1, -1, 2, M, u"1012X", u"триллиона"},
    {-1, -1, -1, 5, M, u"1012X", u"триллионов"},
    {-1, -1, -1, 1, F, u"DM", u"немецкая марка"},
    {-1, -1, -1, 2, F, u"DM", u"немецкие марки"},
    {-1, -1, -1, 5, F, u"DM", u"немецких марок"},
    {-1, -1, -1, 1, M, u"USD", u"доллар США"},
    {-1, -1, -1, 2, M, u"USD", u"доллара США"},
    {-1, -1, -1, 5, M, u"USD", u"долларов США"},
    {-1, -1, -1, 1, M, u"RUB", u"рубль"},
    {-1, -1, -1, 2, M, u"RUB", u"рубля"},
    {-1, -1, -1, 5, M, u"RUB", u"рублей"},
    {-1, -1, -1, 1, F, u"KOP", u"копейка"},
    {-1, -1, -1, 2, F, u"KOP", u"копейки"},
    {-1, -1, -1, 5, M, u"KOP", u"копеек"},
    {-1, -1, -1, 1, M, u"CENT", u"цент"},
    {-1, -1, -1, 2, M, u"CENT", u"цента"},
    {-1, -1, -1, 5, M, u"CENT", u"центов"},
    {-1, -1, -1, 1, M, u"PF", u"пфениг"},
    {-1, -1, -1, 2, M, u"PF", u"пфенига"},
    {-1, -1, -1, 5, M, u"PF", u"пфенигов"},
}};

namespace {

const QString kTooLargeForWords =
    QStringLiteral("Сумма слишком велика для записи прописью (не более 999 триллионов)");

const FMoneyWrite* FindNoun(QStringView code, int form) {
    // Number words have an empty code and form 1, so an empty code would otherwise find сто.
    if (code.isEmpty()) {
        return nullptr;
    }
    for (const FMoneyWrite& record : MoneyWriteTable) {
        if (record.Form == form && code == QStringView(record.Code)) {
            return &record;
        }
    }
    return nullptr;
}

// The number word of a digit position; gender 0 matches any.
QStringView FindNumberWord(int hundreds, int tens, int units, char16_t gender = 0) {
    // Nouns hold -1 in all three digit fields; the test for an empty code keeps them out of a
    // search for number words.
    for (const FMoneyWrite& record : MoneyWriteTable) {
        if (record.Hundreds == hundreds && record.Tens == tens && record.Units == units &&
            (gender == 0 || record.Gender == gender) && record.Code[0] == 0) {
            return QStringView(record.Word);
        }
    }
    return {};
}

void AppendWord(QString& text, QStringView word) {
    // A word that was not found adds nothing, not even a blank.
    if (!word.isEmpty()) {
        text += word;
        text += QLatin1Char(' ');
    }
}

}  // namespace

// The rouble case shares the final return with values outside the enumeration, so the result is
// never empty.
QStringView MainCurrencyCode(TCurrencyType currency) {
    switch (currency) {
        case ctUSD:
            return u"USD";
        case ctDM:
            return u"DM";
        case ctRUB:
            break;
    }
    return u"RUB";
}

QStringView MinorCurrencyCode(TCurrencyType currency) {
    switch (currency) {
        case ctUSD:
            return u"CENT";
        case ctDM:
            return u"PF";
        case ctRUB:
            break;
    }
    return u"KOP";
}

QString LookupNoun(QStringView code, int form) {
    const FMoneyWrite* record = FindNoun(code, form);
    return record ? QString::fromUtf16(record->Word) : QString();
}

// Form and words are worked out separately, so a caller that needs only the noun form can ignore
// the words. For 112 with the thousand code the words are сто, двенадцать, тысяч; for 42 with KOP
// they are сорок, две, копейки.
TriadWords TriadToWords(int group, QStringView code) {
    const int hundreds = group / 100 % 10;
    const int tens = group / 10 % 10;
    const int units = group % 10;
    TriadWords result;
    // Ten to nineteen take form 5 whatever their last digit: 11 рублей, but 21 рубль and 22 рубля.
    // Only the last two digits matter, so 111 goes like 11.
    if (tens == 1 || units == 0 || units >= 5) {
        result.Form = 5;
    } else {
        result.Form = units == 1 ? 1 : 2;
    }
    if (group > 0) {
        if (hundreds > 0) {
            AppendWord(result.Words, FindNumberWord(hundreds, -1, -1));
        }
        // Ten to nineteen are single words that already include the unit, so the units branch must
        // not run for them.
        if (tens == 1) {
            AppendWord(result.Words, FindNumberWord(-1, 1, units));
        } else {
            if (tens > 1) {
                AppendWord(result.Words, FindNumberWord(-1, tens, -1));
            }
            // From three up there is one word for both genders, so no noun is looked up.
            if (units >= 3) {
                AppendWord(result.Words, FindNumberWord(-1, -1, units));
            } else if (units > 0) {
                // One and two agree with the noun: одна тысяча, два доллара.
                const FMoneyWrite* noun = FindNoun(code, units);
                // The digit itself serves as the form in the noun lookup, since 1 and 2 are also
                // the form numbers. Without a noun the masculine word is taken.
                AppendWord(result.Words, FindNumberWord(-1, -1, units, noun ? noun->Gender : M));
            }
        }
    }
    AppendWord(result.Words, LookupNoun(code, result.Form));
    return result;
}

QString MoneyToWords(const QString& amount, TCurrencyType currency, int minorUnits) {
    TDecimal value(amount);
    // The amount is brought to two fraction digits before the size check, so that a carry is
    // counted: 999999999999999.995 becomes 10^15 and is refused.
    value.SetLayout(TDecimal::MaxLength, 2);
    constexpr int kGroups = 5;
    // Five groups of three digits and two fraction digits allow 17 digits, up to 999 999 999 999
    // 999.99.
    if (value.SignificantLength() > value.Precision() + 3 * kGroups) {
        throw EDecimalConvertError(kTooLargeForWords);
    }
    const QStringView mainCode = MainCurrencyCode(currency);

    QString text;
    const int trillions = value.GetTriad(4);
    if (trillions > 0) {
        text = TriadToWords(trillions, kTrillionCode).Words;
    }
    const QStringView groupCodes[] = {kMilliardCode, kMillionCode, kThousandCode};
    // Triads count from the units upward, so group 3 is the milliards and 3 - group picks the
    // matching code. A zero group is left out with its noun: 1 000 005 goes from миллион straight
    // to пять.
    for (int group = 3; group >= 1; --group) {
        const int triad = value.GetTriad(group);
        if (triad > 0) {
            text += QLatin1Char(' ');
            text += TriadToWords(triad, groupCodes[3 - group]).Words;
        }
    }
    const int units = value.GetTriad(0);
    if (units > 0) {
        text += QLatin1Char(' ');
        text += TriadToWords(units, mainCode).Words;
    } else {
        // The currency is named even when the last group is zero, in form 5: 1000 gives "одна
        // тысяча рублей". Ноль is written only when no higher group gave a word.
        if (text.isEmpty()) {
            text = FindNumberWord(-1, -1, 0).toString();
        }
        text += QLatin1Char(' ');
        text += LookupNoun(mainCode, 5);
        text += QLatin1Char(' ');
    }
    // minorUnits is only a switch. Without the minor units the fraction is dropped, not rounded
    // into the whole part: 1.99 gives "Один рубль".
    if (minorUnits != 0) {
        const QStringView minorCode = MinorCurrencyCode(currency);
        const int cents = value.GetCents();
        // Two places filled with zeros: 5 is written as 05. TriadToWords serves here for the noun
        // form alone, its words being unused.
        text += QStringLiteral("%1 ").arg(cents, 2, 10, QLatin1Char('0'));
        text += LookupNoun(minorCode, TriadToWords(cents, minorCode).Form);
    }
    // Group words end with a blank of their own: one blank between the words, never two.
    text = text.simplified();
    // The sign is read before Normalize runs, and the minus is added only when Normalize returns
    // false. It goes in before the capital letter is set, so that "Минус" gets it.
    const bool negative = value.Sign() < 0;
    if (negative && !value.Normalize()) {
        text.prepend(QStringLiteral("минус "));
    }
    if (!text.isEmpty()) {
        text[0] = text.at(0).toUpper();
    }
    return text;
}

}  // namespace platdoc
