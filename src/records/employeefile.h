#pragma once

#include "platform/fielddef.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

class QIODevice;

namespace kestrum {

class Table;

// The employee file (".ddx"): one employee's record and time card as text lines ending in CR LF.
//
// Current format: lines 0 to 15 hold Name, Passcode, Address, City, State, Zip, Wage, Title, InOut, SSN,
// Department, Schedule, SchOn, Vacation, Sick and OWage as stored (an empty field is an empty line); the time
// card follows from line 16, one punch line per line, and an empty card is one empty line 16. Vacation/sick
// lines are not part of it.
// Old format (read only): line 0 the name, then the punch lines.
// A file whose line 1 is exactly four characters long is in the current format.
namespace employeefile {

enum class Format { Current, Old };

// The fields of lines 0 to 15, in file order.
const QStringList& FieldNames();
inline constexpr int CardLine = 16;
// No employee's card comes near this; anything longer is not an employee file.
inline constexpr qint64 MaxBytes = 16 * 1024 * 1024;

// The lines of the table's current record.
QStringList LinesOf(const Table& employees);
// Writes the lines, each followed by CR LF. Throws FileError.
void Write(QIODevice& device, const QStringList& lines);
// Replaces the file whole, readable by its owner only. Throws FileError.
void Save(const QString& path, const QStringList& lines);

struct Contents {
    Format format = Format::Current;
    QStringList lines;

    // A field of lines 0 to 15 (current format), by its name.
    QString Field(const QString& name) const;
    QString Name() const { return lines.value(0); }
    // The time card from its first line to its last non-empty one.
    QStringList Card() const;
    // The time card up to its first empty line, as a merge reads it.
    QStringList MergeCard() const;
};

// The contents of a file, or the message that refuses it. The checks: a readable text file (no control
// characters but line breaks and tabs) of at most MaxBytes; not cut short (the current format has its sixteen
// field lines and line 16; a last line that stops in the middle of a punch line); each field line fits the
// width of its field in `fields` (the employee table's); InOut and every card line that is not empty is a
// well-formed punch line.
struct ReadResult {
    std::optional<Contents> contents;
    QString error;
};
ReadResult Parse(const QByteArray& bytes, const QString& fileName, const QList<FieldDef>& fields);
ReadResult Read(const QString& path, const QList<FieldDef>& fields);

// YYYYMMDDHHMM of a punch line "i" HHMM MMDDYYYY: characters 10-13, 6-7, 8-9 and 2-5 (counted from 1). A
// position past the end of a short line adds nothing. Compared as text, keys give time order.
QString PunchKey(const QString& line);

// The employee's card with the file's card merged into it in time order, or the message that refuses it:
// Error 1001 when the file's "i" lines and other lines differ in number, Error 1002 when a line's key is
// already in the card (or earlier in the file), and a refusal when the merged card would not alternate in and
// out.
struct MergeResult {
    QStringList card;
    QString error;
};
MergeResult MergeCards(const QStringList& card, const QStringList& fileCard);

extern const QString Error1001;
extern const QString Error1002;
extern const QString NotAlternatingMessage;

// A card's lines as the Data memo holds them: each line followed by CR LF.
QString CardText(const QStringList& lines);

} // namespace employeefile
} // namespace kestrum
