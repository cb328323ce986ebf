/*
 * Table-driven tests of the format module. They cover number formatting by pattern, the general
 * float and currency forms, date and time formatting by tokens, and the parsers for numbers, dates
 * and times, including the exact text of their ConvertError messages. Each case runs inside
 * SCOPED_TRACE, so a failure names its input. The date parsing test pins the current time with a
 * ManualClock, because two-digit and missing years depend on it. It ends by parsing back what the
 * formatter writes.
 */
#include "platform/error.h"
#include "platform/format.h"
#include "platform/systemclock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kestrum;
using namespace kestrum::format;

namespace {

struct NumberCase {
    const char* format;
    double value;
    const char* expected;
};

// Taking a function pointer lets FormatFloat and FormatCurr share one loop. The results are
// compared as std::string so a mismatch prints readably.
void checkNumbers(const NumberCase* cases, size_t count, QString (*fn)(const QString&, double))
{
    for (size_t i = 0; i < count; ++i) {
        const NumberCase& c = cases[i];
        SCOPED_TRACE(testing::Message() << "format \"" << c.format << "\" value " << c.value);
        EXPECT_EQ(fn(QString::fromUtf8(c.format), c.value).toStdString(), c.expected);
    }
}

} // namespace

// Some traces from the table. 2.675 as a double lies just below 2.675, so rounding the binary
// value would give 2.67, and the expected 2.68 shows rounding is done on the decimal form. "00-00"
// with 12345 gives "123-45": digits beyond the placeholders go to the leftmost one. "#.##" with 0
// gives "", since no placeholder is required.
TEST(FormatFloat, GrammarTable)
{
    // Section traces. "0.00;(0.00)" with -0.005 rounds half away to -0.01, which is not zero, so
    // the result is "(0.01)". "0.000;(0)" with -0.001 rounds to 0 in the negative section; a zero
    // with no zero section then goes back to the first section, giving "0.000". In
    // "#,##0.00;;Zero" the empty second section falls back to the first, so -1234 keeps its minus.
    static const NumberCase cases[] = {
        // The class library's own table: 1234, -1234, 0.5 and 0 through each kind of format.
        {"0", 1234, "1234"},
        {"0", -1234, "-1234"},
        {"0", 0.5, "1"},
        {"0", 0, "0"},
        {"0.00", 1234, "1234.00"},
        {"0.00", -1234, "-1234.00"},
        {"0.00", 0.5, "0.50"},
        {"0.00", 0, "0.00"},
        {"#.##", 1234, "1234"},
        {"#.##", -1234, "-1234"},
        {"#.##", 0.5, ".5"},
        {"#.##", 0, ""},
        {"#,##0.00", 1234, "1,234.00"},
        {"#,##0.00", -1234, "-1,234.00"},
        {"#,##0.00", 0.5, "0.50"},
        {"#,##0.00", 0, "0.00"},
        {"#,##0.00;(#,##0.00)", 1234, "1,234.00"},
        {"#,##0.00;(#,##0.00)", -1234, "(1,234.00)"},
        {"#,##0.00;(#,##0.00)", 0.5, "0.50"},
        {"#,##0.00;(#,##0.00)", 0, "0.00"},
        {"#,##0.00;;Zero", 1234, "1,234.00"},
        {"#,##0.00;;Zero", -1234, "-1,234.00"},
        {"#,##0.00;;Zero", 0, "Zero"},
        {"0.000E+00", 1234, "1.234E+03"},
        {"0.000E+00", -1234, "-1.234E+03"},
        {"0.000E+00", 0.5, "5.000E-01"},
        {"0.000E+00", 0, "0.000E+00"},
        {"#.###E-0", 1234, "1.234E3"},
        {"#.###E-0", -1234, "-1.234E3"},
        {"#.###E-0", 0.5, "5E-1"},
        {"#.###E-0", 0, "0E0"},
        // Rounding half away from zero on the decimal value, not on the binary double.
        {"0.00", 2.675, "2.68"},
        {"0.00", 1.005, "1.01"},
        {"0.00", -2.675, "-2.68"},
        {"0", 2.5, "3"},
        {"0", -2.5, "-3"},
        {"0.00", 9.999, "10.00"},
        {"#,##0", 999999.5, "1,000,000"},
        // A value that rounds to zero in its section is zero in every section: no minus, the zero section when
        // there is one.
        {"0.00", -0.001, "0.00"},
        {"0.00;(0.00)", -0.001, "0.00"},
        {"0.00;(0.00);Zero", -0.001, "Zero"},
        {"0.00;(0.00);Zero", 0.001, "Zero"},
        {"0.000;(0)", -0.001, "0.000"},
        {"0.00;(0.00)", -0.005, "(0.01)"},
        {"0.0E+0;(0.0E+0)", -0.001, "(1.0E-3)"},
        // Optional and required decimals.
        {"0.0#", 1, "1.0"},
        {"0.0#", 1.25, "1.25"},
        {"0.0#", 1.257, "1.26"},
        {".00", 12.5, "12.50"},
        // Thousands and placeholders fewer than the digits.
        {"#,###,##0", 1234567, "1,234,567"},
        {"#,###,##0", 0, "0"},
        {"#,###,##0.00", 1234.5, "1,234.50"},
        {"#,##0", 1234567890, "1,234,567,890"},
        {"0,000", 12, "0,012"},
        {"00-00", 12345, "123-45"},
        // Sections: the negative section has no minus sign; empty sections fall back to the first.
        {"0;(0);'nil'", -3, "(3)"},
        {"0;(0);'nil'", 0, "nil"},
        {"0.0;-x0.0;", 0, "0.0"},
        {"0;;", -7, "-7"},
        // Literals, quoted or not; the minus goes in front of everything.
        {"'$'#,##0.00", 1234.5, "$1,234.50"},
        {"$#,##0.00", -5, "-$5.00"},
        {"\"Total: \"0", 5, "Total: 5"},
        {"0 'pcs;'", 5, "5 pcs;"},
        {"'#'0", 7, "#7"},
        {"0.00 each", 3, "3.00 each"},
        // Exponents.
        {"0.00e+00", 12345, "1.23e+04"},
        {"0.00E-00", 12345, "1.23E04"},
        {"00.0E+0", 12345, "12.3E+3"},
        {"0.00E+00", 0.000123, "1.23E-04"},
        {"0.0E+0", 9.96, "1.0E+1"},
        // An empty format is the general form.
        {"", 1234.5, "1234.5"},
        {"", 0.1 + 0.2, "0.3"},
        {"", 1e20, "1E20"},
    };
    // Both exponent styles meet here. "E+" always writes the exponent's sign, while "E-" writes
    // only a minus, so 12345 with "0.00E-00" gives "1.23E04".
    checkNumbers(cases, std::size(cases), &FormatFloat);
}

// FormatCurr with an empty pattern keeps at most four decimals, so 1.23456 gives "1.2346". With
// "00.00$", the value -0.5 puts the minus before the padded digits.
TEST(FormatFloat, CurrencyAndGeneralForms)
{
    static const NumberCase curr[] = {
        {"00.00$", 5.5, "05.50$"},   {"00.00$", 1234.567, "1234.57$"},
        {"00.00$", -0.5, "-00.50$"}, {"#,##0.00", 0.125, "0.13"},
        {"", 12.5, "12.5"},          {"", 1.23456, "1.2346"},
    };
    checkNumbers(curr, std::size(curr), &FormatCurr);

    struct Case {
        double value;
        const char* text;
    };
    // Fixed point up to fifteen integer digits and down to 0.0001, otherwise scientific.
    static const Case floats[] = {
        {0, "0"},
        {1.5, "1.5"},
        {-1234.5, "-1234.5"},
        {1.0 / 3, "0.333333333333333"},
        {999999999999999.0, "999999999999999"},
        {1e15, "1E15"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {-1.5e-6, "-1.5E-6"},
        {123456789012345678.0, "1.23456789012346E17"},
        {std::numeric_limits<double>::infinity(), "INF"},
    };
    // Fixed point holds up to fifteen integer digits. 999999999999999 has fifteen and stays fixed,
    // while 1e15 has sixteen and turns into "1E15". Scientific output keeps fifteen significant
    // digits, so 123456789012345678 gives 1.23456789012346E17.
    for (const Case& c : floats) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(FloatToStr(c.value).toStdString(), c.text);
    }
    // Currency keeps four decimals.
    static const Case currencies[] = {
        {0, "0"},
        {12.5, "12.5"},
        {-3, "-3"},
        {1.0 / 3, "0.3333"},
        {0.00005, "0.0001"},
        {-0.00001, "0"},
        {1e14, "100000000000000"},
    };
    // Currency values are rounded to four decimals before printing. 0.00005 rounds up to 0.0001,
    // while -0.00001 rounds to zero and prints "0" without a minus.
    for (const Case& c : currencies) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(CurrToStr(c.value).toStdString(), c.text);
    }
    // NaN prints "NAN" even when a pattern is given.
    EXPECT_EQ(FormatFloat("0.00", std::nan("")), "NAN");
}

TEST(FormatDateTime, TokenTable)
{
    // The afternoon value has single-digit minutes, seconds and day, so padded and unpadded tokens
    // differ. The morning value has a single-digit hour, and midnight and noon test both ends of
    // the twelve-hour clock.
    const QDateTime afternoon(QDate(2024, 1, 5), QTime(14, 7, 9, 45)); // a Friday
    const QDateTime morning(QDate(2024, 11, 23), QTime(8, 30));        // a Saturday
    const QDateTime midnight(QDate(2024, 1, 5), QTime(0, 0));
    const QDateTime noon(QDate(2024, 1, 5), QTime(12, 0));
    struct Case {
        const char* format;
        QDateTime value;
        const char* expected;
    };
    // In "hh:mm mm" only the first "mm" follows an hour, so the second prints the month, 01.
    // Tokens ignore case, as in "YYYY-MM-DD HH:NN:SS". A lone "a" not forming a marker stays
    // literal, as in "x a d". A null QDateTime gives day 30, the same day StrToDateTime assigns to
    // a time given alone.
    const Case cases[] = {
        {"d", afternoon, "5"},
        {"dd", afternoon, "05"},
        {"ddd", afternoon, "Fri"},
        {"dddd", afternoon, "Friday"},
        {"ddddd", afternoon, "1/5/2024"},
        {"dddddd", afternoon, "Friday, January 05, 2024"},
        {"dddd", morning, "Saturday"},
        {"m", afternoon, "1"},
        {"mm", afternoon, "01"},
        {"mmm", afternoon, "Jan"},
        {"mmmm", morning, "November"},
        {"y", afternoon, "24"},
        {"yy", afternoon, "24"},
        {"yyyy", afternoon, "2024"},
        {"h", afternoon, "14"},
        {"hh", afternoon, "14"},
        {"h", morning, "8"},
        {"hh", morning, "08"},
        {"n", afternoon, "7"},
        {"nn", afternoon, "07"},
        {"s", afternoon, "9"},
        {"ss", afternoon, "09"},
        {"z", afternoon, "45"},
        {"zzz", afternoon, "045"},
        // "m" right after an hour is minutes, elsewhere the month.
        {"h:m", afternoon, "14:7"},
        {"hh:mm", afternoon, "14:07"},
        {"hh:mm mm", afternoon, "14:07 01"},
        {"mm/dd/yyyy", afternoon, "01/05/2024"},
        {"yyyymmdd", afternoon, "20240105"},
        {"YYYY-MM-DD HH:NN:SS", afternoon, "2024-01-05 14:07:09"},
        // The time forms and the twelve-hour markers, whose case follows the format.
        {"t", afternoon, "2:07 PM"},
        {"tt", afternoon, "2:07:09 PM"},
        {"tt", morning, "8:30:00 AM"},
        {"h:nn am/pm", afternoon, "2:07 pm"},
        {"h:nn AM/PM", afternoon, "2:07 PM"},
        {"h:nn Am/Pm", morning, "8:30 Am"},
        {"h:nn a/p", afternoon, "2:07 p"},
        {"h:nn A/P", morning, "8:30 A"},
        {"h:nn ampm", afternoon, "2:07 PM"},
        {"hh:nn am/pm", morning, "08:30 am"},
        {"h:nn AMPM", midnight, "12:00 AM"},
        {"h:nn AMPM", noon, "12:00 PM"},
        {"hh 'am/pm'", afternoon, "14 am/pm"},
        // "c" omits a midnight time; an empty format is "c".
        {"c", afternoon, "1/5/2024 2:07:09 PM"},
        {"c", midnight, "1/5/2024"},
        {"", morning, "11/23/2024 8:30:00 AM"},
        // Literals and separators.
        {"'Day' d \"of\" mmmm", afternoon, "Day 5 of January"},
        {"d-m-yy", afternoon, "5-1-24"},
        {"M/d/yyyy h:mm AMPM", afternoon, "1/5/2024 2:07 PM"},
        {"x a d", afternoon, "x a 5"},
        {"dd", QDateTime(), "30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(FormatDateTime(QString::fromUtf8(c.format), c.value).toStdString(), c.expected);
    }
    // The helper forms match the tokens: DateToStr is the "ddddd" short date and TimeToStr is
    // "tt". DateTimeToStr is "c", so it drops a midnight time.
    EXPECT_EQ(DateToStr(QDate(2024, 1, 5)), "1/5/2024");
    EXPECT_EQ(TimeToStr(QTime(8, 30)), "8:30:00 AM");
    EXPECT_EQ(DateTimeToStr(afternoon), "1/5/2024 2:07:09 PM");
    EXPECT_EQ(DateTimeToStr(midnight), "1/5/2024");
}

TEST(FormatParse, Numbers)
{
    struct Case {
        const char* text;
        double value;
    };
    // StrToFloat accepts spaces around the text, a sign, a point with digits on only one side, and
    // an exponent. Underflow such as 1e-400 becomes 0, but the overflowing 1e999 is rejected in
    // the list below.
    static const Case floats[] = {
        {"1.5", 1.5},  {"  -2.25  ", -2.25}, {"+3", 3}, {".5", 0.5},   {"5.", 5},
        {"1e3", 1000}, {"1.5E-2", 0.015},    {"0", 0},  {"1e-400", 0}, {"007", 7},
    };
    for (const Case& c : floats) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(StrToFloat(c.text), c.value);
    }
    // Each rejected text must throw ConvertError with a message that quotes the input. ADD_FAILURE
    // catches the case where a value is returned instead.
    for (const char* bad : {"abc", "", "1,000", "1.2.3", "1e", "-", ".", "12abc", "1 000", "$5", "1e999", "e5"}) {
        SCOPED_TRACE(bad);
        try {
            StrToFloat(bad);
            ADD_FAILURE() << "accepted";
        } catch (const ConvertError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid floating point value").arg(bad));
        }
    }

    // StrToCurr rounds to four decimals. It rejects 1e20 even though StrToFloat takes exponents,
    // and a comma gets the floating point message.
    EXPECT_DOUBLE_EQ(StrToCurr("1.23456"), 1.2346);
    EXPECT_DOUBLE_EQ(StrToCurr(" 19.99"), 19.99);
    EXPECT_DOUBLE_EQ(StrToCurr("0.00025"), 0.0002);
    EXPECT_THROW(StrToCurr("1e20"), ConvertError);
    try {
        StrToCurr("1,5");
        ADD_FAILURE() << "accepted";
    } catch (const ConvertError& e) {
        EXPECT_EQ(e.message(), "'1,5' is not a valid floating point value");
    }

    struct IntCase {
        const char* text;
        int value;
    };
    // A "$" prefix reads hexadecimal as 32 bits, so "$ffffffff" wraps to -1 while the nine-digit
    // "$100000000" is rejected. The smallest int is written as -2147483647 - 1 because the literal
    // 2147483648 does not fit an int. Leading spaces are accepted but the trailing space in "12 "
    // is not.
    static const IntCase ints[] = {
        {"42", 42},
        {" -17", -17},
        {"+5", 5},
        {"$FF", 255},
        {"$ffffffff", -1},
        {"-$10", -16},
        {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
    };
    for (const IntCase& c : ints) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToInt(c.text), c.value);
    }
    for (const char* bad : {"", "x", "12 ", "1.5", "2147483648", "$", "$1G", "1e3", "-", "1,000", "$100000000"}) {
        SCOPED_TRACE(bad);
        try {
            StrToInt(bad);
            ADD_FAILURE() << "accepted";
        } catch (const ConvertError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid integer value").arg(bad));
        }
    }
}

TEST(FormatParse, DatesAndTimes)
{
    // Two-digit years resolve within fifty years of the clock's year, 2024. So 74 gives 1974, and
    // 73, which would be 51 years back, gives 2073.
    ManualClock clock(QDateTime(QDate(2024, 6, 1), QTime(9, 0)));
    struct DateCase {
        const char* text;
        QDate value;
    };
    const DateCase dates[] = {
        {"1/15/2024", QDate(2024, 1, 15)},
        {"01/05/2024", QDate(2024, 1, 5)},
        {" 12/31/1999 ", QDate(1999, 12, 31)},
        {"2/29/2024", QDate(2024, 2, 29)},
        // Two-digit years fall within fifty years of the current one; a missing year is this year.
        {"1/15/24", QDate(2024, 1, 15)},
        {"1/15/80", QDate(1980, 1, 15)},
        {"1/15/74", QDate(1974, 1, 15)},
        {"1/15/73", QDate(2073, 1, 15)},
        {"1/15", QDate(2024, 1, 15)},
    };
    for (const DateCase& c : dates) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToDate(c.text), c.value);
    }
    // The rejected list covers: a day past the end of the month, months 13 and 0, dashes instead
    // of slashes, and text or a time after the date.
    for (const char* bad :
         {"2/30/2024", "13/1/2024", "0/1/2024", "1-15-2024", "x", "", "1/15/2024 8:00", "1/15/2024x"}) {
        SCOPED_TRACE(bad);
        try {
            StrToDate(bad);
            ADD_FAILURE() << "accepted";
        } catch (const ConvertError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid date").arg(bad));
        }
    }

    struct TimeCase {
        const char* text;
        QTime value;
    };
    // A 12 AM time becomes hour 0 and 12 PM stays 12, and the marker may come first. With a marker
    // the hour must be 1 to 12, so "13:00 PM" and "0:30 AM" are in the rejected list below.
    const TimeCase times[] = {
        {"8:05", QTime(8, 5)},
        {"8:05 PM", QTime(20, 5)},
        {"12:00 AM", QTime(0, 0)},
        {"12:30 pm", QTime(12, 30)},
        {"23:59:59", QTime(23, 59, 59)},
        {"8", QTime(8, 0)},
        {"8:05:30.250", QTime(8, 5, 30, 250)},
        {"PM 3:00", QTime(15, 0)},
        {" 7:45:00 am ", QTime(7, 45)},
    };
    for (const TimeCase& c : times) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToTime(c.text), c.value);
    }
    for (const char* bad : {"24:00", "8:60", "13:00 PM", "0:30 AM", "8:", "abc", "", "8:05 XM", "8.05"}) {
        SCOPED_TRACE(bad);
        try {
            StrToTime(bad);
            ADD_FAILURE() << "accepted";
        } catch (const ConvertError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid time").arg(bad));
        }
    }

    struct DateTimeCase {
        const char* text;
        QDateTime value;
    };
    // A date alone gets midnight, and a time alone gets the date 1899-12-30.
    const DateTimeCase dateTimes[] = {
        {"1/15/2024 8:05 PM", QDateTime(QDate(2024, 1, 15), QTime(20, 5))},
        {"1/15/2024 08:05:07", QDateTime(QDate(2024, 1, 15), QTime(8, 5, 7))},
        {"1/15/2024", QDateTime(QDate(2024, 1, 15), QTime(0, 0))},
        {"8:05", QDateTime(QDate(1899, 12, 30), QTime(8, 5))},
    };
    for (const DateTimeCase& c : dateTimes) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(StrToDateTime(c.text), c.value);
    }
    for (const char* bad : {"1/15/2024 25:00", "1/15/2024 8:05 junk", "x", "", "2/30/2024 8:00"}) {
        SCOPED_TRACE(bad);
        try {
            StrToDateTime(bad);
            ADD_FAILURE() << "accepted";
        } catch (const ConvertError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("'%1' is not a valid date and time").arg(bad));
        }
    }

    // What the formatter writes, the parser reads back.
    const QDateTime stamp(QDate(2024, 3, 9), QTime(17, 42, 5));
    // 17:42:05 is written with its seconds and PM, and must parse back to the same value.
    // 1234.5678 fits in fifteen significant digits, so the float round trip compares exactly.
    EXPECT_EQ(StrToDateTime(DateTimeToStr(stamp)), stamp);
    EXPECT_EQ(StrToFloat(FloatToStr(1234.5678)), 1234.5678);
}
