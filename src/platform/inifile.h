#pragma once

#include "platform/textfile.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace kestrum {

// A profile file as Windows keeps them: sections and keys matched without regard to case, key order kept,
// no escaping (a key may hold "/" or blanks), lines that are neither kept as they are.
// Changes stay in memory until UpdateFile.
class IniFile {
public:
    IniFile() = default;
    // A missing file reads as one without sections. One that is there but cannot be read throws
    // textfile::ReadError: no object of it exists, so nothing can write over it.
    explicit IniFile(const QString& fileName);
    // The file's bytes as read: a line ends at CR LF, LF or a CR alone, each line is decoded on its own, and a
    // line no change touches is written back with the very bytes and line end it had.
    static IniFile fromBytes(const QString& fileName, const QByteArray& bytes);

    static IniFile fromText(const QString& text);
    // What UpdateFile writes.
    QByteArray toBytes() const;
    QString toText() const;

    const QString& FileName() const { return fileName_; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    void WriteString(const QString& section, const QString& key, const QString& value);
    void WriteInteger(const QString& section, const QString& key, int value);
    void WriteBool(const QString& section, const QString& key, bool value);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSections() const;
    QStringList ReadSection(const QString& section) const;       // the keys, in file order
    QStringList ReadSectionValues(const QString& section) const; // "key=value" lines

    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& key);

    // Writes the whole file atomically; throws FileError.
    void UpdateFile(textfile::Access access = textfile::Access::Normal) const;

private:
    struct Line {
        QString raw;
        QString key; // empty when the line holds no key
        QString value;
        std::optional<textfile::ByteLine> read; // as it stood in the file, until changed
    };
    struct Section {
        QString name;
        Line header;
        std::vector<Line> lines;
    };

    void parse(const std::vector<textfile::ByteLine>& lines);
    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    static const Line* findKey(const Section& section, const QString& key);

    QString fileName_;
    std::vector<Line> preamble_;
    std::vector<Section> sections_;
};

} // namespace kestrum
