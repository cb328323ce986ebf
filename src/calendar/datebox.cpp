/*
 * Connects a combo box to the calendar. Opening the box's list only calls OnClick. Focus that
 * arrives by Tab or Shift+Tab calls OnEnter later. DropDownUnder shows the calendar under the box
 * and repeats any Tab that closed it on the box.
 */
#include "calendar/datebox.h"

#include "calendar/calendarwidget.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace kestrum {

void DateBox::showPopup()
{
    if (OnClick)
        OnClick();
}

void DateBox::SetText(const QString& text)
{
    clear();
    if (!text.isEmpty())
        addItem(text);
}

void DateBox::focusInEvent(QFocusEvent* event)
{
    QComboBox::focusInEvent(event);
    // Queued with a zero timer, so OnEnter runs after this focus event returns; focus from the
    // mouse never calls it.
    if (OnEnter && (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason))
        QTimer::singleShot(0, this, [this] { OnEnter(); });
}

bool DropDownUnder(QWidget* box, CalendarWidget& calendar)
{
    // The screen point 7 pixels left of the box's left edge, at its bottom.
    const QPoint at = box->mapToGlobal(QPoint(-7, box->height()));
    const bool chosen = DropDownAt(calendar, at.x(), at.y());
    // The box's form takes the keyboard back from the closed calendar, so the next key goes on from the box.
    box->window()->activateWindow();
    if (const int direction = calendar.LeftByTab()) {
        QKeyEvent tab(QEvent::KeyPress, direction > 0 ? Qt::Key_Tab : Qt::Key_Backtab,
                      direction > 0 ? Qt::NoModifier : Qt::ShiftModifier);
        QCoreApplication::sendEvent(box, &tab);
    }
    return chosen;
}

} // namespace kestrum
