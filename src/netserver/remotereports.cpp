#include "netserver/remotereports.h"

#include "clock/mainformstate.h"
#include "netserver/replysink.h"
#include "platform/error.h"
#include "platform/format.h"
#include "timecard/punchline.h"
#include "timecard/timecard.h"
#include "timecard/timecardengine.h"

#include <array>

namespace kestrum {

namespace {

const QString vsBlank = QStringLiteral("RVS ^ ^ ^ ^");
const QString vsFill = QStringLiteral("^ ^ ^ ^");
const QString scBlank = QStringLiteral("RSC ^ ^ ^");
const QString scFill = QStringLiteral("^ ^ ^");

// Hours in at least two digits, ":" and two digits of minutes: 08:00.
QString clockAmount(int hours, int minutes)
{
    return QStringLiteral("%1:%2").arg(hours, 2, 10, QLatin1Char('0')).arg(minutes, 2, 10, QLatin1Char('0'));
}

// A balance text's last two characters are minutes, the rest hours: "1205" shows as 12:05.
QString balanceText(const QString& balance)
{
    return balance.left(std::max<qsizetype>(0, balance.size() - 2)) + QLatin1Char(':') + balance.right(2);
}

// Ends a reply at a fault: a fault in the data is the client's "BAD"; anything else is also the program's
// to report.
template <class Body> void replyOrBad(ReplySink& sink, Body&& body)
{
    try {
        body();
    } catch (const ConvertError&) {
        sink.Send(QStringLiteral("BAD"));
    } catch (...) {
        sink.Send(QStringLiteral("BAD"));
        throw;
    }
}

} // namespace

QString SlashDate(const QString& mmddyyyy)
{
    return mmddyyyy.mid(0, 2) + QLatin1Char('/') + mmddyyyy.mid(2, 2) + QLatin1Char('/') + mmddyyyy.mid(4, 4);
}

RequestRange OrderedRequestRange(const QString& firstDate, const QString& lastDate)
{
    QDate first = timecard::CivilDate(firstDate);
    QDate last = timecard::CivilDate(lastDate);
    if (!first.isValid() || !last.isValid())
        throw ConvertError(QStringLiteral("Not a date: ") + firstDate + QStringLiteral(", ") + lastDate);
    RequestRange range{firstDate, lastDate};
    if (first > last) {
        std::swap(range.first, range.last);
        std::swap(first, last);
    }
    if (first.daysTo(last) + 1 > RemoteReports::MaxRangeDays)
        throw ConvertError(QStringLiteral("Range too long: ") + range.first + QStringLiteral(" to ") + range.last);
    return range;
}

bool RemoteReports::SendVacationSickReport(ReplySink& sink, const QString& passcode, const QString& firstDate,
                                           const QString& lastDate)
{
    sink.Send(QStringLiteral("RVSSTART"));
    Table& table = state_.Table1;
    bool found = false;
    replyOrBad(sink, [&] {
        if (!table.Locate(QStringLiteral("Passcode"), passcode, Table::Match::Exact)) {
            sink.Send(QStringLiteral("BAD"));
            return;
        }
        found = true;
        RichEdit4 = TimeCardEngine::SplitLines(table.FieldByName(QStringLiteral("VacSic")));
        const QString name = table.FieldByName(QStringLiteral("Name"));
        const QString ssn = table.FieldByName(QStringLiteral("SSN"));
        const QString vacation = balanceText(table.FieldByName(QStringLiteral("Vacation")));
        const QString sick = balanceText(table.FieldByName(QStringLiteral("Sick")));
        const RequestRange range = OrderedRequestRange(firstDate, lastDate);

        sink.Send(vsBlank);
        sink.Send(QStringLiteral("RVS") + state_.CompanyName + vsFill);
        sink.Send(QStringLiteral("RVSVacation/Sick Time Report") + vsFill);
        sink.Send(QStringLiteral("RVS[ ") + SlashDate(range.first) + QStringLiteral(" to ") + SlashDate(range.last) +
                  QStringLiteral(" ]") + vsFill);
        sink.Send(vsBlank);
        sink.Send(vsBlank);
        sink.Send(QStringLiteral("RVS") + name + vsFill);
        if (ssn != QLatin1String("--"))
            sink.Send(QStringLiteral("RVS") + ssn + vsFill);
        sink.Send(QStringLiteral("RVSVacation Time: ") + vacation + vsFill);
        sink.Send(QStringLiteral("RVSSick Time: ") + sick + vsFill);
        sink.Send(vsBlank);

        // Every entry up to the first empty line, whatever its date: the range only heads the page.
        int hourTotal = 0;
        int minuteTotal = 0;
        for (const QString& line : RichEdit4) {
            if (line.isEmpty())
                break;
            const QString date = SlashDate(line.mid(5, 8));
            const QString weekday = timecard::WeekdayName(date);
            const int hours = format::StrToInt(line.mid(1, 2));
            const int minutes = format::StrToInt(line.mid(3, 2));
            hourTotal += hours;
            minuteTotal += minutes;
            const QString kind =
                line.startsWith(QLatin1Char('v')) ? QStringLiteral("Vacation") : QStringLiteral("Sick");
            sink.Send(QStringLiteral("RVS") + weekday + QLatin1Char('^') + date + QLatin1Char('^') + kind +
                      QLatin1Char('^') + clockAmount(hours, minutes) + QStringLiteral("^"));
        }
        const int total = hourTotal * 60 + minuteTotal;
        if (total > 59) {
            hourTotal = total / 60;
            minuteTotal = total % 60;
        }
        sink.Send(vsBlank);
        sink.Send(QStringLiteral("RVS ^ ^Total^") + clockAmount(hourTotal, minuteTotal) + QStringLiteral("^"));
        sink.Send(vsBlank);
        sink.Send(vsBlank);
        sink.Send(QStringLiteral("RVSX_________________________^Date^__________^ ^"));
        sink.Send(QStringLiteral("RVSDONE"));
    });
    return found;
}

bool RemoteReports::SendPayrollDetail(ReplySink& sink, const QString& passcode, const QString&, const QString&)
{
    sink.Send(QStringLiteral("RHDSTART"));
    const bool found = state_.Table1.Locate(QStringLiteral("Passcode"), passcode, Table::Match::Exact);
    sink.Send(QStringLiteral("BAD"));
    return found;
}

bool RemoteReports::SendSchedule(ReplySink& sink, const QString& passcode)
{
    Table& table = state_.Table1;
    if (!table.Locate(QStringLiteral("Passcode"), passcode, Table::Match::Exact)) {
        sink.Send(QStringLiteral("BAD"));
        return false;
    }
    RichEdit4.clear();
    const QString schedule = table.FieldByName(QStringLiteral("Schedule"));
    const QString name = table.FieldByName(QStringLiteral("Name"));
    const QString scheduleOn = table.FieldByName(QStringLiteral("SchOn"));

    sink.Send(QStringLiteral("RSCSTART"));
    sink.Send(scBlank);
    sink.Send(QStringLiteral("RSC") + name + scFill);
    if (scheduleOn == QLatin1String("ON")) {
        static const std::array<QString, 7> days = {QStringLiteral("Monday"),    QStringLiteral("Tuesday"),
                                                    QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
                                                    QStringLiteral("Friday"),    QStringLiteral("Saturday"),
                                                    QStringLiteral("Sunday")};
        for (const QString& day : days) {
            const QString start = schedule.mid(timecard::ScheduleColumn(day, QStringLiteral("i")) - 1, 4);
            const QString end = schedule.mid(timecard::ScheduleColumn(day, QStringLiteral("o")) - 1, 4);
            if (start == QLatin1String("NNNN") || end == QLatin1String("NNNN"))
                sink.Send(QStringLiteral("RSC") + day + QStringLiteral("^Off^Off^"));
            else
                sink.Send(QStringLiteral("RSC") + day + QLatin1Char('^') + punchline::FormatTime12(start) +
                          QLatin1Char('^') + punchline::FormatTime12(end) + QStringLiteral("^"));
        }
    } else {
        sink.Send(QStringLiteral("RSC No Schedule") + scFill);
    }
    sink.Send(QStringLiteral("RSCDONE"));
    return true;
}

} // namespace kestrum
