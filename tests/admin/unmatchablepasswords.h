#pragma once

#include <QString>
#include <vector>

namespace kestrum::testing {

// Administrator password lines that no password can match, each with what a refusal says of it.
struct UnmatchablePassword {
    const char* name;
    QString line;
    QString why;
};

// What a refusal says of a line that is neither a stored hash nor an older scrambled password, before the
// character the scramble never makes.
inline QString NotAHash()
{
    return QStringLiteral(
        R"(is not a stored hash, which begins "$pbkdf2-sha256$", and an older scrambled password never holds )");
}

inline std::vector<UnmatchablePassword> UnmatchablePasswords()
{
    const QString notAHash = NotAHash();
    return {
        {"no hash", QStringLiteral("NOTAHASH"), QStringLiteral(R"(line 3, "NOTAHASH", )") + notAHash + R"("N")"},
        {"a blank", QStringLiteral(" "), QStringLiteral(R"(line 3, " ", )") + notAHash + R"(" ")"},
        {"a hash without iterations, salt or key", QStringLiteral("$pbkdf2-sha256$0$$"),
         QStringLiteral(R"(line 3, "$pbkdf2-sha256$0$$", begins as a stored hash, but its iteration count "0" is not )"
                        R"(from 1 to 10000000)")},
        {"a lone CR", QStringLiteral("\r"), QStringLiteral(R"(line 3, "\r", )") + notAHash + R"("\r")"},
    };
}

} // namespace kestrum::testing
