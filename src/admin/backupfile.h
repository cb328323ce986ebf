#pragma once

#include "platform/fielddef.h"
#include "platform/textfile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>
#include <vector>

class QIODevice;

// The backup file (".bck"), also the format of the automatic archives: text lines ending in CR LF.
//
//   an empty line
//   four sections, each: its start marker, the option file's lines, an empty line, its end marker, an empty line
//   one block per employee, each: an empty line, "{", the sixteen fields in the employee file's order, the
//   time-card lines, "DONEDATA", the vacation/sick lines, "DONEVACSIC", "}"
//
// Markers and braces are matched without regard to case, "DONEDATA" and "DONEVACSIC" exactly; fields are known
// only by their place after "{". There is no header, count or checksum.
namespace kestrum::backupfile {

struct Section {
    QString start;
    QString end;
    QString fileName;
};
inline constexpr int SectionCount = 4;
// opt32.dll, opt64.dll, compinf.dll and dept.dll, in file order.
const std::array<Section, SectionCount>& Sections();

inline constexpr int FieldCount = 16;

struct Employee {
    QStringList fields; // the sixteen fields, in employeefile::FieldNames() order
    QStringList card;
    QStringList vacSic;
    bool operator==(const Employee&) const = default;
};

struct Contents {
    std::array<QStringList, SectionCount> optionFiles; // each file's lines, in the order of Sections()
    std::vector<Employee> employees;
    bool operator==(const Contents&) const = default;
};

// Why a line of an option file cannot go into a backup, or nothing when it can: read back, a line that reads as
// a section marker (in any case) would end or break the sections, and a control character makes the file
// binary data.
QString LineNotHeld(const QString& line);

// How the refusals name each record, given every record's Name in table order: the name itself when it is not
// blank, holds no control character and no other record has it; otherwise also the record's place in the list
// of Edit Employee ("Ann Lee (number 2 in the Edit Employee list)", "the employee with no name (number 1 in the
// Edit Employee list)"), a name with a control character in quotes with the character as an escape.
QStringList RecordNames(const QStringList& namesInTableOrder);

// The file's bytes. Throws FileError, naming the option file and line, or the employee and the field or list
// line, for what the file could not give back: an option-file line that LineNotHeld refuses, a field holding a
// line break or a control character or longer than the employee table's `fields` hold, a list line that reads as
// a line of the block's frame or holds a control character.
QByteArray Bytes(const Contents& contents, const QList<FieldDef>& fields);
// Throws FileError.
void Write(QIODevice& device, const Contents& contents, const QList<FieldDef>& fields);
// The file's bytes staged beside the path, readable by their owner only; nothing is at the path until the
// caller commits. Throws FileError.
textfile::StagedFile Stage(const QString& path, const QByteArray& bytes);

// The contents, or what is wrong with the file, naming the line. The file must be as Write writes it (its last
// line end may be missing): text, the four sections in order each closed by its end marker, then only complete
// blocks (sixteen field lines, "DONEDATA", "DONEVACSIC", "}") with nothing but empty lines around them, and no
// field longer than the employee table's `fields` hold. A section's lines come back as written, less the empty
// line put before its end marker.
struct ParseResult {
    std::optional<Contents> contents;
    QString error;
    // The line the error is at, counted from 1; 0 for the file as a whole.
    qsizetype line = 0;
};
ParseResult Parse(const QByteArray& bytes, const QList<FieldDef>& fields);

// Why the bytes, read as the restore reads them, do not give back `meant`, naming the option file and line or the
// employee and the field or list line where they part; empty when they do.
QString ReadBackMismatch(const QByteArray& bytes, const Contents& meant, const QList<FieldDef>& fields);

} // namespace kestrum::backupfile
