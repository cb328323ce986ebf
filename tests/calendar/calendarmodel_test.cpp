/*
 * Drives the calendar model through its key, mouse and setter calls, and checks the date it keeps,
 * its selection, the repaint and change hooks it fires and the cell looks it hands out for
 * painting. The fixture builds each model with 30 x 20 cells on a 212 x 162 control, which is the
 * size a framed grid gives itself, so the day indices match the grid tests: March 2024 has offset
 * 5, and index n is day n of the month shown.
 */
#include "calendar/calendarmodel.h"
#include "platform/error.h"
#include "platform/systemclock.h"

#include <gtest/gtest.h>

namespace kestrum::calendar {
namespace {

// A model with 30 x 20 cells and hooks that record what it asks the widget to do.
class CalendarModelTest : public ::testing::Test {
protected:
    // Rebuild runs in the constructor body, once clock_ (declared before model_) holds 15 March
    // 2024 14:30; the first test expects the model to start on that day at midnight.
    CalendarModelTest() : clock_(QDateTime(QDate(2024, 3, 15), QTime(14, 30))) { Rebuild(); }

    void Rebuild()
    {
        model_ = std::make_unique<CalendarModel>();
        model_->SetCellSize(30, 20);
        model_->SetControlSize(212, 162);
        // Each hook appends to a record that ClearRecords empties, so a test clears after its
        // setup calls and then sees only what the step under test asked for.
        model_->hooks.invalidate = [this](const QRect& rect) { repainted_.append(rect); };
        model_->hooks.invalidateAll = [this] { ++wholeRepaints_; };
        model_->hooks.change = [this] { changes_.append(model_->Date().date); };
    }
    void Set(const QDate& day) { model_->SetDate({day, QTime(0, 0)}); }
    QDate Day() const { return model_->Date().date; }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { model_->KeyDown(key, modifiers); }
    QPoint CellPoint(int index) const { return model_->Grid().indexRect(index).center(); }
    void Click(int index)
    {
        model_->MouseDown(CellPoint(index));
        model_->MouseUp(CellPoint(index));
    }
    QList<int> SelectedDays() const
    {
        QList<int> days;
        for (const CellLook& cell : model_->Cells(QDate(2024, 3, 15)))
            if (cell.selected)
                days.append(cell.index);
        return days;
    }
    void ClearRecords()
    {
        repainted_.clear();
        wholeRepaints_ = 0;
        changes_.clear();
    }

    ManualClock clock_;
    std::unique_ptr<CalendarModel> model_;
    QList<QRect> repainted_;
    int wholeRepaints_ = 0;
    QList<QDate> changes_;
};

TEST_F(CalendarModelTest, StartsOnTodayAtMidnightWithTodaySelected)
{
    EXPECT_EQ(model_->Date().date, QDate(2024, 3, 15));
    EXPECT_EQ(model_->Date().time, QTime(0, 0));
    EXPECT_TRUE(model_->IsSelected(QDate(2024, 3, 15)));
    EXPECT_EQ(SelectedDays(), QList<int>{15});
    EXPECT_EQ(model_->FirstDayOffset(), 5); // 1 March 2024 is a Friday
    EXPECT_EQ(model_->FocusCell(), 15);
    EXPECT_EQ(model_->Title(), QStringLiteral("March 2024"));
}

TEST_F(CalendarModelTest, KeysMoveTheDateAcrossMonthAndYearEnds)
{
    struct Case {
        const char* name;
        QDate from;
        int key;
        Qt::KeyboardModifiers modifiers;
        QDate expected;
    } const cases[] = {
        {"Page Down on 31 Jan", {2024, 1, 31}, Qt::Key_PageDown, Qt::NoModifier, {2024, 2, 29}},
        {"Page Down on 31 Jan 2023", {2023, 1, 31}, Qt::Key_PageDown, Qt::NoModifier, {2023, 2, 28}},
        {"Page Down in December", {2024, 12, 10}, Qt::Key_PageDown, Qt::NoModifier, {2025, 1, 10}},
        {"Page Up in January", {2024, 1, 10}, Qt::Key_PageUp, Qt::NoModifier, {2023, 12, 10}},
        {"Ctrl+Page Down on 29 Feb", {2024, 2, 29}, Qt::Key_PageDown, Qt::ControlModifier, {2025, 2, 28}},
        {"Ctrl+Page Up", {2024, 7, 4}, Qt::Key_PageUp, Qt::ControlModifier, {2023, 7, 4}},
        {"Left on 1 Mar", {2024, 3, 1}, Qt::Key_Left, Qt::NoModifier, {2024, 2, 29}},
        {"Left on 1 Mar 2100", {2100, 3, 1}, Qt::Key_Left, Qt::NoModifier, {2100, 2, 28}},
        {"Right on 31 Dec", {2024, 12, 31}, Qt::Key_Right, Qt::NoModifier, {2025, 1, 1}},
        {"Up on 3 Jan", {2025, 1, 3}, Qt::Key_Up, Qt::NoModifier, {2024, 12, 27}},
        {"Down on 28 Dec", {2024, 12, 28}, Qt::Key_Down, Qt::NoModifier, {2025, 1, 4}},
        {"Home", {2024, 4, 17}, Qt::Key_Home, Qt::NoModifier, {2024, 4, 1}},
        {"End", {2024, 4, 17}, Qt::Key_End, Qt::NoModifier, {2024, 4, 30}},
        {"End in a leap February", {2024, 2, 3}, Qt::Key_End, Qt::NoModifier, {2024, 2, 29}},
        {"Shift without MultiSelect still moves", {2024, 4, 17}, Qt::Key_Right, Qt::ShiftModifier, {2024, 4, 18}},
        {"Alt does nothing", {2024, 4, 17}, Qt::Key_Right, Qt::AltModifier, {2024, 4, 17}},
    };
    // All cases share one model and only Set runs between them; MultiSelect stays off throughout.
    for (const Case& c : cases) {
        Set(c.from);
        Key(c.key, c.modifiers);
        EXPECT_EQ(Day(), c.expected) << c.name;
    }
}

TEST_F(CalendarModelTest, KeysReportWhatTheyLeaveToTheWidget)
{
    // F2 is left to the widget unconsumed, with OpenSelector as the action the widget should take.
    EXPECT_FALSE(model_->KeyDown(Qt::Key_F2, Qt::NoModifier).consumed);
    EXPECT_EQ(model_->KeyDown(Qt::Key_F2, Qt::NoModifier).action, KeyAction::OpenSelector);
    // Enter and Escape only end a drop-down.
    EXPECT_EQ(model_->KeyDown(Qt::Key_Return, Qt::NoModifier).action, KeyAction::None);
    model_->SetDropDownMode(true);
    EXPECT_EQ(model_->KeyDown(Qt::Key_Return, Qt::NoModifier).action, KeyAction::DropDownOk);
    EXPECT_EQ(model_->KeyDown(Qt::Key_Enter, Qt::NoModifier).action, KeyAction::DropDownOk);
    EXPECT_EQ(model_->KeyDown(Qt::Key_Escape, Qt::NoModifier).action, KeyAction::DropDownCancel);
    // With the selector open, Enter and Escape close only the selector, also when dropped down.
    model_->SetPopupOpen(true);
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        KeyAction action;
    } const cases[] = {
        {Qt::Key_Return, Qt::NoModifier, KeyAction::SelectorAccept},
        {Qt::Key_Escape, Qt::NoModifier, KeyAction::SelectorCancel},
        {Qt::Key_F2, Qt::NoModifier, KeyAction::SelectorCancel},
        {Qt::Key_PageDown, Qt::NoModifier, KeyAction::SelectorKey},
        {Qt::Key_Up, Qt::NoModifier, KeyAction::SelectorKey},
        {Qt::Key_Left, Qt::NoModifier, KeyAction::None},
        {Qt::Key_PageDown, Qt::ControlModifier, KeyAction::None},
        {Qt::Key_Return, Qt::ShiftModifier, KeyAction::None},
    };
    // While the selector is open, every key is consumed, including those with no action, so none
    // of them moves the date away from 15 March.
    for (const Case& c : cases) {
        const KeyOutcome outcome = model_->KeyDown(c.key, c.modifiers);
        EXPECT_TRUE(outcome.consumed) << c.key;
        EXPECT_EQ(outcome.action, c.action) << c.key;
    }
    EXPECT_EQ(Day(), QDate(2024, 3, 15));
}

TEST_F(CalendarModelTest, RepaintsTheWholeControlOnlyWhenTheMonthChanges)
{
    Set(QDate(2024, 3, 1));
    ClearRecords();
    Key(Qt::Key_Left);
    EXPECT_EQ(Day(), QDate(2024, 2, 29));
    EXPECT_EQ(wholeRepaints_, 1);
    EXPECT_TRUE(model_->MonthChanged());
    EXPECT_EQ(model_->FirstDayOffset(), 4); // 1 February 2024 is a Thursday

    Set(QDate(2024, 3, 15));
    ClearRecords();
    // 15 March is index 15, so cell 15 + 5 - 1 = 19, in the third row of days; counting the title
    // and weekday rows as 0 and 1, that row is 4.
    Key(Qt::Key_Left); // 15 and 14 March share one week row
    EXPECT_EQ(wholeRepaints_, 0);
    EXPECT_EQ(repainted_, QList<QRect>{model_->Grid().rowsRect(4, 4)});

    ClearRecords();
    // ClearRecords runs before Set here, and Set records exactly one rectangle, which mid(1)
    // skips. 10 March is cell 14, in row 4, and 9 March is cell 13, in row 3; the old row comes
    // first.
    Set(QDate(2024, 3, 10));
    Key(Qt::Key_Left); // Sunday 10 March to Saturday 9 March: two rows
    EXPECT_EQ(wholeRepaints_, 0);
    EXPECT_EQ(repainted_.mid(1), (QList<QRect>{model_->Grid().rowsRect(4, 4), model_->Grid().rowsRect(3, 3)}));
}

TEST_F(CalendarModelTest, OnChangeFiresOncePerRealChange)
{
    Set(QDate(2024, 3, 20));
    // Setting the same date again fires no change. Neither does setting the day it already has,
    // nor setting element 7, which is not the year, the month or the day.
    Set(QDate(2024, 3, 20));
    EXPECT_EQ(changes_, QList<QDate>{QDate(2024, 3, 20)});
    model_->SetDateElement(3, 20);
    model_->SetDateElement(7, 5);
    EXPECT_EQ(changes_.size(), 1);
    Key(Qt::Key_Home);
    Key(Qt::Key_Home);
    EXPECT_EQ(changes_, (QList<QDate>{QDate(2024, 3, 20), QDate(2024, 3, 1)}));
    Click(1); // the day already chosen
    EXPECT_EQ(changes_.size(), 2);
    Click(2);
    EXPECT_EQ(changes_.last(), QDate(2024, 3, 2));
    EXPECT_EQ(changes_.size(), 3);
    EXPECT_EQ(model_->PrevDate().date, QDate(2024, 3, 1));
}

TEST_F(CalendarModelTest, SettingDateElementsLimitsTheDay)
{
    Set(QDate(2024, 3, 31));
    // Element 1 is the year, 2 the month and 3 the day. A change of month clamps the day: 31 March
    // moved to February gives the 29th in 2024 and the 28th in 2023.
    model_->SetDateElement(2, 2);
    EXPECT_EQ(Day(), QDate(2024, 2, 29));
    Set(QDate(2023, 3, 31));
    model_->SetDateElement(2, 2);
    EXPECT_EQ(Day(), QDate(2023, 2, 28));
    // Values out of range are pulled to the nearest end: month 40 becomes 12, day 99 becomes 31
    // and day -5 becomes 1, while the day 28 carries over into December.
    model_->SetDateElement(2, 40);
    EXPECT_EQ(Day(), QDate(2023, 12, 28));
    model_->SetDateElement(3, 99);
    EXPECT_EQ(Day(), QDate(2023, 12, 31));
    model_->SetDateElement(3, -5);
    EXPECT_EQ(Day(), QDate(2023, 12, 1));
    Set(QDate(2024, 2, 29));
    model_->SetDateElement(1, 2023);
    EXPECT_EQ(Day(), QDate(2023, 2, 28));
    EXPECT_EQ(model_->GetDateElement(1), 2023);
    EXPECT_EQ(model_->GetDateElement(2), 2);
    EXPECT_EQ(model_->GetDateElement(3), 28);
    EXPECT_EQ(model_->GetDateElement(4), 0);
}

TEST_F(CalendarModelTest, YearsOutsideTheRangeThrowAndLeaveTheDate)
{
    Set(QDate(9999, 12, 31));
    ClearRecords();
    EXPECT_THROW(Key(Qt::Key_Right), ConvertError);
    EXPECT_THROW(Key(Qt::Key_PageDown, Qt::ControlModifier), ConvertError);
    EXPECT_THROW(model_->SetDateElement(1, 10000), ConvertError);
    EXPECT_EQ(Day(), QDate(9999, 12, 31));
    Set(QDate(1, 1, 1));
    EXPECT_THROW(Key(Qt::Key_Up), ConvertError);
    EXPECT_EQ(Day(), QDate(1, 1, 1));
    model_->SetDateElement(1, -20); // counts as year 1: no change
    EXPECT_EQ(Day(), QDate(1, 1, 1));
    // After ClearRecords, the one change counted is the one from Set(1, 1, 1); none of the
    // throwing steps fire the change hook, and neither does year -20.
    EXPECT_EQ(changes_.size(), 1);
}

TEST_F(CalendarModelTest, SelectionKinds)
{
    Set(QDate(2024, 3, 13)); // a Wednesday
    // stWeek selects the Sunday-to-Saturday week around the 13th, days 10 to 16; stWorkWeek
    // selects Monday to Friday, days 11 to 15.
    model_->SetSelectType(stWeek);
    EXPECT_EQ(SelectedDays(), (QList<int>{10, 11, 12, 13, 14, 15, 16}));
    model_->SetSelectType(stWorkWeek);
    EXPECT_EQ(SelectedDays(), (QList<int>{11, 12, 13, 14, 15}));

    model_->SetOptions(model_->Options() | caUseEllipticSelection);
    QList<bool> capsules;
    for (const CellLook& cell : model_->Cells(QDate(2024, 3, 15)))
        if (cell.selected)
            capsules.append(cell.capsule);
    // Only the two ends of the run draw as the rounded ends of one capsule.
    EXPECT_EQ(capsules, (QList<bool>{true, false, false, false, true}));
    const QList<CellLook> cells = model_->Cells(QDate(2024, 3, 15));
    // Day 11 starts the run, so only its right half is part of the selection band.
    const auto first = std::find_if(cells.begin(), cells.end(), [](const CellLook& c) { return c.index == 11; });
    EXPECT_FALSE(first->leftHalfSelected);
    EXPECT_TRUE(first->rightHalfSelected);
}

TEST_F(CalendarModelTest, AStoredTimeOfDayLeavesEveryCellUnselected)
{
    model_->SetDate({QDate(2024, 3, 13), QTime(9, 0)});
    EXPECT_EQ(model_->Date().time, QTime(9, 0));
    EXPECT_TRUE(SelectedDays().isEmpty());
    Key(Qt::Key_Right); // moving by key keeps the time of day
    EXPECT_EQ(model_->Date().time, QTime(9, 0));
    Click(20); // a picked day stands for the whole day
    EXPECT_EQ(model_->Date().date, QDate(2024, 3, 20));
    EXPECT_EQ(model_->Date().time, QTime(0, 0));
    EXPECT_EQ(SelectedDays(), QList<int>{20});
}

TEST_F(CalendarModelTest, MultiSelectExtendsWithShift)
{
    model_->SetMultiSelect(true);
    Set(QDate(2024, 3, 10));
    for (int i = 0; i < 3; ++i)
        Key(Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_EQ(Day(), QDate(2024, 3, 13));
    EXPECT_EQ(SelectedDays(), (QList<int>{10, 11, 12, 13}));
    Key(Qt::Key_Right);
    EXPECT_EQ(SelectedDays(), QList<int>{14});
    // Backwards from the anchor.
    Key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(SelectedDays(), (QList<int>{7, 8, 9, 10, 11, 12, 13, 14}));
    // Switching MultiSelect off moves the anchor to the date.
    model_->SetMultiSelect(false);
    EXPECT_EQ(model_->AnchorDate().date, QDate(2024, 3, 7));
    EXPECT_EQ(SelectedDays(), QList<int>{7});
}

TEST_F(CalendarModelTest, MultiSelectByDraggingTheMouse)
{
    model_->SetMultiSelect(true);
    // With MultiSelect on, the press on day 5 already moves the date and fires the change hook;
    // the moves made with the button held stretch the selection to day 9.
    model_->MouseDown(CellPoint(5));
    EXPECT_EQ(Day(), QDate(2024, 3, 5));
    EXPECT_EQ(changes_.size(), 1);
    model_->MouseMove(CellPoint(7));
    model_->MouseMove(CellPoint(9));
    EXPECT_TRUE(model_->Dragging());
    model_->MouseUp(CellPoint(9));
    EXPECT_EQ(SelectedDays(), (QList<int>{5, 6, 7, 8, 9}));
    EXPECT_FALSE(model_->Extending());

    // Held above the grid, the date walks back a week at a time into February.
    model_->MouseDown(CellPoint(3));
    const QRect area = model_->Grid().dayArea();
    // Each expected date is the Sunday one row above the top row of the month shown. In March
    // (offset 5) that cell is index -7 + 1 - 5 = -11, 18 February; once February is shown (offset
    // 4), the same point gives index -10, 21 January. The anchor stays on 3 March, where the press
    // began.
    model_->MouseMove(QPoint(area.left() + 5, area.top() - 10));
    EXPECT_EQ(Day(), QDate(2024, 2, 18));
    model_->MouseMove(QPoint(area.left() + 5, area.top() - 10));
    EXPECT_EQ(Day(), QDate(2024, 1, 21));
    model_->MouseUp(QPoint(area.left() + 5, area.top() - 10));
    EXPECT_EQ(model_->AnchorDate().date, QDate(2024, 3, 3));
}

TEST_F(CalendarModelTest, ClicksOnOtherMonthsCells)
{
    // March 2024: indices -4..0 are 25-29 February, 32..37 are 1-6 April.
    Click(0);
    // Without caShowPrevMonth, index 0 (29 February) is blank: a click on it changes neither the
    // date nor the focus, and leaves no tracking going.
    EXPECT_EQ(Day(), QDate(2024, 3, 15));
    EXPECT_EQ(model_->FocusCell(), 15);
    EXPECT_FALSE(model_->Tracking());

    model_->SetOptions(model_->Options() | caShowNextMonth);
    // With caShowNextMonth set, index 33 is 33 - 31 = 2 April, and the model turns to April.
    Click(33);
    EXPECT_EQ(Day(), QDate(2024, 4, 2));
    EXPECT_EQ(model_->Title(), QStringLiteral("April 2024"));

    model_->SetOptions(model_->Options() | caShowPrevMonth);
    Click(0); // April 2024 starts on a Monday: the one leading cell is 31 March
    EXPECT_EQ(Day(), QDate(2024, 3, 31));

    // A release outside the day area puts the focus back on the day.
    model_->MouseDown(CellPoint(12));
    EXPECT_EQ(model_->FocusCell(), 12);
    model_->MouseUp(QPoint(5, 5));
    EXPECT_EQ(model_->FocusCell(), 31);
    EXPECT_EQ(Day(), QDate(2024, 3, 31));
}

TEST_F(CalendarModelTest, AClickInDropDownModeEndsTheDropDown)
{
    model_->SetDropDownMode(true);
    model_->MouseDown(CellPoint(0));
    // MouseUp returns false for cell 0, a blank leading cell, and true for day 8, which ends the
    // drop-down and sets the date.
    EXPECT_FALSE(model_->MouseUp(CellPoint(0))); // a blank leading cell
    model_->MouseDown(CellPoint(8));
    EXPECT_TRUE(model_->MouseUp(CellPoint(8)));
    EXPECT_EQ(Day(), QDate(2024, 3, 8));
}

TEST_F(CalendarModelTest, KeysAreIgnoredWhileTheButtonIsHeld)
{
    model_->MouseDown(CellPoint(4));
    // The button pressed on day 4 is never let go, so the key is consumed without moving the date,
    // and a press on the title still opens the selector.
    const KeyOutcome outcome = model_->KeyDown(Qt::Key_Right, Qt::NoModifier);
    EXPECT_TRUE(outcome.consumed);
    EXPECT_EQ(Day(), QDate(2024, 3, 15));
    EXPECT_EQ(model_->MouseDown(model_->Grid().titleRect().center()), PressAction::OpenSelector);
}

TEST_F(CalendarModelTest, CellLooks)
{
    Set(QDate(2024, 12, 10));
    model_->SetOptions(caDrawFocus | caShowToday | caShowPrevMonth | caShowWeekNum);
    model_->SetFocused(true);
    clock_.setNow(QDateTime(QDate(2024, 12, 25), QTime(8, 0)));
    const QList<CellLook> cells = model_->Cells(QDate(2024, 12, 25));
    ASSERT_EQ(cells.size(), 42);
    // 1 December 2024 is a Sunday: no leading cells, 11 trailing ones.
    EXPECT_EQ(cells.first().index, 1);
    EXPECT_EQ(cells.last().index, 42);
    EXPECT_EQ(cells.last().part, CellLook::Part::Trailing);
    EXPECT_FALSE(cells.last().drawn);
    // 42 - 31 = 11, so the last trailing cell is 11 January; it is not drawn, since
    // caShowNextMonth is off.
    EXPECT_EQ(cells.last().text, QStringLiteral("11"));
    // cells[24] is index 25, the 25th. cells[9] is index 10, the date: cell 9 is column 2 of the
    // second row of days, which is row 3 when the title and weekday rows count as 0 and 1.
    EXPECT_TRUE(cells[24].today);
    EXPECT_TRUE(cells[9].focus);
    EXPECT_TRUE(cells[9].selected);
    EXPECT_EQ(cells[9].rect, model_->Grid().cellRect(2, 3));
    QList<int> weeks;
    for (const WeekLabel& label : model_->WeekLabels())
        weeks.append(label.number);
    EXPECT_EQ(weeks, (QList<int>{49, 50, 51, 52, 53, 2}));

    Set(QDate(2024, 3, 10));
    const QList<CellLook> march = model_->Cells(QDate(2024, 12, 25));
    // With March shown, the five leading cells start at index -4, 25 February, and caShowPrevMonth
    // draws them.
    EXPECT_EQ(march.first().index, -4);
    EXPECT_EQ(march.first().text, QStringLiteral("25"));
    EXPECT_TRUE(march.first().drawn);
    EXPECT_FALSE(march.first().today);
}

} // namespace
} // namespace kestrum::calendar
