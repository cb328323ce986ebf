#pragma once

#include "calendar/calendargrid.h"
#include "calendar/calendarmath.h"

#include <QFlags>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

namespace kestrum {

enum CalendarOption : unsigned {
    caDrawFocus = 1u << 0,
    caShowPrevMonth = 1u << 1,
    caShowNextMonth = 1u << 2,
    caShowToday = 1u << 3,
    caShowWeekNum = 1u << 4,
    caUseEllipticSelection = 1u << 5,
    caUseShortTitle = 1u << 6,
};
Q_DECLARE_FLAGS(CalendarOptions, CalendarOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(CalendarOptions)

enum CalendarSelection { stOneDay, stWeek, stWorkWeek };

namespace calendar {

// How one cell of the day grid is to be painted.
struct CellLook {
    enum class Part { Leading, Day, Trailing };
    int index = 0;
    Part part = Part::Day;
    QRect rect;
    QString text;
    bool drawn = true;     // false: a leading or trailing cell that stays blank
    bool selected = false; // background in the selection colour
    bool capsule = false;  // end of a run under elliptic selection: an ellipse on two half fills
    bool leftHalfSelected = false;
    bool rightHalfSelected = false;
    bool today = false; // the two-pixel frame in the today colour
    bool focus = false; // the dotted focus frame
};

// What a key does beyond moving the date; the widget carries it out.
enum class KeyAction { None, OpenSelector, SelectorKey, SelectorAccept, SelectorCancel, DropDownOk, DropDownCancel };
struct KeyOutcome {
    bool consumed = false; // false: the key goes on to the widget's inherited handling
    KeyAction action = KeyAction::None;
};

enum class PressAction { None, OpenSelector, CloseSelector };

// The month calendar without a widget: the date and its selection, the shown month, the focus cell, and
// what keys and mouse presses do to them. The widget paints from it and forwards its events.
class CalendarModel {
public:
    static constexpr int NoCell = -1000;

    struct Hooks {
        std::function<void(const QRect&)> invalidate; // repaint part of the control
        std::function<void()> invalidateAll;
        std::function<void()> change;                   // Date changed
        std::function<void(const QPoint&)> movePointer; // put the mouse pointer at a control point
        std::function<void()> boundsChanged;            // the column count changed
    };
    Hooks hooks;

    // Today at 00:00 from the system clock.
    CalendarModel();

    const CalDateTime& Date() const { return date_; }
    void SetDate(const CalDateTime& value);
    int GetDateElement(int index) const;
    void SetDateElement(int index, int value);
    QDate ShiftDate(int kind, int delta) const { return calendar::ShiftDate(date_.date, kind, delta); }

    CalendarOptions Options() const { return options_; }
    void SetOptions(CalendarOptions options);
    CalendarSelection SelectType() const { return selectType_; }
    void SetSelectType(CalendarSelection type);
    bool MultiSelect() const { return multiSelect_; }
    void SetMultiSelect(bool on);

    const CalDateTime& PrevDate() const { return prevDate_; }
    const CalDateTime& AnchorDate() const { return anchorDate_; }
    int FocusCell() const { return focusCell_; }
    int FirstDayOffset() const { return grid_.firstDayOffset; }
    int FirstWeekNumber() const { return firstWeekNumber_; }
    bool MonthChanged() const { return monthChanged_; }
    bool Tracking() const { return tracking_; }
    bool Extending() const { return extending_; }
    bool Dragging() const { return dragging_; }

    bool PopupOpen() const { return popupOpen_; }
    void SetPopupOpen(bool open) { popupOpen_ = open; }
    bool DropDownMode() const { return dropDownMode_; }
    void SetDropDownMode(bool on) { dropDownMode_ = on; }
    bool HasFocus() const { return hasFocus_; }
    void SetFocused(bool focused);

    // Geometry: the widget sets the border and the cell size; the model keeps the shown month in it.
    const calendar::CalendarGrid& Grid() const { return grid_; }
    void SetBorder(int border) { grid_.border = border; }
    void SetCellSize(int width, int height);
    void SetControlSize(int width, int height);
    // Without automatic sizing: the cells share out the control's size.
    void FitCellsTo(int width, int height) { grid_.fitCellsTo(width, height); }

    bool IsSelected(const QDate& day) const;
    CalDateTime SelectionStart() const;
    CalDateTime SelectionEnd() const;
    // The date of a grid cell; empty outside the years 1-9999.
    std::optional<QDate> CellDay(int index) const;
    bool CanChoose(int index) const;

    QString Title() const;
    QList<CellLook> Cells(const QDate& today) const;
    QList<WeekLabel> WeekLabels() const;

    KeyOutcome KeyDown(int key, Qt::KeyboardModifiers modifiers);
    PressAction MouseDown(const QPoint& point);
    void MouseMove(const QPoint& point);
    // True when the release picked a day in drop-down mode, which ends the drop-down with OK.
    bool MouseUp(const QPoint& point);

private:
    struct Span {
        int first;
        int last;
    };
    void DateChanged(const Span& oldRows);
    void UpdateShownMonth();
    Span SelectionRows() const;
    int IndexOfDate(const QDate& day) const;
    void SetFocusCell(int index);
    void Invalidate(const QRect& rect);
    void InvalidateAll();
    void InvalidateSelection() { Invalidate(grid_.dayArea()); }
    QPoint CellCentre(int index) const { return grid_.indexRect(index).center(); }
    QDate ChosenDay(int index) const;

    CalDateTime date_;
    CalDateTime prevDate_;
    CalDateTime anchorDate_;
    CalendarOptions options_ = CalendarOptions(caDrawFocus) | caShowToday;
    CalendarSelection selectType_ = stOneDay;
    bool multiSelect_ = false;
    calendar::CalendarGrid grid_;
    int focusCell_ = NoCell;
    int firstWeekNumber_ = 1;
    bool popupOpen_ = false;
    bool hasFocus_ = false;
    bool monthChanged_ = false;
    bool tracking_ = false;
    bool extending_ = false;
    bool dragging_ = false;
    bool dropDownMode_ = false;
};

} // namespace calendar
} // namespace kestrum
