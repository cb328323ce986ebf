#pragma once

#include "calendar/monthselector.h"

#include <QScrollBar>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace kestrum {

class CalendarWidget;
class MonthPopup;

// The selector's scroll bar: every action reaches the selector as a scroll code and the thumb springs
// back to the middle, so it works as a jog control.
class MonthPopupScrollBar : public QScrollBar {
    Q_OBJECT

public:
    explicit MonthPopupScrollBar(MonthPopup* selector);

private:
    void Scrolled(int code, int position);
    MonthPopup* selector_;
};

// Seven months with a scroll bar, opened over the calendar's title. A tool window that never takes
// activation or focus, so the form that holds the calendar stays active while it is open.
class MonthPopup : public QWidget {
    Q_OBJECT

public:
    explicit MonthPopup(CalendarWidget* calendar);
    ~MonthPopup() override;

    std::function<void(MonthPopup* sender, bool accept)> OnCloseUp;

    QDate Date() const { return model_.Date(); }
    void SetDate(const QDate& date);
    void SetMonth(int month);
    int Year() const { return model_.Year(); }
    int Month() const { return model_.Month(); }
    const calendar::MonthSelector& Model() const { return model_; }

    // Scroll codes: 0 line up, 1 line down, 2 page up, 3 page down, 4 thumb released, 5 thumb tracked
    // at `position` (0-6).
    void ScrollMonths(int code, int position = 3);
    // Up, Down, Page Up and Page Down without Shift, Ctrl or Alt.
    void KeyDown(int key, Qt::KeyboardModifiers modifiers);

    void ApplyBounds();
    void PlacePopup();
    void HidePopup();
    void CloseUp(bool accept);
    // Ends a thumb drag or any auto-repeat, as closing must.
    void CancelMode();

    int ItemWidth() const { return itemWidth_; }
    int ItemHeight() const { return itemHeight_; }
    int Step() const { return step_; }
    int TimerInterval() const { return timer_.interval(); }
    bool TimerActive() const { return timer_.isActive(); }
    void TimerTick();
    MonthPopupScrollBar* ScrollBar() const { return scrollBar_; }
    // The rows area inside the thin border.
    QRect RowsRect() const;
    QRect RowRect(int k) const;
    void InvalidateItems();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    CalendarWidget* calendar_;
    MonthPopupScrollBar* scrollBar_;
    QTimer timer_;
    calendar::MonthSelector model_;
    int itemWidth_ = 0;
    int itemHeight_ = 1;
    int step_ = 0;
};

} // namespace kestrum
