#include "platform/adminpassword.h"

#include "../admin/qtstream.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace kestrum;
namespace pw = kestrum::adminpassword;

namespace {

TEST(AdminPassword, FoldingKeepsLettersAndDigitsUpperCased)
{
    const struct {
        const char16_t* text;
        const char* folded;
    } cases[] = {
        {u"Secret1", "SECRET1"}, {u" s-e c.r e t_1! ", "SECRET1"}, {u"!!! ", ""}, {u"", ""}, {u"äb9", "B9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pw::Fold(QString::fromUtf16(c.text)), QLatin1String(c.folded)) << QString::fromUtf16(c.text);
}

TEST(AdminPassword, TheHashIsPbkdf2HmacSha256OfTheFoldedText)
{
    // PBKDF2-HMAC-SHA256("PASSWORD1", "salt", 2 iterations, 32 bytes).
    const QString stored = QStringLiteral("$pbkdf2-sha256$2$c2FsdA==$0+V9IuRhK/8nns8L2ojhogsUZpt6iFLuKykq9L67Yfc=");
    EXPECT_TRUE(pw::IsHashed(stored));
    EXPECT_TRUE(pw::Matches(QStringLiteral("password1"), stored));
    EXPECT_TRUE(pw::Matches(QStringLiteral("Pass-Word 1"), stored));
    EXPECT_FALSE(pw::Matches(QStringLiteral("password"), stored));
    EXPECT_FALSE(pw::Matches(QStringLiteral("password12"), stored));
}

TEST(AdminPassword, ANewPasswordGetsItsOwnSaltAndNoReversibleForm)
{
    const QString first = ScramblePassword(QStringLiteral("Secret1"));
    const QString second = ScramblePassword(QStringLiteral("Secret1"));
    EXPECT_TRUE(first.startsWith(QLatin1String("$pbkdf2-sha256$600000$"))) << first;
    EXPECT_NE(first, second);
    for (const QString& stored : {first, second}) {
        EXPECT_TRUE(pw::Matches(QStringLiteral("SECRET 1"), stored));
        EXPECT_FALSE(pw::Matches(QStringLiteral("Secret2"), stored));
        for (const QString& form :
             {QStringLiteral("Secret1"), QStringLiteral("SECRET1"), pw::LegacyScramble("Secret1")})
            EXPECT_FALSE(stored.contains(form, Qt::CaseInsensitive)) << stored;
    }
    EXPECT_EQ(ScramblePassword(QStringLiteral("!-!")), QString()) << "nothing to store";
}

TEST(AdminPassword, AnOlderScrambledLineStillMatches)
{
    const QString legacy = pw::LegacyScramble(QStringLiteral("Secret1"));
    EXPECT_EQ(legacy.size(), 7);
    EXPECT_FALSE(pw::IsHashed(legacy));
    EXPECT_EQ(pw::LegacyScramble(QStringLiteral("s-e-c-r-e-t-1")), legacy) << "the same folding";
    EXPECT_TRUE(pw::Matches(QStringLiteral("secret1"), legacy));
    EXPECT_FALSE(pw::Matches(QStringLiteral("secret"), legacy));
    // Each letter and digit has its own one-character code, none of them "0" or "$".
    const QString all = pw::LegacyScramble(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
    EXPECT_EQ(all.size(), 36);
    EXPECT_EQ(QSet<QChar>(all.begin(), all.end()).size(), 36);
    EXPECT_FALSE(all.contains(QLatin1Char('0')));
    EXPECT_FALSE(all.contains(QLatin1Char('$')));
}

TEST(AdminPassword, EmptyPaddedOrDamagedLinesMatchNothing)
{
    const char* lines[] = {
        "",
        "0",
        "$pbkdf2-sha256$",
        "$pbkdf2-sha256$x$c2FsdA==$0+V9IuRhK/8nns8L2ojhogsUZpt6iFLuKykq9L67Yfc=",
        "$pbkdf2-sha256$0$c2FsdA==$0+V9IuRhK/8nns8L2ojhogsUZpt6iFLuKykq9L67Yfc=",
        "$pbkdf2-sha256$99999999999$c2FsdA==$0+V9IuRhK/8nns8L2ojhogsUZpt6iFLuKykq9L67Yfc=",
        "$pbkdf2-sha256$2$$0+V9IuRhK/8nns8L2ojhogsUZpt6iFLuKykq9L67Yfc=",
        "$pbkdf2-sha256$2$c2FsdA==$0+V9IuRhK/8nns8L2ojhogsUZpt6iFLuKykq9L67Y",
        "$pbkdf2-sha256$2$c2F*dA==$0+V9IuRhK/8nns8L2ojhogsUZpt6iFLuKykq9L67Yfc=",
    };
    for (const char* line : lines)
        for (const char* typed : {"password1", "0", "", "!!!"})
            EXPECT_FALSE(pw::Matches(QLatin1String(typed), QLatin1String(line))) << line << " / " << typed;
}

} // namespace
