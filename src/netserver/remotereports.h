#pragma once

#include "reports/reportrange.h"

#include <QString>

namespace kestrum {

struct MainFormState;
class ReplySink;

// The clients' report requests: one employee's payroll detail, vacation/sick record and weekly schedule. Each reply is
// sent line by line as it is built. They move the employee table's current record and change nothing stored.
class RemoteReports {
public:
    // The longest date range a client may ask for, in days, first and last day included.
    static constexpr int MaxRangeDays = 366;

    explicit RemoteReports(MainFormState& state) : state_(state) {}

    // Each returns false when no employee has the passcode (the reply then ends in "BAD"). A fault in the data
    // or the request ends the reply with "BAD"; an error of the table is thrown after that line.
    bool SendVacationSickReport(ReplySink& sink, const QString& passcode, const QString& firstDate,
                                const QString& lastDate);
    // A schedule time that is neither "NNNN" nor a time throws ConvertError, ending the reply where it stands.
    bool SendSchedule(ReplySink& sink, const QString& passcode);
    // The detailed payroll report of the one employee over the range, from the payroll walk.
    bool SendPayrollDetail(ReplySink& sink, const QString& passcode, const QString& firstDate, const QString& lastDate);

private:
    MainFormState& state_;
};

// The range of a report request from its two MMDDYYYY dates, in either order. Throws ConvertError when either
// is not a calendar date, or when the range holds more than RemoteReports::MaxRangeDays days: so long a reply
// would hold up the clock.
ReportRange RequestRange(const QString& firstDate, const QString& lastDate);

} // namespace kestrum
