#include "admin/backupfile.h"

#include "platform/error.h"
#include "records/employeefile.h"

#include <QIODevice>
#include <algorithm>

namespace kestrum::backupfile {

namespace {

const QString OpenBrace = QStringLiteral("{");
const QString CloseBrace = QStringLiteral("}");
const QString DoneData = QStringLiteral("DONEDATA");
const QString DoneVacSic = QStringLiteral("DONEVACSIC");

bool sameText(const QString& line, const QString& marker) { return line.compare(marker, Qt::CaseInsensitive) == 0; }

// A list line that would end the list early or be taken for a block's frame when the file is read back.
bool framesBlock(const QString& line)
{
    return line == DoneData || line == DoneVacSic || sameText(line, OpenBrace) || sameText(line, CloseBrace);
}

// The marker the line reads as, or nothing.
QString sectionMarker(const QString& line)
{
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
        return (u < 0x20 && u != u'\t' && u != u'\r') || u == 0x7F;
    });
}

[[noreturn]] void cannotHold(const QString& what, const QString& why)
{
    throw FileError(QStringLiteral("%1 cannot go into a backup: %2").arg(what, why));
}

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
    Reader(QStringList lines, const QList<FieldDef>& fields) : lines_(std::move(lines)), fields_(fields) {}

    ParseResult read()
    {
        Contents contents;
        skipEmpty();
        for (int s = 0; s < SectionCount; ++s) {
            if (!section(Sections()[s], contents.optionFiles[s]))
                return {std::nullopt, error_};
            skipEmpty();
        }
        while (at_ < lines_.size()) {
            Employee employee;
            if (!block(employee))
                return {std::nullopt, error_};
            contents.employees.push_back(std::move(employee));
            skipEmpty();
        }
        return {std::move(contents), {}};
    }

private:
    bool fail(const QString& error)
    {
        error_ = error;
        return false;
    }
    bool expect(const QString& marker)
    {
        if (at_ >= lines_.size())
            return fail(QStringLiteral("the file ends where \"%1\" should follow").arg(marker));
        if (!sameText(lines_[at_], marker))
            return fail(QStringLiteral("line %1 should be \"%2\"").arg(at_ + 1).arg(marker));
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
        if (!expect(section.start))
            return false;
        for (; at_ < lines_.size() && !sameText(lines_[at_], section.end); ++at_) {
            if (isSectionMarker(lines_[at_]))
                return fail(QStringLiteral("\"%1\" is missing before line %2").arg(section.end).arg(at_ + 1));
            fileLines.append(lines_[at_]);
        }
        if (at_ >= lines_.size())
            return fail(QStringLiteral("\"%1\" is missing").arg(section.end));
        ++at_;
        if (!fileLines.isEmpty() && fileLines.last().isEmpty())
            fileLines.removeLast();
        return true;
    }

    bool block(Employee& employee)
    {
        const qsizetype first = at_ + 1;
        if (!expect(OpenBrace))
            return false;
        if (lines_.size() - at_ < FieldCount)
            return fail(QStringLiteral("the employee block of line %1 is cut short").arg(first));
        for (int i = 0; i < FieldCount; ++i) {
            const QString& field = lines_[at_ + i];
            const QString& name = employeefile::FieldNames()[i];
            const int size = fieldSize(fields_, name);
            if (size > 0 && field.size() > size) {
                return fail(QStringLiteral("line %1 is too long for the %2 field (%3 characters)")
                                .arg(at_ + i + 1)
                                .arg(name)
                                .arg(size));
            }
            employee.fields.append(field);
        }
        at_ += FieldCount;
        return list(DoneData, first, employee.card) && list(DoneVacSic, first, employee.vacSic) && expect(CloseBrace);
    }

    bool list(const QString& end, qsizetype blockLine, QStringList& out)
    {
        for (; at_ < lines_.size() && lines_[at_] != end; ++at_) {
            if (framesBlock(lines_[at_]))
                break;
            out.append(lines_[at_]);
        }
        if (at_ >= lines_.size() || lines_[at_] != end)
            return fail(QStringLiteral("the employee block of line %1 has no \"%2\" line").arg(blockLine).arg(end));
        ++at_;
        return true;
    }

    QStringList lines_;
    const QList<FieldDef>& fields_;
    qsizetype at_ = 0;
    QString error_;
};

} // namespace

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

QString LineNotHeld(const QString& line)
{
    if (const QString marker = sectionMarker(line); !marker.isEmpty())
        return QStringLiteral("it reads as the section marker \"%1\"").arg(marker);
    if (holdsControl(line))
        return QStringLiteral("it holds a control character");
    return {};
}

QByteArray Bytes(const Contents& contents)
{
    QStringList lines{QString()};
    for (int s = 0; s < SectionCount; ++s) {
        const Section& section = Sections()[s];
        lines.append(section.start);
        const QStringList& fileLines = contents.optionFiles[s];
        for (qsizetype i = 0; i < fileLines.size(); ++i) {
            if (const QString why = LineNotHeld(fileLines[i]); !why.isEmpty())
                cannotHold(QStringLiteral("Line %1 of %2").arg(i + 1).arg(section.fileName), why);
            lines.append(fileLines[i]);
        }
        lines << QString() << section.end << QString();
    }
    for (const Employee& employee : contents.employees) {
        const QString name = employee.fields.value(0);
        if (employee.fields.size() != FieldCount)
            cannotHold(QStringLiteral("The record of %1").arg(name), QStringLiteral("it does not have sixteen fields"));
        lines << QString() << OpenBrace;
        for (qsizetype i = 0; i < FieldCount; ++i) {
            const QString& field = employee.fields[i];
            const QString what = QStringLiteral("The %1 of %2").arg(employeefile::FieldNames()[i], name);
            if (field.contains(QLatin1Char('\n')))
                cannotHold(what, QStringLiteral("it holds a line break"));
            if (holdsControl(field))
                cannotHold(what, QStringLiteral("it holds a control character"));
            lines.append(field);
        }
        const std::pair<const QStringList*, const char*> lists[] = {{&employee.card, "time card"},
                                                                    {&employee.vacSic, "vacation/sick list"}};
        for (const auto& [list, listName] : lists) {
            for (qsizetype i = 0; i < list->size(); ++i) {
                const QString& line = list->at(i);
                const QString what =
                    QStringLiteral("Line %1 of the %2 of %3").arg(i + 1).arg(QLatin1String(listName), name);
                if (framesBlock(line))
                    cannotHold(what, QStringLiteral("it reads as \"%1\"").arg(line));
                if (holdsControl(line))
                    cannotHold(what, QStringLiteral("it holds a control character"));
            }
        }
        lines += employee.card;
        lines.append(DoneData);
        lines += employee.vacSic;
        lines << DoneVacSic << CloseBrace;
    }
    return textfile::joinLines(lines);
}

void Write(QIODevice& device, const Contents& contents)
{
    const QByteArray bytes = Bytes(contents);
    if (device.write(bytes) != bytes.size())
        throw FileError(QStringLiteral("Cannot write the backup file: %1").arg(device.errorString()));
}

textfile::StagedFile Stage(const QString& path, const QByteArray& bytes)
{
    return textfile::StagedFile(path, bytes, textfile::Access::OwnerOnly);
}

ParseResult Parse(const QByteArray& bytes, const QList<FieldDef>& fields)
{
    if (!textfile::holdsOnlyText(bytes))
        return {std::nullopt, QStringLiteral("it holds binary data, not text")};
    if (bytes.isEmpty())
        return {std::nullopt, QStringLiteral("the file is empty")};
    // A last line without its line end is whole when the file is complete after it: only "}" or the last end
    // marker can stand there. Anything else was cut.
    const bool lineEnded = bytes.endsWith('\n');
    ParseResult parsed = Reader(textfile::decodeLines(bytes.endsWith('\r') ? bytes.chopped(1) : bytes), fields).read();
    if (!parsed.contents && !lineEnded)
        parsed.error = QStringLiteral("its last line stops in the middle: the file is cut short");
    return parsed;
}

QString ReadBackMismatch(const QByteArray& bytes, const Contents& meant, const QList<FieldDef>& fields)
{
    const ParseResult parsed = Parse(bytes, fields);
    if (!parsed.contents)
        return QStringLiteral("the restore refuses it because %1").arg(parsed.error);
    const Contents& read = *parsed.contents;
    for (int s = 0; s < SectionCount; ++s) {
        if (read.optionFiles[s] != meant.optionFiles[s])
            return QStringLiteral("its %1 differs from the installation's").arg(Sections()[s].fileName);
    }
    if (read.employees.size() != meant.employees.size())
        return QStringLiteral("it holds %1 employees instead of %2")
            .arg(read.employees.size())
            .arg(meant.employees.size());
    for (std::size_t i = 0; i < read.employees.size(); ++i) {
        if (read.employees[i] != meant.employees[i])
            return QStringLiteral("its record of %1 differs from the table's").arg(meant.employees[i].fields.value(0));
    }
    return {};
}

} // namespace kestrum::backupfile
