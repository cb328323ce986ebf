/*
 * Runs the two payroll report generators end to end through ReportFixture and checks what they
 * leave behind: the HTML page compared in full, the rows of the export table, the shell calls that
 * open or start a viewer, and the messages shown through the prompter. The helpers above the
 * fixture rebuild the page from its repeated pieces (head, punch rows, day rows and the company
 * footer), so each test spells out only its own section. Each test builds a request with Request,
 * takes a context from Context and calls a generator, working on the three employees the fixture
 * adds for it.
 */
#include "platform/error.h"
#include "platform/textfile.h"
#include "reportfixture.h"
#include "reports/payrollreports.h"
#include "timecard/timecardengine.h"

#include <QFile>
#include <QFileInfo>

using namespace kestrum;
using namespace kestrum::testing;

namespace {

// Turns a UTF-8 literal into a QString; every expected line and cell below is built through it.
QString q(const char* text) { return QString::fromUtf8(text); }

// The cell openings of the payroll pages.
const QString L = q(R"(<TD ALIGN="LEFT" VALIGN="CENTER"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2">)");
const QString C = q(R"(<TD ALIGN="CENTER" VALIGN="CENTER"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2">)");
const QString R = q(R"(<TD ALIGN="RIGHT" VALIGN="CENTER"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2">)");
// B differs from C only in its font face; the page uses it for the Breaks cell of every out-punch
// row and day row.
const QString B = q(R"(<TD ALIGN="CENTER" VALIGN="CENTER"><FONT FACE="TIMES NEW ROMAN" COLOR="#000000" SIZE="2">)");
const QString E = q("</FONT></TD>");
// T opens the right-aligned cells of the pay and hour totals block under each employee.
const QString T = q(R"(<TD ALIGN="RIGHT"><FONT FACE="Tahoma" COLOR="#000000" SIZE="2">)");
// Opens every punch row and day row; the summary lines reuse it too.
const QString TR = q(R"(<TR HEIGHT="15" BGCOLOR="#FFFFFF">)");
// A blank seven-column row, placed after the column header and after each day's total row.
const QString spacer =
    q(R"(<TR BGCOLOR="#FFFFFF" HEIGHT="7"><TD COLSPAN="7" ALIGN="CENTER" VALIGN="LEFT">&nbsp</TD></TR>)");
// A horizontal line across the seven columns, placed under the name block and again after each
// employee's totals.
const QString rule =
    q(R"(<TR BGCOLOR="#FFFFFF" HEIGHT="5"><TD COLSPAN="7" ALIGN="CENTER" VALIGN="LEFT"><HR COLOR="BLACK"></TD></TR>)");

// Rebuilds the top of the page: the company name with its HTML escapes, an optional department
// row, the title and the date range. With rounding on, a caption row follows and closes the table;
// otherwise the range row closes it.
QStringList head(const char* title, const char* department, bool rounding)
{
    QStringList lines = {
        q("<HTML><HEAD>"),
        q("<!--------------------------------------------->"),
        q("<!--Written by: Kestrum -Orlanex, Inc.--------->"),
        q("<!--------------------------------------------->"),
        q("<TITLE>Generated with Kestrum</TITLE>"),
        q(R"(<META HTTP-EQUIV="Content-Type" CONTENT="text/html; charset=utf-8">)"),
        q("<BODY>"),
        q(R"(<TABLE WIDTH="100%" BORDER="0">)"),
        q(R"(<TR BGCOLOR="FFFFFF" HEIGHT="15"><TD ALIGN="CENTER"><FONT COLOR="#000000" SIZE="4"><B>Acme &amp; Sons &lt;East&gt;</B></FONT></TD></TR>)"),
    };
    // Tested by its first character, so an empty string means the department row is left out.
    if (*department)
        lines
            << q(R"(<TR BGCOLOR="FFFFFF" HEIGHT="15"><TD ALIGN="CENTER"COLSPAN="3"><FONT COLOR="#000000" SIZE="3"><B>)") +
                   q(department) + q("</B></FONT></TD></TR>");
    lines << q(R"(<TR BGCOLOR="FFFFFF" HEIGHT="15"><TD ALIGN="CENTER"><FONT COLOR="#000000" SIZE="3"><B>)") + q(title) +
                 q("</B></FONT></TD></TR>")
          << q(R"(<TR BGCOLOR="FFFFFF" HEIGHT="15"><TD ALIGN="CENTER">)");
    if (rounding) {
        lines << q(R"(<FONT COLOR="#000000" SIZE="3"><B>[ 01/01/2024 to 01/02/2024 ]</B></FONT></TD></TR>)")
              << q(R"(<TR BGCOLOR="FFFFFF" HEIGHT="15"><TD ALIGN="CENTER">)")
              << q(R"(<FONT COLOR="#000000" SIZE="3">* All hours rounded nearest 15 mins</FONT></TD></TR></TABLE>)");
    } else {
        lines << q(R"(<FONT COLOR="#000000" SIZE="3"><B>[ 01/01/2024 to 01/02/2024 ]</B></FONT></TD></TR></TABLE>)");
    }
    return lines;
}

// One seven-cell punch row. The colour replaces the black of each cell opening except the Breaks
// cell of an out-punch, which keeps B. A non-empty hours string marks an out-punch, so in-punches
// pass "".
QStringList punchRow(const char* weekday, const char* date, const char* time, const char* action, const char* hours,
                     const char* colour = "#000000")
{
    // Takes the opening by value, so replace changes a copy and L, C and R stay black for the rows
    // that follow.
    const auto coloured = [colour](QString open) { return open.replace(q("#000000"), q(colour)); };
    const bool out = *hours;
    return {TR,
            coloured(L) + q(weekday) + E,
            coloured(C) + q(date) + E,
            coloured(C) + q(time) + E,
            coloured(C) + q(action) + E,
            (out ? B : coloured(C)) + E,
            coloured(C) + E,
            coloured(R) + q(hours) + E,
            q("</TR>")};
}

// A day's total row in bold, with empty Time, Breaks and Notes cells, followed by the spacer row
// that separates one day from the next.
QStringList dayRow(const char* weekday, const char* date, const char* hours)
{
    return {TR,
            L + q("<B>") + q(weekday) + q("</B>") + E,
            C + q("<B>") + q(date) + q("</B>") + E,
            C + E,
            C + q("<B>Total</B>") + E,
            B + E,
            C + E,
            R + q("<B>") + q(hours) + q("</B>") + E,
            q("</TR>"),
            spacer};
}

// Closes the employee table and writes the company total. When overtime could not be split out,
// the overtime note row comes first.
QStringList companyEnd(const char* total, bool overtimeNote)
{
    QStringList lines = {q("</TABLE></CENTER>"), q(R"(<TABLE WIDTH="100%" BORDER="0">)")};
    if (overtimeNote)
        lines
            << q(R"(<TR BGCOLOR="FFFFFF" HEIGHT="15"><TD ALIGN="CENTER">)")
            << q(R"(<FONT COLOR="#000000" SIZE="3"><i>(Overtime can not be displayed unless reporting in weekly increments.)</i></FONT></TD></TR>)");
    lines
        << q(R"(<TR BGCOLOR="FFFFFF" HEIGHT="35"><TD ALIGN="CENTER"><FONT COLOR="#000000" SIZE="3"><B>Total Company Hours = )") +
               q(total) + q("</B></FONT></TD></TR></TABLE>")
        << q("</BODY>") << q("</HTML>");
    return lines;
}

// Reads the whole file as UTF-8. A failed open is recorded together with the path, but the test
// goes on and compares against an empty string.
QString fileText(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// Joins with CRLF and adds one more after the last line, so the expected page ends in a line break
// just as the written one must.
QString pageText(const QStringList& lines) { return lines.join(q("\r\n")) + q("\r\n"); }

// Adds three employees to the fixture's table before each test. The first has an SSN, both wages
// and a five-line card. The second has only a four-hour shift on 01/02/2024. The third has a name
// that begins like the first's and must never be reported in its place.
class PayrollReports : public ReportFixture {
protected:
    PayrollReports()
    {
        // Ann's shift from the evening before the range, a day with an in-punch still open at its end.
        AddEmployee(
            {{q("Name"), q("Ann B Cole")},
             {q("SSN"), q("123-45-6789")},
             {q("Wage"), q("12.00")},
             {q("OWage"), q("18.00")},
             {q("Data"), q("i220012312023\r\no060001012024\r\ni080001022024\r\no163001022024\r\ni170001022024\r\n")}});
        // The double space in the stored name comes back as two trailing spaces in the "Diaz, Bo
        // " entries that look this employee up.
        AddEmployee({{q("Name"), q("Bo  Diaz")}, {q("Data"), q("i090001022024\r\no130001022024\r\n")}});
        // A name that begins with Ann's: never reported in her place.
        AddEmployee({{q("Name"), q("Ann B Coleman")}, {q("Data"), q("i080001022024\r\no170001022024\r\n")}});
    }

    // Each entry carries only the listed name, an empty stored name and -1 as record id.
    // EmployeesOfTheSameNameStayApart fills the last two in itself.
    ReportRequest Request(std::initializer_list<const char*> entries)
    {
        ReportRequest request;
        for (const char* entry : entries)
            request.entries.append({q(entry), {}, -1});
        // Picked backwards: the report shows the earlier date first.
        request.range = ReportRange::FromDates(QDate(2024, 1, 2), QDate(2024, 1, 1));
        // The export table prints this caption after "* " and before the rounding step, which
        // gives "* rounded nearest 15 mins".
        request.roundingCaption = q("rounded nearest");
        return request;
    }

    // View mode writes the HTML page here; several tests check that it was not created.
    QString reportPage() const { return main.EmployeesDir + q("/Report.html"); }
};

TEST_F(PayrollReports, DetailedPage)
{
    // Worked pay: Monday counts 8:00 and Tuesday 8:30. That gives 16:00 regular at 12.00 = 192.00
    // and 0:30 overtime at 18.00 = 9.00, so 201.00 in total over 16:30 hours.
    main.Reporting.RoundingMinutes = 15;
    ReportRequest request = Request({"Cole, Ann B "});
    request.showSsn = true;
    request.grossPay = true;
    // The angle brackets must come out on the page as &lt; and &gt;.
    request.departmentTitle = q("Shop <1>");
    ReportContext context = Context();
    ASSERT_TRUE(GeneratePayrollReport(request, context));

    QStringList expected = head("Payroll Report", "Shop &lt;1&gt;", true);
    expected
        << q("<CENTER>")
        << q(R"(<TABLE WIDTH="600" BORDER="0" BORDERCOLOR="#FFFFFF"CELLPADDING="0" CELLSPACING="1" VALIGN="TOP">)")
        << q(R"(<TR HEIGHT="25"><TD></TD></TR>)") << q(R"(<TR BGCOLOR="#FFFFFF" HEIGHT="15">)")
        << q(R"(<TD COLSPAN="7" ALIGN="LEFT" VALIGN="TOP"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>Cole, Ann B </B></FONT></TD>)")
        << q("</TR>")
        << q(R"(<TR BGCOLOR="#FFFFFF" HEIGHT="15"><TD COLSPAN="7" ALIGN="LEFT" VALIGN="TOP"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>123-45-6789</B></FONT></TD></TR>)")
        << rule << q(R"(<TR HEIGHT="15" BGCOLOR="#FFFFFF" VALIGN="TOP">)")
        << q(R"(<TD ALIGN="LEFT" WIDTH="75"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>Weekday</B></FONT></TD>)")
        << q(R"(<TD ALIGN="CENTER" WIDTH="100"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>Date</B></FONT></TD>)")
        << q(R"(<TD ALIGN="CENTER" WIDTH="100"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>Time</B></FONT></TD>)")
        << q(R"(<TD ALIGN="CENTER" WIDTH="50"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>Action</B></FONT></TD>)")
        << q(R"(<TD ALIGN="CENTER" WIDTH="100"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>Breaks</B></FONT></TD>)")
        << q(R"(<TD ALIGN="CENTER" WIDTH="100"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>Notes</B></FONT></TD>)")
        << q(R"(<TD ALIGN="RIGHT" WIDTH="75"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>Hours</B></FONT></TD>)")
        << q("</TR>") << spacer;
    // The opening row shows the 10:00 PM in-punch from the day before the range, and Monday counts
    // the full 8:00 from it. The 5:00 PM in-punch still open at the end is drawn in red and adds
    // nothing to Tuesday.
    expected << punchRow("Sunday", "12/31/2023", "10:00 PM", "<i>In</i>", "")
             << punchRow("Monday", "01/01/2024", "6:00 AM", "<i>Out</i>", "08:00")
             << dayRow("Monday", "01/01/2024", "08:00") << punchRow("Tuesday", "01/02/2024", "8:00 AM", "<i>In</i>", "")
             << punchRow("Tuesday", "01/02/2024", "4:30 PM", "<i>Out</i>", "08:30")
             << punchRow("Tuesday", "01/02/2024", "5:00 PM", "<i>In</i>", "", "#FF0000")
             << dayRow("Tuesday", "01/02/2024", "08:30");
    expected
        << q(R"(<TR BGCOLOR="#FFFFFF" VALIGN="BOTTOM">)") << q(R"(<TD COLSPAN="7" ALIGN="RIGHT"><TABLE WIDTH="375">)")
        << q(R"(<TR BGCOLOR="#FFFFFF" VALIGN="BOTTOM"><TD ALIGN="RIGHT"></TD>)") << T + q("Hours") + E
        << T + q("Rate") + E << T + q("Gross Pay") + E
        << q(R"(<TR BGCOLOR="#FFFFFF" VALIGN="BOTTOM"><TD ALIGN="RIGHT" COLSPAN="4"><HR WIDTH="100%" COLOR="#000000"></TD></TR>)");
    // One row each for regular, overtime and vacation/sick hours, each with its hours, rate and
    // amount.
    for (const auto& [label, hours, rate, pay] :
         {std::tuple{"Regular:", "16:00", "12.00", "192.00"}, std::tuple{"Overtime:", "00:30", "18.00", "9.00"},
          std::tuple{"Vac/Sick:", "00:00", "12.00", "0.00"}}) {
        expected << q(R"(<TR BGCOLOR="#FFFFFF" VALIGN="BOTTOM">)") + T + q(label) + E << T + q(hours) + E
                 << T + q("$ ") + q(rate) + E << T + q("$ ") + q(pay) + E + q("</TR>");
    }
    expected << q(R"(<TR HEIGHT="25" BGCOLOR="#FFFFFF" VALIGN="BOTTOM">)") + T + q("<B>Total:</B>") + E << T + E
             << T + E << T + q("<b>$ 201.00</b>") + E + q("</TR>") << q("</TABLE>")
             << q(R"(<TR HEIGHT="25"><TD></TD></TR>)") << rule << companyEnd("16:30", false);

    EXPECT_EQ(fileText(reportPage()), pageText(expected));
    // Only the owner bits are set on the written page: read and write, with no group or other
    // access.
    EXPECT_EQ(QFileInfo(reportPage()).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    // View mode opens the finished page exactly once, with the "open" verb, and shows the user
    // nothing.
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0].verb, q("open"));
    EXPECT_EQ(shell.calls[0].target, reportPage());
    EXPECT_TRUE(prompter.records().isEmpty());
}

TEST_F(PayrollReports, DetailedSummaryWithoutPayAndTwoEmployees)
{
    ReportRequest request = Request({"Cole, Ann B ", "Diaz, Bo  "});
    request.showSsn = true; // Bo has no number: no SSN line
    // A 30-minute break comes off each day. The first employee gets 7:30 and 8:00 and the second
    // 3:30, so the company total is 15:30 + 3:30 = 19:00.
    request.breakOn = true;
    request.breakText = q("30");
    ReportContext context = Context();
    ASSERT_TRUE(GeneratePayrollReport(request, context));
    const QString page = fileText(reportPage());
    // With two employees the page holds two CENTER openings but a single closing tag, before the
    // company footer.
    EXPECT_EQ(page.count(q("<CENTER>")), 2);
    EXPECT_EQ(page.count(q("</TABLE></CENTER>")), 1);
    // A missing SSN leaves no placeholder line on the page either.
    EXPECT_EQ(page.count(q("SIZE=\"2\"><B>--</B>")), 0);
    // Splitting on CRLF leaves an empty last element after the final break; that is why the
    // expected tail ends in "".
    const QStringList lines = page.split(q("\r\n"));
    // Without gross pay, each total is a two-cell row: the label spans five columns and the hours
    // span two.
    const auto tail = [](const char* label, const char* hours) {
        return QStringList{
            q(R"(<TR BGCOLOR="#FFFFFF" VALIGN="BOTTOM"><TD COLSPAN="5" ALIGN="RIGHT"><FONT FACE="Tahoma" COLOR="#000000" SIZE="2">)") +
                q(label) + E,
            q(R"(<TD ALIGN="RIGHT" COLSPAN="2"><FONT FACE="Tahoma" COLOR="#000000" SIZE="2">)") + q(hours) + E +
                q("</TR>")};
    };
    // Bo: 4 hours less the 30 minute break.
    QStringList bo =
        tail("Regular Hours: ", "03:30") + tail("Overtime Hours: ", "00:00") + tail("Vac/Sick Hours: ", "00:00");
    bo << q(R"(<TR HEIGHT="25" BGCOLOR="#FFFFFF" VALIGN="BOTTOM"><TD COLSPAN="5" ALIGN="RIGHT"><FONT FACE="Tahoma" COLOR="#000000" SIZE="2"><B>Total Pay Period: </B></FONT></TD>)")
       << q(R"(<TD ALIGN="RIGHT" COLSPAN="2"><FONT FACE="Tahoma" COLOR="#000000" SIZE="2"><B>03:30</B></FONT></TD></TR>)")
       << q(R"(<TR HEIGHT="25"><TD></TD></TR>)") << rule << companyEnd("19:00", false) << q("");
    // Only the end of the page is compared, from the second employee's totals down to the closing
    // tags.
    EXPECT_EQ(lines.mid(lines.size() - bo.size()), bo);
}

TEST_F(PayrollReports, DetailedExportTable)
{
    // The same request as DetailedPage, written as a table instead. Every row has seven text
    // columns, the HTML escapes are undone, and a single space in the first column marks a blank
    // row.
    main.Reporting.RoundingMinutes = 15;
    ReportRequest request = Request({"Cole, Ann B "});
    request.showSsn = true;
    request.grossPay = true;
    request.departmentTitle = q("Shop <1>");
    request.output = OutputKind::Table;
    ReportContext context = Context();
    ASSERT_TRUE(GeneratePayrollReport(request, context));

    // Here the opening pair is listed from 12:00 AM on Monday, whereas the HTML page shows the
    // 10:00 PM in-punch. The hours are 08:00 in both.
    const std::vector<QStringList> expected = {
        {q(" "), q(""), q(""), q(""), q(""), q(""), q("")},
        {q("Acme & Sons <East>"), q(""), q(""), q(""), q(""), q(""), q("")},
        {q("Shop <1>"), q(""), q(""), q(""), q(""), q(""), q("")},
        {q("Payroll Report"), q(""), q(""), q(""), q(""), q(""), q("")},
        {q("[ 01/01/2024 to 01/02/2024 ]"), q(""), q(""), q(""), q(""), q(""), q("")},
        {q("* rounded nearest 15 mins"), q(""), q(""), q(""), q(""), q(""), q("")},
        {q(" "), q(""), q(""), q(""), q(""), q(""), q("")},
        {q(" "), q(""), q(""), q(""), q(""), q(""), q("")},
        {q("Cole, Ann B "), q(""), q(""), q(""), q(""), q(""), q("")},
        {q("123-45-6789"), q(""), q(""), q(""), q(""), q(""), q("")},
        {q(" "), q(""), q(""), q(""), q(""), q(""), q("")},
        {q("Monday"), q("01/01/2024"), q("12:00 AM"), q("In"), q(""), q(""), q("")},
        {q("Monday"), q("01/01/2024"), q("6:00 AM"), q("Out"), q(""), q(""), q("08:00")},
        {q("Monday"), q("01/01/2024"), q(""), q("Total"), q(""), q(""), q("08:00")},
        {q(" "), q(""), q(""), q(""), q(""), q(""), q("")},
        {q("Tuesday"), q("01/02/2024"), q("8:00 AM"), q("In"), q(""), q(""), q("")},
        {q("Tuesday"), q("01/02/2024"), q("4:30 PM"), q("Out"), q(""), q(""), q("08:30")},
        {q("Tuesday"), q("01/02/2024"), q("5:00 PM"), q("In"), q(""), q(""), q("")},
        {q("Tuesday"), q("01/02/2024"), q(""), q("Total"), q(""), q(""), q("08:30")},
        {q(" "), q(""), q(""), q(""), q(""), q(""), q("")},
        {q(" "), q(""), q(""), q(""), q(""), q(""), q("")},
        {q(""), q(""), q(""), q(""), q("Regular"), q("16:00"), q("$ 192.00")},
        {q(""), q(""), q(""), q(""), q("Overtime"), q("00:30"), q("$ 9.00")},
        {q(""), q(""), q(""), q(""), q("Vac/Sick"), q("00:00"), q("$ 0.00")},
        {q(""), q(""), q(""), q(""), q("Total"), q("16:30"), q("$ 201.00")},
        {q(" "), q(""), q(""), q(""), q(""), q(""), q("")},
        {q(" "), q(""), q(""), q(""), q(""), q(""), q("")},
        {q(""), q(""), q(""), q(""), q(""), q("Total Company"), q("16:30")},
    };
    EXPECT_EQ(TableRows(q("reportData.DB")), expected);
    // Table output writes no HTML page. Instead the shell starts the export tool, with the table
    // file as its one argument.
    EXPECT_FALSE(QFile::exists(reportPage()));
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0].verb, q("start"));
    EXPECT_EQ(shell.calls[0].target, main.EmployeesDir + q("/KestrumExport"));
    EXPECT_EQ(shell.calls[0].arguments, QStringList{main.EmployeesDir + q("/reportData.DB")});
}

TEST_F(PayrollReports, SummaryPage)
{
    main.OvertimeBasis = q("40"); // a two-day range: overtime cannot be shown
    ReportRequest request = Request({"Cole, Ann B ", "Diaz, Bo  "});
    request.showSsn = true;
    request.grossPay = true;
    ReportContext context = Context();
    ASSERT_TRUE(GenerateSummaryPayrollReport(request, context));

    // With no department and no rounding, head closes its table on the range row.
    QStringList expected = head("Summary Payroll Report", "", false);
    expected
        << q("<CENTER>")
        << q(R"(<TABLE WIDTH="600" BORDER="0" BORDERCOLOR="#FFFFFF"CELLPADDING="0" CELLSPACING="1" VALIGN="TOP">)")
        << q(R"(<TR HEIGHT="25"><TD></TD></TR>)") << q(R"(<TR HEIGHT="15" BGCOLOR="#FFFFFF" VALIGN="TOP">)")
        << q(R"(<TD ALIGN="LEFT" WIDTH="150"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>Name</B></FONT></TD>)")
        << q(R"(<TD ALIGN="CENTER" WIDTH="100"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>SSN</B></FONT></TD>)")
        << q(R"(<TD ALIGN="CENTER" WIDTH="125"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>Vacation/Sick</B></FONT></TD>)")
        << q(R"(<TD ALIGN="CENTER" WIDTH="75"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>Overtime</B></FONT></TD>)")
        << q(R"(<TD ALIGN="CENTER" WIDTH="75"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>Regular</B></FONT></TD>)")
        << q(R"(<TD ALIGN="CENTER" WIDTH="*"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"></FONT></TD>)")
        << q(R"(<TD ALIGN="RIGHT" WIDTH="75"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>Total</B></FONT></TD>)")
        << q("</TR>") << spacer;
    // A summary row holds the name, SSN, vacation/sick, overtime and regular hours, an empty cell
    // and the bold total.
    const auto line = [](const char* name, const char* ssn, const char* vacSick, const char* overtime,
                         const char* regular, const char* total) {
        return QStringList{TR,
                           L + q(name) + E,
                           C + q(ssn) + E,
                           C + q(vacSick) + E,
                           C + q(overtime) + E,
                           C + q(regular) + E,
                           C + E,
                           R + q("<B>") + q(total) + q("</B>") + E,
                           q("</TR>")};
    };
    // Ann's opening shift counts from 12:00 AM: 6 hours, then 8:30.
    expected << line("Cole, Ann B ", "123-45-6789", "00:00", "N/A", "14:30", "14:30")
             << line("", "", "$ 0.00", "$ 0.00", "$ 174.00", "$ 174.00") << spacer
             << line("Diaz, Bo  ", "", "00:00", "N/A", "04:00", "04:00") << spacer << companyEnd("18:30", true);
    EXPECT_EQ(fileText(reportPage()), pageText(expected));
}

TEST_F(PayrollReports, SummaryExportTable)
{
    // Without the 40-hour basis of SummaryPage, Tuesday's 8:30 yields 0:30 overtime. That leaves
    // 14:00 regular at 12.00 = 168.00 and 9.00 overtime, so 177.00 in total.
    ReportRequest request = Request({"Cole, Ann B ", "Diaz, Bo  "});
    request.grossPay = true;
    request.output = OutputKind::Table;
    ReportContext context = Context();
    ASSERT_TRUE(GenerateSummaryPayrollReport(request, context));
    const std::vector<QStringList> expected = {
        {q(" "), q(""), q(""), q(""), q(""), q(""), q("")},
        {q("Acme & Sons <East>"), q(""), q(""), q(""), q(""), q(""), q("")},
        {q("Summary Payroll Report"), q(""), q(""), q(""), q(""), q(""), q("")},
        {q("[ 01/01/2024 to 01/02/2024 ]"), q(""), q(""), q(""), q(""), q(""), q("")},
        {q(" "), q(""), q(""), q(""), q(""), q(""), q("")},
        {q(" "), q(""), q(""), q(""), q(""), q(""), q("")},
        {q("Cole, Ann B "), q(""), q("00:00"), q("00:30"), q("14:00"), q(""), q("14:30")},
        {q(""), q(""), q("$ 0.00"), q("$ 9.00"), q("$ 168.00"), q(""), q("$ 177.00")},
        {q(" "), q(""), q(""), q(""), q(""), q(""), q("")},
        {q("Diaz, Bo  "), q(""), q("00:00"), q("00:00"), q("04:00"), q(""), q("04:00")},
        {q(" "), q(""), q(""), q(""), q(""), q(""), q("")},
        {q(""), q(""), q(""), q(""), q(""), q("Total Company"), q("18:30")},
    };
    // The summary writes its own table file, separate from the detailed report's reportData.DB.
    EXPECT_EQ(TableRows(q("reportDataS.DB")), expected);
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0].arguments, QStringList{main.EmployeesDir + q("/reportDataS.DB")});
}

TEST_F(PayrollReports, SaveToFileWritesOnlyTheChosenFile)
{
    ReportRequest request = Request({"Diaz, Bo  "});
    // With view mode off and a file name set, the page goes only to that file and a message
    // confirms the save.
    request.viewMode = false;
    request.saveFileName = installation.root() + q("/saved.html");
    ReportContext context = Context();
    ASSERT_TRUE(GenerateSummaryPayrollReport(request, context));
    EXPECT_TRUE(fileText(request.saveFileName).endsWith(q("</BODY>\r\n</HTML>\r\n")));
    EXPECT_EQ(QFileInfo(request.saveFileName).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    EXPECT_FALSE(QFile::exists(reportPage()));
    EXPECT_TRUE(shell.calls.isEmpty());
    EXPECT_EQ(prompter.messages(), QStringList{q("File saved successfully!")});
}

TEST_F(PayrollReports, AnExportWithoutViewStartsNothing)
{
    // Table output with view mode off: the table is still written, but no tool is started.
    ReportRequest request = Request({"Diaz, Bo  "});
    request.output = OutputKind::Table;
    request.viewMode = false;
    ReportContext context = Context();
    ASSERT_TRUE(GeneratePayrollReport(request, context));
    EXPECT_TRUE(shell.calls.isEmpty());
    // The seventh column of the last row is the company total, here the second employee's 4:00.
    EXPECT_EQ(TableRows(q("reportData.DB")).back().at(6), q("04:00"));
}

TEST_F(PayrollReports, AFailedStartOfTheExportToolIsReported)
{
    // The shell reports failure. The run still returns true, and the user is told which path could
    // not be started.
    shell.result = false;
    ReportRequest request = Request({"Diaz, Bo  "});
    request.output = OutputKind::Table;
    ReportContext context = Context();
    ASSERT_TRUE(GenerateSummaryPayrollReport(request, context));
    EXPECT_EQ(prompter.messages(),
              QStringList{q("The export tool could not be started (") + main.EmployeesDir + q("/KestrumExport).")});
}

TEST_F(PayrollReports, AnInvalidCardLineStopsTheRunWithNothingWritten)
{
    // A complete earlier export stays as it was.
    {
        ReportRequest request = Request({"Diaz, Bo  "});
        request.output = OutputKind::Table;
        ReportContext context = Context();
        ASSERT_TRUE(GeneratePayrollReport(request, context));
    }
    const std::vector<QStringList> before = TableRows(q("reportData.DB"));
    // Drops the earlier run's shell call, so the check below sees only the calls made in the loop.
    shell.calls.clear();
    // The second card line starts with q, which is neither punch letter.
    AddEmployee({{q("Name"), q("Cy Eng")}, {q("Data"), q("i080001012024\r\nq170001012024\r\n")}});

    for (OutputKind output : {OutputKind::Html, OutputKind::Table}) {
        prompter.clear();
        // The faulty employee stands between two valid ones, and page and table output must both
        // give the same single message.
        ReportRequest request = Request({"Diaz, Bo  ", "Eng, Cy ", "Cole, Ann B "});
        request.output = output;
        ReportContext context = Context();
        EXPECT_FALSE(GeneratePayrollReport(request, context));
        EXPECT_EQ(prompter.messages(),
                  QStringList{
                      q("Report engine found an error in Eng, Cy 's file\nLine [q170001012024] must start with "
                        "the letter \"i\" or \"o\"!\n\nGo to EDIT, ADMINISTRATIVE OPTIONS, MANUAL EDIT to fix line.")});
    }
    EXPECT_FALSE(QFile::exists(reportPage()));
    EXPECT_TRUE(shell.calls.isEmpty());
    // The table from the earlier run still holds exactly the rows it had before.
    EXPECT_EQ(TableRows(q("reportData.DB")), before);
    // Closed on the way out: the export tool or the next run can have it.
    Table table(main.EmployeesDir + q("/reportData.DB"));
    EXPECT_NO_THROW(table.Open(Table::OpenMode::Exclusive));
}

TEST_F(PayrollReports, AnEmployeeIsFoundOnlyByHisWholeName)
{
    // Removing the first employee leaves only the one whose name begins the same way; the entry
    // must not match that record.
    main.employees.Locate(q("Name"), q("Ann B Cole"));
    main.employees.Delete();
    for (auto generate : {GeneratePayrollReport, GenerateSummaryPayrollReport}) {
        prompter.clear();
        ReportRequest request = Request({"Diaz, Bo  ", "Cole, Ann B "});
        ReportContext context = Context();
        EXPECT_FALSE(generate(request, context));
        // The entry's own trailing space plus the space of the message gives the double space.
        EXPECT_EQ(prompter.messages(), QStringList{q("Cole, Ann B  was not found in database!")});
    }
    EXPECT_FALSE(QFile::exists(reportPage()));
}

TEST_F(PayrollReports, EmployeesOfTheSameNameStayApart)
{
    // Two records with the same name, told apart only by record id: one has a one-hour shift, the
    // other a two-hour shift.
    AddEmployee({{q("Name"), q("Jo  Smith")}, {q("Data"), q("i080001012024\r\no090001012024\r\n")}});
    const qint64 first = main.employees.RecordId();
    AddEmployee({{q("Name"), q("Jo  Smith")}, {q("Data"), q("i080001012024\r\no100001012024\r\n")}});
    const qint64 second = main.employees.RecordId();
    ReportRequest request = Request({});
    // Each entry gives the listed name, the stored name and the record id, so each record is found
    // by its id.
    request.entries = {{q("Smith, Jo  "), q("Jo  Smith"), first}, {q("Smith, Jo  "), q("Jo  Smith"), second}};
    request.output = OutputKind::Table;
    ReportContext context = Context();
    ASSERT_TRUE(GenerateSummaryPayrollReport(request, context));
    const std::vector<QStringList> rows = TableRows(q("reportDataS.DB"));
    // Rows 0 to 5 are the header without department or rounding. Row 6 is the first record, row 7
    // a blank and row 8 the second record.
    EXPECT_EQ(rows[6].at(6), q("01:00"));
    EXPECT_EQ(rows[8].at(6), q("02:00"));
}

TEST_F(PayrollReports, AWageThatIsNotANumberEndsTheRunWithTheTableClosed)
{
    // A wage that is not a number throws ConvertError out of the generator. The table must still
    // be closed afterwards.
    AddEmployee(
        {{q("Name"), q("Cy Eng")}, {q("Wage"), q("twelve")}, {q("Data"), q("i080001012024\r\no170001012024\r\n")}});
    ReportRequest request = Request({"Eng, Cy "});
    request.grossPay = true;
    request.output = OutputKind::Table;
    ReportContext context = Context();
    EXPECT_THROW(GeneratePayrollReport(request, context), ConvertError);
    EXPECT_TRUE(shell.calls.isEmpty());
    Table table(main.EmployeesDir + q("/reportData.DB"));
    EXPECT_NO_THROW(table.Open(Table::OpenMode::Exclusive));
}

TEST_F(PayrollReports, TheRangeWindowOfTheFrame)
{
    // The card has blank lines, and an out-punch on 01/02 stands before an in-punch on 01/01.
    AddEmployee({{q("Name"), q("Cy Eng")}, {q("Data"), q("\r\no120001022024\r\n\r\ni080001012024\r\n")}});
    const ReportRequest request = Request({});
    ReportContext context = Context();
    ReportRun run(request, context);
    TimeCardEngine engine;
    int first = -1;
    int last = -1;
    // LookUp selects the employee. OpenRangeWindow then fills first and last with the card lines
    // the range covers, which is 1 and 4 for the first employee's five-line card.
    ASSERT_TRUE(run.LookUp({q("Cole, Ann B "), {}, -1}));
    EXPECT_TRUE(run.OpenRangeWindow(engine, first, last));
    EXPECT_EQ(std::pair(first, last), std::pair(1, 4));
    ASSERT_TRUE(run.LookUp({q("Eng, Cy "), {}, -1}));
    // The card whose lines are out of order fails the window and shows the lines-out-of-order
    // message.
    EXPECT_FALSE(run.OpenRangeWindow(engine, first, last));
    EXPECT_EQ(prompter.messages(), QStringList{q("Error in file.  Report engine shows a clock in date\nat a later time "
                                                 "than a clock out date!")});
}

TEST_F(PayrollReports, ProgressAfterEachEmployee)
{
    ReportRequest request = Request({"Cole, Ann B ", "Diaz, Bo  "});
    ReportContext context = Context();
    QStringList steps;
    // Called after each employee with the number done so far and the total.
    context.progress = [&](int done, int total) { steps << QString::number(done) + u'/' + QString::number(total); };
    ASSERT_TRUE(GenerateSummaryPayrollReport(request, context));
    EXPECT_EQ(steps, (QStringList{q("1/2"), q("2/2")}));
}

} // namespace
