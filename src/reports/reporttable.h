#pragma once

#include "platform/table.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace kestrum {

// One report table in the Employees directory, opened exclusively and emptied for a run. The rows are kept in one
// commit until Finish, so a run that stops leaves the last complete run's rows as they were; the table is closed
// whichever way the run ends.
class ReportTable {
public:
    // Throws TableError when the table is missing or someone (the export tool) still has it open.
    ReportTable(const QString& employeesDir, const QString& tableName);
    ~ReportTable();
    ReportTable(const ReportTable&) = delete;
    ReportTable& operator=(const ReportTable&) = delete;

    QString Path() const { return table_.FileName(); }

    // Appends one row: the values go to the report's columns in their order, a missing value is "".
    void Append(const QStringList& values);
    // A row with the text in the first column only.
    void AppendFirst(const QString& text) { Append({text}); }
    // The rows every report table starts with; the rounding row only when it is not empty.
    void AppendTopRows(const QString& companyName, const QString& departmentTitle, const QString& title,
                       const QString& rangeText, const QString& roundingRow);
    // Commits the rows and closes the table.
    void Finish();

private:
    Table table_;
    QStringList columns_;
    std::optional<Table::Transaction> rows_;
};

// Starts KestrumExport from the Employees directory on the table, as one argument; a start that fails is reported.
void StartExportTool(const QString& employeesDir, const QString& tablePath);

} // namespace kestrum
