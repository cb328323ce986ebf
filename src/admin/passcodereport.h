#pragma once

#include <QStringList>

namespace kestrum {

class Table;
struct MainFormState;

// pCodes.txt: a heading, then each employee's passcode, a TAB, "= " and the name, in the order of the
// lower-cased names; among equal names the record read later comes first.
QStringList PasscodeReportLines(const Table& employees);

// Writes the report to EmployeesDir/pCodes.txt, readable by its owner only, and returns its path. Throws
// FileError or TableError.
QString WritePasscodeReport(const MainFormState& state);

} // namespace kestrum
