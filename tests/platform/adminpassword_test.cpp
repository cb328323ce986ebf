/*
 * Checks the admin password store. Fold reduces typed text to upper-cased ASCII letters and
 * digits, and both the PBKDF2-SHA256 form and an older per-character scramble are matched against
 * that folded text. ScramblePassword makes new stored lines, Matches checks typed text against a
 * line, and StoredFormFault says in words why a line can never match. The last tests tie these
 * together: a line with no fault is matched by some password, and each faulted line is matched by
 * none.
 */
#include "platform/adminpassword.h"

#include "../admin/qtstream.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace kestrum;
namespace pw = kestrum::adminpassword;

namespace {

TEST(AdminPassword, FoldingKeepsLettersAndDigitsUpperCased)
{
    // Spaces and punctuation vanish and letters are upper-cased. A letter outside ASCII, such as
    // ä, is dropped, and text with no letter or digit folds to the empty string.
    const struct {
        const char16_t* text;
        const char* folded;
    } cases[] = {
        {u"Secret1", "SECRET1"}, {u" s-e c.r e t_1! ", "SECRET1"}, {u"!!! ", ""}, {u"", ""}, {u"äb9", "B9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pw::Fold(QString::fromUtf16(c.text)), QLatin1String(c.folded)) << QString::fromUtf16(c.text);
}

// After the scheme name come three $-separated parts: iteration count, Base64 salt and Base64 key.
// The typed text is folded before hashing, so case, spaces and dashes don't matter, but a missing
// or extra character does.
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
    // Two scrambles of the same text must differ, so each call draws its own salt; new lines carry
    // 600000 as their count.
    const QString first = ScramblePassword(QStringLiteral("Secret1"));
    const QString second = ScramblePassword(QStringLiteral("Secret1"));
    EXPECT_TRUE(first.startsWith(QLatin1String("$pbkdf2-sha256$600000$"))) << first;
    EXPECT_NE(first, second);
    for (const QString& stored : {first, second}) {
        EXPECT_TRUE(pw::Matches(QStringLiteral("SECRET 1"), stored));
        EXPECT_FALSE(pw::Matches(QStringLiteral("Secret2"), stored));
        // Neither the typed text, its fold nor its older scramble may appear in the line, in any
        // case.
        for (const QString& form :
             {QStringLiteral("Secret1"), QStringLiteral("SECRET1"), pw::LegacyScramble("Secret1")})
            EXPECT_FALSE(stored.contains(form, Qt::CaseInsensitive)) << stored;
    }
    // Text that folds to nothing gives an empty string, not a hash of the empty password.
    EXPECT_EQ(ScramblePassword(QStringLiteral("!-!")), QString()) << "nothing to store";
}

TEST(AdminPassword, AnOlderScrambledLineStillMatches)
{
    // The older form has one character per folded letter or digit, so Secret1 gives seven, and a
    // dashed spelling of it scrambles the same.
    const QString legacy = pw::LegacyScramble(QStringLiteral("Secret1"));
    EXPECT_EQ(legacy.size(), 7);
    EXPECT_FALSE(pw::IsHashed(legacy));
    EXPECT_EQ(pw::LegacyScramble(QStringLiteral("s-e-c-r-e-t-1")), legacy) << "the same folding";
    EXPECT_TRUE(pw::Matches(QStringLiteral("secret1"), legacy));
    EXPECT_FALSE(pw::Matches(QStringLiteral("secret"), legacy));
    // Each letter and digit has its own one-character code, none of them "0" or "$".
    const QString all = pw::LegacyScramble(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"));
    // Thirty-six distinct codes make the scramble one-to-one per character, which the reverse walk
    // in the last test relies on.
    EXPECT_EQ(all.size(), 36);
    EXPECT_EQ(QSet<QChar>(all.begin(), all.end()).size(), 36);
    EXPECT_FALSE(all.contains(QLatin1Char('0')));
    EXPECT_FALSE(all.contains(QLatin1Char('$')));
}

TEST(AdminPassword, EmptyPaddedOrDamagedLinesMatchNothing)
{
    // Each line is damaged in one way: empty, a bare 0, the prefix alone, a count that is not a
    // number, zero or too large, an empty or non-Base64 salt, or a shortened key.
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

// A line some typed text matches has no fault; each line no text can match says why, naming what is wrong.
TEST(AdminPassword, ALineNoPasswordCanMatchIsKnownByTheGatesOwnReading)
{
    const QString key = QStringLiteral("0+V9IuRhK/8nns8L2ojhogsUZpt6iFLuKykq9L67Yfc=");
    const std::pair<QString, QString> matched[] = {
        {QStringLiteral("$pbkdf2-sha256$2$c2FsdA==$") + key, QStringLiteral("password1")},
        // The gate reads the count as QString::toInt does, white space around it and all.
        {QStringLiteral("$pbkdf2-sha256$ 2\r$c2FsdA==$") + key, QStringLiteral("password1")},
        {pw::Hash(pw::Fold(QStringLiteral("Secret1")), 1000), QStringLiteral("Secret1")},
        {pw::LegacyScramble(QStringLiteral("Secret1")), QStringLiteral("Secret1")},
        {pw::LegacyScramble(QStringLiteral("Z")), QStringLiteral("z")},
    };
    // A line some password matches must report no fault, and Matches must accept that password.
    for (const auto& [line, password] : matched) {
        EXPECT_EQ(pw::StoredFormFault(line), QString()) << line;
        EXPECT_TRUE(pw::Matches(password, line)) << line;
    }
    // The most iterations the gate accepts; not worked out here.
    EXPECT_EQ(pw::StoredFormFault(QStringLiteral("$pbkdf2-sha256$10000000$c2FsdA==$") + key), QString());

    // A faulted line reports this exact text and quotes what is wrong. An older-form line names
    // the first character the scramble never gives: q, m and z pass, so the tab is named. In the
    // 0$$ line, the count is named ahead of the empty salt.
    const struct {
        const char16_t* line;
        const char* why;
    } cases[] = {
        {u"", "is empty"},
        {u"NOTAHASH",
         R"(is not a stored hash, which begins "$pbkdf2-sha256$", and an older scrambled password never holds "N")"},
        {u" ",
         R"(is not a stored hash, which begins "$pbkdf2-sha256$", and an older scrambled password never holds " ")"},
        {u"\r",
         R"(is not a stored hash, which begins "$pbkdf2-sha256$", and an older scrambled password never holds "\r")"},
        {u"0",
         R"(is not a stored hash, which begins "$pbkdf2-sha256$", and an older scrambled password never holds "0")"},
        {u"qmz\t",
         R"(is not a stored hash, which begins "$pbkdf2-sha256$", and an older scrambled password never holds "\t")"},
        {u"$pbkdf2-sha256$0$$", R"(begins as a stored hash, but its iteration count "0" is not from 1 to 10000000)"},
        {u"$pbkdf2-sha256$10000001$c2FsdA==$0+V9IuRhK/8nns8L2ojhogsUZpt6iFLuKykq9L67Yfc=",
         R"(begins as a stored hash, but its iteration count "10000001" is not from 1 to 10000000)"},
        {u"$pbkdf2-sha256$2$$0+V9IuRhK/8nns8L2ojhogsUZpt6iFLuKykq9L67Yfc=",
         R"(begins as a stored hash, but its salt "" is not Base64 of one byte or more)"},
        {u"$pbkdf2-sha256$2$c2F*dA==$0+V9IuRhK/8nns8L2ojhogsUZpt6iFLuKykq9L67Yfc=",
         R"(begins as a stored hash, but its salt "c2F*dA==" is not Base64 of one byte or more)"},
        {u"$pbkdf2-sha256$2$c2FsdA==$0+V9IuRhK/8nns8L2ojhogsUZpt6iFLuKykq9L67Y",
         R"(begins as a stored hash, but its key "0+V9IuRhK/8nns8L2ojhogsUZpt6iFLuKykq9L67Y" )"
         R"(is not Base64 of 32 bytes)"},
        {u"$pbkdf2-sha256$",
         R"(begins as a stored hash, but what follows is not its three parts, iterations, salt and key, )"
         R"(each after a "$")"},
        {u"$pbkdf2-sha256$2$c2FsdA==$0+V9IuRhK/8nns8L2ojhogsUZpt6iFLuKykq9L67Yfc=$",
         R"(begins as a stored hash, but what follows is not its three parts, iterations, salt and key, )"
         R"(each after a "$")"},
    };
    for (const auto& c : cases) {
        const QString line = QString::fromUtf16(c.line);
        EXPECT_EQ(pw::StoredFormFault(line), QString::fromUtf8(c.why)) << line;
        // One typed text equals the faulted line itself, and it must still fail.
        for (const char* typed : {"password1", "NOTAHASH", "0", "a"})
            EXPECT_FALSE(pw::Matches(QLatin1String(typed), line)) << line << " / " << typed;
    }
}

// Exactly the characters the older scramble gives, alone or in any run, make a line some password matches.
TEST(AdminPassword, AnOlderLineIsAnyRunOfTheScramblesOwnCharacters)
{
    // Characters with no letter or digit fold to nothing and add nothing. So produced holds 62
    // codes: 26 for capitals, 26 repeats for small letters and 10 for digits.
    QString produced;
    for (char16_t u = 0; u < 0x80; ++u)
        produced += pw::LegacyScramble(QString(QChar(u)));
    // A one-character line has no fault exactly when the scramble can give that character.
    for (char16_t u = 1; u < 0x100; ++u) {
        const QString line(QChar{u});
        EXPECT_EQ(pw::StoredFormFault(line).isEmpty(), produced.contains(line.at(0))) << int(u);
    }
    // The run back to its password: each character's own letter or digit.
    const QString run = produced + produced.left(5);
    // Each character is mapped back by trying all thirty-six keys, and distinct codes give one key
    // per character. The 67-character run, 62 plus 5, therefore yields a 67-character password.
    QString password;
    for (const QChar c : run)
        for (const QChar key : QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"))
            if (pw::LegacyScramble(key) == QString(c))
                password += key;
    EXPECT_EQ(pw::StoredFormFault(run), QString());
    // The run repeats codes and is longer than any one scramble, yet it has no fault and is
    // matched.
    EXPECT_TRUE(pw::Matches(password, run)) << password;
}

} // namespace
