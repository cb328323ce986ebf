#pragma once

#include <QPoint>
#include <QRect>

namespace kestrum::calendar {

// Where everything of the month calendar lies: row 0 the title, row 1 the weekday names, rows 2-7 the six
// weeks, an optional week-number column on the left. Cell indices count the shown month's days from 1;
// the cells before day 1 count backwards from 0, the cells after the last day go on past it.
struct CalendarGrid {
    int border = 1;     // self-drawn frame width
    int cellWidth = 0;  // pixels
    int cellHeight = 0; // pixels
    bool weekNumbers = false;
    int firstDayOffset = 0; // column of day 1, Sunday 0
    int daysInMonth = 31;
    int width = 0; // of the whole control
    int height = 0;

    int columns() const { return 7 + weekColumn(); }
    int weekColumn() const { return weekNumbers ? 1 : 0; }

    // Cell cell size from a requested control size (without automatic sizing).
    void fitCellsTo(int controlWidth, int controlHeight);
    // The control size that holds cells of the current size exactly.
    QPoint autoSize() const;

    // col -1 is the week-number column.
    QRect cellRect(int col, int row) const;
    QRect titleRect() const;
    QRect weekdayRect() const;
    QRect dayArea() const;
    QRect leadingArea() const;
    QRect trailingArea() const;
    // The rectangle of rows first..last (2-7) across the grid columns.
    QRect rowsRect(int firstRow, int lastRow) const;

    int columnOfIndex(int index) const;
    int rowOfIndex(int index) const;
    QRect indexRect(int index) const;
    int indexAt(const QPoint& point) const;
    bool inDayArea(const QPoint& point) const;
    int firstIndex() const { return 1 - firstDayOffset; }
    int lastIndex() const { return 42 - firstDayOffset; }
};

} // namespace kestrum::calendar
