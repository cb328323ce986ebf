#pragma once

#include "reports/reportpage.h"
#include "reports/reportrange.h"
#include "reports/reporttable.h"
#include "timecard/reportsettings.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace kestrum {

class Table;
class TimeCardEngine;

// One employee of a run: the text the list shows, and where the list found the record. The record id, when
// known, keeps two employees of the same name apart; the name must still be the record's exact name.
struct ReportEntry {
    QString listName;
    QString name;         // the stored name; empty: the list text turned back
    qint64 recordId = -1; // -1: found by the exact name
};

enum class OutputKind { Html, Table };

// What a run reads from the report dialog.
struct ReportRequest {
    QList<ReportEntry> entries;
    ReportRange range;
    bool showSsn = false;
    bool grossPay = false;
    bool breakOn = false;
    QString breakText = QStringLiteral("0"); // digits; an empty box is "0"
    bool viewMode = true;                    // View; false: Save To File
    OutputKind output = OutputKind::Html;
    QString saveFileName;
    QString departmentTitle;
    QString roundingCaption; // "rounded down", "rounded nearest", "rounded up"
};

// What a run reads from the main form.
struct ReportContext {
    Table& employees;
    QString companyName;
    QString employeesDir;
    QString overtimeBasis;   // "40" weekly, else daily
    ReportSettings settings; // hour format and rounding
    // Called after each employee with the number done and the number of the run; it may let the window repaint.
    std::function<void(int done, int total)> progress;
};

// The frame every report runs in: the employees one by one, and the output, an HTML page or a report table, with
// its hand-over when the run is complete.
class ReportRun {
public:
    ReportRun(const ReportRequest& request, ReportContext& context) : request_(request), context_(context) {}

    const ReportRequest& Request() const { return request_; }
    ReportContext& Context() { return context_; }
    bool Html() const { return request_.output == OutputKind::Html; }

    // Opens the output: the page head, or the report table emptied with its top rows.
    void OpenPage(const PageHeadStyle& style, const QString& title, bool closeHeadTable);
    void OpenTable(const QString& tableName, const QString& title, bool withRoundingRow);

    ReportPage& Page() { return page_; }
    ReportTable& Rows() { return *table_; }

    // Moves the employee table to the entry's employee. When none is there, shows the entry + " was not found in
    // database!" and returns false: the run must end.
    bool LookUp(const ReportEntry& entry);
    QString Field(const QString& name) const;
    // The employee's SSN is shown when it was asked for and the employee has one.
    bool ShowsSsn(const QString& ssn) const { return request_.showSsn && ssn != u"--"; }
    // The rounding row of a report table: "* rounded nearest 15 mins".
    QString RoundingText() const;

    // Loads the current employee's card into the engine, without its empty lines, and finds the first and the last
    // card line of the range (the engine's NoDataInRange is set when it holds none). When the last lies before the
    // first, shows the lines-out-of-order message and returns false: the run must end.
    bool OpenRangeWindow(TimeCardEngine& engine, int& first, int& last);

    // Looks each employee of the request up in turn and reports him, showing the progress after each. False at
    // once when one is not found (after its message) or when `report` gives false.
    bool EachEmployee(const std::function<bool(const ReportEntry& entry)>& report);
    // Stops the run with a message.
    bool Stop(const QString& message);

    // The run is complete: the page is written to pageFileName in the Employees directory and opened (View) or
    // saved to the chosen file (Save To File); the table is committed and handed to the export tool (View).
    void HandOver(const QString& pageFileName);

private:
    void EmployeeDone(int done);

    const ReportRequest& request_;
    ReportContext& context_;
    ReportPage page_;
    std::unique_ptr<ReportTable> table_;
};

} // namespace kestrum
