/*
 * Tests the time card engine's three jobs: validating punch lines, finding the card lines that
 * fall in a date range, and totalling and marking vacation and sick time. A punch line is thirteen
 * characters: the letter "i" or "o", then HHMM, then mmddyyyy, as in "i083001152024". A rejected
 * line raises one prompt, and a ScriptedPrompter in scope records each prompt shown. The range
 * look-ups share the card loaded by LoadCard and the NoDataInRange flag: the first look-up sets
 * the flag, and the last look-up returns 0 without looking while it is set, so the flag must be
 * cleared before the next employee. Vacation and sick totals come from a source callable passed to
 * the constructor, and each call reads that source again.
 */
#include "timecard/timecardengine.h"
#include "platform/error.h"
#include "platform/prompter.h"
#include "platform/table.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

// Turns a UTF-8 literal into a QString so the cases can be written as plain C strings.
QString q(const char* text) { return QString::fromUtf8(text); }

// Builds the full prompt expected for a rejected line. The name is inserted exactly as passed, so
// "Doe, John " with its trailing space gives "Doe, John 's file". The fault text supplies the
// closing bracket and the blank line before the final instruction.
QString lineMessage(const QString& line, const QString& fault)
{
    return q("Report engine found an error in Doe, John 's file\nLine [") + line + fault +
           q("Go to EDIT, ADMINISTRATIVE OPTIONS, MANUAL EDIT to fix line.");
}

} // namespace

TEST(TimeCardEngineValidation, WellFormedLinesPassSilently)
{
    // The prompter exists before the calls, so the last check proves that valid lines raise no
    // prompt at all.
    ScriptedPrompter prompter;
    for (const char* line : {"i083001152024", "I083001152024", "o083001152024", "O000001012024", "i235912312024",
                             "o083002292024", "o083002292100", "o083002282023", "i000012312099", "o083004302024"}) {
        EXPECT_TRUE(TimeCardEngine::ValidatePunchLine(q(line), q("Doe, John "))) << line;
        // PunchLineFault returns only the fault text, and an empty string for a valid line;
        // ValidatePunchLine is true in exactly that case.
        EXPECT_TRUE(TimeCardEngine::PunchLineFault(q(line)).isEmpty()) << line;
    }
    EXPECT_TRUE(prompter.records().isEmpty());
}

TEST(TimeCardEngineValidation, EveryFaultShowsItsOwnMessage)
{
    struct Case {
        const char* line;
        const char* fault;
    };
    // The checks run in a fixed order, and only the first failure is reported: length, leading
    // letter, time digits, hour, minute, month digits, month range, year digits, day digits, then
    // day range. The day limit depends on month and year: 29 for February 2024, 28 for February
    // 1900 and 2023, 30 for April and 31 for January. Day 00 fails the range check, not the format
    // check. The minute fault reuses the hour's "0000 to 2359" wording.
    const Case cases[] = {
        {"i0830011520241", "] is not correct length!\n\n"},
        {"i083001152024 ", "] is not correct length!\n\n"},
        {"o08300132202", "] is not correct length!\n\n"},
        {"", "] is not correct length!\n\n"},
        {"x083001152024", "] must start with the letter \"i\" or \"o\"!\n\n"},
        {" 083001152024", "] must start with the letter \"i\" or \"o\"!\n\n"},
        {"i0a3001152024", "] has incorrect time format \"HHMM!\"\n\n"},
        {"i08 001152024", "] has incorrect time format \"HHMM!\"\n\n"},
        {"ia83x01152024", "] has incorrect time format \"HHMM!\"\n\n"},
        {"i240001152024", "] has incorrect hour range.  Must be 0000 to 2359\n\n"},
        {"i990001152024", "] has incorrect hour range.  Must be 0000 to 2359\n\n"},
        {"i086101152024", "] has incorrect minute range.  Must be 0000 to 2359\n\n"},
        {"i086001152024", "] has incorrect minute range.  Must be 0000 to 2359\n\n"},
        {"i08300a152024", "] has incorrect month format \"mm!\"\n\n"},
        {"o083013012024", "] has incorrect month range.  Must be 01 to 12\n\n"},
        {"o083000012024", "] has incorrect month range.  Must be 01 to 12\n\n"},
        {"o0830011520a4", "] has incorrect year format \"yyyy!\"\n\n"},
        {"o08300115 024", "] has incorrect year format \"yyyy!\"\n\n"},
        {"o0830011a2024", "] has incorrect date format \"dd!\"\n\n"},
        {"o083002302024", "] has incorrect date range.  Must be 01 to 29\n\n"},
        {"o083002291900", "] has incorrect date range.  Must be 01 to 28\n\n"},
        {"o083002292023", "] has incorrect date range.  Must be 01 to 28\n\n"},
        {"o083004312024", "] has incorrect date range.  Must be 01 to 30\n\n"},
        {"o083001322024", "] has incorrect date range.  Must be 01 to 31\n\n"},
        {"o083001002024", "] has incorrect date range.  Must be 01 to 31\n\n"},
        // The first failing test decides: a bad year hides a bad day.
        {"o0830013a20a4", "] has incorrect year format \"yyyy!\"\n\n"},
        {"x2a0013a20a4", "] is not correct length!\n\n"},
        {"i2a0013a20a4", "] is not correct length!\n\n"},
        {"xa30013a20a41", "] must start with the letter \"i\" or \"o\"!\n\n"},
    };
    for (const Case& c : cases) {
        // A new prompter for each case, so that exactly one record belongs to that case.
        ScriptedPrompter prompter;
        EXPECT_FALSE(TimeCardEngine::ValidatePunchLine(q(c.line), q("Doe, John "))) << c.line;
        ASSERT_EQ(prompter.records().size(), 1) << c.line;
        const ScriptedPrompter::Record& shown = prompter.records().first();
        EXPECT_EQ(shown.text, lineMessage(q(c.line), q(c.fault)));
        // The fault prompt offers only an Ok button.
        EXPECT_EQ(shown.buttons, Prompter::Buttons::Ok);
        EXPECT_EQ(TimeCardEngine::PunchLineFault(q(c.line)), q(c.fault));
    }
}

// The name is neither trimmed nor padded: "Smith, Ann" gives "Smith, Ann's file".
TEST(TimeCardEngineValidation, LineIsShownAsItIsAndNameAsGiven)
{
    ScriptedPrompter prompter;
    EXPECT_FALSE(TimeCardEngine::ValidatePunchLine(q("x083001152024"), q("Smith, Ann")));
    EXPECT_EQ(prompter.messages(),
              QStringList{q("Report engine found an error in Smith, Ann's file\nLine [x083001152024] must start with "
                            "the letter \"i\" or \"o\"!\n\nGo to EDIT, ADMINISTRATIVE OPTIONS, MANUAL EDIT to fix "
                            "line.")});
}

namespace {

// A card spread over a few days of January 2024, not quite in order.
const char* const sampleCard = "i080001102024\r\n"
                               "o170001102024\r\n"
                               "i080001122024\r\n"
                               "o120001122024\r\n"
                               "i130001122024\r\n"
                               "o170001122024\r\n"
                               "i090001152024\r\n"
                               "o173001152024\r\n"
                               "i080001112024\r\n"
                               "o160001112024\r\n";

// from and to are yyyymmdd bounds. first and last are the expected line indexes, and noData is the
// expected flag after both look-ups.
struct RangeCase {
    const char* name;
    const char* from;
    const char* to;
    int first;
    int last;
    bool noData;
};

} // namespace

TEST(TimeCardEngineRange, FirstAndLastLineOfTheRange)
{
    const RangeCase cases[] = {
        {"whole card", "20240101", "20240131", 0, 7, false},
        {"one day", "20240112", "20240112", 2, 5, false},
        {"first day of range is empty", "20240111", "20240113", 8, 5, false},
        {"latest date lies before a later line", "20240110", "20240111", 0, 9, false},
        {"only the range's last day has lines", "20240113", "20240115", 6, 7, false},
        {"only the range's first day has lines", "20240115", "20240120", 6, 7, false},
        {"no line dated in range", "20240116", "20240131", 0, 0, true},
        {"range before the card", "20231201", "20240109", 0, 0, true},
        {"range reversed", "20240115", "20240110", 0, 0, true},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh engine for each case, because the flag would otherwise carry over between cases.
        TimeCardEngine engine;
        engine.LoadCard(q(sampleCard));
        ASSERT_EQ(engine.card.size(), 10);
        EXPECT_EQ(engine.FindFirstLineInRange(q(c.from), q(c.to)), c.first);
        EXPECT_EQ(engine.FindLastLineInRange(q(c.from), q(c.to)), c.last);
        EXPECT_EQ(engine.NoDataInRange, c.noData);
    }
}

TEST(TimeCardEngineRange, RangeOverYearEndAndLeapDay)
{
    TimeCardEngine engine;
    // The dates are 12/31/2023, 01/01/2024, 02/29/2024 twice and 03/01/2024, so the walks cross a
    // year end and a leap day.
    engine.LoadCard(q("i220012312023\no060001012024\ni080002292024\no170002292024\ni080003012024\n"));
    EXPECT_EQ(engine.FindFirstLineInRange(q("20231231"), q("20240101")), 0);
    EXPECT_EQ(engine.FindLastLineInRange(q("20231231"), q("20240101")), 1);
    EXPECT_EQ(engine.FindFirstLineInRange(q("20240201"), q("20240229")), 2);
    EXPECT_EQ(engine.FindLastLineInRange(q("20240201"), q("20240229")), 3);
    // Walking back from 03/10, the first day that has a line is 03/01, at index 4.
    EXPECT_EQ(engine.FindLastLineInRange(q("20240229"), q("20240310")), 4);
    EXPECT_FALSE(engine.NoDataInRange);
}

TEST(TimeCardEngineRange, EmptyCardSetsTheFlagAndTheLastLookUpDoesNotLook)
{
    TimeCardEngine engine;
    // An empty string yields an empty card, so the first look-up finds nothing, returns 0 and sets
    // the flag.
    engine.LoadCard(QString());
    EXPECT_EQ(engine.FindFirstLineInRange(q("20240101"), q("20240131")), 0);
    EXPECT_TRUE(engine.NoDataInRange);

    // With the flag set the last look-up gives 0 without a glance at the card, even one with lines in range.
    engine.LoadCard(q(sampleCard));
    EXPECT_EQ(engine.FindLastLineInRange(q("20240101"), q("20240131")), 0);
    EXPECT_TRUE(engine.NoDataInRange);

    // The callers clear the flag before the next employee.
    engine.NoDataInRange = false;
    // 7 is the bottom line of 01/15, as in the whole-card case.
    EXPECT_EQ(engine.FindLastLineInRange(q("20240101"), q("20240131")), 7);
}

TEST(TimeCardEngineRange, FirstLookUpStopsAtABlankLineTheLastReadsAll)
{
    TimeCardEngine engine;
    // The first look-up stops scanning at an empty line, so it never sees the 01/12 lines and sets
    // the flag. The last look-up reads past the empty line and finds 3. After DropBlankCardLines
    // every later index shifts down by one.
    engine.card = {q("i080001102024"), q(""), q("i080001122024"), q("o170001122024")};
    EXPECT_EQ(engine.FindFirstLineInRange(q("20240112"), q("20240112")), 0);
    EXPECT_TRUE(engine.NoDataInRange);
    engine.NoDataInRange = false;
    EXPECT_EQ(engine.FindLastLineInRange(q("20240112"), q("20240112")), 3);

    engine.DropBlankCardLines();
    engine.NoDataInRange = false;
    EXPECT_EQ(engine.FindFirstLineInRange(q("20240112"), q("20240112")), 1);
    EXPECT_EQ(engine.FindLastLineInRange(q("20240112"), q("20240112")), 2);
    EXPECT_FALSE(engine.NoDataInRange);
}

TEST(TimeCardEngineRange, MalformedLinesArePassedOver)
{
    TimeCardEngine engine;
    engine.LoadCard(q("i083002302024\nshort\ni0800011520\ni080001152024\n"));
    EXPECT_EQ(engine.FindFirstLineInRange(q("20240101"), q("20240331")), 3);
    EXPECT_EQ(engine.FindLastLineInRange(q("20240101"), q("20240331")), 3);
}

TEST(TimeCardEngineRange, WalkOverTheLeapListOnlyDayIsAConversionError)
{
    // The walk reaches 29 February 2100, which the calendar does not know.
    TimeCardEngine engine;
    engine.LoadCard(q("i080003012100\n"));
    // The forward walk goes 02/27, 02/28 and then 02/29/2100, where the conversion throws before
    // 03/01 is reached.
    EXPECT_THROW(engine.FindFirstLineInRange(q("21000227"), q("21000301")), ConvertError);
    TimeCardEngine other;
    other.LoadCard(q("i080002272100\n"));
    // The backward walk from 03/01 passes the same day.
    EXPECT_THROW(other.FindLastLineInRange(q("21000227"), q("21000301")), ConvertError);
    // A range that stops short of it is fine.
    EXPECT_EQ(other.FindFirstLineInRange(q("21000227"), q("21000228")), 0);
}

TEST(TimeCardEngineRange, DropBlankCardLines)
{
    struct Case {
        QStringList before;
        QStringList after;
    };
    // Only empty strings are removed, wherever they stand; lines of spaces are kept, and an empty
    // card stays empty.
    const Case cases[] = {
        {{q("i080001102024"), q("o170001102024"), q(""), q("")}, {q("i080001102024"), q("o170001102024")}},
        {{}, {}},
        {{q("")}, {}},
        {{q(""), q("i080001102024"), q(""), q(""), q("o170001102024")}, {q("i080001102024"), q("o170001102024")}},
        {{q("  "), q("i080001102024")}, {q("  "), q("i080001102024")}},
    };
    for (const Case& c : cases) {
        TimeCardEngine engine;
        engine.card = c.before;
        engine.DropBlankCardLines();
        EXPECT_EQ(engine.card, c.after);
    }
}

TEST(TimeCardEngineRange, LoadCardSplitsLinesAndReadsPastTheEndAsEmpty)
{
    TimeCardEngine engine;
    // "\r\n", "\n" and "\r" all count as breaks. The doubled "\n" gives one empty line, while a
    // trailing break adds none, which is why sampleCard loads as 10 lines.
    engine.LoadCard(q("i080001102024\r\no170001102024\n\ni080001112024\ro170001112024"));
    EXPECT_EQ(engine.card,
              (QStringList{q("i080001102024"), q("o170001102024"), q(""), q("i080001112024"), q("o170001112024")}));
    EXPECT_EQ(engine.CardLine(4), q("o170001112024"));
    EXPECT_EQ(engine.CardLine(5), QString());
    // Any index outside the card gives an empty string, a negative one included.
    EXPECT_EQ(engine.CardLine(-1), QString());
}

namespace {

// Each line is a kind letter, an HHMM amount and an mmddyyyy date. The empty line before the last
// entry ends what both the totals and the marks read.
const char* const sampleVacSic = "v080001152024\r\n"
                                 "v004501172024\r\n"
                                 "V003001172024\r\n"
                                 "s040001182024\r\n"
                                 "v040001182024\r\n"
                                 "s080001192024\r\n"
                                 "x010001222024\r\n"
                                 "\r\n"
                                 "v080001232024\r\n";

} // namespace

TEST(TimeCardEngineVacationSick, TotalOfADate)
{
    QString vacSic = q(sampleVacSic);
    // The lambda captures the string by reference, so a later change to it is seen by the next
    // call.
    TimeCardEngine engine([&vacSic] { return vacSic; });
    struct Case {
        const char* tail;
        const char* total;
    };
    // The tail is a punch line without its letter, and its date picks the lines. Amounts for a day
    // are added and printed as hours and two-digit minutes: 0045 plus 0030 is 75 minutes, shown as
    // 1:15. The suffix is "v" when only "v" or "V" lines match, "s" when only other letters match,
    // "b" when both kinds match, and empty when no line matches.
    const Case cases[] = {
        {"000001152024", "8:00v"},
        {"083001172024", "1:15v"}, // only the date of the tail counts
        {"000001182024", "8:00b"},
        {"000001192024", "8:00s"},
        {"000001222024", "1:00s"}, // any letter but "v" is sick
        {"000001162024", ""},
        {"000001232024", ""}, // lines after the first empty one are not read
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(engine.VacationSickOnDate(q(c.tail)), q(c.total)) << c.tail;
    // vacSicLines keeps every line, including the empty one and the line after it.
    EXPECT_EQ(engine.vacSicLines.size(), 9);
    EXPECT_EQ(engine.vacSicLines.first(), q("v080001152024"));
}

TEST(TimeCardEngineVacationSick, TotalsOverAnHourAndUnderOne)
{
    QString vacSic = q("v004501152024\nv003001152024\ns001501162024\nv120001172024\nv003501172024\n"
                       "s000501172024\n");
    TimeCardEngine engine([&vacSic] { return vacSic; });
    EXPECT_EQ(engine.VacationSickOnDate(q("000001152024")), q("1:15v"));
    EXPECT_EQ(engine.VacationSickOnDate(q("000001162024")), q("0:15s"));
    // 1200 plus 0035 plus 0005 is 12:40, with both kinds present; hours are not padded, as 0:15
    // shows.
    EXPECT_EQ(engine.VacationSickOnDate(q("000001172024")), q("12:40b"));
}

TEST(TimeCardEngineVacationSick, ReadsTheCurrentRecordAtEveryCall)
{
    QString vacSic = q("v080001152024\n");
    TimeCardEngine engine([&vacSic] { return vacSic; });
    EXPECT_EQ(engine.VacationSickOnDate(q("000001152024")), q("8:00v"));
    vacSic = q("s040001152024\n");
    EXPECT_EQ(engine.VacationSickOnDate(q("000001152024")), q("4:00s"));
    // Each call replaces vacSicLines with the source's current lines.
    EXPECT_EQ(engine.vacSicLines, QStringList{q("s040001152024")});

    TimeCardEngine withoutSource;
    // An engine built without a source gives an empty total.
    EXPECT_EQ(withoutSource.VacationSickOnDate(q("000001152024")), QString());
}

TEST(TimeCardEngineVacationSick, BadAmountIsAConversionError)
{
    QString vacSic = q("v0a0001152024\n");
    TimeCardEngine engine([&vacSic] { return vacSic; });
    // Amounts are converted only on lines of the date asked for, so 01/16 never touches the bad
    // line and simply comes back empty.
    EXPECT_THROW(engine.VacationSickOnDate(q("000001152024")), ConvertError);
    EXPECT_EQ(engine.VacationSickOnDate(q("000001162024")), QString());
}

TEST(TimeCardEngineVacationSick, MarksLatestDateFirstAndNeverTwice)
{
    QString vacSic = q(sampleVacSic);
    TimeCardEngine engine([&vacSic] { return vacSic; });
    // Each day in the range that has vacation or sick lines is added as "*mmddyyyy", latest day
    // first, to VacSicDayMarks, and the whole accumulated string is returned. The start is given
    // as yyyymmdd and the end as a tail, as in VacationSickOnDate.
    EXPECT_EQ(engine.MarkVacationSickDays(q("20240116"), q("000001182024")), q("*01182024*01172024"));
    // The same range again adds nothing.
    EXPECT_EQ(engine.MarkVacationSickDays(q("20240116"), q("000001182024")), q("*01182024*01172024"));
    // A wider range adds only the dates not yet marked, again latest first.
    EXPECT_EQ(engine.MarkVacationSickDays(q("20240110"), q("000001312024")),
              q("*01182024*01172024*01222024*01192024*01152024"));
    EXPECT_EQ(engine.VacSicDayMarks, q("*01182024*01172024*01222024*01192024*01152024"));
}

TEST(TimeCardEngineVacationSick, MarksAcrossAYearEnd)
{
    QString vacSic = q("v080012302024\ns080001022025\n");
    TimeCardEngine engine([&vacSic] { return vacSic; });
    EXPECT_EQ(engine.MarkVacationSickDays(q("20241225"), q("000001052025")), q("*01022025*12302024"));
    // Marks persist across calls, so they are cleared before the next, separate range.
    engine.VacSicDayMarks.clear();
    EXPECT_EQ(engine.MarkVacationSickDays(q("20241231"), q("000001012025")), QString());
    // A range whose end lies before its start marks nothing.
    EXPECT_EQ(engine.MarkVacationSickDays(q("20250105"), q("000012252024")), QString());
}

TEST(TimeCardEngineVacationSick, SourceFromTheEmployeeTable)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(q("trkddx.db"));
    FieldDef name;
    name.name = q("Name");
    name.size = 40;
    FieldDef vacSicField;
    vacSicField.name = q("VacSic");
    vacSicField.type = FieldType::ftMemo;
    // Builds a table with a 40-character Name field and a memo VacSic field, holding one row for
    // each employee.
    Table::Create(file, {name, vacSicField});
    Table table(file);
    table.Open(Table::OpenMode::Exclusive);
    for (const auto& [name, vacSic] : {std::pair{"Ann", "v080001152024\r\n"}, std::pair{"Bob", "s020001152024\r\n"}}) {
        table.Append();
        table.SetFieldByName(q("Name"), q(name));
        table.SetFieldByName(q("VacSic"), q(vacSic));
        table.Post();
    }

    // The source reads the VacSic memo of whichever record the table is on at the time of each
    // call, so moving the table with Locate changes the total.
    TimeCardEngine engine(TimeCardEngine::CurrentRecordVacSic(table));
    ASSERT_TRUE(table.Locate(q("Name"), q("Ann")));
    EXPECT_EQ(engine.VacationSickOnDate(q("000001152024")), q("8:00v"));
    ASSERT_TRUE(table.Locate(q("Name"), q("Bob")));
    EXPECT_EQ(engine.VacationSickOnDate(q("000001152024")), q("2:00s"));
    table.Close();
}
