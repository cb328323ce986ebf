#pragma once

#include <QChar>
#include <QDateTime>
#include <QString>

// The punch line (kind letter, HHMM, MMDDYYYY) and the small clock texts of the main window.
namespace kestrum::punchline {

// The card's last line: a single line break at the very end does not make an empty last line;
// an empty card, or one ending in two line breaks, has an empty last line.
QString LastLine(const QString& card);

// 'o' when the card's last line begins with a lower-case "i", otherwise 'i'.
QChar NextKind(const QString& card);

// kind + HHMM + MMDDYYYY of the moment.
QString Make(QChar kind, const QDateTime& when);

// Appends a line so that a card ending in a line break (or empty) ends in one again, and a card without a final
// line break keeps having none.
QString AppendTo(const QString& card, const QString& line);

// 13 characters: "i" or "o" then twelve digits.
bool IsValid(const QString& line);

// An in-punch: the line begins with "i" or "I"; every other line counts as an out-punch.
bool IsIn(const QString& line);
// The date of a punch line, or of a vacation/sick line, which keeps it in the same place: MMDDYYYY, and as
// MM/DD/YYYY.
QString DateOf(const QString& line);
QString SlashDateOf(const QString& line);

// List time of HHMM: "12:00am", "8:05am", "12:30pm", "5:30pm". An hour that is not a number throws
// ConvertError; an hour above 23 is not refused ("2500" gives "13:00pm").
QString FormatTime12(const QString& hhmm);

// True when the text is exactly one of "0" to "9".
bool IsDigitChar(const QString& text);

// The main clock caption: a two-digit hour, "08:05am", "12:00am", "01:30pm".
QString MainClockText(const QTime& time);

// MM/DD/YYYY HH:MM:SS on a 24-hour clock.
QString SnapshotText(const QDateTime& when);

} // namespace kestrum::punchline
