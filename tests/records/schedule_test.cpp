/*
 * Checks the seven-day schedule string, where each day is a ten-character block of a day letter
 * and a start-end pair, and a day off is NNNN-NNNN. The tests cover the default week, a Week
 * formatted and parsed back, the inputs Parse refuses, and conversion between stored 24-hour times
 * and 12-hour box text.
 */
#include "platform/error.h"
#include "records/schedule.h"

#include <gtest/gtest.h>

using namespace kestrum;

TEST(ScheduleString, DefaultWeekIsWeekdaysEightToFive)
{
    EXPECT_EQ(schedule::DefaultString(), QStringLiteral("M0800-1700T0800-1700W0800-1700H0800-1700F0800-1700"
                                                        "SNNNN-NNNNUNNNN-NNNN"));
    // Seven blocks of ten characters, so the default string and Length are both 70.
    EXPECT_EQ(schedule::DefaultString().size(), schedule::Length);
}

TEST(ScheduleString, MixedWeekFormatsAndParsesBack)
{
    schedule::Week week;
    week[0] = {"0000", "1230"}; // midnight to half past noon
    week[2] = {"2200", "0600"}; // over midnight
    week[3] = {"0800", "1700"};
    week[4] = {"1305", "2359"};
    // A start equal to its end still counts as a working day and is written as typed.
    week[6] = {"1200", "1200"};
    const QString text = QStringLiteral("M0000-1230TNNNN-NNNNW2200-0600H0800-1700F1305-2359SNNNN-NNNNU1200-1200");
    EXPECT_EQ(schedule::Format(week), text);
    EXPECT_EQ(schedule::Parse(text), week);
    // Day 1 is never set, so it formats as NNNN-NNNN and parses back as not working.
    EXPECT_FALSE(schedule::Parse(text)->at(1).Works());
}

TEST(ScheduleString, OnlySevenWellFormedBlocksParse)
{
    const QString good = schedule::DefaultString();
    // Replaces as many characters as the replacement has, starting at the given index. Blocks
    // start every ten characters, so index 10 is Tuesday's letter, 15 is Tuesday's dash and 51 is
    // Saturday's first digit.
    auto with = [&](int at, const char* replacement) {
        QString text = good;
        return text.replace(at, int(qstrlen(replacement)), QLatin1String(replacement));
    };
    struct Case {
        const char* why;
        QString text;
    } cases[] = {
        {"empty", QString()},
        {"one block short", good.left(60)},
        {"a character too many", good + u'X'},
        {"day letter out of place", with(10, "W")},
        {"dash missing", with(15, " ")},
        {"start but no end", with(51, "0800-NNNN")},
        {"end but no start", with(51, "NNNN-0800")},
        {"hour 24", with(1, "2400")},
        {"minute 60", with(6, "1760")},
        {"not digits", with(1, "08:0")},
        {"lower-case day off", with(51, "nnnn-nnnn")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(schedule::Parse(c.text), std::nullopt) << c.text.toStdString();
    }
}

TEST(ScheduleString, TwelveHourBoxesConvertBothWays)
{
    struct Case {
        const char* boxes;
        const char* stored;
    } cases[] = {
        {"1200AM", "0000"}, {"1230PM", "1230"}, {"0105PM", "1305"}, {"1159PM", "2359"},
        {"0800AM", "0800"}, {"0530PM", "1730"}, {"1000PM", "2200"}, {"0600AM", "0600"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.boxes);
        // 12 AM becomes hour 00 and 12 PM stays 12, and To12Hour turns both back to the same box
        // text.
        EXPECT_EQ(schedule::To24Hour(QLatin1String(c.boxes)), QLatin1String(c.stored));
        EXPECT_EQ(schedule::To12Hour(QLatin1String(c.stored)), QLatin1String(c.boxes));
    }
    // Only "AM" in some letter case is morning; the boxes are taken as typed.
    EXPECT_EQ(schedule::To24Hour("0800am"), "0800");
    // Any marker other than AM adds twelve hours, so 0800XX gives 2000.
    EXPECT_EQ(schedule::To24Hour("0800XX"), "2000");
    // Hours are not range-checked, so 15 plus 12 gives 2700.
    EXPECT_EQ(schedule::To24Hour("1500PM"), "2700");
    // A day-off time has no 12-hour form, so converting it throws.
    EXPECT_THROW(schedule::To12Hour("NNNN"), ConvertError);
}
