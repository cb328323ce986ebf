/*
 * Turns the grid's fields into pixel rectangles and back. Cell sizes come from the control size,
 * rectangles from column and row, and day indices map to cells, and points to indices, with the
 * same offset arithmetic.
 */
#include "calendar/calendargrid.h"

namespace kestrum::calendar {

namespace {

// Floor division for the few places a point may lie left of or above the grid.
int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

} // namespace

void CalendarGrid::fitCellsTo(int controlWidth, int controlHeight)
{
    width = controlWidth;
    height = controlHeight;
    // Eight rows: the title, the weekday names and six weeks. The division drops the remainder:
    // width 230, border 1, no week column gives 228 / 7 = 32-pixel cells, and autoSize then gives
    // 226.
    cellWidth = (controlWidth - 2 * border) / columns();
    cellHeight = (controlHeight - 2 * border) / 8;
}

QPoint CalendarGrid::autoSize() const { return {columns() * cellWidth + 2 * border, 8 * cellHeight + 2 * border}; }

QRect CalendarGrid::cellRect(int col, int row) const
{
    return {(weekColumn() + col) * cellWidth + border, row * cellHeight + border, cellWidth, cellHeight};
}

QRect CalendarGrid::titleRect() const
{
    return QRect(QPoint(border, border), QPoint(width - border - 1, border + cellHeight - 1));
}

QRect CalendarGrid::weekdayRect() const
{
    return QRect(QPoint(border, border + cellHeight), QPoint(width - border - 1, border + 2 * cellHeight - 1));
}

QRect CalendarGrid::dayArea() const
{
    return QRect(QPoint(weekColumn() * cellWidth + border, 2 * cellHeight + border),
                 QPoint((weekColumn() + 7) * cellWidth + border - 1, 8 * cellHeight + border - 1));
}

QRect CalendarGrid::leadingArea() const
{
    // Empty when day 1 is in the Sunday column; otherwise the row-2 cells left of day 1.
    if (firstDayOffset == 0)
        return {};
    const QRect first = cellRect(0, 2);
    return {first.left(), first.top(), firstDayOffset * cellWidth, cellHeight};
}

QRect CalendarGrid::trailingArea() const
{
    // The cells after the last day, of 42. A 31-day month starting on Friday (offset 5) leaves 6:
    // the last six cells of row 7.
    const int trailing = 42 - daysInMonth - firstDayOffset;
    if (trailing <= 0)
        return {};
    if (trailing < 8) {
        const QRect first = cellRect(7 - trailing, 7);
        return {first.left(), first.top(), trailing * cellWidth, cellHeight};
    }
    return rowsRect(6, 7);
}

QRect CalendarGrid::rowsRect(int firstRow, int lastRow) const
{
    const QRect top = cellRect(-weekColumn(), firstRow);
    return {top.left(), top.top(), columns() * cellWidth, (lastRow - firstRow + 1) * cellHeight};
}

// Indices from firstIndex to lastIndex keep the sum from 0 to 41, so the truncating % and / give
// columns 0-6 and rows 2-7.
int CalendarGrid::columnOfIndex(int index) const { return (firstDayOffset + index - 1) % 7; }

int CalendarGrid::rowOfIndex(int index) const { return (firstDayOffset + index - 1) / 7 + 2; }

QRect CalendarGrid::indexRect(int index) const { return cellRect(columnOfIndex(index), rowOfIndex(index)); }

int CalendarGrid::indexAt(const QPoint& point) const
{
    if (cellWidth <= 0 || cellHeight <= 0)
        return 0;
    // Inverse of indexRect; FloorDiv rounds points left of or above the grid down rather than
    // toward zero. With border 1, 20-pixel cells, offset 3 and no week column, (45, 45) gives 2 +
    // 0 - 3 + 1 = 0, the cell before day 1.
    return FloorDiv(point.x() - border, cellWidth) - weekColumn() + (FloorDiv(point.y() - border, cellHeight) - 2) * 7 -
           firstDayOffset + 1;
}

bool CalendarGrid::inDayArea(const QPoint& point) const { return dayArea().contains(point); }

} // namespace kestrum::calendar
