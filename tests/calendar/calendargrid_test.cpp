/*
 * Checks the pixel geometry of a month grid that MakeGrid sizes to its own autoSize: which day
 * index lies under a point, the rectangles of the title, the weekday row, the day area and the
 * other months' leading and trailing cells, and how cells are fitted to a given size. Day 1 of the
 * month is index 1, so the cells before it get 0 and below.
 */
#include "calendar/calendargrid.h"

#include <gtest/gtest.h>

namespace kestrum::calendar {
namespace {

// The width and height come from autoSize only after every other field is set, so each test sees
// the grid at the size its own fields call for.
CalendarGrid MakeGrid(int border, int w, int h, bool weekNumbers, int offset, int days)
{
    CalendarGrid grid;
    grid.border = border;
    grid.cellWidth = w;
    grid.cellHeight = h;
    grid.weekNumbers = weekNumbers;
    grid.firstDayOffset = offset;
    grid.daysInMonth = days;
    const QPoint size = grid.autoSize();
    grid.width = size.x();
    grid.height = size.y();
    return grid;
}

TEST(CalendarGrid, DayUnderAPoint)
{
    struct Case {
        const char* name;
        int border, w, h;
        bool weekNumbers;
        int offset;
        QPoint point;
        int index;
    } const cases[] = {
        // 30 x 20 cells with a frame: day 1 on Sunday sits at (1, 41).
        {"first cell", 1, 30, 20, false, 0, {1, 41}, 1},
        {"last pixel of day 1", 1, 30, 20, false, 0, {30, 60}, 1},
        {"day 2", 1, 30, 20, false, 0, {31, 41}, 2},
        {"second row", 1, 30, 20, false, 0, {1, 61}, 8},
        {"Saturday of the last row", 1, 30, 20, false, 0, {200, 160}, 42},
        // March 2024 starts on a Friday (offset 5).
        {"leading Thursday", 1, 30, 20, false, 5, {125, 45}, 0},
        {"leading Sunday", 1, 30, 20, false, 5, {5, 45}, -4},
        {"1 March", 1, 30, 20, false, 5, {155, 45}, 1},
        {"31 March", 1, 30, 20, false, 5, {5, 145}, 31},
        // The week-number column shifts the days one cell to the right.
        {"week numbers, day 1", 1, 30, 20, true, 5, {185, 45}, 1},
        {"week numbers, Sunday", 1, 30, 20, true, 0, {35, 45}, 1},
        // Dropped down there is no frame.
        {"no frame", 0, 24, 18, false, 3, {72, 36}, 1},
        {"no frame, day before", 0, 24, 18, false, 3, {71, 36}, 0},
    };
    // Each point maps to row * 7 + column + 1 - offset, skipping the week-number column: for "31
    // March", (5, 145) lies in row (145 - 41) / 20 = 5 and column 0, which gives 35 + 1 - 5 = 31.
    for (const Case& c : cases) {
        const CalendarGrid grid = MakeGrid(c.border, c.w, c.h, c.weekNumbers, c.offset, 31);
        EXPECT_TRUE(grid.inDayArea(c.point)) << c.name;
        EXPECT_EQ(grid.indexAt(c.point), c.index) << c.name;
    }
}

TEST(CalendarGrid, EveryCellMapsBackToItsIndex)
{
    for (int offset = 0; offset < 7; ++offset) {
        for (const bool weeks : {false, true}) {
            const CalendarGrid grid = MakeGrid(1, 27, 17, weeks, offset, 30);
            // Both corners of every cell must map back to its index, so no edge pixel of a cell
            // falls into its neighbour.
            for (int index = grid.firstIndex(); index <= grid.lastIndex(); ++index) {
                const QRect cell = grid.indexRect(index);
                EXPECT_EQ(grid.indexAt(cell.topLeft()), index);
                EXPECT_EQ(grid.indexAt(cell.bottomRight()), index);
                EXPECT_TRUE(grid.dayArea().contains(cell));
            }
        }
    }
}

TEST(CalendarGrid, AreasAndSizes)
{
    CalendarGrid grid = MakeGrid(1, 30, 20, false, 5, 31);
    // Seven cells of 30 plus a 1-pixel frame on each side give 212; the title, the weekday row and
    // six rows of days make 8 rows of 20, which with the frame give 162.
    EXPECT_EQ(grid.autoSize(), QPoint(212, 162));
    EXPECT_EQ(grid.titleRect(), QRect(1, 1, 210, 20));
    EXPECT_EQ(grid.weekdayRect(), QRect(1, 21, 210, 20));
    EXPECT_EQ(grid.dayArea(), QRect(1, 41, 210, 120));
    EXPECT_EQ(grid.leadingArea(), QRect(1, 41, 150, 20));
    // 42 - 31 - 5 = 6 trailing cells in the last row.
    EXPECT_EQ(grid.trailingArea(), QRect(31, 141, 180, 20));
    // February 2015: 28 days from a Sunday leaves two whole rows.
    grid = MakeGrid(1, 30, 20, false, 0, 28);
    EXPECT_EQ(grid.trailingArea(), QRect(1, 121, 210, 40));
    grid = MakeGrid(1, 30, 20, true, 0, 28);
    EXPECT_EQ(grid.autoSize(), QPoint(242, 162));
    // The expected rectangle counts the title as row 0 and the weekday row as 1, so row 3 is the
    // second row of days, at y 61; its width of 240 takes in the week-number column.
    EXPECT_EQ(grid.rowsRect(3, 3), QRect(1, 61, 240, 20));

    grid.border = 1;
    grid.weekNumbers = false;
    // (200 - 2) / 7 = 28.28 and (100 - 2) / 8 = 12.25, which round down to 28 and 12.
    grid.fitCellsTo(200, 100);
    EXPECT_EQ(grid.cellWidth, 28);
    EXPECT_EQ(grid.cellHeight, 12);
}

} // namespace
} // namespace kestrum::calendar
