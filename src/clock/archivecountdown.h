#pragma once

#include <QDate>
#include <QString>
#include <functional>

namespace kestrum {

// MMDDYYYY texts read by the fixed places of month, day and year, whatever the regional settings.
// Throws ConvertError "'x' is not a valid date".
QDate DateFromMmddyyyy(const QString& text);

// The date 90 calendar days before an MMDDYYYY date, as MMDDYYYY.
QString ArchiveStartDate(const QString& date);
// The date 90 calendar days after it: the last day of the archive period that begins on the date.
QString ArchiveEndDate(const QString& date);

// The automatic-archive countdown, run once per start: it advances dysleft by the days since trkday and runs
// the archive when the count reaches 0.
class ArchiveCountdown {
public:
    struct Outcome {
        bool written = false;    // opt64.dll was rewritten
        bool archiveRan = false; // the archive form was called
    };

    // Loads opt64.dll into the buffer and, unless trkday is today, adds the elapsed days to daysLeft, calls
    // runArchive when it reaches 0 or more, and writes dysleft, trkday and fdte back. When runArchive returns
    // true (the archive finished or was cancelled) daysLeft becomes -90 and fdte 90 days before today;
    // otherwise the archive stays due. Throws ConvertError for a date it cannot read, FileError.
    static Outcome Advance(const QString& opt64Path, QStringList& buffer, const QString& startDate, int& daysLeft,
                           const std::function<bool()>& runArchive);
};

} // namespace kestrum
