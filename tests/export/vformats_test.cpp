#include "export/vformats.h"

#include <gtest/gtest.h>

namespace kestrum {
namespace {

TEST(TVFormats, ResetValuesFollowTheLocale)
{
    const TVFormats formats;
    EXPECT_EQ(formats.IntegerFormat(), QStringLiteral("#,###,##0"));
    EXPECT_EQ(formats.DateTimeFormat(), QStringLiteral("M/d/yyyy h:mm AMPM"));
    EXPECT_EQ(formats.CurrencyFormat(), QStringLiteral("00.00$"));
    EXPECT_EQ(formats.FloatFormat(), QStringLiteral("#,###,##0.00"));
    EXPECT_EQ(formats.BooleanTrue(), QStringLiteral("True"));
    EXPECT_EQ(formats.BooleanFalse(), QStringLiteral("False"));
    EXPECT_EQ(formats.DateFormat(), QStringLiteral("M/d/yyyy"));
    EXPECT_EQ(formats.TimeFormat(), QStringLiteral("h:mm AMPM"));
}

struct FallbackCase {
    const char* name;
    void (TVFormats::*set)(const QString&);
    const QString& (TVFormats::*get)() const;
    const char* fallback;
};

const FallbackCase kFallbacks[] = {
    {"Integer", &TVFormats::SetIntegerFormat, &TVFormats::IntegerFormat, "#,###,##0"},
    {"Float", &TVFormats::SetFloatFormat, &TVFormats::FloatFormat, "#,###,###0.00"},
    {"Currency", &TVFormats::SetCurrencyFormat, &TVFormats::CurrencyFormat, "00.00$"},
    {"Date", &TVFormats::SetDateFormat, &TVFormats::DateFormat, "M/d/yyyy"},
    {"DateTime", &TVFormats::SetDateTimeFormat, &TVFormats::DateTimeFormat, "M/d/yyyy"},
    {"Time", &TVFormats::SetTimeFormat, &TVFormats::TimeFormat, "h:mm AMPM"},
    {"BooleanTrue", &TVFormats::SetBooleanTrue, &TVFormats::BooleanTrue, ""},
    {"BooleanFalse", &TVFormats::SetBooleanFalse, &TVFormats::BooleanFalse, ""},
};

TEST(TVFormats, AnEmptyTextStoresTheFallback)
{
    for (const FallbackCase& c : kFallbacks) {
        SCOPED_TRACE(c.name);
        TVFormats formats;
        (formats.*c.set)(QStringLiteral("0.0"));
        EXPECT_EQ((formats.*c.get)(), QStringLiteral("0.0"));
        (formats.*c.set)(QString());
        EXPECT_EQ((formats.*c.get)(), QLatin1String(c.fallback));
    }
}

TEST(TVFormats, AssignCopiesThroughTheSetters)
{
    TVFormats source;
    source.SetIntegerFormat(QStringLiteral("0"));
    source.SetTimeFormat(QStringLiteral("hh:nn"));
    source.SetBooleanTrue(QStringLiteral("Yes"));
    source.SetBooleanFalse(QString());

    TVFormats target;
    target.SetFloatFormat(QStringLiteral("0.000"));
    target.Assign(source);
    EXPECT_EQ(target, source);
    EXPECT_EQ(target.BooleanFalse(), QString());

    target.ResetFormats();
    EXPECT_EQ(target, TVFormats());
}

} // namespace
} // namespace kestrum
