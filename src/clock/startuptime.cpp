/*
 * Formats one captured date and time three ways through shared formatters: the activity-log time
 * text, the punch date and the main clock caption.
 */
#include "clock/startuptime.h"

#include "timecard/punchline.h"
#include "timecard/timecard.h"
#include "platform/format.h"

namespace kestrum {

StartupTime::StartupTime(const QDateTime& now) : now_(now) {}

QString StartupTime::LogText() const
{
    return format::FormatDateTime(QStringLiteral("hh:nn:ss 'on' mm/dd/yyyy"), now_);
}

QString StartupTime::StartDate() const { return timecard::PunchDate(now_.date()); }

QString StartupTime::ClockCaption() const { return punchline::MainClockText(now_.time()); }

} // namespace kestrum
