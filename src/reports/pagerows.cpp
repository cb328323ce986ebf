/*
 * Builds the HTML rows the report pages share, as strings or added straight to a ReportPage.
 * OpenEmployeeBlock, AddColumnHeads and AddEmployeeTotal frame one employee's block in that order,
 * each taking the block's column count for its spanning rows, and AddCompanyTotal ends the whole
 * page. Only the employee name and the totals are escaped here; every other value goes in as
 * given.
 */
#include "reports/pagerows.h"

namespace kestrum::pagerows {

namespace {

const QLatin1String cellEnd("</FONT></TD>");

QString span(int columns) { return QString::number(columns); }

} // namespace

QString Bold(const QString& value) { return QStringLiteral("<B>") + value + QStringLiteral("</B>"); }

// Neither the value nor the colour is escaped; both go into the markup as given.
QString Cell(const char* align, const QString& value, const QString& colour, const char* face)
{
    return QLatin1String(R"(<TD ALIGN=")") + QLatin1String(align) + QLatin1String(R"(" VALIGN="CENTER"><FONT FACE=")") +
           QLatin1String(face) + QLatin1String(R"(" COLOR=")") + colour + QLatin1String(R"(" SIZE="2">)") + value +
           cellEnd;
}

QString DataRow() { return QStringLiteral(R"(<TR HEIGHT="15" BGCOLOR="#FFFFFF">)"); }

QString Gap() { return QStringLiteral(R"(<TR HEIGHT="25"><TD></TD></TR>)"); }

QString Rule(int columns)
{
    // The rule's cell spans every column, so a block of 7 columns passes 7.
    return QStringLiteral(R"(<TR BGCOLOR="#FFFFFF" HEIGHT="5"><TD COLSPAN=")") + span(columns) +
           QStringLiteral(R"(" ALIGN="CENTER" VALIGN="LEFT"><HR COLOR="BLACK"></TD></TR>)");
}

QString Spacer(int columns)
{
    return QStringLiteral(R"(<TR BGCOLOR="#FFFFFF" HEIGHT="7"><TD COLSPAN=")") + span(columns) +
           QStringLiteral(R"(" ALIGN="CENTER" VALIGN="LEFT">&nbsp</TD></TR>)");
}

QString EmployeeTable()
{
    return QStringLiteral(
        R"(<TABLE WIDTH="600" BORDER="0" BORDERCOLOR="#FFFFFF"CELLPADDING="0" CELLSPACING="1" VALIGN="TOP">)");
}

void OpenEmployeeBlock(ReportPage& page, int columns, const QString& listName, const QStringList& headLines)
{
    // The name cell's opening is reused for each head line, so every head row spans all the
    // columns and is bold.
    const QString cell =
        QStringLiteral(R"(<TD COLSPAN=")") + span(columns) +
        QStringLiteral(R"(" ALIGN="LEFT" VALIGN="TOP"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>)");
    page.Add(QStringLiteral("<CENTER>"));
    page.Add(EmployeeTable());
    page.Add(Gap());
    page.Add(QStringLiteral(R"(<TR BGCOLOR="#FFFFFF" HEIGHT="15">)"));
    page.Add(cell + ReportPage::Escape(listName) + QStringLiteral("</B></FONT></TD>"));
    page.Add(QStringLiteral("</TR>"));
    // Head lines are put in unescaped; DetailedPage escapes the SSN before passing it.
    for (const QString& line : headLines)
        page.Add(QStringLiteral(R"(<TR BGCOLOR="#FFFFFF" HEIGHT="15">)") + cell + line +
                 QStringLiteral("</B></FONT></TD></TR>"));
    page.Add(Rule(columns));
}

void AddColumnHeads(ReportPage& page, int columns, std::initializer_list<ColumnHead> heads)
{
    page.Add(QStringLiteral(R"(<TR HEIGHT="15" BGCOLOR="#FFFFFF" VALIGN="TOP">)"));
    for (const ColumnHead& head : heads) {
        // An empty width leaves the WIDTH attribute out, and an empty caption leaves an empty font
        // cell.
        const QString width = *head.width ? QLatin1String(R"( WIDTH=")") + QLatin1String(head.width) + u'"' : QString();
        page.Add(QLatin1String(R"(<TD ALIGN=")") + QLatin1String(head.align) + u'"' + width +
                 QLatin1String(R"(><FONT FACE="ARIAL" COLOR="#000000" SIZE="2">)") +
                 (*head.caption ? Bold(QLatin1String(head.caption)) : QString()) + cellEnd);
    }
    page.Add(QStringLiteral("</TR>"));
    page.Add(Spacer(columns));
}

void AddEmployeeTotal(ReportPage& page, int columns, const char* label, const char* totalAlign, const QString& total)
{
    page.Add(QStringLiteral(R"(<TR HEIGHT="25" BGCOLOR="#FFFFFF" VALIGN="BOTTOM">)"));
    // The label spans one column fewer than the block so the total lands in the last column: with
    // 7 columns the label spans 6.
    page.Add(QStringLiteral(R"(<TD COLSPAN=")") + span(columns - 1) +
             QStringLiteral(R"(" ALIGN="RIGHT"><FONT FACE="Tahoma" COLOR="#000000" SIZE="2"><B>)") +
             QLatin1String(label) + QStringLiteral("</B></FONT></TD>"));
    // The total is escaped and set larger, SIZE 3, than its label.
    page.Add(QLatin1String(R"(<TD ALIGN=")") + QLatin1String(totalAlign) +
             QLatin1String(R"("><FONT FACE="Tahoma" COLOR="#000000" SIZE="3"><B>)") + ReportPage::Escape(total) +
             QStringLiteral("</B></FONT></TD>"));
    page.Add(QStringLiteral("</TR>"));
    page.Add(Gap());
    page.Add(Rule(columns));
}

// It writes the closing body and html tags, so it must be the last thing added to the page.
void AddCompanyTotal(ReportPage& page, const char* label, const QString& total, bool overtimeNote)
{
    // The total sits in a full-width table of its own, after the caller has closed the report's
    // table.
    page.Add(QStringLiteral(R"(<TABLE WIDTH="100%" BORDER="0">)"));
    if (overtimeNote) {
        page.Add(QStringLiteral(R"(<TR BGCOLOR="FFFFFF" HEIGHT="15"><TD ALIGN="CENTER">)"));
        page.Add(QStringLiteral(R"(<FONT COLOR="#000000" SIZE="3"><i>(Overtime can not be displayed unless )"
                                R"(reporting in weekly increments.)</i></FONT></TD></TR>)"));
    }
    page.Add(QStringLiteral(R"(<TR BGCOLOR="FFFFFF" HEIGHT="35"><TD ALIGN="CENTER"><FONT COLOR="#000000" )"
                            R"(SIZE="3"><B>)") +
             QLatin1String(label) + QStringLiteral(" = ") + ReportPage::Escape(total) +
             QStringLiteral("</B></FONT></TD></TR></TABLE>"));
    page.Add(QStringLiteral("</BODY>"));
    page.Add(QStringLiteral("</HTML>"));
}

} // namespace kestrum::pagerows
