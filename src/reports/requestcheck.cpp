/*
 * Validates a report request before a run starts. Fault checks, in order, the employee count, both
 * dates, the break minutes, the span length and the individual selection, and returns the first
 * message that applies. Each date is turned into YYYYMMDD text by compact and checked by
 * DateFault. DateFault tests the month, then the year, then the day against the month's length
 * from timecard::DaysInMonth.
 */
#include "reports/requestcheck.h"

#include "timecard/timecard.h"

namespace kestrum::requestcheck {

namespace {

// Empty text passes, which is how an empty break box counts as zero minutes.
bool digits(QStringView text)
{
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

QString compact(const QDate& date)
{
    return QString::number(date.year()).rightJustified(4, u'0') +
           QString::number(date.month()).rightJustified(2, u'0') + QString::number(date.day()).rightJustified(2, u'0');
}

} // namespace

QString DateFault(const QString& yyyymmdd)
{
    const QString year = yyyymmdd.mid(0, 4);
    const QString month = yyyymmdd.mid(4, 2);
    const QString day = yyyymmdd.mid(6, 2);
    const QString badMonth = QStringLiteral("Invalid month selected.\nPlease select month from drop down menu.");
    // The month is tested before the year, so a text that is bad in both reports the month.
    if (month.size() != 2 || !digits(month))
        return badMonth;
    if (month.toInt() < 1 || month.toInt() > 12)
        return badMonth;
    if (year.size() != 4 || !digits(year))
        return QStringLiteral("Invalid year selected.\nPlease select year from drop down menu.");
    if (day.size() != 2 || !digits(day))
        return QStringLiteral("Invalid date selected.\nPlease select date from drop down menu.");
    // For example, "20240230" gets 29 days for February 2024 and fails on day 30.
    if (day.toInt() < 1 || day.toInt() > timecard::DaysInMonth(year, month))
        return QStringLiteral("Invalid date selected to create report.\nPlease select dates from drop down menu.");
    return {};
}

// qAbs makes the order of the two dates irrelevant. The same day twice counts 1, and 1 to 31
// January counts 31.
int DaysReported(const QDate& from, const QDate& to) { return int(qAbs(from.daysTo(to))) + 1; }

bool UsesBreak(const QString& reportType) { return reportType == u"PAYROLL" || reportType == u"SPAYROLL"; }

QString Fault(const Request& request)
{
    if (request.listed == 0)
        return QStringLiteral("You can not report on zero employees.");
    for (const QDate& date : {request.from, request.to}) {
        const QString fault = DateFault(compact(date));
        if (!fault.isEmpty())
            return fault;
    }
    // An empty box counts as no minutes. The overtime report hides the box, but a remembered Yes applies there.
    const bool breakUsed = UsesBreak(request.reportType) || (request.reportType == u"OVERTIME" && request.breakOn);
    if (breakUsed && !digits(request.breakMinutes))
        return QStringLiteral("Auto-Subtract daily error: Please enter a valid number of minutes!");
    // A span exactly at the limit passes: 45 days, or 365 for VACSICK.
    const int limit = request.reportType == u"VACSICK" ? 365 : 45;
    if (DaysReported(request.from, request.to) > limit)
        return QStringLiteral("You can not report more than ") + QString::number(limit) + QStringLiteral(" days.");
    // The selection check comes last, so a date or break fault is reported first.
    if (request.selectIndividually && request.selected == 0)
        return QStringLiteral("You must select an employee!");
    return {};
}

} // namespace kestrum::requestcheck
