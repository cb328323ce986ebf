/*
 * Parses each client message and answers it. Version and time requests are answered at once.
 * Passcode requests are answered only after the client group's throttle and a digit check pass,
 * through either the punch routine or the reports, and the group gets a miss when nobody matched.
 * An exception from any step goes to the error reporter instead of leaving Dispatch.
 */
#include "netserver/clockdispatcher.h"

#include "netserver/clockprotocol.h"
#include "netserver/remotereports.h"
#include "netserver/replysink.h"
#include "platform/systemclock.h"

namespace kestrum {

using clockprotocol::Request;

ClockDispatcher::ClockDispatcher(RemoteReports& reports, PunchRoutine punch, ErrorReporter reportError)
    : reports_(reports), punch_(std::move(punch)), reportError_(std::move(reportError))
{}

void ClockDispatcher::Dispatch(const QByteArray& message, const QString& group, ReplySink& sink)
{
    try {
        const clockprotocol::Message m = clockprotocol::Parse(message);
        switch (m.request) {
        // An unrecognised message gets no reply at all.
        case Request::None: return;
        case Request::Version: sink.Send(QStringLiteral("KDSK")); return;
        case Request::Time: sink.Write(clockprotocol::TimeReply(SystemClock::Now().time())); return;
        case Request::Punch:
        case Request::PayrollDetail:
        case Request::VacationSick:
        case Request::Schedule: break;
        }

        // A blocked group gets the same no-match reply as a malformed passcode, and that reply is
        // not recorded as another miss.
        const qint64 nowMs = SystemClock::instance().monotonicMs();
        const bool blocked = throttle_.Blocked(group, nowMs);
        if (blocked || !clockprotocol::IsPasscode(m.passcode)) {
            for (const QByteArray& line : clockprotocol::NoMatchReply(m.request, SystemClock::Now().time()))
                sink.Write(line);
            if (!blocked)
                throttle_.RecordMiss(group, nowMs);
            return;
        }
        bool found = false;
        switch (m.request) {
        case Request::Punch: {
            const QString reply = punch_(m.passcode);
            sink.Send(reply);
            // A leading "5" in the punch routine's reply means no employee has the passcode.
            found = !reply.startsWith(QLatin1Char('5'));
            break;
        }
        case Request::PayrollDetail:
            found = reports_.SendPayrollDetail(sink, m.passcode, m.firstDate, m.lastDate);
            break;
        case Request::VacationSick:
            found = reports_.SendVacationSickReport(sink, m.passcode, m.firstDate, m.lastDate);
            break;
        case Request::Schedule: found = reports_.SendSchedule(sink, m.passcode); break;
        case Request::Version:
        case Request::Time:
        case Request::None: break;
        }
        // A well-formed passcode that matched nobody also counts as a miss for the group.
        if (!found)
            throttle_.RecordMiss(group, nowMs);
    } catch (const std::exception& error) {
        reportError_(error);
    }
}

} // namespace kestrum
