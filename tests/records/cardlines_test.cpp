/*
 * Pins down the card-line helpers and the vacation/sick-line helpers through table-driven cases. A
 * card line is a kind letter (i or o), a four-digit 24-hour time and an MMDDYYYY date, as the
 * helpers d, before and after build it. A Row pairs the index of an IN line with the index of its
 * OUT, and -1 stands for a missing side. The card tests go in order: finding a date's lines,
 * splitting them into rows, checking edits, then adding pairs. The vacsic tests cover building and
 * showing lines, inserting in sorted order, and booking hours against a balance.
 */
#include "records/cardlines.h"
#include "records/vacsicline.h"

#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::cardlines;

namespace {

// Lines of 01/15/2005 (D), the day before and the day after.
QString d(const char* kindTime) { return QLatin1String(kindTime) + QStringLiteral("01152005"); }
QString before(const char* kindTime) { return QLatin1String(kindTime) + QStringLiteral("01142005"); }
QString after(const char* kindTime) { return QLatin1String(kindTime) + QStringLiteral("01162005"); }

// Two shifts on D, 8 to 12 and 1 to 5. Several tests use this as their base card; as rows it is
// {0, 1} and {2, 3}.
const QStringList usualDay{d("i0800"), d("o1200"), d("i1300"), d("o1700")};

} // namespace

TEST(CardLines, RowTexts)
{
    // RowText shows a 12-hour clock with no leading zero on the hour: 0905 gives 9:05am, 0000
    // gives 12:00am and 1200 gives 12:00pm. DateTimeText keeps 24 hours and adds seconds.
    EXPECT_EQ(RowText(d("i0905")), "01/15/2005 9:05am");
    EXPECT_EQ(RowText(d("o1230")), "01/15/2005 12:30pm");
    EXPECT_EQ(RowText(d("i0000")), "01/15/2005 12:00am");
    EXPECT_EQ(RowText(d("o1200")), "01/15/2005 12:00pm");
    EXPECT_EQ(DateTimeText(d("o1705")), "01/15/2005 17:05:00");
}

TEST(CardLines, DayRangeComparesTheDateCharacters)
{
    // The date's digits also stand at characters 2 to 9 of the second line, whose own date is another.
    const QStringList card{before("o1700"), QStringLiteral("i011520051216"), d("i0800"), d("o1200"), after("i0800")};
    EXPECT_EQ(FindDayRange(card, "01152005").first, 2);
    EXPECT_EQ(FindDayRange(card, "01152005").last, 3);
    EXPECT_EQ(FindDayRange(card, "20051216").first, 1);
    // A date that no line carries, or an empty card, gives -1 at both ends.
    EXPECT_EQ(FindDayRange(card, "01172005").first, -1);
    EXPECT_EQ(FindDayRange(card, "01172005").last, -1);
    EXPECT_EQ(FindDayRange({}, "01152005").first, -1);
}

TEST(CardLines, RowsOfADay)
{
    // A night shift whose OUT falls on the next date belongs to the rows of both dates, so both
    // night-shift cases expect the same {0, 1}. An IN followed by another IN stays open as {i,
    // -1}, and an OUT with no IN before it becomes {-1, o}.
    struct Case {
        const char* what;
        QStringList card;
        QString date;
        std::vector<Row> rows;
    } cases[] = {
        {"two pairs", usualDay, "01152005", {{0, 1}, {2, 3}}},
        {"night shift on the date of its IN", {d("i2200"), after("o0600")}, "01152005", {{0, 1}}},
        {"night shift on the date of its OUT", {d("i2200"), after("o0600")}, "01162005", {{0, 1}}},
        {"night shift between days",
         {d("i0800"), d("o1200"), d("i2200"), after("o0600"), after("i0800"), after("o1200")},
         "01162005",
         {{2, 3}, {4, 5}}},
        {"clocked in", {d("i0800"), d("o1200"), d("i1300")}, "01152005", {{0, 1}, {2, -1}}},
        {"card beginning with an OUT", {d("o0600"), d("i0800"), d("o1200")}, "01152005", {{-1, 0}, {1, 2}}},
        {"two INs in a row", {d("i0800"), d("o1200"), d("i1300"), d("i1400"), d("o1700")}, "01152005",
         {{0, 1}, {2, -1}, {3, 4}}},
        {"two OUTs in a row", {d("i0800"), d("o1200"), d("o1300")}, "01152005", {{0, 1}, {-1, 2}}},
        {"the next date begins with an IN", {d("i2200"), after("i0800")}, "01152005", {{0, -1}}},
        {"the date before ends with an OUT", {before("o2200"), d("o0600")}, "01152005", {{-1, 1}}},
        {"no lines", usualDay, "01162005", {}},
    };
    // DayRows works from the range FindDayRange found, so a date with no lines gives no rows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DayRows(c.card, FindDayRange(c.card, c.date)), c.rows);
    }
    // WithoutRow drops the lines a row points at and skips a -1 side: {-1, 1} removes only o1200,
    // and {2, -1} removes only i1300.
    EXPECT_EQ(WithoutRow(usualDay, {2, 3}), (QStringList{d("i0800"), d("o1200")}));
    EXPECT_EQ(WithoutRow(usualDay, {-1, 1}), (QStringList{d("i0800"), d("i1300"), d("o1700")}));
    EXPECT_EQ(WithoutRow(usualDay, {2, -1}), (QStringList{d("i0800"), d("o1200"), d("o1700")}));
}

TEST(CardLines, To24HourClock)
{
    // To24HourClock reads the marker in either case: 1200AM becomes 0000, 1200PM stays 1200,
    // 0100PM becomes 1300 and 1159pm becomes 2359.
    const std::pair<const char*, const char*> cases[] = {
        {"1200AM", "0000"}, {"1200PM", "1200"}, {"0100PM", "1300"}, {"0830am", "0830"},
        {"0830A", "2030"},  {"0830", "2030"},   {"1159pm", "2359"}, {"1130PM", "2330"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(To24HourClock(QLatin1String(in)), QLatin1String(out)) << in;
}

TEST(CardLines, EditStaysBetweenItsNeighbours)
{
    // These are the two refusal openings. Each case appends the neighbouring line's date and time
    // in 24-hour form with seconds.
    const QString earlier = "You can not change the time to a value\nearlier than the last clock out of\n";
    const QString later = "You can not change the time to a value\nlater than the next clock in of\n";
    const QStringList clockedIn{d("i0800"), d("o1200"), d("i1300")};
    // EditRefusal returns no value when the edited row may stay. A new IN equal to the previous
    // OUT, or an OUT equal to the next IN, is allowed; one minute past either is refused.
    struct Case {
        const char* what;
        QStringList card;
        Row row;
        QString in, out;
        std::optional<QString> refusal;
    } cases[] = {
        {"IN before the previous OUT", usualDay, {2, 3}, d("i1159"), d("o1700"), earlier + "01/15/2005 12:00:00"},
        {"IN equal to the previous OUT", usualDay, {2, 3}, d("i1200"), d("o1700"), std::nullopt},
        {"OUT after the next IN", usualDay, {0, 1}, d("i0800"), d("o1301"), later + "01/15/2005 13:00:00"},
        {"OUT equal to the next IN", usualDay, {0, 1}, d("i0800"), d("o1300"), std::nullopt},
        {"OUT moved to the next date", usualDay, {2, 3}, d("i1300"), after("o0100"), std::nullopt},
        {"IN a minute after its OUT", usualDay, {0, 1}, d("i0901"), d("o0900"),
         "You can not make the clock in time 01/15/2005 09:01:00\nlater than the clock out time 01/15/2005 09:00:00"},
        {"clocked in: only the IN counts", clockedIn, {2, -1}, d("i1230"), {}, std::nullopt},
        {"clocked in: IN before the last OUT", clockedIn, {2, -1}, d("i1100"), {}, earlier + "01/15/2005 12:00:00"},
        {"OUT of a card beginning with it", {d("o0600"), d("i0800")}, {-1, 0}, {}, d("o0801"),
         later + "01/15/2005 08:00:00"},
    };
    // For an open row (OUT index -1) the OUT text is empty and only the IN is checked against the
    // last OUT. For {-1, 0} only the OUT is checked, against the IN at index 1. An OUT on the next
    // date passes when no later IN follows.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(EditRefusal(c.card, c.row, c.in, c.out), c.refusal);
    }
}

TEST(CardLines, AddedPairs)
{
    // DuplicateMessage and OverlapMessage are compared with their full text, so any change to
    // their wording fails here.
    const QString dup = "Either the clock in or clock out time already exists!\nYou can not add an entry that already "
                        "exists\nin an employee file.\n";
    const QString overlap = "You can not innerlace entries.  Kestrum indicates you are attempting\nto add an entry "
                            "who's clock-in/out values overlap an existing entry.";
    EXPECT_EQ(DuplicateMessage, dup);
    EXPECT_EQ(OverlapMessage, overlap);
    // AddPair returns either the unchanged card with a refusal, or the new card with an empty
    // refusal. result lists the expected card only for the accepted cases.
    struct Case {
        const char* what;
        QStringList card;
        QString in, out;
        QStringList result; // empty: refused
        QString refusal;
    } cases[] = {
        {"empty card", {}, d("i0800"), d("o1700"), {d("i0800"), d("o1700")}, {}},
        {"between two pairs", usualDay, d("i1215"), d("o1245"),
         {d("i0800"), d("o1200"), d("i1215"), d("o1245"), d("i1300"), d("o1700")}, {}},
        {"first", usualDay, d("i0700"), d("o0730"), QStringList{d("i0700"), d("o0730")} + usualDay, {}},
        {"last, ending the next day", usualDay, d("i2200"), after("o0600"),
         usualDay + QStringList{d("i2200"), after("o0600")}, {}},
        {"IN on an existing OUT", usualDay, d("i1200"), d("o1300"), {}, dup},
        {"OUT on an existing IN", usualDay, d("i1215"), d("o1300"), {}, dup},
        {"IN equal to OUT", usualDay, d("i1230"), d("o1230"), {}, dup},
        {"OUT after the next IN", usualDay, d("i1215"), d("o1330"), {}, overlap},
        {"inside a pair", usualDay, d("i0900"), d("o1000"), {}, overlap},
        {"after an open shift", {d("i0800")}, d("i1800"), d("o1900"), {}, overlap},
        {"before an empty line", {d("i0800"), d("o1200"), "", after("i0800")}, d("i1300"), d("o1400"),
         {d("i0800"), d("o1200"), d("i1300"), d("o1400"), "", after("i0800")}, {}},
    };
    // Accepted pairs go in time order, so i1215/o1245 lands between o1200 and i1300. A time equal
    // to an existing line, or an IN equal to its own OUT, gives the duplicate message. A pair that
    // crosses a pair or sits inside one, or follows an IN with no OUT, gives the overlap message.
    // A new pair is placed ahead of an empty line.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AddResult result = AddPair(c.card, c.in, c.out);
        EXPECT_EQ(result.refusal, c.refusal);
        // On a refusal the card must come back exactly as given.
        EXPECT_EQ(result.card, c.refusal.isEmpty() ? c.result : c.card);
    }
    // AddOrderRefusal only compares the IN with the OUT. An equal time passes, and an OUT on the
    // next date passes even though its clock time is earlier. Its message writes 12-hour times
    // with AM/PM, unlike EditRefusal's.
    EXPECT_EQ(AddOrderRefusal(d("i0900"), d("o0800")),
              "You can not make the clock in time 01/15/2005 9:00:00 AM\nlater than the clock out time 01/15/2005 "
              "8:00:00 AM");
    EXPECT_EQ(AddOrderRefusal(d("i1300"), d("o1300")), std::nullopt);
    EXPECT_EQ(AddOrderRefusal(d("i2200"), after("o0600")), std::nullopt);
}

TEST(VacSicLines, LinesRowsAndSortedInsertion)
{
    using namespace kestrum::vacsic;
    // A vacsic line is the kind letter, two hour digits, two minute digits and the MMDDYYYY date.
    // So 8 hours of vacation on 3 March 2024 is v, 08, 00 and 03032024. RowText shows the date,
    // the kind's name and hours:minutes separated by tabs.
    EXPECT_EQ(MakeLine(Kind::Vacation, 8, 0, QDate(2024, 3, 3)), "v080003032024");
    EXPECT_EQ(MakeLine(Kind::Sick, 0, 5, QDate(2024, 12, 31)), "s000512312024");
    EXPECT_EQ(vacsic::RowText("v080003032024"), "03/03/2024\tVacation\t08:00");
    EXPECT_EQ(vacsic::RowText("V123001012024"), "01/01/2024\tSick\t12:30");

    const QStringList sick8{"s080003032024"};
    // Inserted places the new line by date, so 06/15/2023 goes ahead of 12/31/2023. On an equal
    // date the new line goes ahead of the existing one in these cases.
    EXPECT_EQ(Inserted({}, "s040003032024"), QStringList{"s040003032024"});
    EXPECT_EQ(Inserted(sick8, "s040003032024"), (QStringList{"s040003032024", "s080003032024"}));
    EXPECT_EQ(Inserted(sick8, "s080003032024"), (QStringList{"s080003032024", "s080003032024"}));
    EXPECT_EQ(Inserted({"v080012312023", "v080001012024"}, "s010006152023"),
              (QStringList{"s010006152023", "v080012312023", "v080001012024"}));
    // The scan stops at an empty line: the new line goes just before the blank, even though the
    // line after the blank has an older date.
    EXPECT_EQ(Inserted({"v080003032024", "", "v010001012020"}, "s080003042024"),
              (QStringList{"v080003032024", "s080003042024", "", "v010001012020"}));
}

TEST(VacSicLines, Booking)
{
    using namespace kestrum::vacsic;
    using Box = BookingProblem::Box;
    // Hours must be 0 to 99. Minutes must be at most two digits from 0 to 59, so 5 becomes 05
    // while 005 and 123 are refused. focus names the box to fix and stays None for a balance
    // refusal.
    const QString notNumeric = "Hours must be a numeric value.";
    const QString badMinutes = "Minutes must be a valid number.";
    const QString outOfRange = "Hours must be between 0 and 99.";
    struct Case {
        QString hours, minutes;
        Kind kind;
        QString balance;
        QString line, left; // when booked
        QString message;    // when refused
        Box focus = Box::None;
    } cases[] = {
        {"12", "30", Kind::Vacation, "1230", "v123003032024", "000", {}},
        {"12", "31", Kind::Vacation, "1230", {}, {}, "Transfer amount exceeds current employee Vacation time."},
        {"1", "0", Kind::Sick, "000", {}, {}, "Transfer amount exceeds current employee Sick time."},
        {"0", "45", Kind::Vacation, "4000", "v004503032024", "3915", {}},
        {"0", "5", Kind::Sick, "100", "s000503032024", "055", {}},
        {"99", "59", Kind::Sick, "10000", "s995903032024", "001", {}},
        {"100", "0", Kind::Sick, "20000", {}, {}, outOfRange, Box::Hours},
        {"-1", "0", Kind::Sick, "4000", {}, {}, outOfRange, Box::Hours},
        {"x", "0", Kind::Sick, "4000", {}, {}, notNumeric, Box::Hours},
        {"1", "x", Kind::Sick, "4000", {}, {}, notNumeric, Box::Minutes},
        {"1", "60", Kind::Sick, "4000", {}, {}, badMinutes, Box::Minutes},
        {"1", "123", Kind::Sick, "4000", {}, {}, badMinutes, Box::Minutes},
        {"1", "005", Kind::Sick, "4000", {}, {}, badMinutes, Box::Minutes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.hours + " h " + c.minutes + " min of " + c.balance).toStdString());
        // The balance is hours followed by two minute digits. 4000 is 40:00, and booking 0:45
        // leaves 39:15, written 3915. 100 minus 0:05 leaves 055, and 10000 minus 99:59 leaves 001.
        // A request above the balance is refused with the kind's name in the message.
        const auto outcome = Book(c.hours, c.minutes, c.kind, QDate(2024, 3, 3), c.balance);
        if (c.message.isEmpty()) {
            ASSERT_TRUE(std::holds_alternative<Booking>(outcome));
            EXPECT_EQ(std::get<Booking>(outcome).line, c.line);
            EXPECT_EQ(std::get<Booking>(outcome).balance, c.left);
        } else {
            ASSERT_TRUE(std::holds_alternative<BookingProblem>(outcome));
            EXPECT_EQ(std::get<BookingProblem>(outcome).message, c.message);
            EXPECT_EQ(std::get<BookingProblem>(outcome).focus, c.focus);
        }
    }
}
