#pragma once

#include "reports/reportpage.h"

#include <QString>
#include <QStringList>
#include <initializer_list>

// Rows the report pages share. Values given as markup are put in as they are: the caller escapes what came from
// the records.
namespace kestrum::pagerows {

QString Bold(const QString& value);

// A data cell: align is LEFT, CENTER or RIGHT; the face ARIAL or TIMES NEW ROMAN.
QString Cell(const char* align, const QString& value, const QString& colour = QStringLiteral("#000000"),
             const char* face = "ARIAL");

// "<TR HEIGHT="15" BGCOLOR="#FFFFFF">", the start of a data row.
QString DataRow();
// An empty row 25 high.
QString Gap();
// The black rule across `span` columns.
QString Rule(int span);
// The blank row under the column heads.
QString Spacer(int span);
// The table each employee's block (or the summary page's one table) sits in.
QString EmployeeTable();
// Opens an employee's block: "<CENTER>", its table, a gap, the bold row of his name, a bold row for each of
// `headLines` (his SSN, his balances) and the rule.
void OpenEmployeeBlock(ReportPage& page, int span, const QString& listName, const QStringList& headLines);

struct ColumnHead {
    const char* align;
    const char* width;   // "" for no width
    const char* caption; // "" for a column without a head
};
// The row of column heads, then the spacer row.
void AddColumnHeads(ReportPage& page, int span, std::initializer_list<ColumnHead> heads);

// An employee's total at the foot of his block: the label across the other columns, the total in the last
// (cell opening "<TD ALIGN=" + totalAlign + ">"), a gap and the rule.
void AddEmployeeTotal(ReportPage& page, int span, const char* label, const char* totalAlign, const QString& total);

// The end of the payroll and overtime pages: the company total in a table of its own, with the note that
// weekly overtime needs whole weeks when it could not be shown, then "</BODY>" and "</HTML>".
void AddCompanyTotal(ReportPage& page, const char* label, const QString& total, bool overtimeNote);

} // namespace kestrum::pagerows
