/*
 * Makes a report's date range from picked calendar dates or MMDDYYYY texts. Both forms become
 * YYYYMMDD keys plus MM/DD/YYYY texts, put in order. The tails and Span turn the keys back into
 * punch dates for the timecard code.
 */
#include "reports/reportrange.h"

#include "timecard/timecard.h"

#include <utility>

namespace kestrum {

namespace {

// Zero-fills to the width: pad(7, 2) gives "07". Longer numbers are not cut.
QString pad(int value, int width) { return QString::number(value).rightJustified(width, u'0'); }

ReportRange ordered(ReportRange range)
{
    // Because both keys are fixed-width YYYYMMDD, comparing them as strings matches date order.
    // The texts are swapped together with the keys, so each text stays with its own date.
    if (range.firstKey > range.lastKey) {
        std::swap(range.firstKey, range.lastKey);
        std::swap(range.firstText, range.lastText);
    }
    return range;
}

QString punchDateOf(const QString& key) { return timecard::CompactToPunchDate(key); }

} // namespace

QString ReportRange::FirstTail() const { return QStringLiteral("0000") + punchDateOf(firstKey); }
QString ReportRange::LastTail() const { return QStringLiteral("0000") + punchDateOf(lastKey); }

int ReportRange::Span() const { return timecard::DaysBetweenPunches(FirstTail(), LastTail()); }

ReportRange ReportRange::FromDates(const QDate& from, const QDate& to)
{
    const auto key = [](const QDate& d) { return pad(d.year(), 4) + pad(d.month(), 2) + pad(d.day(), 2); };
    const auto text = [](const QDate& d) {
        return pad(d.month(), 2) + u'/' + pad(d.day(), 2) + u'/' + pad(d.year(), 4);
    };
    return ordered({key(from), key(to), text(from), text(to)});
}

ReportRange ReportRange::FromPunchDates(const QString& from, const QString& to)
{
    // "MMDDYYYY" is cut into "MM/DD/YYYY".
    const auto text = [](const QString& d) { return d.mid(0, 2) + u'/' + d.mid(2, 2) + u'/' + d.mid(4, 4); };
    return ordered({timecard::PunchDateToCompact(from), timecard::PunchDateToCompact(to), text(from), text(to)});
}

} // namespace kestrum
