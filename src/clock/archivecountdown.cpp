#include "clock/archivecountdown.h"

#include "clock/optionfiles.h"
#include "platform/error.h"
#include "platform/textfile.h"

#include <algorithm>
#include <limits>

namespace kestrum {

namespace {
constexpr int ArchivePeriodDays = 90;

int digits(const QString& text, int from, int count)
{
    int value = 0;
    for (int i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}
} // namespace

QDate DateFromMmddyyyy(const QString& text)
{
    QDate date;
    if (text.size() == 8) {
        const int month = digits(text, 0, 2);
        const int day = digits(text, 2, 2);
        const int year = digits(text, 4, 4);
        if (month >= 0 && day >= 0 && year > 0)
            date = QDate(year, month, day);
    }
    if (!date.isValid())
        throw ConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return date;
}

QString MmddyyyyFromDate(const QDate& date)
{
    return QStringLiteral("%1%2%3")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

QString ArchiveStartDate(const QString& date)
{
    return MmddyyyyFromDate(DateFromMmddyyyy(date).addDays(-ArchivePeriodDays));
}

ArchiveCountdown::Outcome ArchiveCountdown::Advance(const QString& opt64Path, QStringList& buffer,
                                                    const QString& startDate, int& daysLeft,
                                                    const std::function<void()>& runArchive)
{
    auto lines = textfile::readLines(opt64Path);
    if (!lines)
        throw FileError(QStringLiteral("Cannot open the file %1").arg(opt64Path));
    buffer = *lines;

    const QDate lastStart = DateFromMmddyyyy(keyvalue::Value(buffer, QStringLiteral("trkday")));
    const QDate today = DateFromMmddyyyy(startDate);
    Outcome outcome;
    if (lastStart == today)
        return outcome;

    // A clock set years off must not overflow the counter.
    const qint64 advanced = qint64(daysLeft) + lastStart.daysTo(today);
    daysLeft = static_cast<int>(std::clamp<qint64>(advanced, std::numeric_limits<int>::min() / 2,
                                                   std::numeric_limits<int>::max() / 2));
    if (daysLeft >= 0) {
        runArchive();
        outcome.archiveRan = true;
        daysLeft = -ArchivePeriodDays;
        keyvalue::SetValue(buffer, QStringLiteral("fdte"), ArchiveStartDate(startDate));
    }
    keyvalue::SetValue(buffer, QStringLiteral("dysleft"), QString::number(daysLeft));
    keyvalue::SetValue(buffer, QStringLiteral("trkday"), startDate);
    textfile::writeLines(opt64Path, buffer);
    outcome.written = true;
    return outcome;
}

} // namespace kestrum
