/*
 * Checks the date arithmetic behind the calendar: Gregorian month lengths, month and date shifts
 * that clamp the day to the target month, years limited to 1 through 9999 by throwing
 * ConvertError, week numbers that run Sunday to Saturday, and English month and day names.
 */
#include "calendar/calendarmath.h"
#include "platform/error.h"

#include <gtest/gtest.h>

namespace kestrum::calendar {
namespace {

TEST(CalendarMath, MonthLengthsFollowTheGregorianRule)
{
    struct Case {
        int year;
        int month;
        int days;
    } const cases[] = {
        {2024, 2, 29}, {2023, 2, 28}, {1900, 2, 28}, {2000, 2, 29},  {2100, 2, 28}, {2400, 2, 29},
        {2023, 1, 31}, {2023, 4, 30}, {2023, 9, 30}, {2023, 12, 31}, {1, 2, 28},    {9996, 2, 29},
    };
    // 1900 and 2100 are divisible by 100 but not by 400, so they are not leap years; 2000 and 2400
    // are.
    for (const Case& c : cases)
        EXPECT_EQ(CalendarDaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

TEST(CalendarMath, AddMonthsWrapsTheYearOnce)
{
    struct Case {
        int year, month, delta;
        YearMonth expected;
    } const cases[] = {
        {2024, 1, -1, {2023, 12}}, {2024, 12, 1, {2025, 1}},  {2024, 5, -12, {2023, 5}}, {2024, 5, 12, {2025, 5}},
        {2024, 11, 4, {2025, 3}},  {2024, 3, -4, {2023, 11}}, {2024, 6, 0, {2024, 6}},   {2024, 12, -12, {2023, 12}},
    };
    // A delta of up to 12 either way crosses at most one year end: November plus 4 gives 15, which
    // becomes March of the next year.
    for (const Case& c : cases)
        EXPECT_EQ(AddMonths(c.year, c.month, c.delta), c.expected) << c.year << "-" << c.month << " " << c.delta;
}

TEST(CalendarMath, ShiftDateKeepsTheDayInsideTheMonth)
{
    struct Case {
        const char* name;
        QDate from;
        int kind, delta;
        QDate expected;
    } const cases[] = {
        {"31 Jan + month, leap", {2024, 1, 31}, 2, 1, {2024, 2, 29}},
        {"31 Jan + month", {2023, 1, 31}, 2, 1, {2023, 2, 28}},
        {"29 Feb + year", {2024, 2, 29}, 1, 1, {2025, 2, 28}},
        {"29 Feb + 4 years", {2024, 2, 29}, 1, 4, {2028, 2, 29}},
        {"1 Mar - day, leap", {2024, 3, 1}, 3, -1, {2024, 2, 29}},
        {"1 Mar - day, 1900", {1900, 3, 1}, 3, -1, {1900, 2, 28}},
        {"31 Dec + day", {2024, 12, 31}, 3, 1, {2025, 1, 1}},
        {"3 Jan - week", {2025, 1, 3}, 3, -7, {2024, 12, 27}},
        {"28 Dec + week", {2024, 12, 28}, 3, 7, {2025, 1, 4}},
        {"15 Jan - month", {2024, 1, 15}, 2, -1, {2023, 12, 15}},
        {"31 Mar - month", {2024, 3, 31}, 2, -1, {2024, 2, 29}},
        {"other kind", {2024, 3, 31}, 4, 5, {2024, 3, 31}},
    };
    // The kind picks the unit: 1 is years, 2 is months, 3 is days (a week is 7 of them), and any
    // other value leaves the date as it is. Year and month steps then clamp the day to the length
    // of the target month.
    for (const Case& c : cases)
        EXPECT_EQ(ShiftDate(c.from, c.kind, c.delta), c.expected) << c.name;
}

TEST(CalendarMath, StepsBeyondTheYears1To9999Throw)
{
    // A step past 1 January of year 1 or past 31 December 9999 throws, while a step that lands
    // exactly on the last day still succeeds.
    EXPECT_THROW(ShiftDate(QDate(1, 1, 1), 3, -1), ConvertError);
    EXPECT_THROW(ShiftDate(QDate(9999, 12, 31), 3, 1), ConvertError);
    EXPECT_THROW(ShiftDate(QDate(9999, 12, 1), 2, 1), ConvertError);
    EXPECT_THROW(ShiftDate(QDate(1, 6, 1), 1, -1), ConvertError);
    EXPECT_EQ(ShiftDate(QDate(9999, 12, 30), 3, 1), QDate(9999, 12, 31));
    EXPECT_THROW(EncodeDate(10000, 1, 1), ConvertError);
    EXPECT_THROW(EncodeDate(2023, 2, 29), ConvertError);
    try {
        EncodeDate(0, 1, 1);
        FAIL() << "no error";
    } catch (const ConvertError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("Invalid argument to date encode"));
    }
}

TEST(CalendarMath, WeekNumbersRunSundayToSaturday)
{
    // FirstWeekNumber gives the week that holds day 1 of the month; weeks start on Sunday, and
    // week 1 is the one that holds 1 January.
    EXPECT_EQ(FirstWeekNumber(2024, 1), 1);
    EXPECT_EQ(FirstWeekNumber(2024, 12), 49); // 1 December 2024 is a Sunday
    EXPECT_EQ(FirstWeekNumber(2023, 1), 1);
    EXPECT_EQ(FirstWeekNumber(2022, 1), 1); // 1 January 2022 is a Saturday: week 1 is one day long
    EXPECT_EQ(FirstWeekNumber(2022, 2), 6); // 30 January to 5 February 2022 is week 6

    QList<int> numbers;
    QList<bool> other;
    for (int row = 0; row < 6; ++row) {
        // Week 53 is the row from 29 December 2024 to 4 January 2025, and it keeps its December
        // number. The next row starts on Sunday 5 January and shows 2025's week 2, marked as
        // belonging to the other year.
        const WeekLabel label = WeekNumberLabel(2024, FirstWeekNumber(2024, 12), row);
        numbers.append(label.number);
        other.append(label.otherYear);
    }
    EXPECT_EQ(numbers, (QList<int>{49, 50, 51, 52, 53, 2}));
    EXPECT_EQ(other, (QList<bool>{false, false, false, false, false, true}));
    // 1 January 2023 is a Sunday: the row after week 53 of 2022 is its week 1.
    EXPECT_EQ(WeekNumberLabel(2022, 50, 4).number, 1);
}

TEST(CalendarMath, TitlesAndNames)
{
    EXPECT_EQ(MonthTitle(false, 2024, 9), QStringLiteral("September 2024"));
    EXPECT_EQ(MonthTitle(true, 2024, 9), QStringLiteral("Sep 2024"));
    EXPECT_EQ(MonthTitle(false, 5, 1), QStringLiteral("January 5"));
    EXPECT_EQ(ShortDayName(0), QStringLiteral("Sun"));
    EXPECT_EQ(ShortDayName(3), QStringLiteral("Wed"));
    EXPECT_EQ(ShortDayName(6), QStringLiteral("Sat"));
    EXPECT_EQ(MonthTitle(false, 2024, 5), QStringLiteral("May 2024"));
    EXPECT_EQ(MonthTitle(true, 2024, 12), QStringLiteral("Dec 2024"));
    EXPECT_EQ(CalendarMonthName(false, 2), QStringLiteral("February"));
    EXPECT_EQ(CalendarMonthName(false, 13), QString());
    EXPECT_EQ(WeekdayOf(QDate(2024, 12, 1)), 0);
    EXPECT_EQ(WeekdayOf(QDate(2025, 1, 1)), 3);
}

} // namespace
} // namespace kestrum::calendar
