/*
 * Turns an order's record into the list of texts its printout takes and appends them to a print
 * query's output variables. PrintValuesOf fixes the positions, so AppendPrintValues pairs value
 * and variable by index alone. The amount enters three times from one decimal text: in words, in
 * the first form's figures and in today's.
 */
#include "OrderPrintValues.h"

#include <algorithm>
#include <locale>
#include <sstream>

#include "Exceptions.h"
#include "MoneyFormat.h"
#include "MoneyWords.h"
#include "PlatDoc.h"
#include "VarsObj.h"

namespace platdoc {
namespace {

// The amount in figures: the decimal text read as a number with "." whatever the locale.
long double ReadAmount(const QString& text) {
    std::istringstream in(text.toStdString());
    in.imbue(std::locale::classic());
    long double value = 0;
    in >> value;
    // Text that does not start with a number, an empty one included, counts as 0.
    return in.fail() ? 0 : value;
}

}  // namespace

QString PrintDateText(TDateTime value) {
    return value == NoDate ? QString() : FormatShortDate(value);
}

QString PrintedDate(TDateTime value) {
    return value == NoDate ? QString()
                           : QDateFromDateTime(value).toString(QStringLiteral("dd.MM.yyyy"));
}

QString PrintedOrderName(TPlatDoc& order) {
    return QStringLiteral("Платежное поручение № %1 от %2")
        .arg(order.PlatNum().Value().trimmed(), PrintedDate(order.PlatDate().Value()));
}

QString AmountWordsText(const QString& decimalText) {
    try {
        return MoneyToWords(decimalText, ctRUB, 2);
    } catch (const Exception& e) {
        return e.Message();
    }
}

QStringList PrintValuesOf(TPlatDoc& order) {
    const QString amount = order.summa().Value();
    // The positions are the contract with the templates: a value put in between would shift those
    // after it. Values 1 to 24 end with Reserve, and 25 to 34 follow for today's form.
    return {
        order.PlatNum().Value(),
        PrintedDate(order.PlatDate().Value()),
        order.vid().Value(),
        AmountWordsText(amount),
        FormatMoneyFigures(2, QStringLiteral("."), QStringLiteral("="), ReadAmount(amount)),
        order.Inn_debet().Value(),
        order.Name_debet().Value(),
        order.Name_bank_debet().Value(),
        order.Acc_debet().Value(),
        order.BIK_bank_debet().Value(),
        order.Acc_bank_debet().Value(),
        order.Inn_credit().Value(),
        order.Name_credit().Value(),
        order.Name_bank_credit().Value(),
        order.Acc_credit().Value(),
        order.BIK_bank_credit().Value(),
        order.Acc_bank_credit().Value(),
        order.description().Value(),
        order.vid_op().Value(),
        order.naz_op().Value(),
        order.kod().Value(),
        PrintedDate(order.Srok_plat().Value()),
        order.Ocher_plat().Value(),
        order.Reserve().Value(),
        order.Kpp_debet().Value(),
        order.Kpp_credit().Value(),
        order.Status_sost().Value(),
        order.KBK().Value(),
        order.OKTMO().Value(),
        order.Osn_plat().Value(),
        order.Nalog_period().Value(),
        order.Nom_doc().Value(),
        order.Date_doc().Value(),
        TodaysAmountFigures(amount),
    };
}

void AppendPrintValues(const QStringList& values, TVarList& varsOut) {
    // Raises the list's index error before anything is appended.
    (void)varsOut.Items(FirstFormPrintValueCount - 1);
    // A template of the first form reads only the 24; today's reads the values after them.
    const int count =
        std::max(FirstFormPrintValueCount, std::min(varsOut.Count(), int(values.size())));
    // With 30 variables the first 30 values are appended, with 40 all 34. The list passed in must
    // hold at least 24 values, since the count is never lower than that.
    for (int i = 0; i < count; ++i) {
        varsOut.Items(i)->Values.append(values[i]);
    }
}

QString TodaysAmountFigures(const QString& decimalText) {
    QString text = decimalText.trimmed();
    // Commas are taken as group marks: "1,234,567.5" becomes "1234567.5" and prints as
    // "1234567-50".
    text.remove(QLatin1Char(','));
    const bool negative = text.startsWith(QLatin1Char('-'));
    if (negative) {
        text.remove(0, 1);
    }
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString whole = point < 0 ? text : text.left(point);
    // Padded or cut to two digits, never rounded: "5" gives "50", "129" gives "12", and no point
    // gives "00".
    const QString kopecks =
        (point < 0 ? QString() : text.mid(point + 1)).leftJustified(2, QLatin1Char('0'), true);
    // Leading zeros go but the last digit stays, so "000" leaves "0".
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0'))) {
        whole.remove(0, 1);
    }
    // Text such as ".5" has nothing before the point and prints as "0-50".
    if (whole.isEmpty()) {
        whole = QStringLiteral("0");
    }
    const QString sign = negative ? QStringLiteral("-") : QString();
    return kopecks == QLatin1String("00") ? sign + whole + QLatin1Char('=')
                                          : sign + whole + QLatin1Char('-') + kopecks;
}

}  // namespace platdoc
