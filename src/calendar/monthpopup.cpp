/*
 * Implements the month selector window and its jog scroll bar. Each scroll-bar action becomes a
 * scroll code for ScrollMonths, and the thumb snaps back to the middle. Line and page actions move
 * the month at once; a dragged thumb starts a repeating timer whose ticks step the month, and
 * releasing the thumb stops it. Month changes go through the MonthSelector model and repaint only
 * the rows area. PlacePopup sets the font and size from the calendar before showing, and a mouse
 * release reports through OnCloseUp whether it was inside the rows.
 */
#include "calendar/monthpopup.h"

#include "calendar/calendarwidget.h"
#include "platform/application.h"

#include <QCursor>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

namespace kestrum {

namespace {
// The index of the middle row and the scroll bar's resting value; rows run from -Middle to Middle.
constexpr int Middle = 3;
constexpr int FrameWidth = 1;
} // namespace

MonthPopupScrollBar::MonthPopupScrollBar(MonthPopup* selector) : QScrollBar(Qt::Vertical, selector), selector_(selector)
{
    setFocusPolicy(Qt::NoFocus);
    setRange(0, 6);
    setSingleStep(1);
    setPageStep(2);
    setValue(Middle);
    // The thumb only reports where it is while dragged; the value stays in the middle.
    setTracking(false);
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int action) {
        switch (action) {
        case SliderSingleStepSub: Scrolled(0, Middle); break;
        case SliderSingleStepAdd: Scrolled(1, Middle); break;
        case SliderPageStepSub: Scrolled(2, Middle); break;
        case SliderPageStepAdd: Scrolled(3, Middle); break;
        default: break;
        }
    });
    // While the thumb is dragged its position sets the auto-repeat speed; releasing it sends code
    // 4, which stops the timer.
    connect(this, &QAbstractSlider::sliderMoved, this, [this](int position) { Scrolled(5, position); });
    connect(this, &QAbstractSlider::sliderReleased, this, [this] { Scrolled(4, Middle); });
    // Every value change, including those made by actions, is undone, so the thumb always rests in
    // the middle.
    connect(this, &QAbstractSlider::valueChanged, this, [this](int value) {
        if (value != Middle)
            setValue(Middle);
    });
}

void MonthPopupScrollBar::Scrolled(int code, int position)
{
    // A step past the first or last year is shown here; it must not unwind through the scroll bar.
    Guarded([&] { selector_->ScrollMonths(code, position); });
}

MonthPopup::MonthPopup(CalendarWidget* calendar)
    : QWidget(calendar, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus), calendar_(calendar),
      scrollBar_(new MonthPopupScrollBar(this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::NoFocus);
    timer_.setSingleShot(false);
    connect(&timer_, &QTimer::timeout, this, [this] { TimerTick(); });
    // Only a starting position; PlacePopup moves the window over the title before showing it.
    move(1000, 1000);
    ApplyBounds();
}

MonthPopup::~MonthPopup() { timer_.stop(); }

void MonthPopup::SetDate(const QDate& date)
{
    if (model_.SetDate(date))
        InvalidateItems();
}

void MonthPopup::SetMonth(int month)
{
    if (model_.SetMonth(month))
        InvalidateItems();
}

void MonthPopup::ScrollMonths(int code, int position)
{
    if (code >= 0 && code <= 3) {
        // Codes 0-3 move at once by -1, 1, -4 or 4 months; e.g. code 3 in September lands in
        // January of the next year.
        SetMonth(model_.Month() + calendar::MonthSelector::MonthsFor(code));
        return;
    }
    if (code == 4) {
        step_ = 0;
        timer_.stop();
        return;
    }
    // E.g. a thumb at position 6 steps 12 months every 100 ms; position 3, the middle, gives step
    // 0 and stops the timer.
    if (code == 5) {
        const calendar::MonthSelector::Repeat repeat = calendar::MonthSelector::RepeatFor(position);
        step_ = repeat.step;
        if (step_ == 0) {
            timer_.stop();
        } else {
            timer_.setInterval(repeat.interval);
            timer_.start();
        }
    }
}

void MonthPopup::TimerTick()
{
    bool ok = false;
    Guarded([&] {
        SetMonth(model_.Month() + step_);
        ok = true;
    });
    // At the first or last year the steps cannot go on; one message is enough.
    if (!ok) {
        step_ = 0;
        timer_.stop();
    }
}

void MonthPopup::KeyDown(int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return;
    switch (key) {
    case Qt::Key_Up: SetMonth(model_.Month() - 1); break;
    case Qt::Key_Down: SetMonth(model_.Month() + 1); break;
    case Qt::Key_PageUp: SetMonth(model_.Month() - 4); break;
    case Qt::Key_PageDown: SetMonth(model_.Month() + 4); break;
    default: break;
    }
}

void MonthPopup::ApplyBounds()
{
    const QFontMetrics metrics(font());
    // The width fits the title of year 2000, month 9, plus 16 pixels; the row height is the font
    // height plus 4.
    itemWidth_ = metrics.horizontalAdvance(calendar::MonthTitle(false, 2000, 9)) + 16;
    itemHeight_ = metrics.height() + 4;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, scrollBar_);
    // Seven rows beside the scroll bar, with a one-pixel frame on every side.
    setFixedSize(itemWidth_ + bar + 2 * FrameWidth, calendar::MonthSelector::Rows * itemHeight_ + 2 * FrameWidth);
    scrollBar_->setGeometry(FrameWidth + itemWidth_, FrameWidth, bar, calendar::MonthSelector::Rows * itemHeight_);
}

void MonthPopup::PlacePopup()
{
    // A tool window does not inherit the font of the control it belongs to.
    setFont(calendar_->font());
    ApplyBounds();
    const QRect title = calendar_->TitleRect();
    const QPoint origin = calendar_->mapToGlobal(QPoint(0, 0));
    // Centres the popup on the title; e.g. title left 10, right 109 and popup width 80 give an x
    // offset of (10 + 109 + 1 - 80) / 2 = 20.
    const int x = origin.x() + (title.left() + title.right() + 1 - width()) / 2;
    const int y = origin.y() + (title.top() + title.bottom() + 1 - height()) / 2;
    move(x, y);
    show();
    raise();
}

void MonthPopup::HidePopup() { hide(); }

void MonthPopup::CloseUp(bool accept)
{
    if (OnCloseUp)
        OnCloseUp(this, accept);
}

void MonthPopup::CancelMode()
{
    step_ = 0;
    timer_.stop();
    // Releases the thumb, puts it back in the middle and drops any mouse grab, so no drag goes on
    // after closing.
    if (scrollBar_->isSliderDown())
        scrollBar_->setSliderDown(false);
    scrollBar_->setValue(Middle);
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
}

QRect MonthPopup::RowsRect() const
{
    return {FrameWidth, FrameWidth, itemWidth_, calendar::MonthSelector::Rows * itemHeight_};
}

QRect MonthPopup::RowRect(int k) const
{
    // Row k lies k + Middle rows below the frame; e.g. k = -3 is the first row, at y = FrameWidth.
    return {FrameWidth, FrameWidth + (k + Middle) * itemHeight_, itemWidth_, itemHeight_};
}

void MonthPopup::InvalidateItems() { update(RowsRect()); }

void MonthPopup::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // Only rows that touch the repainted area are drawn; the middle row uses the selection
    // colours, the others the calendar's own colours.
    for (int k = -Middle; k <= Middle; ++k) {
        const QRect row = RowRect(k);
        if (!event->rect().intersects(row))
            continue;
        const bool middle = k == 0;
        painter.fillRect(row, middle ? calendar_->SelBackColor() : calendar_->Color());
        painter.setPen(middle ? calendar_->SelFontColor() : calendar_->FontColor());
        painter.drawText(row, Qt::AlignCenter | Qt::TextDontClip, model_.RowText(k));
    }
}

void MonthPopup::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint point = event->position().toPoint();
    if (!RowsRect().contains(point))
        return;
    // RowAt takes away the one-pixel frame; e.g. item height 20 and y 45 give 44 / 20 - 3 = -1,
    // the row above the middle.
    const int k = calendar::MonthSelector::RowAt(point.y(), itemHeight_);
    Guarded([&] { SetMonth(model_.Month() + k); });
    // The pressed month moves to the middle row; the pointer goes with it.
    if (k != 0)
        QCursor::setPos(QCursor::pos() - QPoint(0, k * itemHeight_));
}

void MonthPopup::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Releasing inside the rows accepts and anywhere else cancels; OnCloseUp decides what follows.
    CloseUp(RowsRect().contains(event->position().toPoint()));
}

} // namespace kestrum
