#pragma once

#include <QString>
#include <array>
#include <optional>

// The weekly schedule string kept in an employee's `Schedule` field: seven 10-character day blocks, Monday
// first. A block is the day letter, the start HHMM on a 24-hour clock, "-" and the end HHMM; a day without
// work has "NNNN" for both times ("SNNNN-NNNN"). The end may lie before the start: a shift over midnight.
namespace kestrum::schedule {

inline constexpr int DayCount = 7;
inline constexpr int BlockLength = 10;
inline constexpr int Length = DayCount * BlockLength;

// "MTWHFSU": Monday, Tuesday, Wednesday, tHursday, Friday, Saturday, sUnday.
QChar DayLetter(int day);
// "Monday" ... "Sunday".
QString DayName(int day);

// One day: start and end as HHMM, both empty on a day without work.
struct Day {
    QString start;
    QString end;

    bool Works() const { return !start.isEmpty(); }
    bool operator==(const Day&) const = default;
};

using Week = std::array<Day, DayCount>; // Monday first

// Monday to Friday 0800-1700, the weekend off.
Week DefaultWeek();
QString DefaultString();

// The 70-character string of a week. The times are written as they are; a day whose start is empty is "NNNN".
QString Format(const Week& week);

// The week of a stored string, or nothing unless it is exactly seven well-formed blocks: each has its own day
// letter and "-" in place, and holds either "NNNN-NNNN" or two times from 0000 to 2359.
std::optional<Week> Parse(const QString& text);

// The editor's 12-hour boxes to a stored time: "hh" + "mm" + marker, e.g. "0530PM" -> "1730". A marker of
// "AM" in any letter case is morning, anything else afternoon; 12 AM is 00, 12 PM is 12. The hour and minutes
// are taken as they are (an hour 15 with PM gives 27).
QString To24Hour(const QString& hhmmMarker);

// A stored time to the editor's boxes: two-digit hour 01 to 12, the minutes, then "AM" or "PM":
// "0000" -> "1200AM", "1200" -> "1200PM", "1730" -> "0530PM". The hour must be a number.
QString To12Hour(const QString& hhmm);

} // namespace kestrum::schedule
