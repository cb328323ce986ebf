#pragma once

#include "calendar/calendarmath.h"

#include <QDate>
#include <QString>

namespace kestrum::calendar {

// The month selector without its window: the month in the middle row, the months of the seven rows,
// which row lies under a point, and what each scroll-bar code does.
class MonthSelector {
public:
    static constexpr int Rows = 7;

    const QDate& Date() const { return date_; }
    // Returns whether the date changed.
    bool SetDate(const QDate& date);
    int Year() const { return date_.year(); }
    int Month() const { return date_.month(); }
    // `month` may lie outside 1-12: the year wraps once; the day is limited to the new month.
    bool SetMonth(int month);

    // Row k from -3 to 3 shows the month k months after the middle one.
    YearMonth RowMonth(int k) const;
    QString RowText(int k) const;
    // Row k under a y coordinate inside the rows.
    static int RowAt(int y, int itemHeight) { return (y - 1) / itemHeight - 3; }

    struct Repeat {
        int step;     // months per tick
        int interval; // ms; 0: the timer is off
    };
    // Auto-repeat for a thumb dragged to `position` (0-6).
    static Repeat RepeatFor(int position);
    // The months one scroll code moves at once (codes 0-3), else 0.
    static int MonthsFor(int code);

private:
    QDate date_{2000, 1, 1};
};

} // namespace kestrum::calendar
