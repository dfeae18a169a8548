#pragma once

#include <QString>
#include <QStringList>

#include "DateTime.h"

namespace platdoc {

class TPlatDoc;
class TVarList;

// The values a printout of the order takes, in the template's order, from the record's values
// as they stand: the 24 of the first form (number, date, kind, amount in words and in figures,
// payer and recipient with their banks, purpose, operation codes, term, priority, reserve),
// then KPP of payer and recipient, status (101), 104-109 and the amount in today's figures
// ("7654321-09", "7654321="). The order window and the print-order command print through it.
QStringList PrintValuesOf(TPlatDoc& order);

// How many of the values the first form's template reads; a host query with fewer output
// variables is no payment-order query.
constexpr int FirstFormPrintValueCount = 24;

// Appends one value to each of the first 24 output variables and to as many of the values
// after them as the template declares. Fewer than 24 variables raise the variable list's index
// error before anything is appended.
void AppendPrintValues(const QStringList& values, TVarList& varsOut);

// The amount in figures as today's form writes it: roubles and kopecks parted by "-", whole
// roubles followed by "=".
QString TodaysAmountFigures(const QString& decimalText);

// A date as the window's captions show it, in the short date format; no date shows nothing
// rather than the zero day.
QString PrintDateText(TDateTime value);
// A date on the printed form: DD.MM.YYYY whatever the session's locale; none for no date.
QString PrintedDate(TDateTime value);

// "Платежное поручение № 17 от 05.01.2001": what titles the order's printed document.
QString PrintedOrderName(TPlatDoc& order);

// The amount in words as the order shows and prints it; an amount beyond the words' range
// gives the error's text where the words would stand.
QString AmountWordsText(const QString& decimalText);

}  // namespace platdoc
