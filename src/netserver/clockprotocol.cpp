/*
 * Turns raw client messages into a request with its fixed-position fields, sorts requests into
 * kinds, and builds the terminated reply lines that are written back.
 */
#include "netserver/clockprotocol.h"

#include "timecard/punchline.h"

#include <algorithm>

namespace kestrum::clockprotocol {

namespace {

// Latin-1 maps each byte to one character, so string positions equal byte offsets, and mid past
// the end gives a short or empty field instead of failing.
QString field(const QByteArray& message, qsizetype from, qsizetype length)
{
    return QString::fromLatin1(message.mid(from, length));
}

QString listTime(const QTime& now) { return punchline::FormatTime12(now.toString(QStringLiteral("HHmm"))); }

} // namespace

Message Parse(const QByteArray& message)
{
    Message m;
    // GETVERSION, _GETTIME and a punch must match whole, but reports match on their prefix alone,
    // so a bare "RHD" is a payroll request with empty fields that IsPasscode later refuses.
    if (message == "GETVERSION")
        m.request = Request::Version;
    else if (message.startsWith("RHD"))
        m.request = Request::PayrollDetail;
    else if (message.startsWith("RVS"))
        m.request = Request::VacationSick;
    else if (message.startsWith("RSC"))
        m.request = Request::Schedule;
    else if (message == "_GETTIME")
        m.request = Request::Time;
    else if (message.size() == 12 && message.startsWith("PASSCODE"))
        m.request = Request::Punch;

    if (m.request == Request::Punch) {
        m.passcode = field(message, 8, 4);
    } else if (m.request == Request::PayrollDetail || m.request == Request::VacationSick) {
        m.passcode = field(message, 3, 4);
        // For "RHD" + "1234" + "01012024" + "01312024" (23 bytes), the passcode is 1234 and the
        // dates are 01012024 and 01312024.
        m.firstDate = field(message, 7, 8);
        m.lastDate = field(message, 15, 8);
    } else if (m.request == Request::Schedule) {
        m.passcode = field(message, 3, 4);
    }
    return m;
}

bool ReadsTable(Request request) { return request == Request::Punch || IsReport(request); }

bool IsReport(Request request)
{
    return request == Request::PayrollDetail || request == Request::VacationSick || request == Request::Schedule;
}

bool IsPasscode(const QString& passcode)
{
    // Comparing against u'0' and u'9' admits only the ASCII digits.
    return passcode.size() == 4 &&
           std::all_of(passcode.begin(), passcode.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

QByteArray Line(const QString& text) { return text.toUtf8() + Terminator.toByteArray(); }

QByteArray TimeReply(const QTime& now) { return Line(QLatin1Char('4') + listTime(now) + QLatin1Char('#')); }

QList<QByteArray> NoMatchReply(Request request, const QTime& now)
{
    switch (request) {
    case Request::Punch: return {Line(QLatin1Char('5') + listTime(now) + QLatin1Char('#'))};
    // A report's no-match reply keeps its start line before BAD, while the schedule's is BAD
    // alone.
    case Request::PayrollDetail: return {Line(QStringLiteral("RHDSTART")), Line(QStringLiteral("BAD"))};
    case Request::VacationSick: return {Line(QStringLiteral("RVSSTART")), Line(QStringLiteral("BAD"))};
    case Request::Schedule: return {Line(QStringLiteral("BAD"))};
    case Request::Version:
    case Request::Time:
    case Request::None: break;
    }
    return {};
}

} // namespace kestrum::clockprotocol
