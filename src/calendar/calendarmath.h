#pragma once

#include <QDate>
#include <QString>
#include <QTime>

// Date arithmetic of the month calendar: Gregorian months, month and day steps that keep the day inside
// the month, and week numbers that run Sunday to Saturday. Dates exist for the years 1 to 9999 only;
// anything that would leave them throws ConvertError.
namespace kestrum::calendar {

inline constexpr int MinYear = 1;
inline constexpr int MaxYear = 9999;

bool IsLeapYear(int year);
int CalendarDaysInMonth(int year, int month);

struct YearMonth {
    int year;
    int month;
    bool operator==(const YearMonth&) const = default;
};

// For a delta from -12 to 12, with one wrap of the year.
YearMonth AddMonths(int year, int month, int delta);

// The conversion error of a date outside the years 1-9999 or an impossible month or day.
[[noreturn]] void ThrowEncodeError();
// Builds a date, throwing the conversion error for a year outside 1-9999 or an impossible month or day.
QDate EncodeDate(int year, int month, int day);

// Sunday 0 ... Saturday 6.
int WeekdayOf(const QDate& date);

enum class ShiftKind { Years = 1, Months = 2, Days = 3 };
// A new date from `date`: years, months (delta -12..12) or days (delta shorter than a month); the day is
// then limited to the length of the resulting month.
QDate ShiftDate(const QDate& date, int kind, int delta);

// Week number of the first grid row of the month: week 1 holds 1 January, weeks run Sunday to Saturday.
int FirstWeekNumber(int year, int month);
struct WeekLabel {
    int number;
    bool otherYear; // past week 53: the number belongs to the next year's weeks
};
// The label of grid row `row` (0-5) for a month whose first row has week number `first`.
WeekLabel WeekNumberLabel(int year, int first, int row);

QString CalendarMonthName(bool shortName, int month);
// Sunday = 0.
QString ShortDayName(int weekday);
// The title: month name and year as "%s %d".
QString MonthTitle(bool shortName, int year, int month);

// A date with its time of day, compared as stored.
struct CalDateTime {
    QDate date;
    QTime time{0, 0};

    bool operator==(const CalDateTime& other) const { return date == other.date && time == other.time; }
    bool operator<(const CalDateTime& other) const
    {
        return date < other.date || (date == other.date && time < other.time);
    }
    bool operator<=(const CalDateTime& other) const { return !(other < *this); }
    CalDateTime plusDays(int days) const { return {date.addDays(days), time}; }
};

} // namespace kestrum::calendar
