/*
 * Writes RTF documents in Windows-1252 and keeps their font and colour tables. The header, font
 * and colour records each render their own RTF text and measure its encoded byte size, and
 * RtfStream adds those sizes to find where a table ends in the file already written. A font or
 * colour first met in the body is appended to its table object and its text inserted at that
 * position, so the header line and both tables must be written, in that order, before the body.
 * RtfChars is applied both when text is written and when it is measured, so sizes and file bytes
 * agree.
 */
#include "export/rtfstream.h"

#include "platform/error.h"
#include "platform/textfile.h"

#include <algorithm>

namespace kestrum {

namespace {

// Codes below 0x80 and from 0xA0 to 0xFF pass directly; any other counts only if the code-page
// lookup gives a byte other than '?'.
bool inWindows1252(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x80 || (u >= 0xA0 && u <= 0xFF) || textfile::windows1252Byte(u) != '?';
}

int byteSize(const QString& text) { return static_cast<int>(textfile::encodeWindows1252(RtfChars(text)).size()); }

} // namespace

QString RtfChars(const QString& text)
{
    const QChar* const begin = text.constData();
    const QChar* const end = begin + text.size();
    // Text the code page holds throughout is returned unchanged, without building a copy.
    qsizetype i = std::find_if_not(begin, end, inWindows1252) - begin;
    if (i == text.size())
        return text;
    QString result = text.left(i);
    for (; i < text.size(); ++i) {
        if (inWindows1252(text[i]))
            result += text[i];
        else
            result += QStringLiteral("\\u%1?").arg(static_cast<short>(text[i].unicode()));
    }
    return result;
}

QString RtfHeader::GetAsText() const
{
    return QStringLiteral("\\rtf%1\\%2\\deff%3\\deftab%4").arg(Version).arg(Code).arg(DefaultFont).arg(DefaultTab);
}

// The two added bytes are the line end of WriteHeader's line; the default header
// "\rtf1\ansi\deff0\deftab720" is 26 bytes, so 28.
int RtfHeader::GetSize() const { return byteSize(GetAsText()) + 2; }

QString RtfFont::GetAsText() const
{
    return QStringLiteral("{\\f%1\\f%2 %3;}").arg(FontNumber).arg(FontFamily, FontName);
}

int RtfFont::GetSize() const { return byteSize(GetAsText()); }

RtfColor RtfColor::FromColor(const QColor& color)
{
    return {color.red(), color.green(), color.blue()};
}

QString RtfColor::GetAsText() const
{
    return QStringLiteral("\\red%1\\green%2\\blue%3;").arg(Red).arg(Green).arg(Blue);
}

int RtfColor::GetSize() const { return byteSize(GetAsText()); }

int RtfFontTable::GetFontIndexByName(const QString& name) const
{
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i].FontName.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

// Numbers need not be in order or dense, so the highest is searched; an empty table gives -1,
// which fontNumber turns into 0.
int RtfFontTable::GetNextNumber() const
{
    if (Items.empty())
        return -1;
    int highest = Items.front().FontNumber;
    for (const RtfFont& item : Items)
        highest = std::max(highest, item.FontNumber);
    return highest + 1;
}

int RtfFontTable::GetSize() const
{
    // The nine bytes of "{\fonttbl" and the two of the line end; the closing brace is not counted.
    int size = 11;
    for (const RtfFont& item : Items)
        size += item.GetSize();
    return size;
}

int RtfColorTable::GetColorIndex(const QColor& color) const
{
    // Compared by red, green and blue only, so colours that differ only in alpha find the same
    // entry.
    const QRgb rgb = qRgb(color.red(), color.green(), color.blue());
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i].GetColor() == rgb)
            return static_cast<int>(i);
    return -1;
}

int RtfColorTable::GetSize() const
{
    // The ten bytes of "{\colortbl" and the two of the line end; the closing brace is not counted.
    int size = 12;
    for (const RtfColor& item : Items)
        size += item.GetSize();
    return size;
}

RtfStream::RtfStream(QIODevice& device) : ExportStream(device)
{
    SetEncoding(Encoding::Windows1252);
    StrWrite(QStringLiteral("{"));
}

RtfStream::RtfStream(const QString& fileName) : ExportStream(fileName)
{
    SetEncoding(Encoding::Windows1252);
    StrWrite(QStringLiteral("{"));
}

RtfStream::~RtfStream()
{
    // A finished document already has its closing brace; writing here would add a second one.
    if (finished_)
        return;
    try {
        StrWrite(QStringLiteral("}"));
    } catch (const KestrumError&) {
        // The error that ended the export is the one the caller hears about.
    }
}

void RtfStream::FinishDocument()
{
    // Set first, so the destructor writes no second brace even when the write or Close below
    // throws.
    finished_ = true;
    StrWrite(QStringLiteral("}"));
    Close();
}

void RtfStream::WriteHeader() { TextLine(header_.GetAsText()); }

void RtfStream::WriteFontTable()
{
    QString text = QStringLiteral("{\\fonttbl");
    for (const RtfFont& item : fonts_.Items)
        text += item.GetAsText();
    TextLine(text + u'}');
}

void RtfStream::WriteColorTable()
{
    QString text = QStringLiteral("{\\colortbl");
    for (const RtfColor& item : colors_.Items)
        text += item.GetAsText();
    TextLine(text + u'}');
}

void RtfStream::NewPara() { StrWriteln(QStringLiteral("\\par")); }

void RtfStream::TextLine(const QString& text) { StrWriteln(RtfChars(text)); }

void RtfStream::insert(qint64 position, const QString& text)
{
    // Encoded the same way byteSize measures, so positions computed later from the table sizes
    // stay right.
    const QByteArray bytes = Encode(RtfChars(text));
    Insert(position, bytes.constData(), bytes.size());
}

int RtfStream::fontNumber(const FontSpec& font)
{
    const int index = fonts_.GetFontIndexByName(font.name);
    // A font already in the table answers with its position in Items.
    if (index >= 0)
        return index;
    // The font table's closing brace: the opening brace of the document makes up for the one the table's
    // size leaves out. Sizes are taken before the table grows.
    const qint64 position = header_.GetSize() + fonts_.GetSize() - 1;
    // With the default header and an empty table the position is 28 + 11 - 1 = 38, the byte after
    // "{", the 28-byte header line and "{\fonttbl".
    RtfFont item{fonts_.GetNextNumber(), QStringLiteral("nil"), font.name};
    if (item.FontNumber < 0)
        item.FontNumber = 0;
    fonts_.Items.push_back(item);
    insert(position, item.GetAsText());
    return item.FontNumber;
}

QString RtfStream::SetFont(const FontSpec& font, bool writeIt)
{
    // \fs takes half-points, so an 8-point font writes \fs16.
    const QString text = QStringLiteral("\\f%1\\fs%2").arg(fontNumber(font)).arg(font.size * 2);
    if (writeIt)
        StrWriteln(text);
    return text;
}

QString RtfStream::GetFontText(const FontSpec& font) { return QStringLiteral("\\f%1").arg(fontNumber(font)); }

QString RtfStream::GetColorText(const QColor& color, bool background)
{
    int index = colors_.GetColorIndex(color);
    if (index < 0) {
        // The colour table's closing brace, found as in fontNumber: all three sizes count their
        // line ends, and the document's opening brace makes up for the brace the colour table's
        // size leaves out.
        const qint64 position = header_.GetSize() + fonts_.GetSize() + colors_.GetSize();
        colors_.Items.push_back(RtfColor::FromColor(color));
        insert(position, colors_.Items.back().GetAsText());
        // One less than the count, which after the push_back is the new colour's position.
        index = colors_.GetNextNumber();
    }
    // \cbpat selects a cell background colour, \cf a text colour.
    return (background ? QStringLiteral("\\cbpat%1") : QStringLiteral("\\cf%1")).arg(index);
}

} // namespace kestrum
