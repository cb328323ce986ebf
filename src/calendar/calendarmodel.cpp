/*
 * Holds the month calendar's state apart from any widget: the date, an anchor date that with it
 * bounds a multi-day selection, the focused grid cell and the geometry of the shown month. Keys
 * and mouse events change the date through SetDate, or through its steps inline in MouseDown.
 * DateChanged then moves the focus, collapses the anchor unless a selection is being extended,
 * recomputes the shown month when the month changed, and asks the owner through the hooks to
 * repaint. Grid cells are numbered by day of the shown month: index 1 is the 1st, 0 and below fall
 * in the previous month, and past daysInMonth in the next.
 */
#include "calendar/calendarmodel.h"

#include "platform/systemclock.h"

#include <algorithm>

namespace kestrum::calendar {

// UpdateShownMonth fills in the grid's first-day offset and month length, which every cell index
// used afterwards depends on; the anchor on the same day makes the selection that one day.
CalendarModel::CalendarModel()
{
    date_ = {SystemClock::Now().date(), QTime(0, 0)};
    prevDate_ = date_;
    anchorDate_ = date_;
    UpdateShownMonth();
    focusCell_ = date_.date.day();
}

void CalendarModel::SetDate(const CalDateTime& value)
{
    // An equal value returns before any hook fires, so setting the same date raises no change
    // notification.
    if (value == date_)
        return;
    // Checked before any state changes, so a rejected date leaves the model as it was.
    if (!value.date.isValid() || value.date.year() < MinYear || value.date.year() > MaxYear)
        ThrowEncodeError();
    // Taken before date_ moves, since SelectionRows reads date_; DateChanged repaints the union of
    // these rows and the new ones.
    const Span oldRows = SelectionRows();
    prevDate_ = date_;
    // The same year and month keep the shown grid, so DateChanged repaints only rows; any other
    // change redraws the whole control.
    monthChanged_ = value.date.year() != date_.date.year() || value.date.month() != date_.date.month();
    date_ = value;
    DateChanged(oldRows);
}

int CalendarModel::GetDateElement(int index) const
{
    // 1 year, 2 month, 3 day; any other index reads as 0, and SetDateElement ignores it.
    switch (index) {
    case 1: return date_.date.year();
    case 2: return date_.date.month();
    case 3: return date_.date.day();
    default: return 0;
    }
}

void CalendarModel::SetDateElement(int index, int value)
{
    // Values below 1 become 1; only month and day get an upper limit here, so a year above 9999
    // reaches EncodeDate and throws.
    value = std::max(value, 1);
    int year = date_.date.year();
    int month = date_.date.month();
    int day = date_.date.day();
    switch (index) {
    case 1:
        if (value == year)
            return;
        year = value;
        break;
    case 2:
        value = std::min(value, 12);
        if (value == month)
            return;
        month = value;
        break;
    case 3:
        // Limited to the current month's length, e.g. 31 in a 30-day month becomes 30.
        value = std::min(value, CalendarDaysInMonth(year, month));
        if (value == day)
            return;
        day = value;
        break;
    default: return;
    }
    // Limited again because a new year or month may be shorter: 31 March with the month set to 2
    // in 2023 gives 28 February, and 29 February 2024 with the year set to 2023 gives 28 February.
    // The time of day is kept.
    SetDate({EncodeDate(year, month, std::min(day, CalendarDaysInMonth(year, month))), date_.time});
}

void CalendarModel::SetOptions(CalendarOptions options)
{
    // XOR keeps the bits that differ, so each branch below repaints only for an option that
    // actually flipped.
    const CalendarOptions changed = options ^ options_;
    if (!changed)
        return;
    options_ = options;
    const QDate today = SystemClock::Now().date();
    // Week numbers add or remove a column, which moves every cell, so the owner recomputes its
    // bounds and the whole control is repainted; that repaint also covers any other option flipped
    // in the same call.
    if (changed & caShowWeekNum) {
        grid_.weekNumbers = options_.testFlag(caShowWeekNum);
        if (hooks.boundsChanged)
            hooks.boundsChanged();
        InvalidateAll();
        return;
    }
    if (changed & caDrawFocus)
        Invalidate(grid_.indexRect(date_.date.day()));
    if (changed & caShowPrevMonth)
        Invalidate(grid_.leadingArea());
    if (changed & caShowNextMonth)
        Invalidate(grid_.trailingArea());
    // Today's frame is painted only when today falls in the shown month, so only then is its cell
    // repainted.
    if ((changed & caShowToday) && today.year() == date_.date.year() && today.month() == date_.date.month())
        Invalidate(grid_.indexRect(today.day()));
    if (changed & caUseEllipticSelection)
        InvalidateSelection();
    if (changed & caUseShortTitle)
        Invalidate(grid_.titleRect());
}

void CalendarModel::SetSelectType(CalendarSelection type)
{
    if (type == selectType_)
        return;
    selectType_ = type;
    InvalidateSelection();
}

void CalendarModel::SetMultiSelect(bool on)
{
    if (on == multiSelect_)
        return;
    multiSelect_ = on;
    // Leaving multi-select collapses the selection to the current date.
    if (!on)
        anchorDate_ = date_;
    InvalidateSelection();
}

void CalendarModel::SetFocused(bool focused)
{
    hasFocus_ = focused;
    // The focus frame depends on hasFocus_, so the date's cell is repainted on both gain and loss
    // of focus.
    Invalidate(grid_.indexRect(date_.date.day()));
}

void CalendarModel::SetCellSize(int width, int height)
{
    grid_.cellWidth = width;
    grid_.cellHeight = height;
}

void CalendarModel::SetControlSize(int width, int height)
{
    grid_.width = width;
    grid_.height = height;
}

bool CalendarModel::IsSelected(const QDate& day) const
{
    // Cells carry no time of day, so they are compared at 00:00.
    const CalDateTime cell{day, QTime(0, 0)};
    // With multi-select the range is inclusive at both ends; otherwise it is built around date_
    // alone.
    if (multiSelect_)
        return SelectionStart() <= cell && cell <= SelectionEnd();
    // For a Wednesday (weekday 3), stWeek runs from 3 days before to 3 days after, Sunday to
    // Saturday; stWorkWeek from 2 days before to 2 after, Monday to Friday.
    const int weekday = WeekdayOf(date_.date);
    switch (selectType_) {
    case stOneDay: return cell == date_;
    case stWeek: return date_.plusDays(-weekday) <= cell && cell <= date_.plusDays(6 - weekday);
    case stWorkWeek: return date_.plusDays(1 - weekday) <= cell && cell <= date_.plusDays(5 - weekday);
    }
    return false;
}

CalDateTime CalendarModel::SelectionStart() const
{
    CalDateTime start;
    // The earlier of anchor and date starts the range, so dragging back past the anchor works like
    // dragging forward.
    if (anchorDate_ <= date_) {
        start = anchorDate_;
    } else {
        start = date_;
        const int day = date_.date.day();
        // While extending, a focus cell before the date's day pulls the start back to it: with the
        // date on the 10th and focus cell 7, the range starts three days earlier.
        if (extending_ && focusCell_ != NoCell && focusCell_ < day)
            start = date_.plusDays(focusCell_ - day);
    }
    // Week and work-week selections widen the start to that week's Sunday or Monday.
    if (selectType_ == stWeek)
        start = start.plusDays(-WeekdayOf(start.date));
    else if (selectType_ == stWorkWeek)
        start = start.plusDays(1 - WeekdayOf(start.date));
    return start;
}

CalDateTime CalendarModel::SelectionEnd() const
{
    CalDateTime end;
    if (anchorDate_ <= date_) {
        end = date_;
        const int day = date_.date.day();
        // The mirror of SelectionStart: a focus cell after the date's day pushes the end forward
        // to it.
        if (extending_ && focusCell_ != NoCell && focusCell_ > day)
            end = date_.plusDays(focusCell_ - day);
    } else {
        end = anchorDate_;
    }
    // Widened to that week's Saturday or Friday.
    if (selectType_ == stWeek)
        end = end.plusDays(6 - WeekdayOf(end.date));
    else if (selectType_ == stWorkWeek)
        end = end.plusDays(5 - WeekdayOf(end.date));
    return end;
}

std::optional<QDate> CalendarModel::CellDay(int index) const
{
    // Counted from the 1st of the shown month: index 1 is the 1st, index 0 the previous month's
    // last day, and an index past the month's length runs into the next month.
    const QDate first(date_.date.year(), date_.date.month(), 1);
    const QDate day = first.addDays(index - 1);
    // Cells beyond the years 1-9999, at the edges of year 1 or 9999, have no date.
    if (!day.isValid() || day.year() < MinYear || day.year() > MaxYear)
        return std::nullopt;
    return day;
}

bool CalendarModel::CanChoose(int index) const
{
    // Leading and trailing cells can be picked only while they are shown.
    if (index < 1)
        return options_.testFlag(caShowPrevMonth);
    if (index > grid_.daysInMonth)
        return options_.testFlag(caShowNextMonth);
    return true;
}

QDate CalendarModel::ChosenDay(int index) const
{
    const std::optional<QDate> day = CellDay(index);
    // Unlike CellDay, a cell without a date throws, so MouseDown and MouseUp end with the
    // conversion error.
    if (!day)
        ThrowEncodeError();
    return *day;
}

QString CalendarModel::Title() const
{
    return MonthTitle(options_.testFlag(caUseShortTitle), date_.date.year(), date_.date.month());
}

QList<CellLook> CalendarModel::Cells(const QDate& today) const
{
    QList<CellLook> cells;
    const bool elliptic = options_.testFlag(caUseEllipticSelection);
    // Leading cells count down from the previous month's length: after a 31-day month, index 0
    // shows 31 and index -2 shows 29.
    const YearMonth prev = AddMonths(date_.date.year(), date_.date.month(), -1);
    const int prevDays = CalendarDaysInMonth(prev.year, prev.month);
    for (int index = grid_.firstIndex(); index <= grid_.lastIndex(); ++index) {
        CellLook cell;
        cell.index = index;
        cell.rect = grid_.indexRect(index);
        if (index < 1) {
            cell.part = CellLook::Part::Leading;
            cell.drawn = options_.testFlag(caShowPrevMonth);
            cell.text = QString::number(prevDays + index);
        } else if (index > grid_.daysInMonth) {
            cell.part = CellLook::Part::Trailing;
            cell.drawn = options_.testFlag(caShowNextMonth);
            // Trailing cells restart at 1: index daysInMonth + 1 shows 1.
            cell.text = QString::number(index - grid_.daysInMonth);
        } else {
            cell.text = QString::number(index);
        }
        const std::optional<QDate> day = CellDay(index);
        // Hidden leading or trailing cells and cells without a date keep every flag false.
        if (cell.drawn && day) {
            cell.selected = IsSelected(*day);
            // Each neighbour's selection decides whether that half of the cell is filled; a cell
            // with both neighbours selected lies inside a run and gets a plain fill, any other
            // becomes a capsule end, and a lone selected day has both halves empty.
            if (cell.selected && elliptic) {
                cell.leftHalfSelected = IsSelected(day->addDays(-1));
                cell.rightHalfSelected = IsSelected(day->addDays(1));
                cell.capsule = !(cell.leftHalfSelected && cell.rightHalfSelected);
            }
            cell.focus = hasFocus_ && options_.testFlag(caDrawFocus) && index == focusCell_;
            // The today frame is given only to cells of the shown month.
            cell.today = cell.part == CellLook::Part::Day && options_.testFlag(caShowToday) && *day == today;
        }
        cells.append(cell);
    }
    return cells;
}

QList<WeekLabel> CalendarModel::WeekLabels() const
{
    QList<WeekLabel> labels;
    // One label for each of the six week rows, numbered from the first row's week.
    for (int row = 0; row < 6; ++row)
        labels.append(WeekNumberLabel(date_.date.year(), firstWeekNumber_, row));
    return labels;
}

KeyOutcome CalendarModel::KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    // Keys during a mouse drag are swallowed, so they cannot move the date under the pointer.
    if (tracking_)
        return {true, KeyAction::None};
    // Only Shift, Ctrl and Alt count; other modifiers, such as the keypad flag, are ignored.
    const Qt::KeyboardModifiers held = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // With the selector open every key is consumed; unmodified navigation and closing keys are
    // reported for the widget to hand to the selector.
    if (popupOpen_) {
        KeyAction action = KeyAction::None;
        if (!held) {
            switch (key) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown: action = KeyAction::SelectorKey; break;
            case Qt::Key_Return:
            case Qt::Key_Enter: action = KeyAction::SelectorAccept; break;
            case Qt::Key_Escape:
            case Qt::Key_F2: action = KeyAction::SelectorCancel; break;
            default: break;
            }
        }
        return {true, action};
    }
    // Shift under multi-select marks the move as an extension, so DateChanged keeps the anchor and
    // the selection grows from it; any other key collapses it again.
    extending_ = dragging_ = multiSelect_ && held.testFlag(Qt::ShiftModifier);
    const bool ctrl = held.testFlag(Qt::ControlModifier);
    const bool alt = held.testFlag(Qt::AltModifier);
    const QTime time = date_.time;
    if (!ctrl && !alt) {
        switch (key) {
        // ShiftDate kinds: 3 days, 2 months, 1 years. A step over a month end lands in the other
        // month and redraws the grid.
        case Qt::Key_Left: SetDate({ShiftDate(3, -1), time}); return {true};
        case Qt::Key_Right: SetDate({ShiftDate(3, 1), time}); return {true};
        case Qt::Key_Up: SetDate({ShiftDate(3, -7), time}); return {true};
        case Qt::Key_Down: SetDate({ShiftDate(3, 7), time}); return {true};
        case Qt::Key_PageUp: SetDate({ShiftDate(2, -1), time}); return {true};
        case Qt::Key_PageDown: SetDate({ShiftDate(2, 1), time}); return {true};
        // Home goes to the 1st and End to the last day of the shown month.
        case Qt::Key_Home: SetDate({date_.date.addDays(1 - date_.date.day()), time}); return {true};
        case Qt::Key_End: SetDate({date_.date.addDays(grid_.daysInMonth - date_.date.day()), time}); return {true};
        // F2 and the drop-down keys come back unconsumed with an action; the widget marks the
        // drop-down ones consumed itself.
        case Qt::Key_F2: return {false, KeyAction::OpenSelector};
        case Qt::Key_Return:
        // Outside drop-down mode, Return, Enter and Escape go on unconsumed to the widget's
        // inherited handling.
        case Qt::Key_Enter: return {false, dropDownMode_ ? KeyAction::DropDownOk : KeyAction::None};
        case Qt::Key_Escape: return {false, dropDownMode_ ? KeyAction::DropDownCancel : KeyAction::None};
        default: return {false};
        }
    }
    // Ctrl+PageUp and Ctrl+PageDown step a year; every other Ctrl or Alt combination is left to
    // the widget.
    if (ctrl && !alt) {
        if (key == Qt::Key_PageUp) {
            SetDate({ShiftDate(1, -1), time});
            return {true};
        }
        if (key == Qt::Key_PageDown) {
            SetDate({ShiftDate(1, 1), time});
            return {true};
        }
    }
    return {false};
}

PressAction CalendarModel::MouseDown(const QPoint& point)
{
    PressAction action = PressAction::None;
    // A press while the selector is open reports CloseSelector, even on the title; otherwise a
    // title press opens it.
    if (popupOpen_)
        action = PressAction::CloseSelector;
    else if (grid_.titleRect().contains(point))
        action = PressAction::OpenSelector;
    if (!grid_.inDayArea(point))
        return action;
    // Tracking lasts until MouseUp, whether or not this press picked a date.
    tracking_ = true;
    const int index = grid_.indexAt(point);
    SetFocusCell(index);
    // Multi-select picks the day at once and makes it the new anchor, starting a fresh selection;
    // single select changes the date only on release. The anchor is set before DateChanged, which
    // keeps it because extending_ is already true.
    if (multiSelect_ && CanChoose(index)) {
        extending_ = true;
        const CalDateTime picked{ChosenDay(index), QTime(0, 0)};
        if (!(picked == date_)) {
            const Span oldRows = SelectionRows();
            prevDate_ = date_;
            monthChanged_ = picked.date.year() != date_.date.year() || picked.date.month() != date_.date.month();
            date_ = picked;
            anchorDate_ = date_;
            DateChanged(oldRows);
        }
        // Also set when the picked day equals the date, so a click on it still restarts the
        // selection there.
        anchorDate_ = date_;
        // The pointer goes to the date's cell in the grid now shown: a day picked from a leading
        // or trailing cell changes the month, and the day's cell moves with it.
        if (hooks.movePointer)
            hooks.movePointer(CellCentre(date_.date.day()));
    }
    return action;
}

void CalendarModel::MouseMove(const QPoint& point)
{
    // Moves count only between a press in the day area and its release.
    if (!tracking_)
        return;
    const QRect area = grid_.dayArea();
    if (area.contains(point)) {
        const int index = grid_.indexAt(point);
        // While extending, entering a cell with another date moves the date there; the anchor
        // stays, so the selection spans from the pressed day to this one.
        if (extending_) {
            dragging_ = true;
            const std::optional<QDate> day = CellDay(index);
            if (day && *day != date_.date) {
                SetDate({*day, QTime(0, 0)});
                if (hooks.movePointer)
                    hooks.movePointer(CellCentre(date_.date.day()));
                return;
            }
        }
        SetFocusCell(index);
        return;
    }
    // Outside the day area no cell has the focus.
    SetFocusCell(NoCell);
    // Only an extending drag within the day columns scrolls past the top or bottom.
    if (!extending_ || point.x() < area.left() || point.x() > area.right() || grid_.cellWidth <= 0)
        return;
    dragging_ = true;
    // Column from the pointer's x, 0 at the day area's left edge.
    const int column = (point.x() - area.left()) / grid_.cellWidth;
    std::optional<QDate> target;
    // More than 6 pixels above: the first row's day in that column, one week back. With the 1st on
    // a Wednesday (offset 3), column 0 gives index -2, three days before the 1st, so the target is
    // ten days before it.
    if (point.y() < area.top() - 6) {
        if (const auto day = CellDay(column - grid_.firstDayOffset + 1))
            target = day->addDays(-7);
    } else if (point.y() > area.bottom() + 6) {
        // Below: 35 adds five rows, reaching the sixth row's day in that column, and the target is
        // a week after it.
        if (const auto day = CellDay(35 + column - grid_.firstDayOffset + 1))
            target = day->addDays(7);
    }
    if (target && target->year() >= MinYear && target->year() <= MaxYear) {
        SetDate({*target, QTime(0, 0)});
        // SetDate put the focus on the new date's cell; it is cleared because the pointer is
        // outside the grid.
        SetFocusCell(NoCell);
    }
}

bool CalendarModel::MouseUp(const QPoint& point)
{
    bool dropDownOk = false;
    // A release picks a day only when it ends tracking inside the day area on a choosable cell;
    // focusCell_ is the last cell MouseMove saw under the pointer.
    if (tracking_) {
        tracking_ = false;
        if (grid_.inDayArea(point) && focusCell_ != NoCell && CanChoose(focusCell_)) {
            // extending_ is still set here, so the anchor survives and a multi-select drag keeps
            // its range.
            SetDate({ChosenDay(focusCell_), QTime(0, 0)});
            SetFocusCell(date_.date.day());
            dropDownOk = dropDownMode_;
        } else {
            // Any other release puts the focus back on the date's cell.
            SetFocusCell(date_.date.day());
        }
    }
    // Extension ends with every release, including one after a Shift key move.
    extending_ = false;
    dragging_ = false;
    return dropDownOk;
}

void CalendarModel::DateChanged(const Span& oldRows)
{
    // Without an extension the anchor follows the date, so the selection is the date alone, or its
    // week.
    if (!extending_)
        anchorDate_ = date_;
    focusCell_ = date_.date.day();
    // A new month recomputes the grid and repaints everything; otherwise only the rows holding the
    // old and new selection are repainted.
    if (monthChanged_) {
        UpdateShownMonth();
        InvalidateAll();
    } else if (multiSelect_) {
        const Span newRows = SelectionRows();
        Invalidate(grid_.rowsRect(std::min(oldRows.first, newRows.first), std::max(oldRows.last, newRows.last)));
    } else {
        // prevDate_ lies in the same month here, so both rows come from the current grid.
        const int oldRow = grid_.rowOfIndex(prevDate_.date.day());
        const int newRow = grid_.rowOfIndex(date_.date.day());
        Invalidate(grid_.rowsRect(oldRow, oldRow));
        if (newRow != oldRow)
            Invalidate(grid_.rowsRect(newRow, newRow));
    }
    // The owner is told last, once state and repaint requests are settled.
    if (hooks.change)
        hooks.change();
}

void CalendarModel::UpdateShownMonth()
{
    const int year = date_.date.year();
    const int month = date_.date.month();
    // WeekdayOf counts Sunday as 0, so a month starting on a Wednesday has offset 3 and its 1st in
    // column 3.
    grid_.firstDayOffset = WeekdayOf(QDate(year, month, 1));
    grid_.daysInMonth = CalendarDaysInMonth(year, month);
    grid_.weekNumbers = options_.testFlag(caShowWeekNum);
    firstWeekNumber_ = calendar::FirstWeekNumber(year, month);
}

CalendarModel::Span CalendarModel::SelectionRows() const
{
    // Selection ends outside the visible cells are clamped to the first or last cell, so the
    // repaint covers just the visible part.
    const int first = std::clamp(IndexOfDate(SelectionStart().date), grid_.firstIndex(), grid_.lastIndex());
    const int last = std::clamp(IndexOfDate(SelectionEnd().date), grid_.firstIndex(), grid_.lastIndex());
    return {grid_.rowOfIndex(std::min(first, last)), grid_.rowOfIndex(std::max(first, last))};
}

int CalendarModel::IndexOfDate(const QDate& day) const
{
    const QDate first(date_.date.year(), date_.date.month(), 1);
    const qint64 offset = first.daysTo(day);
    // Days from the 1st plus one, so the 1st is index 1; clamped to ±1000 so a distant date still
    // fits an int.
    return int(std::clamp<qint64>(offset + 1, -1000, 1000));
}

void CalendarModel::SetFocusCell(int index)
{
    // Both the old and new focus cells are repainted; NoCell repaints nothing.
    if (index == focusCell_)
        return;
    if (focusCell_ != NoCell)
        Invalidate(grid_.indexRect(focusCell_));
    focusCell_ = index;
    if (focusCell_ != NoCell)
        Invalidate(grid_.indexRect(focusCell_));
}

void CalendarModel::Invalidate(const QRect& rect)
{
    // Empty rectangles and a missing hook are skipped.
    if (hooks.invalidate && !rect.isEmpty())
        hooks.invalidate(rect);
}

void CalendarModel::InvalidateAll()
{
    if (hooks.invalidateAll)
        hooks.invalidateAll();
}

} // namespace kestrum::calendar
