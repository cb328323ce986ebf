/*
 * Implements the selector model: the date of the middle row, month moves that keep the day valid,
 * and fixed tables that turn scroll codes and thumb positions into month steps.
 */
#include "calendar/monthselector.h"

#include <algorithm>
#include <array>

namespace kestrum::calendar {

bool MonthSelector::SetDate(const QDate& date)
{
    if (!date.isValid() || date == date_)
        return false;
    date_ = date;
    return true;
}

bool MonthSelector::SetMonth(int month)
{
    if (month == date_.month())
        return false;
    const YearMonth ym = AddMonths(date_.year(), date_.month(), month - date_.month());
    // The day is limited to the target month; e.g. 31 March moved back one month becomes the last
    // day of February.
    const int day = std::min(date_.day(), CalendarDaysInMonth(ym.year, ym.month));
    date_ = EncodeDate(ym.year, ym.month, std::max(day, 1));
    return true;
}

YearMonth MonthSelector::RowMonth(int k) const { return AddMonths(date_.year(), date_.month(), k); }

QString MonthSelector::RowText(int k) const
{
    const YearMonth ym = RowMonth(k);
    return MonthTitle(false, ym.year, ym.month);
}

MonthSelector::Repeat MonthSelector::RepeatFor(int position)
{
    static constexpr std::array<Repeat, 7> table{Repeat{-12, 100}, Repeat{-4, 150}, Repeat{-1, 200}, Repeat{0, 0},
                                                 Repeat{1, 200},   Repeat{4, 150},  Repeat{12, 100}};
    // A position outside 0-6 gives step 0 and interval 0, which stops the timer.
    if (position < 0 || position > 6)
        return {0, 0};
    return table[position];
}

int MonthSelector::MonthsFor(int code)
{
    switch (code) {
    case 0: return -1;
    case 1: return 1;
    case 2: return -4;
    case 3: return 4;
    default: return 0;
    }
}

} // namespace kestrum::calendar
