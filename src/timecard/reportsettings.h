#pragma once

#include "timecard/timecard.h"

#include <QString>

namespace kestrum {

// The report settings that the report dialog, the reports and the clock server's replies share: the hour
// format of the dialog's buttons, kept after the dialog closes ("12:30" until someone chooses otherwise), and
// the rounding options read from opt64.dll. The main form holds the one instance.
struct ReportSettings {
    timecard::HourFormat HourFormat = timecard::HourFormat::Minutes;
    QString RoundingMode;    // "0" down, "1" nearest, "2" up
    int RoundingMinutes = 0; // 0: no rounding; else 5, 10, 15 or 30

    bool RoundingOn() const { return RoundingMinutes > 0; }
    // A number of minutes in the chosen hour format: "08:30" or "08.50".
    QString FormatMinutes(int minutes) const { return timecard::FormatMinutes(minutes, HourFormat); }
    // A span of hours and two minute digits, rounded when rounding is on.
    QString Round(const QString& span) const
    {
        return RoundingOn() ? timecard::RoundDuration(span, RoundingMinutes, RoundingMode) : span;
    }
};

} // namespace kestrum
