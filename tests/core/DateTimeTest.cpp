/*
 * Checks the conversions between calendar dates, Qt's types and a TDateTime, whose whole part
 * counts days and whose fraction is the time.
 */
#include <gtest/gtest.h>

#include "DateTime.h"
#include "Exceptions.h"

using namespace platdoc;

TEST(DateTime, DaysCountFromTheEndOf1899) {
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    // Day 0 is 30 December 1899, so 1 January 1900 is day 2.
    EXPECT_EQ(EncodeDate(1900, 1, 1), 2.0);
    EXPECT_EQ(EncodeDate(1998, 5, 1), 35916.0);
    EXPECT_EQ(EncodeDate(1899, 12, 29), -1.0);
    int y = 0, m = 0, d = 0;
    DecodeDate(35916.75, &y, &m, &d);
    EXPECT_EQ(QDate(y, m, d), QDate(1998, 5, 1));
}

TEST(DateTime, TimeIsTheFractionOfTheDay) {
    const TDateTime value = EncodeDate(2000, 2, 29) + EncodeTime(18, 30, 15, 250);
    EXPECT_EQ(QDateTimeFromDateTime(value), QDateTime(QDate(2000, 2, 29), QTime(18, 30, 15, 250)));
    // From 18:30:15.250, half a day and 30 minutes 15.250 seconds are taken off, which leaves
    // 06:00.
    EXPECT_EQ(DateTimeFromQDateTime(QDateTime(QDate(2000, 2, 29), QTime(6, 0))),
              value - 0.5 - EncodeTime(0, 30, 15, 250));
}

TEST(DateTime, ImpossibleDatesAreRefused) {
    TDateTime value = 0;
    EXPECT_FALSE(TryEncodeDate(2001, 2, 29, &value));
    EXPECT_FALSE(TryEncodeDate(2000, 13, 1, &value));
    EXPECT_TRUE(TryEncodeDate(2000, 2, 29, &value));
    EXPECT_THROW(EncodeDate(1999, 4, 31), EConvertError);
    EXPECT_EQ(DateTimeFromQDate(QDate()), NoDate);
}
