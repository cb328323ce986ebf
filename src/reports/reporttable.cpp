/*
 * Fills one report table in the Employees directory. The constructor looks up the table's column
 * names in the installer's layouts, opens the table exclusively, starts a transaction and empties
 * the table. Append writes each row by column name, and Finish commits and closes. The transaction
 * in rows_ is created after Open and reset before Close, so rows from a run that never reaches
 * Finish are not committed. StartExportTool launches the export program on the finished table.
 */
#include "reports/reporttable.h"

#include "platform/error.h"
#include "platform/installer.h"
#include "platform/prompter.h"
#include "platform/shell.h"

namespace kestrum {

ReportTable::ReportTable(const QString& employeesDir, const QString& tableName)
    : table_(employeesDir + u'/' + tableName)
{
    // A table name that matches no layout leaves columns_ empty, so the constructor throws below
    // before the table is opened.
    for (const installer::TableLayout& layout : installer::Tables()) {
        if (layout.fileName == tableName) {
            for (const FieldDef& field : layout.fields)
                columns_.append(field.name);
        }
    }
    if (columns_.isEmpty())
        throw TableError(QStringLiteral("%1 is not a report table").arg(tableName));
    table_.Open(Table::OpenMode::Exclusive);
    // The transaction starts before EmptyTable, so the emptying belongs to the same commit as the
    // new rows.
    rows_.emplace(table_);
    table_.EmptyTable();
}

ReportTable::~ReportTable()
{
    // The transaction is reset before Close, in the same order as Finish, so it never outlives the
    // open table.
    rows_.reset();
    table_.Close();
}

void ReportTable::Append(const QStringList& values)
{
    table_.Append();
    // Values beyond the column count are dropped. With three columns and {"a"}, the row gets "a"
    // and then two empty strings.
    for (int i = 0; i < columns_.size(); ++i)
        table_.SetFieldByName(columns_[i], i < values.size() ? values[i] : QString());
    table_.Post();
}

void ReportTable::AppendTopRows(const QString& companyName, const QString& departmentTitle, const QString& title,
                                const QString& rangeText, const QString& roundingRow)
{
    AppendFirst(QStringLiteral(" "));
    AppendFirst(companyName);
    if (!departmentTitle.isEmpty())
        AppendFirst(departmentTitle);
    AppendFirst(title);
    AppendFirst(rangeText);
    if (!roundingRow.isEmpty())
        AppendFirst(roundingRow);
    AppendFirst(QStringLiteral(" "));
    AppendFirst(QStringLiteral(" "));
}

void ReportTable::Finish()
{
    rows_->Commit();
    rows_.reset();
    table_.Close();
}

void StartExportTool(const QString& employeesDir, const QString& tablePath)
{
    const QString program = employeesDir + QStringLiteral("/KestrumExport");
    if (!Shell::instance().StartDetached(program, {tablePath}))
        Prompter::instance().ShowError(QStringLiteral("The export tool could not be started (%1).").arg(program));
}

} // namespace kestrum
