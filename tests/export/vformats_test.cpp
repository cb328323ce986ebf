/*
 * Tests ExportFormats: the defaults a new object holds, the fallback text each setter stores when
 * given an empty string, and that Assign copies every format while ResetFormats restores the
 * defaults.
 */
#include "export/vformats.h"

#include <gtest/gtest.h>

namespace kestrum {
namespace {

TEST(ExportFormats, ResetValuesFollowTheLocale)
{
    const ExportFormats formats;
    EXPECT_EQ(formats.IntegerFormat(), QStringLiteral("#,###,##0"));
    EXPECT_EQ(formats.DateTimeFormat(), QStringLiteral("M/d/yyyy h:mm AMPM"));
    EXPECT_EQ(formats.CurrencyFormat(), QStringLiteral("00.00$"));
    EXPECT_EQ(formats.FloatFormat(), QStringLiteral("#,###,##0.00"));
    EXPECT_EQ(formats.BooleanTrue(), QStringLiteral("True"));
    EXPECT_EQ(formats.BooleanFalse(), QStringLiteral("False"));
    EXPECT_EQ(formats.DateFormat(), QStringLiteral("M/d/yyyy"));
    EXPECT_EQ(formats.TimeFormat(), QStringLiteral("h:mm AMPM"));
}

// A setter and getter given as member pointers, so one loop can check every format the same way.
struct FallbackCase {
    const char* name;
    void (ExportFormats::*set)(const QString&);
    const QString& (ExportFormats::*get)() const;
    const char* fallback;
};

// The text each setter stores for an empty string; the two boolean texts store the empty string
// itself.
const FallbackCase kFallbacks[] = {
    {"Integer", &ExportFormats::SetIntegerFormat, &ExportFormats::IntegerFormat, "#,###,##0"},
    {"Float", &ExportFormats::SetFloatFormat, &ExportFormats::FloatFormat, "#,###,###0.00"},
    {"Currency", &ExportFormats::SetCurrencyFormat, &ExportFormats::CurrencyFormat, "00.00$"},
    {"Date", &ExportFormats::SetDateFormat, &ExportFormats::DateFormat, "M/d/yyyy"},
    {"DateTime", &ExportFormats::SetDateTimeFormat, &ExportFormats::DateTimeFormat, "M/d/yyyy"},
    {"Time", &ExportFormats::SetTimeFormat, &ExportFormats::TimeFormat, "h:mm AMPM"},
    {"BooleanTrue", &ExportFormats::SetBooleanTrue, &ExportFormats::BooleanTrue, ""},
    {"BooleanFalse", &ExportFormats::SetBooleanFalse, &ExportFormats::BooleanFalse, ""},
};

TEST(ExportFormats, AnEmptyTextStoresTheFallback)
{
    for (const FallbackCase& c : kFallbacks) {
        SCOPED_TRACE(c.name);
        ExportFormats formats;
        (formats.*c.set)(QStringLiteral("0.0"));
        EXPECT_EQ((formats.*c.get)(), QStringLiteral("0.0"));
        (formats.*c.set)(QString());
        EXPECT_EQ((formats.*c.get)(), QLatin1String(c.fallback));
    }
}

TEST(ExportFormats, AssignCopiesThroughTheSetters)
{
    ExportFormats source;
    source.SetIntegerFormat(QStringLiteral("0"));
    source.SetTimeFormat(QStringLiteral("hh:nn"));
    source.SetBooleanTrue(QStringLiteral("Yes"));
    source.SetBooleanFalse(QString());

    ExportFormats target;
    target.SetFloatFormat(QStringLiteral("0.000"));
    // Assign overwrites the target's own Float format too; BooleanFalse arrives empty because the
    // boolean setters' fallback is the empty string.
    target.Assign(source);
    EXPECT_EQ(target, source);
    EXPECT_EQ(target.BooleanFalse(), QString());

    // ResetFormats brings back the values a new object holds, which the default-constructed
    // comparison checks.
    target.ResetFormats();
    EXPECT_EQ(target, ExportFormats());
}

} // namespace
} // namespace kestrum
