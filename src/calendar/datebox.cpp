#include "calendar/datebox.h"

#include "calendar/dccalendar.h"

#include <QFocusEvent>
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
    if (OnEnter && (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason))
        QTimer::singleShot(0, this, [this] { OnEnter(); });
}

bool DropDownUnder(const QWidget* box, TDCCalendar& calendar)
{
    const QPoint at = box->mapToGlobal(QPoint(-7, box->height()));
    return DropDownAt(calendar, at.x(), at.y());
}

} // namespace kestrum
