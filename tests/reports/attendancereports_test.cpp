/*
 * Tests the overtime, absence and vacation/sick reports from stored employee cards to written
 * output. Each test stores employees through the fixture, sets report settings on main, builds a
 * ReportRequest and runs one Generate function with a fresh ReportContext. Output is read back in
 * one of two ways: as the HTML page in the employees folder, compared character for character once
 * the expected text's line ends become CRLF, or as the rows of the named table file when the
 * request asks for table output. The shell and prompter records show whether the result was opened
 * and which messages were shown. Settings on main persist from one loop case to the next, so each
 * case sets every setting it depends on.
 */
#include "platform/error.h"
#include "reportfixture.h"
#include "reports/attendancereports.h"
#include "reports/listname.h"

#include <QFile>
#include <QFileInfo>

using namespace kestrum;
using namespace kestrum::testing;

namespace {

// Converts a UTF-8 literal to QString; the helpers and tests use it for every literal they compare
// with report output.
QString q(const char* text) { return QString::fromUtf8(text); }

// A page as written: the expected text is given with "\n" line ends.
QString page(const QString& text)
{
    QString crlf = text;
    // replace works in place on the local copy, so the caller's text keeps its "\n" ends; "a\nb\n"
    // becomes "a\r\nb\r\n".
    return crlf.replace(u'\n', q("\r\n"));
}

// The lines every page starts with, to the character set.
QString headStart(const char* writer)
{
    // The writer text is inserted unchanged between "Kestrum " and the dashes, so the trailing
    // space in the vacation page's writer shows up in that line. The result still has "\n" ends
    // and must go through page() before it is compared.
    return q("<HTML><HEAD>\n<!--------------------------------------------->\n<!--Written by: Kestrum ") + q(writer) +
           q("--------->\n<!--------------------------------------------->\n<TITLE>Generated with Kestrum</TITLE>\n"
             "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=utf-8\">\n");
}

// Reads a written page back as UTF-8. A file that cannot be opened records a failure naming the
// path but lets the test go on; the text read is then empty, so the comparison that follows fails
// as well.
QString fileText(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QString::fromUtf8(file.readAll());
}

// A card line of each day from `first` on, in at `in` and out at `out`.
QString days(QDate first, int count, const char* in, const char* out)
{
    QString lines;
    // With count 5 from Monday 01/01/2024 this covers Monday to Friday; a count of 0 gives an
    // empty card.
    for (int i = 0; i < count; ++i) {
        const QDate d = first.addDays(i);
        // Dates are written as month, day and four-digit year, so 01/08/2024 becomes 01082024.
        const QString date = d.toString(q("MMddyyyy"));
        // Each day gives an in line and then an out line on the same date, both ending in CRLF:
        // days(Jan 1, 1, "0800", "1700") gives "i080001012024\r\no170001012024\r\n". A punch past
        // midnight cannot be written this way, which is why the night shift cases use lines().
        lines += u'i' + q(in) + date + q("\r\n") + u'o' + q(out) + date + q("\r\n");
    }
    return lines;
}

// Writes each given card line with a CRLF after it, in the order given. Out-of-order dates,
// malformed lines and an empty string (a bare CRLF) therefore reach the report exactly as listed.
QString lines(std::initializer_list<const char*> card)
{
    QString text;
    for (const char* line : card)
        text += q(line) + q("\r\n");
    return text;
}

// One segment per weekday in the order M, T, W, H, F, S, U, each with a start and an end time;
// NNNN-NNNN marks a day without a shift. That is why the Saturday 01/06 punches of the "a day off"
// case produce no absence. Weekdays here run from 08:00 to 17:00.
const QString daySchedule = q("M0800-1700T0800-1700W0800-1700H0800-1700F0800-1700SNNNN-NNNNUNNNN-NNNN");
// Shifts run from 22:00 to 06:00, so each shift ends on the next date. The absence cases that use
// this schedule test out-punches made after midnight, including the Sunday shift that begins
// before the range.
const QString nightSchedule = q("M2200-0600T2200-0600W2200-0600H2200-0600F2200-0600SNNNN-NNNNU2200-0600");

// Adds request building and result reading on top of ReportFixture. Its main settings,
// AddEmployee, Context, TableRows, shell and prompter are used by every test here.
class AttendanceReports : public ReportFixture {
protected:
    // Jan 1 2024 is a Monday.
    ReportRequest Request(QStringList names, QDate from = QDate(2024, 1, 1), QDate to = QDate(2024, 1, 7))
    {
        // The default dates cover one Monday-to-Sunday week, 01/01/2024 to 01/07/2024.
        ReportRequest request;
        for (const QString& name : names)
            request.entries.append({ToListName(name), name, -1});
        // The dates are passed in the order given, even reversed, as the backwards overtime case
        // does.
        request.range = ReportRange::FromDates(from, to);
        // Pages show this caption as "* All hours rounded nearest 15 mins" and tables as "*
        // rounded nearest 15 mins", with the rounding minutes taken from main.
        request.roundingCaption = q("rounded nearest");
        return request;
    }

    // Runs a report into its table and gives the rows.
    std::vector<QStringList> TableOf(bool (*generate)(const ReportRequest&, ReportContext&), ReportRequest request,
                                     const char* table)
    {
        // request is a copy, so forcing table output here leaves the caller's request unchanged.
        request.output = OutputKind::Table;
        ReportContext context = Context();
        // A false result records a failure, but the rows are still read so that the caller's size
        // checks can name the case.
        EXPECT_TRUE(generate(request, context));
        // The rows of the named table file come back in the order written; spacer rows hold " " in
        // their first cell.
        return TableRows(q(table));
    }

    // Reads a page by file name from the employees folder; the name takes no leading slash.
    QString Page(const char* file) const { return fileText(main.EmployeesDir + u'/' + q(file)); }
};

// ---- overtime

TEST_F(AttendanceReports, OvertimeOfOneEmployee)
{
    // These are the Mondays of the first three weeks of 2024. With basis "40" each week's hours
    // are totalled on their own.
    const QDate mon1(2024, 1, 1), mon2(2024, 1, 8), mon3(2024, 1, 15);
    // One overtime scenario. The fields after data default to no vacation or sick lines, no break,
    // no rounding and minute format, so each entry lists only what differs.
    struct Case {
        const char* name;
        const char* basis;
        QDate from;
        QDate to;
        QString data;
        const char* vacSic = "";
        const char* breakMinutes = ""; // auto-subtract on with these minutes
        int rounding = 0;
        bool hundredths = false;
        const char* overtime = "";
    };
    // Basis "40" means weekly hours and "8" daily hours. In the first case, five days of 08:00 to
    // 16:12 are 8:12 each, 41:00 for the week, so 1:00 over. In the later-week vacation case, week
    // two is 5 × 7:40 = 38:20; adding the 8:00 of vacation would make 46:20, yet the total stays
    // 1:00. On the daily vacation day, 9:00 worked plus 2:00 of vacation still gives only 1:00.
    const Case cases[] = {
        {"weekly: 41 hours in 7 days", "40", mon1, QDate(2024, 1, 7), days(mon1, 5, "0800", "1612")},
        {"weekly: 50 then 33:20 hours in 14 days", "40", mon1, QDate(2024, 1, 14),
         days(mon1, 5, "0800", "1800") + days(mon2, 5, "0800", "1440")},
        {"weekly: vacation in a later week never takes back overtime already earned", "40", mon1,
         QDate(2024, 1, 14), days(mon1, 5, "0800", "1612") + days(mon2, 5, "0800", "1540"), "v080001102024"},
        {"weekly: a week without punches does not shift the weeks after it", "40", mon1, QDate(2024, 1, 21),
         days(mon1, 5, "0800", "1612") + days(mon3, 5, "0800", "1620")},
        {"weekly: the same range picked backwards", "40", QDate(2024, 1, 7), mon1, days(mon1, 5, "0800", "1612")},
        {"weekly: 8 days are not whole weeks", "40", mon1, mon2, days(mon1, 5, "0800", "1612")},
        {"daily: 9:30 less a 30 minute break", "8", mon1, mon1, days(mon1, 1, "0800", "1730"), "", "30"},
        {"daily: 9:30 without a break", "8", mon1, mon1, days(mon1, 1, "0800", "1730")},
        {"daily: vacation never becomes overtime", "8", mon1, mon1, days(mon1, 1, "0800", "1700"), "v020001012024"},
        {"daily: two days with a week of no punches between", "8", mon1, QDate(2024, 1, 14),
         days(mon1, 1, "0800", "1730") + days(QDate(2024, 1, 9), 1, "0800", "1800")},
        {"daily: night shifts are days of their own", "8", mon1, QDate(2024, 1, 7),
         lines({"i220001012024", "o070001022024", "i220001022024", "o070001032024"})},
        {"daily: an out-punch that opens the range counts from midnight", "8", mon1, mon1,
         lines({"i200012312023", "o100001012024"})},
        {"daily: a single out-punch in the range counts from midnight too", "8", mon1, QDate(2024, 1, 7),
         lines({"i140012312023", "o093001012024"})},
        {"daily: each pair is rounded first", "8", mon1, mon1, days(mon1, 1, "0800", "1607"), "", "", 15},
        {"daily: unrounded", "8", mon1, mon1, days(mon1, 1, "0800", "1607")},
        {"daily: hundredths", "8", mon1, mon1, days(mon1, 1, "0800", "1730"), "", "", 0, true},
        {"no lines in the range", "8", mon2, mon2, days(mon1, 1, "0800", "1730")},
    };
    // Parallel to cases by index. 50:00 then 33:20 gives 10:00 + 0. 41:00, an empty week, then 5 ×
    // 8:20 = 41:40 gives 1:00 + 1:40 = 2:40. 20:00 on 12/31 to 10:00 on 01/01 counts only the 10
    // hours from midnight, 2:00. 8:07 rounds to 8:00 at 15 minutes, giving 00:00, but gives 0:07
    // unrounded. 9:30 in hundredths is 01.50. The 8-day range gives N/A.
    const char* expected[] = {"01:00", "10:00", "01:00", "02:40", "01:00", "N/A",   "01:00", "01:30", "01:00",
                              "03:30", "02:00", "02:00", "01:30", "00:00", "00:07", "01.50", "00:00"};
    // Keeps the two arrays the same length so no case reads past the end of expected.
    ASSERT_EQ(std::size(cases), std::size(expected));

    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Each case gets a new employee named Emp<i> Case, so no case sees the punches of an
        // earlier one.
        const QString name = q("Emp") + QString::number(i) + q(" Case");
        AddEmployee({{q("Name"), name}, {q("Data"), c.data}, {q("VacSic"), q(c.vacSic)}});
        // These three settings live on main and carry over to the next case, so every case sets
        // all of them.
        main.OvertimeBasis = q(c.basis);
        main.Reporting.RoundingMinutes = c.rounding;
        main.Reporting.HourFormat = c.hundredths ? timecard::HourFormat::Hundredths : timecard::HourFormat::Minutes;
        ReportRequest request = Request({name}, c.from, c.to);
        // The break applies only when breakMinutes is non-empty, which is tested through its first
        // character; its text is passed on as the minutes.
        request.breakOn = *c.breakMinutes;
        request.breakText = q(c.breakMinutes);
        const std::vector<QStringList> rows = TableOf(GenerateOvertimeReport, request, "reportDataOT.DB");
        ASSERT_GE(rows.size(), 3u) << c.name;
        // With one employee the table ends with the employee row, a spacer row and the total row,
        // as in the two-week table below. Column 0 holds the list name and column 2 the overtime.
        const QStringList& row = rows[rows.size() - 3];
        EXPECT_EQ(row.at(0), ToListName(name)) << c.name;
        EXPECT_EQ(row.at(2), q(expected[i])) << c.name;
        // The total row counts an N/A employee as 00:00, the same company total the 8-day page
        // shows.
        EXPECT_EQ(rows.back().at(2), q(expected[i]) == u"N/A" ? q("00:00") : q(expected[i])) << c.name;
    }
}

TEST_F(AttendanceReports, OvertimePageWhenWeeksCannotBeShown)
{
    // Ann works 50 hours in the first week, but the range 01/01 to 01/08 is 8 days, not whole
    // weeks. Both employees therefore get N/A and the company total is 00:00.
    AddEmployee({{q("Name"), q("Ann B Cole")}, {q("SSN"), q("123-45-6789")}, {q("Data"), days({2024, 1, 1}, 5, "0800", "1800")}});
    // The double space leaves the middle name empty; the list form keeps both spaces, as in "Diaz,
    // Bo  ".
    AddEmployee({{q("Name"), q("Bo  Diaz")}});
    main.OvertimeBasis = q("40");
    main.Reporting.RoundingMinutes = 15;
    ReportRequest request = Request({q("Ann B Cole"), q("Bo  Diaz")}, {2024, 1, 1}, {2024, 1, 8});
    // showSsn adds the SSN column; Bo has no SSN field, so his cell is written empty.
    request.showSsn = true;
    // The angle brackets here, and the & and brackets in the company name, must appear escaped in
    // the page, for example &lt;1&gt;.
    request.departmentTitle = q("Shop <1>");
    ReportContext context = Context();
    ASSERT_TRUE(GenerateOvertimeReport(request, context));

    // Below the rows, the page notes that weekly overtime cannot be shown and still prints a
    // company total of 00:00.
    const QString expected = page(headStart("-Orlanex, Inc.") + q(R"html(<BODY><CENTER>
<TABLE WIDTH="60%" BORDER="0">
<TR BGCOLOR="FFFFFF" HEIGHT="15"><TD ALIGN="CENTER"COLSPAN="3"><FONT COLOR="#000000" SIZE="4"><B>Acme &amp; Sons &lt;East&gt;</B></FONT></TD></TR>
<TR BGCOLOR="FFFFFF" HEIGHT="15"><TD ALIGN="CENTER"COLSPAN="3"><FONT COLOR="#000000" SIZE="3"><B>Shop &lt;1&gt;</B></FONT></TD></TR>
<TR BGCOLOR="FFFFFF" HEIGHT="15"><TD ALIGN="CENTER"COLSPAN="3"><FONT COLOR="#000000" SIZE="3"><B>Overtime Report</B></FONT></TD></TR>
<TR BGCOLOR="FFFFFF" HEIGHT="15"><TD ALIGN="CENTER"COLSPAN="3">
<FONT COLOR="#000000" SIZE="3"><B>[ 01/01/2024 to 01/08/2024 ]</B></FONT></TD></TR>
<TR BGCOLOR="FFFFFF" HEIGHT="15"><TD ALIGN="CENTER" COLSPAN="3">
<FONT COLOR="#000000" SIZE="3">* All hours rounded nearest 15 mins</FONT></TD></TR>
<TR HEIGHT="30"><TD COLSPAN="3">&nbsp;</TD></TR>
<TR><TD ALIGN="LEFT" VALIGN="TOP" WIDTH="200"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>Name</B></FONT></TD>
<TD ALIGN="LEFT" VALIGN="TOP" WIDTH="200"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>SSN</B></FONT></TD>
<TD ALIGN="RIGHT" VALIGN="TOP"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>Overtime</B></FONT></TD></TR>
<TR HEIGHT="25"><TD COLSPAN="3"><HR COLOR="#000000"></TD></TR></TABLE></CENTER>
<CENTER>
<TABLE WIDTH="60%" BORDER="0" BORDERCOLOR="#000000"CELLPADDING="0" CELLSPACING="0" VALIGN="TOP">
<TR HEIGHT="15"><TD></TD></TR>
<TR BGCOLOR="#FFFFFF" VALIGN="TOP">
<TD ALIGN="LEFT" VALIGN="TOP" WIDTH="200"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2">Cole, Ann B </FONT></TD>
<TD ALIGN="LEFT" VALIGN="TOP" WIDTH="200"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2">123-45-6789</FONT></TD>
<TD ALIGN="RIGHT"><FONT FACE="Tahoma" COLOR="#000000" SIZE="2"><B>N/A</B></FONT></TD></TR>
<TR HEIGHT="100%"><TD COLSPAN="3"></TD></TR>
<TR BGCOLOR="#FFFFFF" VALIGN="TOP">
<TD ALIGN="LEFT" VALIGN="TOP" WIDTH="200"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2">Diaz, Bo  </FONT></TD>
<TD ALIGN="LEFT" VALIGN="TOP" WIDTH="200"></TD>
<TD ALIGN="RIGHT"><FONT FACE="Tahoma" COLOR="#000000" SIZE="2"><B>N/A</B></FONT></TD></TR>
<TR HEIGHT="100%"><TD COLSPAN="3"></TD></TR>
<TR HEIGHT="25"><TD></TD></TR>
<TR><TD COLSPAN="3"><HR COLOR="#000000"></TD></TR></TABLE></CENTER>
<TABLE WIDTH="100%" BORDER="0">
<TR BGCOLOR="FFFFFF" HEIGHT="15"><TD ALIGN="CENTER">
<FONT COLOR="#000000" SIZE="3"><i>(Overtime can not be displayed unless reporting in weekly increments.)</i></FONT></TD></TR>
<TR BGCOLOR="FFFFFF" HEIGHT="35"><TD ALIGN="CENTER"><FONT COLOR="#000000" SIZE="3"><B>Total Company Overtime = 00:00</B></FONT></TD></TR></TABLE>
</BODY>
</HTML>
)html"));
    // The page is always written under this fixed name in the employees folder.
    const QString path = main.EmployeesDir + q("/otReport.html");
    EXPECT_EQ(fileText(path), expected);
    // Only read and write for the owner and the current user are expected; group and other users
    // get no access.
    EXPECT_EQ(QFileInfo(path).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    // A page run opens the written file through the shell exactly once and shows no prompt.
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0].target, path);
    EXPECT_TRUE(prompter.records().isEmpty());
}

TEST_F(AttendanceReports, OvertimeTableOverTwoWeeks)
{
    // Ann works 5 × 10:00 = 50:00 in week one, 10:00 over, and 5 × 6:40 = 33:20 in week two,
    // nothing over.
    AddEmployee({{q("Name"), q("Ann B Cole")},
                 {q("SSN"), q("123-45-6789")},
                 {q("Data"), days({2024, 1, 1}, 5, "0800", "1800") + days({2024, 1, 8}, 5, "0800", "1440")}});
    // Bo works only in week two, 07:00 to 16:00 five times, 45:00, so 5:00 over. The company total
    // is 10:00 + 5:00 = 15:00.
    AddEmployee({{q("Name"), q("Bo  Diaz")}, {q("Data"), days({2024, 1, 8}, 5, "0700", "1600")}});
    main.OvertimeBasis = q("40");
    main.Reporting.RoundingMinutes = 15;
    ReportRequest request = Request({q("Ann B Cole"), q("Bo  Diaz")}, {2024, 1, 1}, {2024, 1, 14});
    request.showSsn = true;
    // Table cells are not HTML-escaped and the caption drops "All hours". The total row leaves its
    // name cell empty and puts "Total" in the middle column.
    const std::vector<QStringList> expected = {
        {q(" "), q(""), q("")},
        {q("Acme & Sons <East>"), q(""), q("")},
        {q("Overtime Report"), q(""), q("")},
        {q("[ 01/01/2024 to 01/14/2024 ]"), q(""), q("")},
        {q("* rounded nearest 15 mins"), q(""), q("")},
        {q(" "), q(""), q("")},
        {q(" "), q(""), q("")},
        {q("Cole, Ann B "), q("123-45-6789"), q("10:00")},
        {q("Diaz, Bo  "), q(""), q("05:00")},
        {q(" "), q(""), q("")},
        {q(""), q("Total"), q("15:00")},
    };
    EXPECT_EQ(TableOf(GenerateOvertimeReport, request, "reportDataOT.DB"), expected);
    ASSERT_EQ(shell.calls.size(), 1);
    // For table output the shell receives the table file as an argument rather than as a page
    // target.
    EXPECT_EQ(shell.calls[0].arguments, QStringList{main.EmployeesDir + q("/reportDataOT.DB")});
}

// ---- absence

TEST_F(AttendanceReports, AbsencesOfOneEmployee)
{
    // One absence scenario. rows lists the expected absence rows in order, and total is the
    // employee's total, which the company total must equal when there is one employee.
    struct Case {
        const char* name;
        QString schedule;
        QString data;
        QStringList rows; // weekday | date | action | scheduled | actual | hours
        const char* total;
        bool hundredths = false;
    };
    // Lateness is measured from the scheduled time: in at 8:15 against 8:00 is 00:15, or 00.25 in
    // hundredths. Leaving the night shift at 23:00 on its first date is 7:00 early against 6:00;
    // with 0:30 late in, that makes 7:30. An out at 5:00 on 01/02 belongs to the Monday shift, so
    // its row shows Monday with that date.
    const Case cases[] = {
        {"a late in-punch", daySchedule, lines({"i081501012024", "o170001012024"}),
         {q("Monday|01/01/2024|In|8:00 AM|8:15 AM|00:15")}, "00:15"},
        {"in hundredths", daySchedule, lines({"i081501012024", "o170001012024"}),
         {q("Monday|01/01/2024|In|8:00 AM|8:15 AM|00.25")}, "00.25", true},
        {"on time", daySchedule, lines({"i080001012024", "o170001012024"}), {}, "00:00"},
        {"only the first in and the last out of a date count", daySchedule,
         lines({"i082001012024", "o120001012024", "i131001012024", "o163001012024"}),
         {q("Monday|01/01/2024|In|8:00 AM|8:20 AM|00:20"), q("Monday|01/01/2024|Out|5:00 PM|4:30 PM|00:30")},
         "00:50"},
        {"a day off", daySchedule, lines({"i100001062024", "o110001062024"}), {}, "00:00"},
        {"ten hours late", daySchedule, lines({"i180501012024", "o190001012024"}),
         {q("Monday|01/01/2024|In|8:00 AM|6:05 PM|10:05")}, "10:05"},
        {"a night shift left before midnight", nightSchedule, lines({"i223001012024", "o230001012024"}),
         {q("Monday|01/01/2024|In|10:00 PM|10:30 PM|00:30"), q("Monday|01/01/2024|Out|6:00 AM|11:00 PM|07:00")},
         "07:30"},
        {"a night shift left before midnight, in hundredths", nightSchedule,
         lines({"i223001012024", "o230001012024"}),
         {q("Monday|01/01/2024|In|10:00 PM|10:30 PM|00.50"), q("Monday|01/01/2024|Out|6:00 AM|11:00 PM|07.00")},
         "07.50", true},
        {"a night shift left early in the morning", nightSchedule,
         lines({"i220001012024", "o050001022024", "i220001032024", "o060001042024"}),
         {q("Monday|01/02/2024|Out|6:00 AM|5:00 AM|01:00")}, "01:00"},
        {"leaving late after a night shift", nightSchedule, lines({"i220001012024", "o070001022024"}), {}, "00:00"},
        {"an out-punch with a later in-punch of its date is not compared", nightSchedule,
         lines({"i220001012024", "o050001022024", "i220001022024", "o060001032024"}), {}, "00:00"},
        {"the in-punch before the range names the shift", nightSchedule, lines({"i220012312023", "o050001012024"}),
         {q("Sunday|01/01/2024|Out|6:00 AM|5:00 AM|01:00")}, "01:00"},
        {"a single punch in the range", daySchedule, lines({"i093001052024"}),
         {q("Friday|01/05/2024|In|8:00 AM|9:30 AM|01:30")}, "01:30"},
        {"an out-punch with no in-punch before it", daySchedule, lines({"o150001052024"}), {}, "00:00"},
        {"no schedule", q(""), lines({"i093001052024", "o150001052024"}), {}, "00:00"},
        {"nothing in the range", daySchedule, lines({"i093001082024", "o150001082024"}), {}, "00:00"},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        // Each case gets a new employee, so each card is read on its own.
        const QString name = q("Emp") + QString::number(i) + q(" Case");
        AddEmployee({{q("Name"), name}, {q("Data"), c.data}, {q("Schedule"), c.schedule}});
        // HourFormat persists on main, so every case sets it.
        main.Reporting.HourFormat = c.hundredths ? timecard::HourFormat::Hundredths : timecard::HourFormat::Minutes;
        // Request() defaults to the week 01/01 to 01/07, so the 01/08 punches of the last case
        // fall outside it.
        const std::vector<QStringList> rows = TableOf(GenerateAbsenceReport, Request({name}), "reportDataAB.DB");
        // The heading, the name and a blank row, the absences, four rows of the total, the company total.
        ASSERT_GE(rows.size(), 13u) << c.name;
        QStringList found;
        // Row 8 is the first absence row, because with no SSN stored the name is followed directly
        // by the blank row. Column 5, the notes, is left out of the joined text, which then ends
        // with the hours.
        for (size_t r = 8; r < rows.size() - 5; ++r)
            found << rows[r].mid(0, 5).join(u'|') + u'|' + rows[r].at(6);
        EXPECT_EQ(found, c.rows) << c.name;
        // rows.size() - 4 is the employee total row and column 6 holds its hours.
        EXPECT_EQ(rows[rows.size() - 4].at(6), q(c.total)) << c.name;
        EXPECT_EQ(rows.back().at(6), q(c.total)) << c.name;
    }
}

// An employee's head: his name, a bold line for each of `lines` and the rule, then the column heads.
QString blockHead(int span, const char* name, const QStringList& lines, const QString& columnHeads)
{
    const QString n = QString::number(span);
    // Each extra line is a bold cell spanning all span columns.
    const QString line = q("<TR BGCOLOR=\"#FFFFFF\" HEIGHT=\"15\"><TD COLSPAN=\"") + n +
                         q(R"html(" ALIGN="LEFT" VALIGN="TOP"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>)html");
    // Opens a centred table 600 wide with a spacer row, then the name as a bold cell spanning
    // every column.
    QString head = q(R"html(<CENTER>
<TABLE WIDTH="600" BORDER="0" BORDERCOLOR="#FFFFFF"CELLPADDING="0" CELLSPACING="1" VALIGN="TOP">
<TR HEIGHT="25"><TD></TD></TR>
<TR BGCOLOR="#FFFFFF" HEIGHT="15">
<TD COLSPAN=")html") + n + q(R"html(" ALIGN="LEFT" VALIGN="TOP"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>)html") +
                   q(name) + q("</B></FONT></TD>\n</TR>\n");
    for (const QString& text : lines)
        head += line + text + q("</B></FONT></TD></TR>\n");
    // After the rule come the caller's column heads, and this code closes their row with </TR>, so
    // columnHeads must leave its row open. A spacer row follows.
    return head + q("<TR BGCOLOR=\"#FFFFFF\" HEIGHT=\"5\"><TD COLSPAN=\"") + n +
           q(R"html(" ALIGN="CENTER" VALIGN="LEFT"><HR COLOR="BLACK"></TD></TR>
)html") + columnHeads + q("</TR>\n<TR BGCOLOR=\"#FFFFFF\" HEIGHT=\"7\"><TD COLSPAN=\"") + n +
           q(R"html(" ALIGN="CENTER" VALIGN="LEFT">&nbsp</TD></TR>
)html");
}

QString absenceHead(const char* name, const char* ssn)
{
    // Seven columns; the SSN line appears only when ssn is non-empty, as for an employee without
    // one.
    return blockHead(7, name, *ssn ? QStringList{q(ssn)} : QStringList(), q(R"html(<TR HEIGHT="15" BGCOLOR="#FFFFFF" VALIGN="TOP">
<TD ALIGN="LEFT" WIDTH="75"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>Weekday</B></FONT></TD>
<TD ALIGN="CENTER" WIDTH="100"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>Date</B></FONT></TD>
<TD ALIGN="CENTER" WIDTH="50"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>Action</B></FONT></TD>
<TD ALIGN="CENTER" WIDTH="100"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>Scheduled Time</B></FONT></TD>
<TD ALIGN="CENTER" WIDTH="100"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>Actual Time</B></FONT></TD>
<TD ALIGN="CENTER" WIDTH="125"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>Notes</B></FONT></TD>
<TD ALIGN="CENTER" WIDTH="50"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>Hours</B></FONT></TD>
)html"));
}

// Every absence row in the page test falls on Monday 01/01/2024, so the weekday and date are
// fixed. The action is italic, the actual time bold and the notes cell empty.
QString absenceRow(const char* action, const char* scheduled, const char* actual, const char* hours)
{
    const QString open = q(R"html(<TD ALIGN="CENTER" VALIGN="CENTER"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2">)html");
    return q("<TR HEIGHT=\"15\" BGCOLOR=\"#FFFFFF\">\n") +
           q(R"html(<TD ALIGN="LEFT" VALIGN="CENTER"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2">Monday</FONT></TD>)html") +
           u'\n' + open + q("01/01/2024</FONT></TD>\n") + open + q("<i>") + q(action) + q("</i></FONT></TD>\n") + open +
           q(scheduled) + q("</FONT></TD>\n") + open + q("<b>") + q(actual) + q("</b></FONT></TD>\n") + open +
           q("</FONT></TD>\n") + open + q(hours) + q("</FONT></TD>\n</TR>\n");
}

QString employeeTotal(int span, const char* label, const char* align, const char* total)
{
    // The label spans all but the last column and the total sits in the last, so span 7 gives a
    // 6-column label. A spacer row and a rule spanning every column follow.
    return q("<TR HEIGHT=\"25\" BGCOLOR=\"#FFFFFF\" VALIGN=\"BOTTOM\">\n<TD COLSPAN=\"") + QString::number(span - 1) +
           q("\" ALIGN=\"RIGHT\"><FONT FACE=\"Tahoma\" COLOR=\"#000000\" SIZE=\"2\"><B>") + q(label) +
           q("</B></FONT></TD>\n<TD ALIGN=\"") + q(align) +
           q("\"><FONT FACE=\"Tahoma\" COLOR=\"#000000\" SIZE=\"3\"><B>") + q(total) +
           q("</B></FONT></TD>\n</TR>\n<TR HEIGHT=\"25\"><TD></TD></TR>\n") +
           q("<TR BGCOLOR=\"#FFFFFF\" HEIGHT=\"5\"><TD COLSPAN=\"") + QString::number(span) +
           q("\" ALIGN=\"CENTER\" VALIGN=\"LEFT\"><HR COLOR=\"BLACK\"></TD></TR>\n");
}

TEST_F(AttendanceReports, AbsencePage)
{
    // Ann's only day: in at 8:20 against 8:00 is 0:20, and the last out at 16:30 against 17:00 is
    // 0:30, 0:50 in all. The 12:00 and 13:10 punches between them are not compared.
    AddEmployee({{q("Name"), q("Ann B Cole")},
                 {q("SSN"), q("123-45-6789")},
                 {q("Schedule"), daySchedule},
                 {q("Data"), lines({"i082001012024", "o120001012024", "i131001012024", "o163001012024"})}});
    // Bo has a schedule but no punches, so his block has only a head and a 00:00 total.
    AddEmployee({{q("Name"), q("Bo  Diaz")}, {q("Schedule"), daySchedule}});
    ReportRequest request = Request({q("Ann B Cole"), q("Bo  Diaz")});
    request.showSsn = true;
    ReportContext context = Context();
    ASSERT_TRUE(GenerateAbsenceReport(request, context));

    // The company total is the sum of the employee totals, 0:50 + 0:00.
    const QString expected = page(headStart("-Orlanex, Inc.") + q(R"html(<BODY>
<TABLE WIDTH="100%" BORDER="0">
<TR BGCOLOR="FFFFFF" HEIGHT="15"><TD ALIGN="CENTER"><FONT COLOR="#000000" SIZE="4"><B>Acme &amp; Sons &lt;East&gt;</B></FONT></TD></TR>
<TR BGCOLOR="FFFFFF" HEIGHT="15"><TD ALIGN="CENTER"><FONT COLOR="#000000" SIZE="3"><B>Absence Report</B></FONT></TD></TR>
<TR BGCOLOR="FFFFFF" HEIGHT="15"><TD ALIGN="CENTER">
<FONT COLOR="#000000" SIZE="3"><B>[ 01/01/2024 to 01/07/2024 ]</B></FONT></TD></TR></TABLE>
)html") + absenceHead("Cole, Ann B ", "123-45-6789") +
                                    absenceRow("In", "8:00 AM", "8:20 AM", "00:20") +
                                    absenceRow("Out", "5:00 PM", "4:30 PM", "00:30") +
                                    employeeTotal(7, "Total Absence: ", "CENTER", "00:50") +
                                    absenceHead("Diaz, Bo  ", "") +
                                    employeeTotal(7, "Total Absence: ", "CENTER", "00:00") + q(R"html(</TABLE></CENTER>
<TABLE WIDTH="100%" BORDER="0"><TR BGCOLOR="FFFFFF" HEIGHT="35"><TD ALIGN="CENTER">
<FONT COLOR="#000000" SIZE="3"><B>Total Company Absence = 00:50</B></FONT></TD></TR></TABLE>
</BODY>
</HTML>
)html"));
    EXPECT_EQ(Page("absenceReport.html"), expected);
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0].target, main.EmployeesDir + q("/absenceReport.html"));
}

TEST_F(AttendanceReports, AbsenceTableWithTheCompanyTotal)
{
    // Ann: in at 8:45 against 8:00 is 0:45, and the out is on time.
    AddEmployee({{q("Name"), q("Ann B Cole")},
                 {q("SSN"), q("123-45-6789")},
                 {q("Schedule"), daySchedule},
                 {q("Data"), lines({"i084501012024", "o170001012024"})}});
    // Bo: Tuesday's night shift starts at 22:30, 0:30 late; the 06:00 out on 01/03 matches the
    // schedule and gives no row.
    AddEmployee({{q("Name"), q("Bo  Diaz")},
                 {q("Schedule"), nightSchedule},
                 {q("Data"), lines({"i223001022024", "o060001032024"})}});
    ReportRequest request = Request({q("Ann B Cole"), q("Bo  Diaz")});
    request.showSsn = true;
    const QString b = q(" ");
    const QString e;
    // In the table the SSN is its own row right after the name, and Bo, who has none, goes
    // straight to the spacer. The company total is 0:45 + 0:30 = 1:15.
    const std::vector<QStringList> expected = {
        {b, e, e, e, e, e, e},
        {q("Acme & Sons <East>"), e, e, e, e, e, e},
        {q("Absence Report"), e, e, e, e, e, e},
        {q("[ 01/01/2024 to 01/07/2024 ]"), e, e, e, e, e, e},
        {b, e, e, e, e, e, e},
        {b, e, e, e, e, e, e},
        {q("Cole, Ann B "), e, e, e, e, e, e},
        {q("123-45-6789"), e, e, e, e, e, e},
        {b, e, e, e, e, e, e},
        {q("Monday"), q("01/01/2024"), q("In"), q("8:00 AM"), q("8:45 AM"), e, q("00:45")},
        {b, e, e, e, e, e, e},
        {b, e, e, e, e, q("Total"), q("00:45")},
        {b, e, e, e, e, e, e},
        {b, e, e, e, e, e, e},
        {q("Diaz, Bo  "), e, e, e, e, e, e},
        {b, e, e, e, e, e, e},
        {q("Tuesday"), q("01/02/2024"), q("In"), q("10:00 PM"), q("10:30 PM"), e, q("00:30")},
        {b, e, e, e, e, e, e},
        {b, e, e, e, e, q("Total"), q("00:30")},
        {b, e, e, e, e, e, e},
        {b, e, e, e, e, e, e},
        {b, e, e, e, e, q("Total Company"), q("01:15")},
    };
    EXPECT_EQ(TableOf(GenerateAbsenceReport, request, "reportDataAB.DB"), expected);
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0].arguments, QStringList{main.EmployeesDir + q("/reportDataAB.DB")});
}

// ---- vacation/sick

class VacationSick : public AttendanceReports {
protected:
    // Both employees exist before each VacationSick test. Ann's 01/03 entry starts with a capital
    // V and still reports as Vacation. Her 01/05 entry after the empty line lies inside the range,
    // yet it appears in no expected row.
    VacationSick()
    {
        // One day before the range, its first and last days, one day after; an empty line ends the list.
        AddEmployee({{q("Name"), q("Ann B Cole")},
                     {q("SSN"), q("123-45-6789")},
                     {q("Vacation"), q("12030")},
                     {q("Sick"), q("000")},
                     {q("VacSic"), lines({"v083012312023", "v083001012024", "V044501032024", "s033001072024",
                                          "v010001082024", "", "v020001052024"})}});
        // Bo has balances but no entries, so his block shows only the balances and a zero total.
        // Balances show their last two digits as minutes: 4000 as 40:00, 1205 as 12:05, and Ann's
        // 12030 as 120:30.
        AddEmployee({{q("Name"), q("Bo  Diaz")}, {q("Vacation"), q("4000")}, {q("Sick"), q("1205")}});
    }
};

QString vacationHead(const char* name, const char* ssn, const char* vacation, const char* sick)
{
    // Four columns; the SSN line is optional, and the two balance lines always follow it.
    QStringList lines;
    if (*ssn)
        lines << q(ssn);
    lines << q("Vacation Time = ") + q(vacation) << q("Sick Time = ") + q(sick);
    return blockHead(4, name, lines, q(R"html(<TR HEIGHT="15" BGCOLOR="#FFFFFF" VALIGN="TOP">
<TD ALIGN="LEFT" WIDTH="75"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>Weekday</B></FONT></TD>
<TD ALIGN="CENTER" WIDTH="100"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>Date</B></FONT></TD>
<TD ALIGN="CENTER" WIDTH="100"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>Type</B></FONT></TD>
<TD ALIGN="RIGHT"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2"><B>Amount</B></FONT></TD>
)html"));
}

QString vacationRow(const char* weekday, const char* date, const char* type, const char* amount)
{
    // Weekday left, date and type centred, amount right, matching the four column heads.
    const QString tail = q("</FONT></TD>\n");
    const QString font = q(R"html( VALIGN="CENTER"><FONT FACE="ARIAL" COLOR="#000000" SIZE="2">)html");
    return q("<TR HEIGHT=\"15\" BGCOLOR=\"#FFFFFF\">\n") + q("<TD ALIGN=\"LEFT\"") + font + q(weekday) + tail +
           q("<TD ALIGN=\"CENTER\"") + font + q(date) + tail + q("<TD ALIGN=\"CENTER\"") + font + q(type) + tail +
           q("<TD ALIGN=\"RIGHT\"") + font + q(amount) + tail + q("</TR>\n");
}

TEST_F(VacationSick, Page)
{
    ReportRequest request = Request({q("Ann B Cole"), q("Bo  Diaz")});
    request.showSsn = true;
    request.departmentTitle = q("All Departments");
    ReportContext context = Context();
    ASSERT_TRUE(GenerateVacationSickReport(request, context));

    // Each block stays open: the page has no closing lines.
    const QString expected = page(headStart("www.kestrum.example ") + q(R"html(<BODY>
<TABLE WIDTH="100%" BORDER="0">
<TR BGCOLOR="FFFFFF" HEIGHT="15"><TD ALIGN="CENTER"><FONT COLOR="#000000" SIZE="4"><B>Acme &amp; Sons &lt;East&gt;</B></FONT></TD></TR>
<TR BGCOLOR="FFFFFF" HEIGHT="15"><TD ALIGN="CENTER"><FONT COLOR="#000000" SIZE="3"><B>All Departments</B></FONT></TD></TR>
<TR BGCOLOR="FFFFFF" HEIGHT="15"><TD ALIGN="CENTER"><FONT COLOR="#000000" SIZE="3"><B>Vacation/Sick Time Report</B></FONT></TD></TR>
<TR BGCOLOR="FFFFFF" HEIGHT="15"><TD ALIGN="CENTER">
<FONT COLOR="#000000" SIZE="3"><B>[ 01/01/2024 to 01/07/2024 ]</B></FONT></TD></TR></TABLE>
)html") + vacationHead("Cole, Ann B ", "123-45-6789", "120:30", "0:00") +
                                    vacationRow("Monday", "01/01/2024", "Vacation", "08:30") +
                                    vacationRow("Wednesday", "01/03/2024", "Vacation", "04:45") +
                                    vacationRow("Sunday", "01/07/2024", "Sick", "03:30") +
                                    employeeTotal(4, "Total Time Used: ", "RIGHT", "16:45") +
                                    vacationHead("Diaz, Bo  ", "", "40:00", "12:05") +
                                    employeeTotal(4, "Total Time Used: ", "RIGHT", "00:00"));
    EXPECT_EQ(Page("vacReport.html"), expected);
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0].target, main.EmployeesDir + q("/vacReport.html"));
}

TEST_F(VacationSick, TableInHundredths)
{
    // Only the used amounts switch to hundredths, 4:45 becoming 04.75 and the sum 16.75; the
    // balance lines keep hours and minutes.
    main.Reporting.HourFormat = timecard::HourFormat::Hundredths;
    ReportRequest request = Request({q("Ann B Cole"), q("Bo  Diaz")});
    request.showSsn = true;
    const QString b = q(" ");
    const QString e;
    // The table labels balances with ":" where the page uses " =". Where Ann has spacer, entry
    // rows and spacer, Bo has just two spacer rows.
    const std::vector<QStringList> expected = {
        {b, e, e, e},
        {q("Acme & Sons <East>"), e, e, e},
        {q("Vacation/Sick Time Report"), e, e, e},
        {q("[ 01/01/2024 to 01/07/2024 ]"), e, e, e},
        {b, e, e, e},
        {b, e, e, e},
        {q("Cole, Ann B "), e, e, e},
        {q("123-45-6789"), e, e, e},
        {q("Vacation Time: 120:30"), e, e, e},
        {q("Sick Time: 0:00"), e, e, e},
        {b, e, e, e},
        {q("Monday"), q("01/01/2024"), q("Vacation"), q("08.50")},
        {q("Wednesday"), q("01/03/2024"), q("Vacation"), q("04.75")},
        {q("Sunday"), q("01/07/2024"), q("Sick"), q("03.50")},
        {b, e, e, e},
        {b, e, q("Total"), q("16.75")},
        {b, e, e, e},
        {b, e, e, e},
        {q("Diaz, Bo  "), e, e, e},
        {q("Vacation Time: 40:00"), e, e, e},
        {q("Sick Time: 12:05"), e, e, e},
        {b, e, e, e},
        {b, e, e, e},
        {b, e, q("Total"), q("00.00")},
        {b, e, e, e},
        {b, e, e, e},
    };
    EXPECT_EQ(TableOf(GenerateVacationSickReport, request, "reportDataVS.DB"), expected);
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0].arguments, QStringList{main.EmployeesDir + q("/reportDataVS.DB")});
}

TEST_F(VacationSick, AnUnreadableAmountEndsTheRun)
{
    // The amount field holds a letter, so converting it throws ConvertError out of the generate
    // call instead of returning false.
    AddEmployee({{q("Name"), q("Cy Eng")}, {q("VacSic"), lines({"v0a3001022024"})}});
    ReportRequest request = Request({q("Cy Eng")});
    ReportContext context = Context();
    EXPECT_THROW(GenerateVacationSickReport(request, context), ConvertError);
    // The throw happens before any page is written, and the shell is never called.
    EXPECT_FALSE(QFile::exists(main.EmployeesDir + q("/vacReport.html")));
    EXPECT_TRUE(shell.calls.isEmpty());
}

// ---- the run

TEST_F(AttendanceReports, EachStopsAtTheFirstFaultWithNothingWritten)
{
    // Ann B Cole's card is valid; each of the later employees carries one fault.
    AddEmployee({{q("Name"), q("Ann B Cole")}, {q("Schedule"), daySchedule}, {q("Data"), days({2024, 1, 1}, 1, "0800", "1700")}});
    // Coleman's 01/03 pair comes before the 01/02 pair, so the dates on the card run backwards.
    AddEmployee({{q("Name"), q("Ann B Coleman")},
                 {q("Schedule"), daySchedule},
                 {q("Data"), lines({"i080001032024", "o170001032024", "i080001022024", "o170001022024"})}});
    // Cy Eng's second line starts with x rather than i or o.
    AddEmployee({{q("Name"), q("Cy Eng")}, {q("Schedule"), daySchedule}, {q("Data"), lines({"i080001022024", "x170001022024"})}});
    const QString outOfOrder =
        q("Error in file.  Report engine shows a clock in date\nat a later time than a clock out date!");
    const QString badLine = q("Report engine found an error in Eng, Cy 's file\nLine [x170001022024] must start with "
                              "the letter \"i\" or \"o\"!\n\nGo to EDIT, ADMINISTRATIVE OPTIONS, MANUAL EDIT to fix line.");
    // Each case lists the valid employee first, so the fault comes up after one employee has been
    // handled. "Ann B Colemann" is never added.
    const struct {
        bool (*generate)(const ReportRequest&, ReportContext&);
        QStringList names;
        QString message;
        const char* page;
    } cases[] = {
        {GenerateOvertimeReport, {q("Ann B Cole"), q("Ann B Colemann")}, q("Colemann, Ann B  was not found in database!"),
         "otReport.html"},
        {GenerateAbsenceReport, {q("Ann B Cole"), q("Ann B Colemann")}, q("Colemann, Ann B  was not found in database!"),
         "absenceReport.html"},
        {GenerateVacationSickReport, {q("Ann B Cole"), q("Ann B Colemann")},
         q("Colemann, Ann B  was not found in database!"), "vacReport.html"},
        {GenerateOvertimeReport, {q("Ann B Cole"), q("Ann B Coleman")}, outOfOrder, "otReport.html"},
        {GenerateAbsenceReport, {q("Ann B Cole"), q("Ann B Coleman")}, outOfOrder, "absenceReport.html"},
        {GenerateOvertimeReport, {q("Ann B Cole"), q("Cy Eng")}, badLine, "otReport.html"},
        {GenerateAbsenceReport, {q("Ann B Cole"), q("Cy Eng")}, badLine, "absenceReport.html"},
    };
    for (const auto& c : cases) {
        // Messages are cleared for each case, so each case expects exactly its own single message.
        prompter.clear();
        ReportRequest request = Request(c.names);
        ReportContext context = Context();
        // A fault returns false, shows one message and leaves the page of that report unwritten.
        EXPECT_FALSE(c.generate(request, context)) << c.page;
        EXPECT_EQ(prompter.messages(), QStringList{c.message}) << c.page;
        EXPECT_FALSE(QFile::exists(main.EmployeesDir + u'/' + q(c.page))) << c.page;
    }
    // No case reaches the shell.
    EXPECT_TRUE(shell.calls.isEmpty());
}

} // namespace
