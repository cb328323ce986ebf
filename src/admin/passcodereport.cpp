/*
 * Builds the passcode list from the Passcode and Name columns of the employee table and writes it
 * to pCodes.txt in the employees directory. The list is kept sorted by inserting each record at
 * its place among the names read so far.
 */
#include "admin/passcodereport.h"

#include "clock/mainformstate.h"
#include "platform/table.h"
#include "platform/textfile.h"

namespace kestrum {

namespace {

constexpr int headingLines = 3;
const QString separator = QStringLiteral("\t= ");

} // namespace

QStringList PasscodeReportLines(const Table& employees)
{
    QStringList lines{QStringLiteral("Employee Passcode List"), QString(42, QLatin1Char('=')), QString()};
    QStringList keys; // the lower-cased name of each employee line
    for (const auto& record : employees.ReadColumns({QStringLiteral("Passcode"), QStringLiteral("Name")})) {
        const QString key = record[1].toLower();
        qsizetype at = 0;
        // The scan stops at the first key not below the new one, so an equal name goes in front of
        // the earlier ones. For example, with keys "ann" and "bob", a new "bob" goes in at 1. The
        // offset of headingLines skips the title, the row of 42 "=" and the blank line.
        while (at < keys.size() && keys[at] < key)
            ++at;
        keys.insert(at, key);
        lines.insert(at + headingLines, record[0] + separator + record[1]);
    }
    return lines;
}

QString WritePasscodeReport(const MainFormState& state)
{
    const QString path = state.EmployeesDir + QStringLiteral("/pCodes.txt");
    textfile::writeLines(path, PasscodeReportLines(state.employees), textfile::Access::OwnerOnly);
    return path;
}

} // namespace kestrum
