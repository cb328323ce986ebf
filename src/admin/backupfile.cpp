/*
 * Writes and reads the backup file. It holds four option-file sections framed by start and end
 * markers, then one brace-framed block per employee: FieldCount field lines, the time card up to
 * DONEDATA and the vacation/sick list up to DONEVACSIC. Bytes refuses any line that would read
 * back as a frame or marker, then writes the lines that layout gives. Parse reads files through
 * Reader. ReadBackMismatch parses written bytes again and names the first place that reads back
 * differently, with RecordNames telling duplicate or odd names apart in every message.
 */
#include "admin/backupfile.h"

#include "platform/error.h"
#include "platform/visibletext.h"
#include "records/employeefile.h"
#include "records/employeetable.h"

#include <QHash>
#include <QIODevice>
#include <algorithm>

namespace kestrum::backupfile {

namespace {

const QString OpenBrace = QStringLiteral("{");
const QString CloseBrace = QStringLiteral("}");
const QString DoneData = QStringLiteral("DONEDATA");
const QString DoneVacSic = QStringLiteral("DONEVACSIC");

// Braces and section markers match in any case, so "<*opt32*" counts as "<*OPT32*".
bool sameText(const QString& line, const QString& marker) { return line.compare(marker, Qt::CaseInsensitive) == 0; }

// A list line that would end the list early or be taken for a block's frame when the file is read back.
bool framesBlock(const QString& line)
{
    // The list ends are compared exactly, as the reader compares them, and the braces in any case.
    // So a card line "donedata" can be held, but "{" cannot.
    return line == DoneData || line == DoneVacSic || sameText(line, OpenBrace) || sameText(line, CloseBrace);
}

// The marker the line reads as, or nothing.
QString sectionMarker(const QString& line)
{
    // Returns the marker as Sections spells it, not in the line's own case.
    for (const Section& section : Sections()) {
        for (const QString& marker : {section.start, section.end}) {
            if (sameText(line, marker))
                return marker;
        }
    }
    return {};
}

bool isSectionMarker(const QString& line) { return !sectionMarker(line).isEmpty(); }

// What the reader takes for binary data: control characters but tab and CR (LF ends the line).
bool holdsControl(QStringView line)
{
    return std::any_of(line.begin(), line.end(), [](QChar ch) {
        const char16_t u = ch.unicode();
        // DEL counts as well. For example, "\t08:00\r" passes, while a line holding byte 0x01
        // fails.
        return (u < 0x20 && u != u'\t' && u != u'\r') || u == 0x7F;
    });
}

QStringList namesOf(const std::vector<Employee>& employees)
{
    QStringList names;
    // A record with no fields gives an empty name here, which RecordNames then calls the employee
    // with no name.
    for (const Employee& employee : employees)
        names.append(employee.fields.value(0));
    return names;
}

// What a line of the file holds, as the refusals name it ("the Name of Ann  Lee", "line 3 of dept.dll"), the
// record by RecordNames.
QString optionLinePlace(qsizetype i, const QString& fileName)
{
    return QStringLiteral("line %1 of %2").arg(i + 1).arg(fileName);
}
QString recordPlace(const QString& name) { return QStringLiteral("the record of %1").arg(name); }
QString fieldPlace(qsizetype i, const QString& name)
{
    return QStringLiteral("the %1 of %2").arg(employeefile::FieldNames()[i], name);
}
const char* const CardList = "time card";
const char* const VacSicList = "vacation/sick list";
QString listLinePlace(qsizetype i, const char* list, const QString& name)
{
    return QStringLiteral("line %1 of the %2 of %3").arg(i + 1).arg(QLatin1String(list), name);
}

[[noreturn]] void cannotHold(const QString& place, const QString& why)
{
    // Only the first character is raised: "the record of Ann" becomes "The record of Ann cannot go
    // into a backup: ...".
    const QString what = place.left(1).toUpper() + place.mid(1);
    throw FileError(QStringLiteral("%1 cannot go into a backup: %2").arg(what, why));
}

// Names match in any case. A result of 0 means the table has no such column, which every caller
// reads as no length limit.
int fieldSize(const QList<FieldDef>& fields, const QString& name)
{
    for (const FieldDef& field : fields) {
        if (field.name.compare(name, Qt::CaseInsensitive) == 0)
            return field.size;
    }
    return 0;
}

// Reads the lines front to back; every refusal names the line, counted from 1.
class Reader {
public:
    // fields_ keeps a reference, so the field list must outlive the Reader.
    Reader(QStringList lines, const QList<FieldDef>& fields) : lines_(std::move(lines)), fields_(fields) {}

    ParseResult read()
    {
        Contents contents;
        // The sections must come first, in Sections order and each exactly once. Everything after
        // them, to the end of the file, must be employee blocks, with empty lines between parts
        // skipped.
        skipEmpty();
        for (int s = 0; s < SectionCount; ++s) {
            if (!section(Sections()[s], contents.optionFiles[s]))
                return failed();
            skipEmpty();
        }
        while (at_ < lines_.size()) {
            Employee employee;
            if (!block(employee))
                return failed();
            contents.employees.push_back(std::move(employee));
            skipEmpty();
        }
        return {std::move(contents), {}};
    }

private:
    // Gives no contents, with the first refusal's text and its line.
    ParseResult failed() const { return {std::nullopt, error_, line_}; }
    bool fail(qsizetype line, const QString& error)
    {
        line_ = line;
        error_ = error;
        return false;
    }
    bool expect(const QString& marker)
    {
        if (at_ >= lines_.size() && lines_.isEmpty())
            return fail(0, QStringLiteral("the file ends where \"%1\" should follow").arg(marker));
        if (at_ >= lines_.size()) {
            return fail(lines_.size(), QStringLiteral("the file ends after line %1, where \"%2\" should follow")
                                           .arg(lines_.size())
                                           .arg(marker));
        }
        if (!sameText(lines_[at_], marker))
            return fail(at_ + 1, QStringLiteral("line %1 should be \"%2\"").arg(at_ + 1).arg(marker));
        ++at_;
        return true;
    }
    void skipEmpty()
    {
        while (at_ < lines_.size() && lines_[at_].isEmpty())
            ++at_;
    }

    bool section(const Section& section, QStringList& fileLines)
    {
        // This is the start marker's own line, which is reported when the end marker is never
        // found.
        const qsizetype first = at_ + 1;
        if (!expect(section.start))
            return false;
        for (; at_ < lines_.size() && !sameText(lines_[at_], section.end); ++at_) {
            // Any other marker before this section's end, this section's start included, means the
            // end line is missing.
            if (isSectionMarker(lines_[at_]))
                return fail(at_ + 1, QStringLiteral("\"%1\" is missing before line %2").arg(section.end).arg(at_ + 1));
            fileLines.append(lines_[at_]);
        }
        if (at_ >= lines_.size()) {
            return fail(
                first,
                QStringLiteral("the section that begins at line %1 has no \"%2\" line").arg(first).arg(section.end));
        }
        ++at_;
        // One trailing empty line is dropped because layout writes one before each end marker. For
        // example, file lines "a","" are written as "a","","" and read back as "a","".
        if (!fileLines.isEmpty() && fileLines.last().isEmpty())
            fileLines.removeLast();
        return true;
    }

    bool block(Employee& employee)
    {
        const qsizetype first = at_ + 1;
        if (!expect(OpenBrace))
            return false;
        // Fewer lines remain than the fields need, so the block is cut short.
        if (lines_.size() - at_ < FieldCount)
            return fail(first, QStringLiteral("the employee block of line %1 is cut short").arg(first));
        for (int i = 0; i < FieldCount; ++i) {
            const QString& field = lines_[at_ + i];
            const QString& name = employeefile::FieldNames()[i];
            // Each field is checked against the table's column width, and a column the table lacks
            // has no limit.
            const int size = fieldSize(fields_, name);
            if (size > 0 && field.size() > size) {
                return fail(at_ + i + 1, QStringLiteral("line %1 is too long for the %2 field (%3 characters)")
                                             .arg(at_ + i + 1)
                                             .arg(name)
                                             .arg(size));
            }
            employee.fields.append(field);
        }
        // Fields are taken by position: the count and the length are checked here, but not their
        // content.
        at_ += FieldCount;
        // The && order lets the card, then the vacation/sick list, then the closing brace each be
        // read only if the part before it was read.
        return list(DoneData, first, employee.card) && list(DoneVacSic, first, employee.vacSic) && expect(CloseBrace);
    }

    bool list(const QString& end, qsizetype blockLine, QStringList& out)
    {
        for (; at_ < lines_.size() && lines_[at_] != end; ++at_) {
            // A brace or the other list's end stops the list. For example, a card followed
            // straight by DONEVACSIC fails at this block and does not swallow the next one.
            if (framesBlock(lines_[at_]))
                break;
            out.append(lines_[at_]);
        }
        if (at_ >= lines_.size() || lines_[at_] != end)
            return fail(blockLine,
                        QStringLiteral("the employee block of line %1 has no \"%2\" line").arg(blockLine).arg(end));
        ++at_;
        return true;
    }

    QStringList lines_;
    const QList<FieldDef>& fields_;
    qsizetype at_ = 0;
    qsizetype line_ = 0;
    QString error_;
};

// The file's lines as Bytes writes them and, when asked for (a refusal names them), what each holds.
struct Layout {
    QStringList lines;
    // When filled, this has one entry per line, in the same order as lines.
    QStringList places;
};

// Places are built lazily through callables, so the names are computed only when withPlaces is
// set.
Layout layout(const Contents& contents, bool withPlaces = false)
{
    Layout out;
    const auto add = [&](const QString& line, const auto& place) {
        out.lines.append(line);
        if (withPlaces)
            out.places.append(place());
    };
    // The file starts with an empty line, which the reader's skipEmpty passes over.
    add(QString(), [] { return QStringLiteral("the start of the file"); });
    for (int s = 0; s < SectionCount; ++s) {
        const Section& section = Sections()[s];
        const QStringList& fileLines = contents.optionFiles[s];
        add(section.start, [&] { return QStringLiteral("the start of %1").arg(section.fileName); });
        for (qsizetype i = 0; i < fileLines.size(); ++i)
            add(fileLines[i], [&] { return optionLinePlace(i, section.fileName); });
        const auto end = [&] { return QStringLiteral("the end of %1").arg(section.fileName); };
        // The empty lines around each end marker are undone by the reader: the one before by
        // section's removeLast, the one after by skipEmpty.
        add(QString(), end);
        add(section.end, end);
        add(QString(), end);
    }
    const QStringList names = withPlaces ? RecordNames(namesOf(contents.employees)) : QStringList();
    for (qsizetype e = 0; e < qsizetype(contents.employees.size()); ++e) {
        const Employee& employee = contents.employees[size_t(e)];
        const QString name = names.value(e);
        const auto record = [&] { return recordPlace(name); };
        const auto listEnd = [&](const char* list) {
            // The inner lambda holds name by reference, which works because add calls it before
            // this loop pass ends.
            return [&name, list] { return QStringLiteral("the end of the %1 of %2").arg(QLatin1String(list), name); };
        };
        add(QString(), record);
        add(OpenBrace, record);
        for (qsizetype i = 0; i < employee.fields.size(); ++i)
            add(employee.fields[i], [&] { return i < FieldCount ? fieldPlace(i, name) : recordPlace(name); });
        for (qsizetype i = 0; i < employee.card.size(); ++i)
            add(employee.card[i], [&] { return listLinePlace(i, CardList, name); });
        add(DoneData, listEnd(CardList));
        for (qsizetype i = 0; i < employee.vacSic.size(); ++i)
            add(employee.vacSic[i], [&] { return listLinePlace(i, VacSicList, name); });
        add(DoneVacSic, listEnd(VacSicList));
        add(CloseBrace, record);
    }
    return out;
}

} // namespace

// The array's order is the file's order, and both the reader and the writer index it.
const std::array<Section, SectionCount>& Sections()
{
    static const std::array<Section, SectionCount> sections{{
        {QStringLiteral("<*OPT32*"), QStringLiteral("*OPT32*>"), QStringLiteral("opt32.dll")},
        {QStringLiteral("<*OPT64*"), QStringLiteral("*OPT64*>"), QStringLiteral("opt64.dll")},
        {QStringLiteral("<*COMPANYINFO*"), QStringLiteral("*COMPANYINFO*>"), QStringLiteral("compinf.dll")},
        {QStringLiteral("<*DEPARTMENTS*"), QStringLiteral("*DEPARTMENTS*>"), QStringLiteral("dept.dll")},
    }};
    return sections;
}

// Makes names in table order that tell records apart in messages. A blank name, a name with
// control characters, or a name held by more than one record gets its 1-based place in the list
// SortedNames gives; a unique plain name stays bare. For example, two records named "Lee" each get
// "(number n in the Edit Employee list)".
QStringList RecordNames(const QStringList& namesInTableOrder)
{
    std::vector<NamedRecord> records;
    QHash<QString, int> holders;
    for (qsizetype i = 0; i < namesInTableOrder.size(); ++i) {
        records.push_back({namesInTableOrder[i], i});
        // Duplicates are counted on exact text, so "Lee" and "lee" are different names here.
        ++holders[namesInTableOrder[i]];
    }
    std::vector<qsizetype> listPlace(records.size());
    const std::vector<NamedRecord> listed = SortedNames(std::move(records));
    for (size_t at = 0; at < listed.size(); ++at)
        listPlace[size_t(listed[at].id)] = qsizetype(at) + 1;

    QStringList names;
    for (qsizetype i = 0; i < namesInTableOrder.size(); ++i) {
        const QString& name = namesInTableOrder[i];
        const QString place = QStringLiteral("(number %1 in the Edit Employee list)").arg(listPlace[size_t(i)]);
        if (name.trimmed().isEmpty())
            names.append(QStringLiteral("the employee with no name ") + place);
        else if (HoldsControlCharacter(name))
            names.append(QuotedText(name) + QLatin1Char(' ') + place);
        else if (holders.value(name) > 1)
            names.append(name + QLatin1Char(' ') + place);
        else
            names.append(name);
    }
    return names;
}

// Checks one option-file line. An empty result means it can be written. Braces and DONEDATA are
// allowed here, because a section ends only on its own marker.
QString LineNotHeld(const QString& line)
{
    if (const QString marker = sectionMarker(line); !marker.isEmpty())
        return QStringLiteral("it reads as the section marker \"%1\"").arg(marker);
    if (holdsControl(line))
        return QStringLiteral("it holds a control character");
    return {};
}

// Every line is checked before any bytes are built, so refused contents throw FileError and
// produce nothing.
QByteArray Bytes(const Contents& contents, const QList<FieldDef>& fields)
{
    for (int s = 0; s < SectionCount; ++s) {
        const QStringList& fileLines = contents.optionFiles[s];
        for (qsizetype i = 0; i < fileLines.size(); ++i) {
            if (const QString why = LineNotHeld(fileLines[i]); !why.isEmpty())
                cannotHold(optionLinePlace(i, Sections()[s].fileName), why);
        }
    }
    const QStringList names = RecordNames(namesOf(contents.employees));
    for (qsizetype e = 0; e < qsizetype(contents.employees.size()); ++e) {
        const Employee& employee = contents.employees[size_t(e)];
        const QString& name = names[e];
        if (employee.fields.size() != FieldCount)
            cannotHold(recordPlace(name), QStringLiteral("it does not have sixteen fields"));
        for (qsizetype i = 0; i < FieldCount; ++i) {
            const QString& field = employee.fields[i];
            // A line break would split the field into two lines and shift every later field by
            // one.
            if (field.contains(QLatin1Char('\n')))
                cannotHold(fieldPlace(i, name), QStringLiteral("it holds a line break"));
            if (holdsControl(field))
                cannotHold(fieldPlace(i, name), QStringLiteral("it holds a control character"));
            // The restore refuses a field its column cannot hold.
            const QString& fieldName = employeefile::FieldNames()[i];
            if (const int size = fieldSize(fields, fieldName); size > 0 && field.size() > size) {
                cannotHold(fieldPlace(i, name), QStringLiteral("it is %1 characters long; the %2 field holds %3")
                                                    .arg(field.size())
                                                    .arg(fieldName)
                                                    .arg(size));
            }
        }
        const std::pair<const QStringList*, const char*> lists[] = {{&employee.card, CardList},
                                                                    {&employee.vacSic, VacSicList}};
        for (const auto& [list, listName] : lists) {
            for (qsizetype i = 0; i < list->size(); ++i) {
                const QString& line = list->at(i);
                // For example, a card line "}" or "DONEVACSIC" would end the block or the list
                // early when read back.
                if (framesBlock(line))
                    cannotHold(listLinePlace(i, listName, name), QStringLiteral("it reads as \"%1\"").arg(line));
                if (holdsControl(line))
                    cannotHold(listLinePlace(i, listName, name), QStringLiteral("it holds a control character"));
            }
        }
    }
    return textfile::joinLines(layout(contents).lines);
}

void Write(QIODevice& device, const Contents& contents, const QList<FieldDef>& fields)
{
    const QByteArray bytes = Bytes(contents, fields);
    // A short write throws with the device's error, but the bytes already written stay on the
    // device.
    if (device.write(bytes) != bytes.size())
        throw FileError(QStringLiteral("Cannot write the backup file: %1").arg(device.errorString()));
}

textfile::StagedFile Stage(const QString& path, const QByteArray& bytes)
{
    return textfile::StagedFile(path, bytes, textfile::Access::OwnerOnly);
}

ParseResult Parse(const QByteArray& bytes, const QList<FieldDef>& fields)
{
    if (!textfile::holdsOnlyText(bytes)) {
        const auto text = [](char c) { return textfile::holdsOnlyText(QByteArrayView(&c, 1)); };
        const auto binary = std::find_if_not(bytes.begin(), bytes.end(), text);
        const qsizetype line = std::count(bytes.begin(), binary, '\n') + 1;
        return {std::nullopt, QStringLiteral("line %1 holds binary data, not text").arg(line), line};
    }
    if (bytes.isEmpty())
        return {std::nullopt, QStringLiteral("the file is empty")};
    // A last line without its line end is whole when the file is complete after it: only "}" or the last end
    // marker can stand there. Anything else was cut.
    const bool lineEnded = bytes.endsWith('\n');
    // A trailing '\r' with no '\n' after it is cut before the lines are decoded.
    const QStringList lines = textfile::decodeLines(bytes.endsWith('\r') ? bytes.chopped(1) : bytes);
    ParseResult parsed = Reader(lines, fields).read();
    // Only a failed parse is changed: without a final line end, the cut last line is blamed. A
    // file that parses whole without a final line end is accepted.
    if (!parsed.contents && !lineEnded) {
        parsed.line = lines.size();
        parsed.error =
            QStringLiteral("its last line, line %1, stops in the middle: the file is cut short").arg(lines.size());
    }
    return parsed;
}

QString ReadBackMismatch(const QByteArray& bytes, const Contents& meant, const QList<FieldDef>& fields)
{
    const ParseResult parsed = Parse(bytes, fields);
    // An empty result means the bytes read back as exactly the contents meant.
    if (parsed.contents && *parsed.contents == meant)
        return {};
    const Layout written = layout(meant, true);
    // Lines count from 1, and a line past the written layout is named the end of the file.
    const auto placeOf = [&](qsizetype line) {
        return line >= 1 && line <= written.places.size() ? written.places[line - 1]
                                                          : QStringLiteral("the end of the file");
    };
    if (!parsed.contents)
        return QStringLiteral("the restore refuses %1: %2").arg(placeOf(parsed.line), parsed.error);
    const QStringList read = layout(*parsed.contents).lines;
    qsizetype line = 1;
    while (line <= read.size() && line <= written.lines.size() && read[line - 1] == written.lines[line - 1])
        ++line;
    return QStringLiteral("%1 reads back otherwise").arg(placeOf(line));
}

} // namespace kestrum::backupfile
