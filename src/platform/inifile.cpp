/*
 * Keeps an INI file as its lines in order, so that reading and writing settings leaves comments,
 * blank lines and untouched lines as they were. The constructor, fromBytes and fromText split
 * bytes into lines, and parse sorts them into a preamble and named sections; each line keeps its
 * decoded text, any key and value, and the bytes it was read from. Lookups go through findSection
 * and findKey, which match names without regard to case and take the first match. Write methods
 * edit the line lists in memory; toBytes emits read lines byte for byte and new or changed lines
 * as UTF-8 with CRLF, and UpdateFile stores that result.
 */
#include "platform/inifile.h"

namespace kestrum {

namespace {

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

IniFile::IniFile(const QString& fileName) : fileName_(fileName)
{
    // A file that cannot be read leaves the object empty but keeps fileName_, so Write calls can
    // still fill it.
    if (auto bytes = textfile::readBytes(fileName))
        parse(textfile::byteLines(*bytes));
}

IniFile IniFile::fromBytes(const QString& fileName, const QByteArray& bytes)
{
    IniFile ini;
    ini.fileName_ = fileName;
    ini.parse(textfile::byteLines(bytes));
    return ini;
}

IniFile IniFile::fromText(const QString& text)
{
    IniFile ini;
    ini.parse(textfile::byteLines(text.toUtf8()));
    return ini;
}

void IniFile::parse(const std::vector<textfile::ByteLine>& lines)
{
    // Lines before the first header belong to no section and go to preamble_.
    std::vector<Line>* target = &preamble_;
    for (const textfile::ByteLine& bytes : lines) {
        const QString raw = textfile::decodeLine(bytes.content);
        const QString trimmed = raw.trimmed();
        // A header's name is the trimmed text between the brackets, so "[ Main ]" is named "Main";
        // duplicate headers make separate sections, and lookups see only the first.
        if (trimmed.startsWith(QLatin1Char('[')) && trimmed.endsWith(QLatin1Char(']'))) {
            sections_.push_back({trimmed.mid(1, trimmed.size() - 2).trimmed(), Line{raw, {}, {}, bytes}, {}});
            target = &sections_.back().lines;
            continue;
        }
        Line line{raw, {}, {}, bytes};
        const qsizetype eq = raw.indexOf(QLatin1Char('='));
        // eq > 0 rejects a line that starts with '='; a line beginning with ';' stays a comment
        // even if it holds '='. Lines without a key keep an empty key, which the lookups skip.
        if (eq > 0 && !trimmed.startsWith(QLatin1Char(';'))) {
            line.key = raw.left(eq).trimmed();
            line.value = raw.mid(eq + 1).trimmed();
        }
        target->push_back(line);
    }
}

QString IniFile::toText() const
{
    QStringList lines;
    for (const Line& line : preamble_)
        lines.append(line.raw);
    for (const Section& section : sections_) {
        // Headers are rebuilt from the name here, while toBytes keeps each header line as it was
        // read.
        lines.append(QLatin1Char('[') + section.name + QLatin1Char(']'));
        for (const Line& line : section.lines)
            lines.append(line.raw);
    }
    return QString::fromUtf8(textfile::joinLines(lines));
}

QByteArray IniFile::toBytes() const
{
    std::vector<const Line*> lines;
    for (const Line& line : preamble_)
        lines.push_back(&line);
    for (const Section& section : sections_) {
        lines.push_back(&section.header);
        for (const Line& line : section.lines)
            lines.push_back(&line);
    }
    QByteArray bytes;
    for (size_t i = 0; i < lines.size(); ++i) {
        const Line& line = *lines[i];
        // Lines made by WriteString have no read bytes and are re-encoded; read lines are emitted
        // unchanged, keeping their encoding and line ends.
        if (!line.read) {
            bytes += line.raw.toUtf8() + "\r\n";
            continue;
        }
        bytes += line.read->content;
        // A last line without a line end gets one only when lines now follow it.
        bytes += !line.read->end.isEmpty() || i + 1 == lines.size() ? line.read->end : QByteArray("\r\n");
    }
    return bytes;
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    for (const Section& section : sections_)
        if (sameName(section.name, name))
            return &section;
    return nullptr;
}

IniFile::Section* IniFile::findSection(const QString& name)
{
    // Reuses the const search; the result points into sections_ of this non-const object.
    return const_cast<Section*>(static_cast<const IniFile*>(this)->findSection(name));
}

const IniFile::Line* IniFile::findKey(const Section& section, const QString& key)
{
    for (const Line& line : section.lines)
        if (!line.key.isEmpty() && sameName(line.key, key))
            return &line;
    return nullptr;
}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Section* s = findSection(section);
    const Line* line = s ? findKey(*s, key) : nullptr;
    return line ? line->value : defaultValue;
}

int IniFile::ReadInteger(const QString& section, const QString& key, int defaultValue) const
{
    const QString text = ReadString(section, key);
    bool ok = false;
    // A value such as "0x1F" fails the decimal parse and is read as hex, giving 31; text that
    // parses neither way gives defaultValue.
    int value = text.toInt(&ok);
    if (!ok && text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        value = text.mid(2).toInt(&ok, 16);
    return ok ? value : defaultValue;
}

bool IniFile::ReadBool(const QString& section, const QString& key, bool defaultValue) const
{
    // Any nonzero integer is true; words such as "true" don't parse, so they give defaultValue.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value)
{
    Section* s = findSection(section);
    if (!s) {
        // A missing section is appended at the end, with a header line built from the caller's
        // name.
        sections_.push_back({section, Line{QLatin1Char('[') + section + QLatin1Char(']'), {}, {}, {}}, {}});
        s = &sections_.back();
    }
    const QString raw = key + QLatin1Char('=') + value;
    if (auto* line = const_cast<Line*>(findKey(*s, key))) {
        *line = {raw, line->key, value, {}};
        return;
    }
    // New keys go after the section's last key, ahead of any blank lines that separate sections.
    auto insertAt = s->lines.end();
    // Example: for lines "a=1", "", "" the new key goes in at index 1, ahead of both blanks.
    while (insertAt != s->lines.begin() && std::prev(insertAt)->raw.trimmed().isEmpty())
        --insertAt;
    s->lines.insert(insertAt, Line{raw, key, value, {}});
}

void IniFile::WriteInteger(const QString& section, const QString& key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString& section, const QString& key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool IniFile::SectionExists(const QString& section) const { return findSection(section) != nullptr; }

bool IniFile::ValueExists(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    return s && findKey(*s, key);
}

QStringList IniFile::ReadSections() const
{
    QStringList names;
    for (const Section& section : sections_)
        names.append(section.name);
    return names;
}

QStringList IniFile::ReadSection(const QString& section) const
{
    QStringList keys;
    if (const Section* s = findSection(section))
        for (const Line& line : s->lines)
            if (!line.key.isEmpty())
                keys.append(line.key);
    return keys;
}

QStringList IniFile::ReadSectionValues(const QString& section) const
{
    QStringList values;
    if (const Section* s = findSection(section))
        for (const Line& line : s->lines)
            if (!line.key.isEmpty())
                values.append(line.key + QLatin1Char('=') + line.value);
    return values;
}

void IniFile::EraseSection(const QString& section)
{
    // Removes every section with this name, duplicates included.
    std::erase_if(sections_, [&](const Section& s) { return sameName(s.name, section); });
}

void IniFile::DeleteKey(const QString& section, const QString& key)
{
    if (Section* s = findSection(section))
        std::erase_if(s->lines, [&](const Line& line) { return !line.key.isEmpty() && sameName(line.key, key); });
}

void IniFile::UpdateFile(textfile::Access access) const { textfile::writeBytes(fileName_, toBytes(), access); }

} // namespace kestrum
