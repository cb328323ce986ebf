#pragma once

#include "reports/payrollwalk.h"
#include "reports/reportrun.h"

namespace kestrum {

// The detailed payroll report: every punch and day of each employee, the employee's summary and the company
// total, as Report.html or in reportData.DB. False when the run stopped; its message has been shown. Errors of
// the tables, the files and the numbers are thrown.
bool GeneratePayrollReport(const ReportRequest& request, ReportContext& context);

// The summary payroll report: one line per employee (and one of pay), as Report.html or in reportDataS.DB.
bool GenerateSummaryPayrollReport(const ReportRequest& request, ReportContext& context);

// The walk's options for a request: its range, break and gross pay, with the main form's settings and basis.
PayrollOptions PayrollOptionsFor(PayrollVariant variant, const ReportRequest& request, const ReportContext& context);

} // namespace kestrum
