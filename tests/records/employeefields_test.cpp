/*
 * These tests check the helpers that turn employee form boxes into stored field text and back.
 * Names become three parts, the SSN becomes three boxes joined by dashes, and a leave balance is
 * stored as hours followed by two-digit minutes. They also check the wage text format and the
 * order in which CheckBalances reports bad balance boxes. Most tests run a small table of cases
 * and check that each one round-trips.
 */
#include "platform/error.h"
#include "records/employeefields.h"

#include <gtest/gtest.h>

using namespace kestrum;
using namespace kestrum::employee;

// Only the first two blanks split a name, so "Ann  Lee" gets an empty middle part and "C D" stays
// whole as the last part. A name with no blank at all, like "Cher", fills only the last part.
TEST(EmployeeFields, NamesSplitAtTheFirstTwoBlanks)
{
    struct Case {
        QString name;
        NameParts parts;
    } cases[] = {
        {"A B C D", {"A", "B", "C D"}}, {"Ann  Lee", {"Ann", "", "Lee"}}, {"Ann Lee", {"Ann", "", "Lee"}},
        {"Cher", {"", "", "Cher"}},     {"  Cher", {"", "", "Cher"}},     {"Ann Marie Lee", {"Ann", "Marie", "Lee"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(SplitName(c.name), c.parts);
    }
    // ComposeName always puts one blank between parts, even empty ones: "", "", "Cher" gives "
    // Cher", which SplitName reads back as the last part only.
    EXPECT_EQ(ComposeName("A", "B", "C D"), "A B C D");
    EXPECT_EQ(ComposeName("Ann", "", "Lee"), "Ann  Lee");
    EXPECT_EQ(ComposeName("", "", "Cher"), "  Cher");
}

TEST(EmployeeFields, SocialSecurityNumberBoxes)
{
    // Empty boxes still keep both dashes, and "--" splits back to three empty parts.
    EXPECT_EQ(ComposeSsn("", "", ""), "--");
    EXPECT_EQ(ComposeSsn("123", "45", "6789"), "123-45-6789");
    EXPECT_EQ(SplitSsn("--"), SsnParts());
    EXPECT_EQ(SplitSsn("123-45-6789"), (SsnParts{"123", "45", "6789"}));
}

TEST(EmployeeFields, BalanceText)
{
    // Minutes are padded to two digits, so the last two characters are always minutes and the rest
    // are hours: "12" and "5" give "1205".
    EXPECT_EQ(ComposeBalance("12", "5"), "1205");
    EXPECT_EQ(ComposeBalance("40", "00"), "4000");
    EXPECT_EQ(ComposeBalance("0", "00"), "000");
    EXPECT_EQ(ComposeBalance("007", "59"), "00759");
    EXPECT_EQ(SplitBalance("1205"), (BalanceParts{"12", "05"}));
    EXPECT_EQ(SplitBalance("000"), (BalanceParts{"0", "00"}));
    // "1205" is 12 hours and 5 minutes: 12*60+5 = 725.
    EXPECT_EQ(BalanceMinutes("1205"), 725);
    EXPECT_EQ(BalanceMinutes("000"), 0);
    // A non-digit makes BalanceMinutes throw ConvertError instead of returning a value.
    EXPECT_THROW(BalanceMinutes("12x5"), ConvertError);
    // Each pair must convert both ways. 125 is 2*60+5, giving "205". A negative total keeps its
    // minutes from 0 to 59 under negative hours: -270 = -5*60+30, giving "-530".
    for (const auto& [minutes, text] : std::initializer_list<std::pair<int, QString>>{
             {0, "000"}, {45, "045"}, {59, "059"}, {60, "100"}, {125, "205"}, {750, "1230"}, {-270, "-530"}}) {
        EXPECT_EQ(BalanceText(minutes), text);
        EXPECT_EQ(BalanceMinutes(text), minutes) << text.toStdString();
    }
}

TEST(EmployeeFields, WageFormat)
{
    // A wage needs a point followed by exactly two digits. Digits before the point may be missing
    // (".50"), but a sign, a comma or a second point makes it invalid.
    for (const char* good : {"12.50", ".50", "0.00", "1250.00"})
        EXPECT_TRUE(IsWageText(QLatin1String(good))) << good;
    for (const char* bad : {"12", "12.5", "12.505", "1,2.50", "1250", "-0.01", "", "ab.cd", "12.50."})
        EXPECT_FALSE(IsWageText(QLatin1String(bad))) << bad;
}

// Only the first problem found is reported, so when several boxes are bad the cases fix which one
// is named. With bad vacation minutes and sick hours "x", the vacation minutes box wins.
TEST(EmployeeFields, BalanceChecksInTheirOrder)
{
    const QString sickHours = "Sick hours must be a numeric value.";
    const QString vacationHours = "Vacation hours must be a numeric value.";
    struct Case {
        BalanceBoxes boxes; // vacation hours, minutes, sick hours, minutes
        QString message;
        BalanceBox box;
    } cases[] = {
        {{"0", "00", "0", "x"}, sickHours, BalanceBox::SickMinutes},
        {{"0", "00", "0", "-1"}, sickHours, BalanceBox::SickMinutes},
        {{"0", "00", "0", "60"}, "Sick minutes must be a valid number.", BalanceBox::SickMinutes},
        {{"0", "00", "0", "005"}, "Sick minutes must be a valid number.", BalanceBox::SickMinutes},
        {{"0", "", "0", "00"}, vacationHours, BalanceBox::VacationMinutes},
        {{"0", "60", "x", "00"}, "Vacation minutes must be a valid number.", BalanceBox::VacationMinutes},
        {{"-1", "00", "x", "00"}, vacationHours, BalanceBox::VacationHours},
        {{"12", "00", "", "00"}, sickHours, BalanceBox::SickHours},
        {{"-5", "30", "0", "00"}, "Vacation hours can not be negative.", BalanceBox::VacationHours},
        {{"0", "30", "-2", "00"}, "Sick hours can not be negative.", BalanceBox::SickHours},
    };
    // Non-digit or negative minutes get the "hours must be numeric" text, while 60 or three digits
    // get "minutes must be a valid number"; the box named is still the minutes box.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        const auto problem = CheckBalances(c.boxes);
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->message, c.message);
        EXPECT_EQ(problem->box, c.box);
    }
    // One-digit minutes and large hours pass, and 59 is the highest minute value accepted.
    EXPECT_FALSE(CheckBalances({"12", "5", "999", "59"}).has_value());
}
