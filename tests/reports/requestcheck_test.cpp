/*
 * Unit tests for the report request checks, list names, remembered report settings and report page
 * output. The RequestCheck tests assert which message Fault gives when one or two fields are
 * changed from a request that passes every check. They also cover which message DateFault gives
 * for each broken part of an eight-digit date, and that DaysReported counts both end days. The
 * other tests check that list names convert both ways, how ReportMemory completes, reads and
 * stores its key=value lines, and that ReportPage ends lines with CR LF and escapes HTML
 * characters.
 */
#include "platform/error.h"
#include "qtprint.h"
#include "reports/listname.h"
#include "reports/reportmemory.h"
#include "reports/reportpage.h"
#include "reports/requestcheck.h"

#include <QBuffer>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

QString q(const char* text) { return QString::fromUtf8(text); }

TEST(RequestCheck, EveryMessageInItsOrder)
{
    // This request passes every check, so each case below differs from it only in the fields it
    // names and expects that one change to decide the message.
    const requestcheck::Request good{q("PAYROLL"), 3, QDate(2024, 1, 1), QDate(2024, 1, 7), q("30"), false, 0};
    struct Case {
        const char* name;
        requestcheck::Request request;
        const char* message;
    };
    // Copies the good request and applies the case's change to the copy, so `good` itself stays
    // untouched for the next case.
    auto with = [&good](auto change) {
        requestcheck::Request r = good;
        change(r);
        return r;
    };
    // Inside the lambdas the comma operator lets one expression change two fields. The day limits
    // are inclusive counts: Jan 1 to Feb 14 is 31 + 14 = 45 days and passes, while Feb 15 makes
    // 46. VACSICK allows 365, so all of 2023 passes and all of 2024, a leap year with 366 days,
    // fails. The zero-employee case also spoils the from date, so its message shows the employee
    // check comes first.
    const Case cases[] = {
        {"fine", good, ""},
        {"no employees, before the dates are looked at", with([](auto& r) { r.listed = 0, r.from = QDate(); }),
         "You can not report on zero employees."},
        {"letters in the break minutes", with([](auto& r) { r.breakMinutes = q("3o"); }),
         "Auto-Subtract daily error: Please enter a valid number of minutes!"},
        {"the summary checks its break minutes too",
         with([](auto& r) { r.reportType = q("SPAYROLL"), r.breakMinutes = q("-5"); }),
         "Auto-Subtract daily error: Please enter a valid number of minutes!"},
        {"an empty box counts as no minutes", with([](auto& r) { r.breakMinutes = q(""); }), ""},
        {"reports without a break do not look at it",
         with([](auto& r) { r.reportType = q("TARDY"), r.breakMinutes = q("x"); }), ""},
        {"the overtime report with auto-subtract on",
         with([](auto& r) { r.reportType = q("OVERTIME"), r.breakOn = true, r.breakMinutes = q("x"); }),
         "Auto-Subtract daily error: Please enter a valid number of minutes!"},
        {"the overtime report with auto-subtract off",
         with([](auto& r) { r.reportType = q("OVERTIME"), r.breakMinutes = q("x"); }), ""},
        {"45 days", with([](auto& r) { r.from = QDate(2024, 1, 1), r.to = QDate(2024, 2, 14); }), ""},
        {"46 days", with([](auto& r) { r.from = QDate(2024, 1, 1), r.to = QDate(2024, 2, 15); }),
         "You can not report more than 45 days."},
        {"46 days picked backwards", with([](auto& r) { r.from = QDate(2024, 2, 15), r.to = QDate(2024, 1, 1); }),
         "You can not report more than 45 days."},
        {"365 days of vacation/sick",
         with([](auto& r) { r.reportType = q("VACSICK"), r.from = QDate(2023, 1, 1), r.to = QDate(2023, 12, 31); }),
         ""},
        {"366 days of vacation/sick",
         with([](auto& r) { r.reportType = q("VACSICK"), r.from = QDate(2024, 1, 1), r.to = QDate(2024, 12, 31); }),
         "You can not report more than 365 days."},
        {"select individually with nothing selected", with([](auto& r) { r.selectIndividually = true; }),
         "You must select an employee!"},
        {"select individually with a selection", with([](auto& r) { r.selectIndividually = true, r.selected = 1; }),
         ""},
    };
    // The case name is streamed into the failure, so a failing row can be found without a
    // debugger.
    for (const Case& c : cases)
        EXPECT_EQ(requestcheck::Fault(c.request), q(c.message)) << c.name;
}

// Each string is year, month, day as eight characters with one part spoiled. A letter in a part
// gives that part's message, and month 13 or 00 counts as a month fault. All-digit dates that do
// not exist (Feb 29 of 2023, Apr 31, day 0) give the create-report message, while Feb 29 of 2024
// passes.
TEST(RequestCheck, DateFaults)
{
    const struct {
        const char* date;
        const char* message;
    } cases[] = {
        {"20240229", ""},
        {"20240a01", "Invalid month selected.\nPlease select month from drop down menu."},
        {"20241301", "Invalid month selected.\nPlease select month from drop down menu."},
        {"20240001", "Invalid month selected.\nPlease select month from drop down menu."},
        {"2o240101", "Invalid year selected.\nPlease select year from drop down menu."},
        {"202401x1", "Invalid date selected.\nPlease select date from drop down menu."},
        {"20230229", "Invalid date selected to create report.\nPlease select dates from drop down menu."},
        {"20240431", "Invalid date selected to create report.\nPlease select dates from drop down menu."},
        {"20240100", "Invalid date selected to create report.\nPlease select dates from drop down menu."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(requestcheck::DateFault(q(c.date)), q(c.message)) << c.date;
}

// The later date comes first here and both ends count: Jan 1 to Jan 7 is 6 days apart, reported as
// 7, and a single day is 1.
TEST(RequestCheck, DaysReportedEitherWay)
{
    EXPECT_EQ(requestcheck::DaysReported(QDate(2024, 1, 7), QDate(2024, 1, 1)), 7);
    EXPECT_EQ(requestcheck::DaysReported(QDate(2024, 1, 4), QDate(2024, 1, 1)), 4);
    EXPECT_EQ(requestcheck::DaysReported(QDate(2024, 1, 1), QDate(2024, 1, 1)), 1);
}

// ToListName moves the part after the last blank to the front followed by ", ", keeping everything
// before it, blanks included. FromListName must undo that exactly, so each row is checked in both
// directions. A name without a blank stays as it is.
TEST(ListName, BothWays)
{
    const struct {
        const char* name;
        const char* listName;
    } cases[] = {
        {"Ann B Cole", "Cole, Ann B "},
        {"Bo  Diaz", "Diaz, Bo  "}, // no middle name: two blanks
        {"Cher", "Cher"},
        {"Ann B ", ", Ann B "}, // ends in a blank: an empty last name
        {"Mary Ann van Dyke", "Dyke, Mary Ann van "},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ToListName(q(c.name)), q(c.listName)) << c.name;
        EXPECT_EQ(FromListName(q(c.listName)), q(c.name)) << c.listName;
    }
}

// With nothing to keep, Complete writes all eight keys in this order with value 0, except bval,
// which starts at 30.
TEST(ReportMemoryTest, AnEmptyFileGetsTheEightKeysInOrder)
{
    const QStringList lines = ReportMemory::Complete({});
    EXPECT_EQ(lines, (QStringList{q("type=0"), q("selAll=0"), q("output=0"), q("hours=0"), q("ssn=0"), q("gpay=0"),
                                  q("break=0"), q("bval=30")}));
    // Reading those defaults turns every flag off and keeps the break minutes as the text "30".
    const ReportMemory memory = ReportMemory::Read(lines);
    EXPECT_FALSE(memory.byDepartment || memory.selectIndividually || memory.exportTable || memory.hundredths ||
                 memory.showSsn || memory.grossPay || memory.breakOn);
    EXPECT_EQ(memory.breakMinutes, q("30"));
}

// The five input lines keep their places and the four missing keys (type, selAll, output, gpay)
// are appended, giving 9. The unknown "other=x" line survives, and upper-case keys still match.
TEST(ReportMemoryTest, KeysWithoutRegardToCaseAnyValueButZeroIsOn)
{
    const QStringList lines =
        ReportMemory::Complete({q("other=x"), q("HOURS=yes"), q("Break=1"), q("bval=045"), q("ssn=0")});
    EXPECT_EQ(lines.size(), 9);
    const ReportMemory memory = ReportMemory::Read(lines);
    // "yes" is on because any value other than "0" counts as on.
    EXPECT_TRUE(memory.hundredths);
    EXPECT_TRUE(memory.breakOn);
    EXPECT_FALSE(memory.showSsn);
    EXPECT_EQ(memory.breakMinutes, q("045"));

    // Store rewrites each key in place under its lower-case name and leaves the unknown line
    // alone. "030" is stored as "30", so the minutes go out as a number, not as the typed text.
    QStringList stored = lines;
    ReportMemory changed = memory;
    changed.exportTable = true;
    changed.hundredths = false;
    changed.breakMinutes = q("030");
    changed.Store(stored);
    EXPECT_EQ(stored, (QStringList{q("other=x"), q("hours=0"), q("break=1"), q("bval=30"), q("ssn=0"), q("type=0"),
                                   q("selAll=0"), q("output=1"), q("gpay=0")}));
    // An empty minutes box is stored as 0.
    changed.breakMinutes = q("");
    changed.Store(stored);
    EXPECT_EQ(stored[3], q("bval=0"));
}

// Writing to a device opened only for reading must throw FileError rather than drop the page
// silently; on a writable one each added line ends in CR LF.
TEST(ReportPageTest, ADeviceThatTakesNothingIsAnError)
{
    ReportPage page;
    page.Add(q("<HTML>"));
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    EXPECT_THROW(page.Write(readOnly), FileError);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    page.Write(buffer);
    EXPECT_EQ(buffer.data(), QByteArray("<HTML>\r\n"));
}

// Ampersand, angle brackets and double quotes are escaped; the single quote is expected to pass
// through unchanged.
TEST(ReportPageTest, ValuesAreEscaped)
{
    EXPECT_EQ(ReportPage::Escape(q(R"(A&B <C> "D" 'E')")), q("A&amp;B &lt;C&gt; &quot;D&quot; 'E'"));
}

} // namespace
