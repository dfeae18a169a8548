#pragma once

#include <QDate>
#include <QDateTime>

namespace platdoc {

// Date-time as the program keeps it: days since 30 December 1899, the time of day as the fraction.
using TDateTime = double;

// 0 stands for "no date" where a caller says so.
constexpr TDateTime NoDate = 0.0;

bool TryEncodeDate(int year, int month, int day, TDateTime* result);
// Raises EConvertError for an impossible date.
TDateTime EncodeDate(int year, int month, int day);
// Raises EConvertError for a day count outside 01/01/0001 .. 31/12/9999 (the time of day
// included): the databases and the date texts cannot carry such a date back.
void CheckDateRange(TDateTime value);
void DecodeDate(TDateTime value, int* year, int* month, int* day);
TDateTime EncodeTime(int hour, int minute, int second, int msec);
void DecodeTime(TDateTime value, int* hour, int* minute, int* second, int* msec);

TDateTime DateTimeFromQDate(const QDate& date);
TDateTime DateTimeFromQDateTime(const QDateTime& dateTime);
QDate QDateFromDateTime(TDateTime value);
QDateTime QDateTimeFromDateTime(TDateTime value);

// Today at midnight.
TDateTime Date();
bool IsLeapYear(int year);
int DaysInMonth(int year, int month);

}  // namespace platdoc
