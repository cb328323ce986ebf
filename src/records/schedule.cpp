/*
 * Converts between a Week and the 70-character schedule string, and between stored 24-hour HHMM
 * times and the editor's 12-hour form. Parse uses isTime to check each time. To24Hour and To12Hour
 * share hourOf, which throws ConvertError when the hour is not a number.
 */
#include "records/schedule.h"

#include "platform/error.h"

namespace kestrum::schedule {

namespace {

// Indexed by day, 0 (Monday) to 6; DayLetter and DayName must be given a day in that range.
const char16_t dayLetters[] = u"MTWHFSU";
const char* const dayNames[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
const QString noTime = QStringLiteral("NNNN");

bool isTime(QStringView hhmm)
{
    // Any non-digit fails here, so signs or spaces that toInt would accept never pass; "2400" and
    // "0960" then fail the range checks.
    for (QChar c : hhmm) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return hhmm.size() == 4 && hhmm.mid(0, 2).toInt() <= 23 && hhmm.mid(2, 2).toInt() <= 59;
}

int hourOf(const QString& hhmm)
{
    bool ok = false;
    const int hour = hhmm.left(2).toInt(&ok);
    if (!ok)
        throw ConvertError(u'\'' + hhmm.left(2) + QStringLiteral("' is not a valid integer value"));
    return hour;
}

// 5 gives "05"; 17 gives "17".
QString twoDigits(int value) { return QString::number(value).rightJustified(2, u'0'); }

} // namespace

QChar DayLetter(int day) { return QChar(dayLetters[day]); }

QString DayName(int day) { return QLatin1String(dayNames[day]); }

Week DefaultWeek()
{
    Week week;
    // Only days 0 to 4 are set, so Saturday and Sunday stay empty Days, meaning off.
    for (int day = 0; day < 5; ++day)
        week[day] = {QStringLiteral("0800"), QStringLiteral("1700")};
    return week;
}

QString DefaultString() { return Format(DefaultWeek()); }

QString Format(const Week& week)
{
    QString text;
    text.reserve(Length);
    for (int day = 0; day < DayCount; ++day) {
        const Day& d = week[day];
        text += DayLetter(day);
        // For example, Monday 0800-1700 gives "M0800-1700". A day with an empty start is written
        // as off even if its end is set.
        text += d.Works() ? d.start + u'-' + d.end : noTime + u'-' + noTime;
    }
    return text;
}

std::optional<Week> Parse(const QString& text)
{
    if (text.size() != Length)
        return std::nullopt;
    Week week;
    for (int day = 0; day < DayCount; ++day) {
        // Day d occupies characters d*10 to d*10+9; for example, Thursday (3) is 30 to 39.
        const QStringView block = QStringView(text).mid(day * BlockLength, BlockLength);
        const QStringView start = block.mid(1, 4);
        const QStringView end = block.mid(6, 4);
        if (block[0] != DayLetter(day) || block[5] != u'-')
            return std::nullopt;
        // A day with only one "NNNN" fails isTime below.
        if (start == noTime && end == noTime)
            continue;
        if (!isTime(start) || !isTime(end))
            return std::nullopt;
        week[day] = {start.toString(), end.toString()};
    }
    return week;
}

QString To24Hour(const QString& hhmmMarker)
{
    const QString hh = hhmmMarker.mid(0, 2);
    const QString mm = hhmmMarker.mid(2, 2);
    const bool morning = hhmmMarker.mid(4, 2).toUpper() == u"AM";
    if (hh == u"12")
        return (morning ? QStringLiteral("00") : QStringLiteral("12")) + mm;
    if (morning)
        return hh + mm;
    // "0530PM": 5 + 12 = 17, giving "1730".
    return twoDigits(hourOf(hh) + 12) + mm;
}

QString To12Hour(const QString& hhmm)
{
    const int hour = hourOf(hhmm);
    const QString mm = hhmm.mid(2, 2);
    if (hour == 0)
        return QStringLiteral("12") + mm + QStringLiteral("AM");
    if (hour == 12)
        return QStringLiteral("12") + mm + QStringLiteral("PM");
    if (hour > 12)
        return twoDigits(hour - 12) + mm + QStringLiteral("PM");
    return twoDigits(hour) + mm + QStringLiteral("AM");
}

} // namespace kestrum::schedule
