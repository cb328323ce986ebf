#pragma once

#include <QDate>
#include <QString>

// Date, time and duration arithmetic on the text forms of a time card. Everything is read from and written to
// fixed character positions; no locale, regional setting or time zone takes part, and spans are counted on
// civil days and minutes. A text that names no real date or time throws ConvertError.
//
// Text forms:
//   punch tail    HHMMMMDDYYYY, the 12 characters of a punch line after its kind letter
//   compact date  YYYYMMDD
//   slash date    MM/DD/YYYY
//   duration      an optional "-", hours in at least two digits, two digits of minutes (0830, 12015, -0130)
namespace kestrum::timecard {

// How report durations are written: "12:30" (hours and minutes) or "12.50" (hours and hundredths).
// The report dialog owns the choice and passes it in.
enum class HourFormat { Minutes, Hundredths };

// Days in the month (28 to 31), or 0 when the month is not one of "01" to "12". Every fourth year from 1992
// to 4996 counts as a leap year, with no century exception.
int DaysInMonth(const QString& year, const QString& month);

// True when the text holds that whole number.
bool NumberEqualsText(int number, const QString& text);

// The next day (direction 0) or the previous day (any other direction) of a compact date, with the month
// lengths of DaysInMonth.
QString StepDay(int direction, const QString& date);

// Whole days from A's date to B's date; the times are ignored.
int DaysBetweenPunches(const QString& tailA, const QString& tailB);

// "0000" + MMDDYYYY of the date seven days after the tail's date.
QString PunchDatePlusWeek(const QString& tail);

// The span from A to B as a duration text, "-" in front when A is later than B.
QString ElapsedBetweenPunches(const QString& tailA, const QString& tailB);
// The same span without a sign.
QString AbsoluteElapsedBetweenPunches(const QString& tailA, const QString& tailB);

// Rounds an unsigned duration to a multiple of step minutes. roundingMode is the option text: "0" down,
// "1" to the nearest step (a half rounds up), "2" up. A step of 0 or less, or any other mode, leaves the
// duration as it is.
QString RoundDuration(const QString& duration, int step, const QString& roundingMode);

// Direction 0: clock minutes to hundredths ("0830" -> "08.50"); any other direction: hundredths to clock
// minutes ("1250" -> "1230"). The text must end in two digits.
QString ConvertHourFormat(int direction, const QString& text);

// A number of minutes as a report duration: "08:30" or "08.50"; a negative number keeps a leading "-".
QString FormatMinutes(int minutes, HourFormat format);

// A 24-hour HHMM time as a report time: "1:45 PM", "12:00 AM".
QString To12HourClock(const QString& time);

// The English weekday name of a slash date.
QString WeekdayName(const QString& date);

// 1-based position in the schedule string of a weekday's start ("i") or end (any other kind) time;
// 0 for a text that is not one of the seven weekday names.
int ScheduleColumn(const QString& day, const QString& kind);

// The calendar date of an MMDDYYYY text (Gregorian); an invalid date when the digits name no real day.
QDate CivilDate(QStringView mmddyyyy);
// A date as MMDDYYYY.
QString PunchDate(const QDate& date);

// Helpers for the other text forms.
QString CompactToPunchDate(const QString& compact); // YYYYMMDD -> MMDDYYYY
QString PunchDateToCompact(const QString& date);    // MMDDYYYY -> YYYYMMDD
QString PunchDateToSlash(const QString& date);      // MMDDYYYY -> MM/DD/YYYY
QString SlashDate(const QDate& date);               // MM/DD/YYYY

} // namespace kestrum::timecard
