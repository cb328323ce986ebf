#include "clock/startuptime.h"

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

QString StartupTime::StartDate() const
{
    const QDate d = now_.date();
    return two(d.month()) + two(d.day()) + four(d.year());
}

QString StartupTime::ClockCaption() const
{
    const int hour = now_.time().hour();
    const QString minute = two(now_.time().minute());
    if (hour == 0)
        return QStringLiteral("12:") + minute + QStringLiteral("am");
    if (hour == 12)
        return QStringLiteral("12:") + minute + QStringLiteral("pm");
    if (hour > 12)
        return two(hour - 12) + QLatin1Char(':') + minute + QStringLiteral("pm");
    return two(hour) + QLatin1Char(':') + minute + QStringLiteral("am");
}

} // namespace kestrum
