/*
 * Date and duration arithmetic on the text forms the time cards use. These are MMDDYYYY punch
 * dates, twelve-character punch tails of HHMM plus MMDDYYYY, YYYYMMDD compact dates, and duration
 * texts of hours followed by two minute digits. Parsing goes through allDigits and digitsValue,
 * which throw ConvertError on anything but one to nine digits. Tails become QDates through
 * CivilDate, or absolute minute counts through tailMoment, and durationText turns differences back
 * into text. RoundDuration, ConvertHourFormat and FormatMinutes then shape those texts for
 * reports.
 */
#include "timecard/timecard.h"

#include "platform/error.h"

#include <QDate>
#include <array>

namespace kestrum::timecard {

namespace {

bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (QChar c : text) {
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

[[noreturn]] void notAnInteger(QStringView text)
{
    throw ConvertError(u'\'' + text.toString() + QStringLiteral("' is not a valid integer value"));
}

// A whole number written in digits only; nine digits at most so it always fits.
qint64 digitsValue(QStringView text)
{
    // The nine-digit cap keeps every value below 10^9, so neither the qint64 sum nor the int casts
    // made by callers can overflow.
    if (!allDigits(text) || text.size() > 9)
        notAnInteger(text);
    qint64 value = 0;
    for (QChar c : text)
        value = value * 10 + (c.unicode() - u'0');
    return value;
}

QString twoDigits(qint64 value) { return QString::number(value).rightJustified(2, u'0'); }

QString slashText(QStringView mmddyyyy)
{
    return mmddyyyy.mid(0, 2).toString() + u'/' + mmddyyyy.mid(2, 2).toString() + u'/' + mmddyyyy.mid(4).toString();
}

// The date of a punch tail (characters 5-12); the time is not looked at.
QDate tailDate(const QString& tail)
{
    // Only the eight date characters after the HHMM are parsed. For example, tail "083003152024"
    // gives 15 March 2024.
    const QDate date = tail.size() == 12 ? CivilDate(QStringView(tail).mid(4, 8)) : QDate();
    if (!date.isValid())
        throw ConvertError(u'\'' + slashText(QStringView(tail).mid(4)) + QStringLiteral("' is not a valid date"));
    return date;
}

// A punch tail as a count of minutes on the civil calendar: day number times 1440 plus the minute of the day.
// No time zone takes part, so every day has 1440 minutes.
qint64 tailMoment(const QString& tail)
{
    const QStringView view(tail);
    const QDate date = tail.size() == 12 ? CivilDate(view.mid(4, 8)) : QDate();
    // A time part that is not digits sets hour and minute to -1. The combined date-and-time
    // message below is then thrown instead of digitsValue's integer message.
    const bool timeOk = allDigits(view.mid(0, 4)) && view.size() >= 4;
    const int hour = timeOk ? int(digitsValue(view.mid(0, 2))) : -1;
    const int minute = timeOk ? int(digitsValue(view.mid(2, 2))) : -1;
    if (!date.isValid() || hour < 0 || hour > 23 || minute < 0 || minute > 59) {
        throw ConvertError(u'\'' + slashText(view.mid(4)) + u' ' + tail.mid(0, 2) + u':' + tail.mid(2, 2) +
                           QStringLiteral(":00' is not a valid date and time"));
    }
    // Julian day numbers keep the count continuous across months and years. For example, 23:50 to
    // 00:10 the next day differs by 20 minutes.
    return date.toJulianDay() * 1440 + hour * 60 + minute;
}

// Hours in at least two digits, then the minutes in two.
QString durationText(qint64 totalMinutes) { return twoDigits(totalMinutes / 60) + twoDigits(totalMinutes % 60); }

// A duration text without sign as minutes: all but the last two characters are hours.
qint64 durationMinutes(const QString& duration)
{
    // Fewer than three characters is refused, so at least one hour digit is needed. For example,
    // "0830" gives 510.
    if (duration.size() < 3)
        notAnInteger(duration);
    const QStringView view(duration);
    return digitsValue(view.first(view.size() - 2)) * 60 + digitsValue(view.last(2));
}

const std::array<QString, 7> weekdayNames = {
    QStringLiteral("Monday"), QStringLiteral("Tuesday"),  QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
    QStringLiteral("Friday"), QStringLiteral("Saturday"), QStringLiteral("Sunday"),
};

} // namespace

QDate CivilDate(QStringView mmddyyyy)
{
    if (mmddyyyy.size() != 8 || !allDigits(mmddyyyy))
        return {};
    const int month = int(digitsValue(mmddyyyy.mid(0, 2)));
    const int day = int(digitsValue(mmddyyyy.mid(2, 2)));
    const int year = int(digitsValue(mmddyyyy.mid(4, 4)));
    return QDate(year, month, day); // invalid for year 0, month 13, 30 February...
}

QString PunchDate(const QDate& date)
{
    // The year is padded to four digits, so 5 March 2024 gives "03052024".
    return twoDigits(date.month()) + twoDigits(date.day()) + QString::number(date.year()).rightJustified(4, u'0');
}

bool NumberEqualsText(int number, const QString& text)
{
    // Leading zeros still hold the number; anything but digits holds none.
    if (!allDigits(text) || number < 0)
        return false;
    qint64 value = 0;
    for (QChar c : text) {
        value = value * 10 + (c.unicode() - u'0');
        // Stopping as soon as the value passes the number keeps long texts from overflowing. With
        // number 2024, "02024" is true and "2025" is false.
        if (value > number)
            return false;
    }
    return value == number;
}

int DaysInMonth(const QString& year, const QString& month)
{
    bool leap = false;
    // A year is leap when its text equals, by number, one of the multiples of four from 1992 to
    // 4996. So "2024" and "02024" both give 29, and any other year text gives 28.
    for (int listed = 1992; listed <= 4996 && !leap; listed += 4)
        leap = NumberEqualsText(listed, year);

    static const std::array<int, 12> lengths = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m <= 12; ++m) {
        // The month must be exactly two digits: "02" matches, while "2" matches nothing and the
        // function returns 0.
        if (month == twoDigits(m))
            return m == 2 && leap ? 29 : lengths[m - 1];
    }
    return 0;
}

QString StepDay(int direction, const QString& date)
{
    // The date here is YYYYMMDD, unlike the MMDDYYYY punch dates. Only the ranges 1-12 and 1-31
    // are checked, not the month's length.
    const bool ok = date.size() == 8 && allDigits(date) && digitsValue(QStringView(date).mid(4, 2)) >= 1 &&
                    digitsValue(QStringView(date).mid(4, 2)) <= 12 && digitsValue(QStringView(date).mid(6, 2)) >= 1 &&
                    digitsValue(QStringView(date).mid(6, 2)) <= 31;
    if (!ok)
        throw ConvertError(u'\'' + date + QStringLiteral("' is not a valid date"));
    QString year = date.mid(0, 4);
    QString month = date.mid(4, 2);
    QString day = date.mid(6, 2);
    const auto fourDigits = [](qint64 value) { return QString::number(value).rightJustified(4, u'0'); };

    // Direction 0 steps forward and any other value steps back. Forward from "20241231" rolls to
    // "20250101", and back from "20240301" lands on "20240229".
    if (direction == 0) {
        if (day == QString::number(DaysInMonth(year, month))) {
            day = QStringLiteral("01");
            if (month == u"12") {
                month = QStringLiteral("01");
                year = fourDigits(digitsValue(year) + 1);
            } else {
                month = twoDigits(digitsValue(month) + 1);
            }
        } else {
            day = twoDigits(digitsValue(day) + 1);
        }
    } else {
        if (day == u"01") {
            if (month == u"01") {
                month = QStringLiteral("12");
                year = fourDigits(digitsValue(year) - 1);
            } else {
                month = twoDigits(digitsValue(month) - 1);
            }
            day = twoDigits(DaysInMonth(year, month));
        } else {
            day = twoDigits(digitsValue(day) - 1);
        }
    }
    return year + month + day;
}

int DaysBetweenPunches(const QString& tailA, const QString& tailB)
{
    // Only the dates count, so punches on consecutive days are 1 apart whatever their times. A
    // negative result means tailB is the earlier one.
    return int(tailDate(tailA).daysTo(tailDate(tailB)));
}

// The time part is set to "0000", so the result has twelve characters like a tail.
QString PunchDatePlusWeek(const QString& tail) { return QStringLiteral("0000") + PunchDate(tailDate(tail).addDays(7)); }

QString ElapsedBetweenPunches(const QString& tailA, const QString& tailB)
{
    const qint64 minutes = tailMoment(tailB) - tailMoment(tailA);
    // For example, 2200 on one day and 0130 the next give "0330"; with the tails reversed the
    // result is "-0330".
    return minutes < 0 ? u'-' + durationText(-minutes) : durationText(minutes);
}

QString AbsoluteElapsedBetweenPunches(const QString& tailA, const QString& tailB)
{
    const qint64 minutes = tailMoment(tailB) - tailMoment(tailA);
    return durationText(minutes < 0 ? -minutes : minutes);
}

QString RoundDuration(const QString& duration, int step, const QString& roundingMode)
{
    const qint64 total = durationMinutes(duration);
    // A step of zero or less returns the text unchanged, but only after durationMinutes has
    // checked it, so a malformed duration still throws.
    if (step <= 0)
        return duration;
    // The total is split by the step. For example, 37 minutes with step 15 is q 2 and r 7, so mode
    // "0" gives "0030", "1" gives "0030" because 14 < 15, and "2" gives "0045".
    const qint64 q = total / step;
    const qint64 r = total % step;
    qint64 rounded = q * step;
    if (roundingMode == u"1") {
        if (2 * r >= step) // at least half the step, so an exact half rounds up
            rounded = (q + 1) * step;
    } else if (roundingMode == u"2") {
        if (r > 0)
            rounded = (q + 1) * step;
    } else if (roundingMode != u"0") {
        return duration; // an unknown mode rounds nothing rather than guessing a direction
    }
    return durationText(rounded);
}

QString ConvertHourFormat(int direction, const QString& text)
{
    if (text.size() < 2)
        notAnInteger(text);
    // The last two characters are minutes or hundredths, and the rest is copied as it stands.
    // Direction 0 converts minutes to hundredths, and any other direction converts back.
    const qint64 m = digitsValue(QStringView(text).last(2));
    const QString head = text.first(text.size() - 2);
    if (direction == 0)
        return head + u'.' + twoDigits((m * 100 + 59) / 60); // rounded up: 01 minute gives .02
    // Rounding up again: .02 gives "02" and .50 gives "30".
    return head + twoDigits((m * 60 + 99) / 100);
}

QString FormatMinutes(int minutes, HourFormat format)
{
    // Negative totals never reach here from a valid card; they keep their sign rather than garble the digits.
    const QString sign = minutes < 0 ? QStringLiteral("-") : QString();
    const qint64 n = minutes < 0 ? -qint64(minutes) : minutes;
    // Hours grow past two digits, so 6000 minutes give "100:00", or "100.00" in hundredths.
    const QString hours = twoDigits(n / 60);
    const QString rest = twoDigits(n % 60);
    if (format == HourFormat::Minutes)
        return sign + hours + u':' + rest;
    return sign + ConvertHourFormat(0, hours + rest);
}

QString To12HourClock(const QString& time)
{
    const QStringView view(time);
    const bool ok =
        time.size() == 4 && allDigits(view) && digitsValue(view.first(2)) <= 23 && digitsValue(view.last(2)) <= 59;
    if (!ok)
        throw ConvertError(u'\'' + time + QStringLiteral("' is not a valid time"));
    const qint64 hour = digitsValue(view.first(2));
    const QString minutes = time.last(2);
    if (hour == 0)
        return QStringLiteral("12:") + minutes + QStringLiteral(" AM");
    if (hour == 12)
        return QStringLiteral("12:") + minutes + QStringLiteral(" PM");
    if (hour > 12)
        return QString::number(hour - 12) + u':' + minutes + QStringLiteral(" PM");
    return QString::number(hour) + u':' + minutes + QStringLiteral(" AM");
}

QString WeekdayName(const QString& date)
{
    const QStringView view(date);
    QDate civil;
    // Only MM/DD/YYYY is accepted here, and CivilDate then rejects dates that do not exist.
    if (date.size() == 10 && view[2] == u'/' && view[5] == u'/')
        civil = CivilDate(QString(date.mid(0, 2) + date.mid(3, 2) + date.mid(6, 4)));
    if (!civil.isValid())
        throw ConvertError(u'\'' + date + QStringLiteral("' is not a valid date"));
    // dayOfWeek is 1 for Monday, which matches the array's Monday-first order.
    return weekdayNames[civil.dayOfWeek() - 1];
}

int ScheduleColumn(const QString& day, const QString& kind)
{
    // Schedule blocks are 10 characters, Monday first: letter, start HHMM, "-", end HHMM.
    for (int i = 0; i < 7; ++i) {
        if (day == weekdayNames[i])
            return 10 * i + (kind == u"i" ? 2 : 7);
    }
    return 0;
}

// The conversion is pure slicing with no checks: "20240315" becomes "03152024", and
// PunchDateToCompact reverses it.
QString CompactToPunchDate(const QString& compact) { return compact.mid(4, 2) + compact.mid(6, 2) + compact.mid(0, 4); }

QString PunchDateToCompact(const QString& date) { return date.mid(4, 4) + date.mid(0, 2) + date.mid(2, 2); }

QString PunchDateToSlash(const QString& date)
{
    return date.mid(0, 2) + u'/' + date.mid(2, 2) + u'/' + date.mid(4, 4);
}

QString SlashDate(const QDate& date) { return PunchDateToSlash(PunchDate(date)); }

} // namespace kestrum::timecard
