/*
 * Converts MMDDYYYY texts to dates and moves the automatic-archive countdown forward once per
 * program start. Advance reads the option file into the caller's buffer, measures the days since
 * trkday, adds them to daysLeft and, once the count is no longer negative, calls runArchive. It
 * then writes dysleft, trkday and, after a successful archive, fdte back. A same-day restart
 * leaves the file and daysLeft as they were.
 */
#include "clock/archivecountdown.h"

#include "clock/optionfiles.h"
#include "timecard/timecard.h"
#include "platform/error.h"

#include <algorithm>
#include <limits>

namespace kestrum {

namespace {
// The countdown restarts at minus this after each archive, so the archive comes round again after
// this many days.
constexpr int ArchivePeriodDays = 90;
} // namespace

QDate DateFromMmddyyyy(const QString& text)
{
    // An invalid QDate becomes a ConvertError here, so no caller ever does day arithmetic on one.
    const QDate date = timecard::CivilDate(text);
    if (!date.isValid())
        throw ConvertError(QStringLiteral("'%1' is not a valid date").arg(text));
    return date;
}

QString ArchiveStartDate(const QString& date)
{
    // For 04152024 this gives 16 January 2024 (day 106 of a leap year, minus 90, is day 16).
    return timecard::PunchDate(DateFromMmddyyyy(date).addDays(-ArchivePeriodDays));
}

QString ArchiveEndDate(const QString& date)
{
    return timecard::PunchDate(DateFromMmddyyyy(date).addDays(ArchivePeriodDays));
}

ArchiveCountdown::Outcome ArchiveCountdown::Advance(const QString& opt64Path, QStringList& buffer,
                                                    const QString& startDate, int& daysLeft,
                                                    const std::function<bool()>& runArchive)
{
    buffer = ReadLinesOrFail(opt64Path);

    // trkday is the start date the previous Advance wrote; if it cannot be read, the throw comes
    // before anything is written.
    const QDate lastStart = DateFromMmddyyyy(keyvalue::Value(buffer, QStringLiteral("trkday")));
    const QDate today = DateFromMmddyyyy(startDate);
    Outcome outcome;
    // On a second start on the same day, nothing is counted or written, and the Outcome stays all
    // false.
    if (lastStart == today)
        return outcome;

    // A clock set years off must not overflow the counter.
    const qint64 advanced = qint64(daysLeft) + lastStart.daysTo(today);
    daysLeft = static_cast<int>(
        std::clamp<qint64>(advanced, std::numeric_limits<int>::min() / 2, std::numeric_limits<int>::max() / 2));
    // For example, -5 plus 7 elapsed days gives 2, so the archive runs.
    if (daysLeft >= 0) {
        outcome.archiveRan = true;
        // A failed archive leaves every line in the records, so it must come again.
        if (runArchive()) {
            daysLeft = -ArchivePeriodDays;
            keyvalue::SetValue(buffer, QStringLiteral("fdte"), ArchiveStartDate(startDate));
        }
    }
    // This is written even after a failed archive. The count stays at 0 or above, so the next
    // day's start runs the archive again.
    keyvalue::SetValue(buffer, QStringLiteral("dysleft"), QString::number(daysLeft));
    keyvalue::SetValue(buffer, QStringLiteral("trkday"), startDate);
    // The file is written last, so a throw from any earlier step leaves it untouched.
    Opt64File::Write(opt64Path, buffer);
    outcome.written = true;
    return outcome;
}

} // namespace kestrum
