#pragma once

#include "reports/reportrun.h"

// The overtime, absence and vacation/sick reports, each as a page or a report table. Each returns false when the
// run stopped (an employee not found, a bad card line, a card out of order) after its message; then nothing is
// written or opened. Errors of the tables, the files and the numbers are thrown.
namespace kestrum {

// Each employee's overtime over the range and the company's, daily over 8 hours or weekly over 40 hours (weeks
// counted from the range's first day); "N/A" on the weekly basis unless the range is whole weeks. otReport.html
// or reportDataOT.DB.
bool GenerateOvertimeReport(const ReportRequest& request, ReportContext& context);

// Late clock-ins and early clock-outs against each employee's weekly schedule, with the time lost.
// absenceReport.html or reportDataAB.DB.
bool GenerateAbsenceReport(const ReportRequest& request, ReportContext& context);

// The vacation and sick time each employee took in the range, with his balances and the total.
// vacReport.html or reportDataVS.DB.
bool GenerateVacationSickReport(const ReportRequest& request, ReportContext& context);

} // namespace kestrum
