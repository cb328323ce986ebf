/*
 * Runs the frame all reports share. A report opens its output with OpenPage or OpenTable, and
 * walks the request's employees through EachEmployee, which positions the employee table with
 * LookUp before each callback. It reads each card with OpenRangeWindow and ends with HandOver.
 * Failures go through Stop, which shows the message and returns false, so checks read `return ok
 * || Stop(...)`. The run keeps references to the request and the context, so both must outlive it.
 */
#include "reports/reportrun.h"

#include "platform/prompter.h"
#include "platform/shell.h"
#include "platform/table.h"
#include "records/employeetable.h"
#include "reports/listname.h"
#include "reports/payrollwalk.h"
#include "timecard/timecardengine.h"

namespace kestrum {

void ReportRun::OpenPage(const PageHeadStyle& style, const QString& title, bool closeHeadTable)
{
    AddPageHead(page_, style, context_.companyName, request_.departmentTitle, title, request_.range, closeHeadTable);
}

void ReportRun::OpenTable(const QString& tableName, const QString& title, bool withRoundingRow)
{
    // Any earlier table is replaced. For table output, HandOver dereferences table_, so OpenTable
    // must have been called first.
    table_ = std::make_unique<ReportTable>(context_.employeesDir, tableName);
    table_->AppendTopRows(context_.companyName, request_.departmentTitle, title,
                          QStringLiteral("[ ") + request_.range.firstText + QStringLiteral(" to ") +
                              request_.range.lastText + QStringLiteral(" ]"),
                          withRoundingRow && context_.settings.RoundingOn() ? RoundingText() : QString());
}

QString ReportRun::RoundingText() const
{
    return QStringLiteral("* ") + request_.roundingCaption + u' ' + QString::number(context_.settings.RoundingMinutes) +
           QStringLiteral(" mins");
}

bool ReportRun::LookUp(const ReportEntry& entry)
{
    Table& employees = context_.employees;
    // When the stored name is empty, the list text is turned back into a name.
    const QString name = entry.name.isEmpty() ? FromListName(entry.listName) : entry.name;
    // GotoRecord alone is not enough: the record must also carry the exact name. Without a record
    // id, the employee is located by name.
    const bool found = entry.recordId >= 0 ? employees.GotoRecord(entry.recordId) &&
                                                 employees.FieldByName(QStringLiteral("Name")) == name
                                           : LocateByName(employees, name);
    return found || Stop(entry.listName + QStringLiteral(" was not found in database!"));
}

QString ReportRun::Field(const QString& name) const { return context_.employees.FieldByName(name); }

bool ReportRun::OpenRangeWindow(TimeCardEngine& engine, int& first, int& last)
{
    engine.LoadCard(Field(QStringLiteral("Data")));
    engine.DropBlankCardLines();
    first = engine.FindFirstLineInRange(request_.range.firstKey, request_.range.lastKey);
    last = engine.FindLastLineInRange(request_.range.firstKey, request_.range.lastKey);
    // A last line before the first means the card's lines are out of order.
    return last >= first || Stop(PayrollWalk::OutOfOrderMessage());
}

void ReportRun::EmployeeDone(int done)
{
    if (context_.progress)
        context_.progress(done, int(request_.entries.size()));
}

bool ReportRun::EachEmployee(const std::function<bool(const ReportEntry&)>& report)
{
    // Stops at the first failure, and no progress is reported for the entry that failed. With
    // three entries and the second missing, progress(1, 3) is called once before false.
    for (int i = 0; i < request_.entries.size(); ++i) {
        const ReportEntry& entry = request_.entries[i];
        if (!LookUp(entry) || !report(entry))
            return false;
        EmployeeDone(i + 1);
    }
    return true;
}

bool ReportRun::Stop(const QString& message)
{
    Prompter::instance().ShowMessage(message);
    return false;
}

void ReportRun::HandOver(const QString& pageFileName)
{
    // For table output, the table is committed either way, but only View starts the export tool.
    if (!Html()) {
        table_->Finish();
        if (request_.viewMode)
            StartExportTool(context_.employeesDir, table_->Path());
        return;
    }
    if (request_.viewMode) {
        const QString path = context_.employeesDir + u'/' + pageFileName;
        page_.Save(path);
        Shell::instance().Open(path);
    } else {
        // Save throws FileError on failure, so the success message appears only after the file is
        // written.
        page_.Save(request_.saveFileName);
        Prompter::instance().ShowMessage(QStringLiteral("File saved successfully!"));
    }
}

} // namespace kestrum
