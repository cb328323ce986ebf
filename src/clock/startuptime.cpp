#include "clock/startuptime.h"

#include "clock/punchline.h"
#include "clock/timecard.h"

namespace kestrum {

namespace {
QString two(int value) { return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0')); }
QString four(int value) { return QStringLiteral("%1").arg(value, 4, 10, QLatin1Char('0')); }
} // namespace

StartupTime::StartupTime(const QDateTime& now) : now_(now) {}

QString StartupTime::LogText() const
{
    const QTime t = now_.time();
    const QDate d = now_.date();
    return two(t.hour()) + QLatin1Char(':') + two(t.minute()) + QLatin1Char(':') + two(t.second()) +
           QStringLiteral(" on ") + two(d.month()) + QLatin1Char('/') + two(d.day()) + QLatin1Char('/') +
           four(d.year());
}

QString StartupTime::StartDate() const { return timecard::PunchDate(now_.date()); }

QString StartupTime::ClockCaption() const { return punchline::MainClockText(now_.time()); }

} // namespace kestrum
