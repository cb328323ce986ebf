#include "admin/backupfile.h"

#include "platform/error.h"
#include "records/employeefile.h"

#include <QIODevice>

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

bool isSectionMarker(const QString& line)
{
    for (const Section& section : Sections()) {
        if (sameText(line, section.start) || sameText(line, section.end))
            return true;
    }
    return false;
}

[[noreturn]] void cannotHold(const QString& what)
{
    throw FileError(QStringLiteral("The backup cannot hold %1").arg(what));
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
        {QStringLiteral("<*OPT32*"), QStringLiteral("*OPT32*>")},
        {QStringLiteral("<*OPT64*"), QStringLiteral("*OPT64*>")},
        {QStringLiteral("<*COMPANYINFO*"), QStringLiteral("*COMPANYINFO*>")},
        {QStringLiteral("<*DEPARTMENTS*"), QStringLiteral("*DEPARTMENTS*>")},
    }};
    return sections;
}

QByteArray Bytes(const Contents& contents)
{
    QStringList lines{QString()};
    for (int s = 0; s < SectionCount; ++s) {
        const Section& section = Sections()[s];
        lines.append(section.start);
        for (const QString& line : contents.optionFiles[s]) {
            if (sameText(line, section.end))
                cannotHold(QStringLiteral("a line \"%1\" in its own section").arg(line));
            lines.append(line);
        }
        lines << QString() << section.end << QString();
    }
    for (const Employee& employee : contents.employees) {
        const QString name = employee.fields.value(0);
        if (employee.fields.size() != FieldCount)
            cannotHold(QStringLiteral("an employee without sixteen fields (%1)").arg(name));
        lines << QString() << OpenBrace;
        for (const QString& field : employee.fields) {
            if (field.contains(QLatin1Char('\n')))
                cannotHold(QStringLiteral("a line break in a field of %1").arg(name));
            lines.append(field);
        }
        for (const QStringList* list : {&employee.card, &employee.vacSic}) {
            for (const QString& line : *list) {
                if (framesBlock(line))
                    cannotHold(QStringLiteral("the line \"%1\" in the lists of %2").arg(line, name));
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

} // namespace kestrum::backupfile
