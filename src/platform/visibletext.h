#pragma once

#include <QString>
#include <QStringView>

namespace kestrum {

// Values as messages show them. A control character is invisible or moves the text about, so "59479\r" would
// read as a good port: each one is written as an escape (\t, \n, \r, or \x with two hex digits, as \x1b), and so
// are the backslash and the double quote, so that an escape is never taken for the characters themselves.
QString EscapedText(QStringView text);
// The escaped text in double quotes.
QString QuotedText(QStringView text);
// True when the text holds a control character (C0, DEL or C1).
bool HoldsControlCharacter(QStringView text);

} // namespace kestrum
