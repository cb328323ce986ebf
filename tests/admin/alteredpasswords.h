#pragma once

#include "platform/adminpassword.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace kestrum::testing {

// An administrator password line damaged in a way that keeps its form, so that nothing in the line itself tells
// it is damaged: one character of a stored hash's iteration count, salt or key changed, or of an older scrambled
// line. The password it was made from no longer matches it.
enum class HashPart { Iterations = 2, Salt = 3, Key = 4 }; // "$pbkdf2-sha256$" count "$" salt "$" key

inline QString WithOneCharacterChanged(const QString& hash, HashPart part)
{
    QStringList parts = hash.split(u'$');
    QString& changed = parts[int(part)];
    if (part == HashPart::Iterations)
        changed = QString::number(changed.toInt() + 1);
    else // the first Base64 character sets only the top bits of the first byte: the length stays
        changed[0] = changed[0] == u'A' ? u'B' : u'A';
    return parts.join(u'$');
}

// The first character another one the substitution table gives.
inline QString ScrambledWithOneCharacterChanged(const QString& scrambled)
{
    QString changed = scrambled;
    changed[0] = changed[0] == u'q' ? u'm' : u'q';
    return changed;
}

struct AlteredPassword {
    const char* name;
    QString line;
};

// Each alteration of the hash of `password` and of its older scrambled line.
inline std::vector<AlteredPassword> AlteredPasswords(const QString& hash, const QString& password)
{
    return {
        {"a hash's iteration count one higher", WithOneCharacterChanged(hash, HashPart::Iterations)},
        {"a hash's salt with one character changed", WithOneCharacterChanged(hash, HashPart::Salt)},
        {"a hash's key with one character changed", WithOneCharacterChanged(hash, HashPart::Key)},
        {"an older scrambled line with one character changed",
         ScrambledWithOneCharacterChanged(adminpassword::LegacyScramble(password))},
    };
}

} // namespace kestrum::testing
