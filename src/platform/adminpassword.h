#pragma once

#include <QString>

namespace kestrum {

// The administrator password as opt32.dll stores it. What a user may type is folded first: upper-cased, with
// only the letters A-Z and the digits 0-9 kept, so "Ab-1" and "ab1" are the same password. The folded text is
// stored as a salted, slow hash; an older installation stored it through a substitution table, and such a
// line is still accepted until it is replaced.
namespace adminpassword {

inline constexpr int DefaultIterations = 600000;

QString Fold(const QString& text);
// The older stored form: each folded character through the program's substitution table.
QString LegacyScramble(const QString& text);
// "$pbkdf2-sha256$" + iterations + "$" + salt + "$" + key, salt and key in Base64, with a new random salt.
QString Hash(const QString& folded, int iterations = DefaultIterations);
bool IsHashed(const QString& stored);
// Why no typed text can ever match the stored form, or empty when some text can: a hashed line must read exactly
// as Matches reads it, and an older line is one or more of the characters the substitution table gives. Said of
// the line, as "line 3, "x", " goes on: "is not a stored hash, ...".
QString StoredFormFault(const QString& stored);
// True when the text folds to something and that matches the stored form, hashed or older; compared in
// constant time. An empty or malformed stored form matches nothing.
bool Matches(const QString& text, const QString& stored);

} // namespace adminpassword

// The stored form of a new administrator password; empty when the text holds no letter or digit.
QString ScramblePassword(const QString& text);

} // namespace kestrum
