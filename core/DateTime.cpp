/*
 * Translates between calendar values and a double whose whole part counts days from the epoch and
 * whose fraction is the time of day. Encoding goes through QDate, which decides whether a date
 * exists; decoding truncates for the date and rounds the fraction to milliseconds for the time.
 */
#include "DateTime.h"

#include <cmath>

#include "Exceptions.h"

namespace platdoc {

namespace {

const QDate& Epoch() {
    static const QDate epoch(1899, 12, 30);
    return epoch;
}

constexpr double MsecPerDay = 86400000.0;

}  // namespace

bool IsLeapYear(int year) {
    return QDate::isLeapYear(year);
}

// A month outside 1 to 12 makes the QDate invalid, which gives 0.
int DaysInMonth(int year, int month) {
    return QDate(year, month, 1).daysInMonth();
}

// On failure *result is left as it was. As an example, 1 January 1900 encodes to 2, and the epoch
// itself to 0, the same number as NoDate.
bool TryEncodeDate(int year, int month, int day, TDateTime* result) {
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day)) {
        return false;
    }
    *result = static_cast<double>(Epoch().daysTo(QDate(year, month, day)));
    return true;
}

TDateTime EncodeDate(int year, int month, int day) {
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, &result)) {
        throw EConvertError(QStringLiteral("Неверная дата"));
    }
    return result;
}

void CheckDateRange(TDateTime value) {
    // 01/01/0001 and the day after 31/12/9999 as day counts.
    constexpr TDateTime First = -693593.0;
    constexpr TDateTime AfterLast = 2958466.0;
    // Decoding truncates toward zero, so -693593.9 still falls on the first day; hence the bound
    // one day lower, itself excluded. The negated test also rejects NaN, for which both
    // comparisons are false.
    if (!(value > First - 1.0 && value < AfterLast)) {
        throw EConvertError(
            QStringLiteral("Дата вне допустимого диапазона: от 01/01/0001 до 31/12/9999"));
    }
}

void DecodeDate(TDateTime value, int* year, int* month, int* day) {
    const QDate date = QDateFromDateTime(value);
    *year = date.year();
    *month = date.month();
    *day = date.day();
}

// For example, 06:00 is 21600000 ms of 86400000, which gives 0.25.
TDateTime EncodeTime(int hour, int minute, int second, int msec) {
    return ((hour * 60.0 + minute) * 60.0 + second) * 1000.0 / MsecPerDay + msec / MsecPerDay;
}

void DecodeTime(TDateTime value, int* hour, int* minute, int* second, int* msec) {
    // The magnitude is used, so -1.25 reads as 06:00 on day -1.
    const double fraction = std::fabs(value - std::trunc(value));
    auto total = static_cast<long long>(std::llround(fraction * MsecPerDay));
    // A fraction just below 1 can round up to a full day; it is held at 23:59:59.999, since hour
    // 24 would make an invalid QTime.
    if (total >= static_cast<long long>(MsecPerDay)) {
        total = static_cast<long long>(MsecPerDay) - 1;
    }
    *msec = static_cast<int>(total % 1000);
    total /= 1000;
    *second = static_cast<int>(total % 60);
    total /= 60;
    *minute = static_cast<int>(total % 60);
    *hour = static_cast<int>(total / 60);
}

TDateTime DateTimeFromQDate(const QDate& date) {
    return date.isValid() ? static_cast<double>(Epoch().daysTo(date)) : NoDate;
}

TDateTime DateTimeFromQDateTime(const QDateTime& dateTime) {
    const QTime time = dateTime.time();
    return DateTimeFromQDate(dateTime.date()) +
           EncodeTime(time.hour(), time.minute(), time.second(), time.msec());
}

QDate QDateFromDateTime(TDateTime value) {
    return Epoch().addDays(static_cast<qint64>(std::trunc(value)));
}

QDateTime QDateTimeFromDateTime(TDateTime value) {
    int hour = 0, minute = 0, second = 0, msec = 0;
    DecodeTime(value, &hour, &minute, &second, &msec);
    return QDateTime(QDateFromDateTime(value), QTime(hour, minute, second, msec));
}

TDateTime Date() {
    return DateTimeFromQDate(QDate::currentDate());
}

}  // namespace platdoc
