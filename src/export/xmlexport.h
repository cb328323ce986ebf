#pragma once

#include "export/vexport.h"

namespace kestrum {

struct XmlSettings {
    bool StandAlone = true;
    // The declared encoding, and the one the file is written in: empty (UTF-8, not declared), UTF-8,
    // ISO-8859-1, windows-1252 or US-ASCII. A character the encoding lacks is written as a character reference.
    QString Encoding;
    QString Version = QStringLiteral("1.0");
};

// The table as an XML data packet: the exported fields described in METADATA and one ROW element per
// record, its values in attributes. Field names become valid XML names (each character a name cannot hold
// becomes "_", a name that cannot start so gets a "_" in front, and a name met twice a number after it);
// names, captions and values are escaped; tab, CR and LF in a value are character references.
class XmlWriter : public ExportWriter {
public:
    XmlWriter();

    bool Execute() override;
    QString NormalString(const QString& text) const override;
    QString ReplacementNote() const override
    {
        return ReplacementNoteSaying("characters no XML document may hold as U+FFFD.");
    }

    XmlSettings XMLOptions;

private:
    void appendAttributeText(QString& out, const QString& text, bool* replaced) const;
};

} // namespace kestrum
