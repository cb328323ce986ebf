#pragma once

#include "export/exportstream.h"
#include "platform/fontspec.h"

#include <QColor>
#include <QString>
#include <vector>

namespace kestrum {

// Text as RTF carries it in a Windows-1252 document: characters outside the code page become \uN? (N the
// signed UTF-16 unit, "?" what readers without Unicode show).
QString RtfChars(const QString& text);

// The values of the document's header line.
struct RtfHeader {
    int Version = 1;
    QString Code = QStringLiteral("ansi");
    int DefaultFont = 0;
    int DefaultTab = 720;

    QString GetAsText() const;
    int GetSize() const; // bytes of the line, its line end included
};

struct RtfFont {
    int FontNumber = 0;
    QString FontFamily = QStringLiteral("nil");
    QString FontName;

    QString GetAsText() const;
    int GetSize() const;
};

struct RtfColor {
    int Red = 0;
    int Green = 0;
    int Blue = 0;

    static RtfColor FromColor(const QColor& color);
    QRgb GetColor() const { return qRgb(Red, Green, Blue); }
    QString GetAsText() const;
    int GetSize() const;
};

class RtfFontTable {
public:
    std::vector<RtfFont> Items;

    // The first font of this name, any case; -1 when none.
    int GetFontIndexByName(const QString& name) const;
    // One more than the highest number; -1 for an empty table.
    int GetNextNumber() const;
    // Bytes of the table as written, without its closing brace.
    int GetSize() const;
};

class RtfColorTable {
public:
    std::vector<RtfColor> Items;

    int GetColorIndex(const QColor& color) const;
    int GetNextNumber() const { return static_cast<int>(Items.size()) - 1; }
    int GetSize() const;
};

// An RTF document written in one pass: the opening brace, the header line, the font table and the colour table,
// then the body. Fonts and colours met in the body are inserted into their tables in the file afterwards.
// Text is written in Windows-1252; FinishDocument writes the closing brace.
class RtfStream : public ExportStream {
public:
    explicit RtfStream(QIODevice& device);
    explicit RtfStream(const QString& fileName);
    // Writes the closing brace of an unfinished document; errors are left to FinishDocument.
    ~RtfStream() override;

    void SetHeader(const RtfHeader& header) { header_ = header; }
    void AddFont(const RtfFont& item) { fonts_.Items.push_back(item); }
    void AddColor(const RtfColor& item) { colors_.Items.push_back(item); }
    const RtfFontTable& FontTable() const { return fonts_; }
    const RtfColorTable& ColorTable() const { return colors_; }

    void WriteHeader();
    void WriteFontTable();
    void WriteColorTable();
    void NewPara();
    // A line of text, characters outside the code page written as \uN?.
    void TextLine(const QString& text);

    // "\fN\fsS" for the font, adding it to the table first when its name is new; written as a line when asked.
    QString SetFont(const FontSpec& font, bool writeIt);
    // "\fN" alone, adding the font in the same way.
    QString GetFontText(const FontSpec& font);
    // "\cbpatN" for a background, else "\cfN", adding the colour to the table when it is new.
    QString GetColorText(const QColor& color, bool background);

    // The closing brace, then the file flushed and closed.
    void FinishDocument();

private:
    int fontNumber(const FontSpec& font);
    void insert(qint64 position, const QString& text);

    RtfHeader header_;
    RtfFontTable fonts_;
    RtfColorTable colors_;
    bool finished_ = false;
};

} // namespace kestrum
