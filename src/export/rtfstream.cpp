#include "export/rtfstream.h"

#include "platform/error.h"
#include "platform/textfile.h"

namespace kestrum {

namespace {

bool inWindows1252(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return true;
    return textfile::encodeWindows1252(QString(c)) != "?";
}

int byteSize(const QString& text) { return static_cast<int>(textfile::encodeWindows1252(RtfChars(text)).size()); }

} // namespace

QString RtfChars(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && inWindows1252(text[i]))
        ++i;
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

QString TRTFHeader::GetAsText() const
{
    return QStringLiteral("\\rtf%1\\%2\\deff%3\\deftab%4").arg(Version).arg(Code).arg(DefaultFont).arg(DefaultTab);
}

int TRTFHeader::GetSize() const { return byteSize(GetAsText()) + 2; }

QString TRTFFontTableItem::GetAsText() const
{
    return QStringLiteral("{\\f%1\\f%2 %3;}").arg(FontNumber).arg(FontFamily, FontName);
}

int TRTFFontTableItem::GetSize() const { return byteSize(GetAsText()); }

TRTFColorTableItem TRTFColorTableItem::FromColor(const QColor& color)
{
    return {color.red(), color.green(), color.blue()};
}

QString TRTFColorTableItem::GetAsText() const
{
    return QStringLiteral("\\red%1\\green%2\\blue%3;").arg(Red).arg(Green).arg(Blue);
}

int TRTFColorTableItem::GetSize() const { return byteSize(GetAsText()); }

int TRTFFontTable::GetFontIndexByName(const QString& name) const
{
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i].FontName.compare(name, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    return -1;
}

int TRTFFontTable::GetNextNumber() const
{
    if (Items.empty())
        return -1;
    int highest = Items.front().FontNumber;
    for (const TRTFFontTableItem& item : Items)
        highest = std::max(highest, item.FontNumber);
    return highest + 1;
}

int TRTFFontTable::GetSize() const
{
    int size = 11;
    for (const TRTFFontTableItem& item : Items)
        size += item.GetSize();
    return size;
}

int TRTFColorTable::GetColorIndex(const QColor& color) const
{
    const QRgb rgb = qRgb(color.red(), color.green(), color.blue());
    for (size_t i = 0; i < Items.size(); ++i)
        if (Items[i].GetColor() == rgb)
            return static_cast<int>(i);
    return -1;
}

int TRTFColorTable::GetSize() const
{
    int size = 12;
    for (const TRTFColorTableItem& item : Items)
        size += item.GetSize();
    return size;
}

TRTF::TRTF(QIODevice& device) : TVExportStream(device)
{
    SetEncoding(Encoding::Windows1252);
    StrWrite(QStringLiteral("{"));
}

TRTF::TRTF(const QString& fileName) : TVExportStream(fileName)
{
    SetEncoding(Encoding::Windows1252);
    StrWrite(QStringLiteral("{"));
}

TRTF::~TRTF()
{
    if (finished_)
        return;
    try {
        StrWrite(QStringLiteral("}"));
    } catch (const KestrumError&) {
        // The error that ended the export is the one the caller hears about.
    }
}

void TRTF::FinishDocument()
{
    finished_ = true;
    StrWrite(QStringLiteral("}"));
    Close();
}

void TRTF::WriteHeader() { TextLine(header_.GetAsText()); }

void TRTF::WriteFontTable()
{
    QString text = QStringLiteral("{\\fonttbl");
    for (const TRTFFontTableItem& item : fonts_.Items)
        text += item.GetAsText();
    TextLine(text + u'}');
}

void TRTF::WriteColorTable()
{
    QString text = QStringLiteral("{\\colortbl");
    for (const TRTFColorTableItem& item : colors_.Items)
        text += item.GetAsText();
    TextLine(text + u'}');
}

void TRTF::NewPara() { StrWriteln(QStringLiteral("\\par")); }

void TRTF::TextLine(const QString& text) { StrWriteln(RtfChars(text)); }

void TRTF::insert(qint64 position, const QString& text)
{
    const QByteArray bytes = Encode(RtfChars(text));
    Insert(position, bytes.constData(), bytes.size());
}

int TRTF::fontNumber(const FontSpec& font)
{
    const int index = fonts_.GetFontIndexByName(font.name);
    if (index >= 0)
        return index;
    // The font table's closing brace: the opening brace of the document makes up for the one the table's
    // size leaves out. Sizes are taken before the table grows.
    const qint64 position = header_.GetSize() + fonts_.GetSize() - 1;
    TRTFFontTableItem item{fonts_.GetNextNumber(), QStringLiteral("nil"), font.name};
    if (item.FontNumber < 0)
        item.FontNumber = 0;
    fonts_.Items.push_back(item);
    insert(position, item.GetAsText());
    return item.FontNumber;
}

QString TRTF::SetFont(const FontSpec& font, bool writeIt)
{
    const QString text = QStringLiteral("\\f%1\\fs%2").arg(fontNumber(font)).arg(font.size * 2);
    if (writeIt)
        StrWriteln(text);
    return text;
}

QString TRTF::GetFontText(const FontSpec& font) { return QStringLiteral("\\f%1").arg(fontNumber(font)); }

QString TRTF::GetColorText(const QColor& color, bool background)
{
    int index = colors_.GetColorIndex(color);
    if (index < 0) {
        const qint64 position = header_.GetSize() + fonts_.GetSize() + colors_.GetSize();
        colors_.Items.push_back(TRTFColorTableItem::FromColor(color));
        insert(position, colors_.Items.back().GetAsText());
        index = colors_.GetNextNumber();
    }
    return (background ? QStringLiteral("\\cbpat%1") : QStringLiteral("\\cf%1")).arg(index);
}

} // namespace kestrum
