/*
 * Gregorian date helpers for the month calendar: validated date building, stepping by months and
 * days, Sunday-first weekdays, week numbers counted from the week holding 1 January, and locale
 * names for months and weekdays.
 */
#include "calendar/calendarmath.h"

#include "platform/error.h"
#include "platform/format.h"

#include <array>

namespace kestrum::calendar {

void ThrowEncodeError() { throw ConvertError(QStringLiteral("Invalid argument to date encode")); }

// For example, 1900 is not a leap year and 2000 is.
bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int CalendarDaysInMonth(int year, int month)
{
    static constexpr std::array<int, 12> days{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    return days[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
}

YearMonth AddMonths(int year, int month, int delta)
{
    // Wraps by one year at most: 2024, 11 plus 3 gives 2025, 2.
    const int m = month + delta;
    if (m < 1)
        return {year - 1, m + 12};
    if (m > 12)
        return {year + 1, m - 12};
    return {year, m};
}

QDate EncodeDate(int year, int month, int day)
{
    // Out-of-range parts throw ConvertError rather than producing an invalid QDate.
    if (year < MinYear || year > MaxYear || month < 1 || month > 12 || day < 1 ||
        day > CalendarDaysInMonth(year, month))
        ThrowEncodeError();
    return QDate(year, month, day);
}

int WeekdayOf(const QDate& date) { return date.dayOfWeek() % 7; }

QDate ShiftDate(const QDate& date, int kind, int delta)
{
    int year = date.year();
    int month = date.month();
    int day = date.day();
    // kind 1 steps years, 2 months and 3 days; any other kind returns the date unchanged.
    switch (kind) {
    case 1: year += delta; break;
    case 2: {
        const YearMonth ym = AddMonths(year, month, delta);
        year = ym.year;
        month = ym.month;
        break;
    }
    case 3:
        day += delta;
        // For example, 1 March 2024 minus one day gives day 0; the month becomes February, and
        // adding 29 gives 29 February.
        if (day < 1) {
            const YearMonth ym = AddMonths(year, month, -1);
            year = ym.year;
            month = ym.month;
            day += CalendarDaysInMonth(year, month);
        } else if (day > CalendarDaysInMonth(year, month)) {
            day -= CalendarDaysInMonth(year, month);
            const YearMonth ym = AddMonths(year, month, 1);
            year = ym.year;
            month = ym.month;
        }
        break;
    default: return date;
    }
    // The day is clamped to the target month: 31 January 2024 plus one month gives 29 February.
    return EncodeDate(year, month, std::min(day, CalendarDaysInMonth(year, month)));
}

int FirstWeekNumber(int year, int month)
{
    const QDate jan1(year, 1, 1);
    const QDate first(year, month, 1);
    const qint64 days = jan1.daysTo(first);
    // Weeks start on Sunday, and week 1 holds 1 January. With 1 January a Wednesday (3), 1 March
    // of a common year is 59 days on: (59 + 3) / 7 + 1 = 9.
    return int((days + (WeekdayOf(jan1) + 1) - 1) / 7 + 1);
}

WeekLabel WeekNumberLabel(int year, int first, int row)
{
    const int number = first + row;
    if (number <= 53)
        return {number, false};
    // The weeks past 53 already belong to the next year, whose week 1 may be a short one.
    const bool nextStartsSunday = year < MaxYear && WeekdayOf(QDate(year + 1, 1, 1)) == 0;
    // When the next year begins on Sunday, this row is its week 1. Otherwise 1 January falls in
    // the row numbered 53, so this row is week 2; the flag marks the next year.
    return {nextStartsSunday ? 1 : 2, true};
}

// The names are the locale's, as the date formatting writes them.
QString CalendarMonthName(bool shortName, int month)
{
    if (month < 1 || month > 12)
        return {};
    return format::FormatDateTime(shortName ? QStringLiteral("mmm") : QStringLiteral("mmmm"),
                                  QDateTime(QDate(2000, month, 1), QTime(0, 0)));
}

QString ShortDayName(int weekday)
{
    const QDate sunday(2000, 1, 2);
    return format::FormatDateTime(QStringLiteral("ddd"),
                                  QDateTime(sunday.addDays(((weekday % 7) + 7) % 7), QTime(0, 0)));
}

QString MonthTitle(bool shortName, int year, int month)
{
    return QStringLiteral("%1 %2").arg(CalendarMonthName(shortName, month)).arg(year);
}

} // namespace kestrum::calendar
