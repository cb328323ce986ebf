/*
 * Converts colours between the templates' byte order (red lowest), HTML's 0xRRGGBB and QColor, and
 * fills page and table options from nine built-in colour sets or from an INI template file.
 * ApplyHTMLTemplate copies the row of kTemplates that the enumeration picks. SaveHTMLTemplateFile
 * and LoadHTMLTemplateFile move the same twelve colours and the font name through two sections,
 * one key each. readColor lets loading tolerate gaps: a key that is absent or does not parse
 * leaves the option as it was, so a partial file changes only what it holds.
 */
#include "export/htmltemplate.h"

#include "export/hexinifile.h"

#include <array>

namespace kestrum {

namespace {

// One row of kTemplates: the colours and font name ApplyHTMLTemplate copies, all in ColorRef byte
// order.
struct TemplateColors {
    ColorRef background;
    ColorRef link;
    ColorRef visitedLink;
    ColorRef activeLink;
    ColorRef text;
    const char* fontName;
    ColorRef headerBackground;
    ColorRef headerText;
    ColorRef tableBackground;
    ColorRef tableText;
    ColorRef oddRowBackground;
};

// htBW to htSimple, in the enumeration's order.
constexpr std::array<TemplateColors, 9> kTemplates{{
    {0xFFFFFF, 0x0000FF, 0x800080, 0xFF0000, 0x000000, "Arial", 0x000000, 0xFFFFFF, 0xFFFFFF, 0x000000, 0xF3F3F3},
    {0x993333, 0x7DEF69, 0xFF00FF, 0x00FF00, 0xFFFFFF, "Arial", 0x0000FF, 0xFFFFFF, 0xEC7A00, 0xFFFFFF, 0xCE6B00},
    {0x669933, 0xCC6600, 0xC13F92, 0xFF0000, 0xFFFFFF, "Arial", 0x3300CC, 0xFFFFFF, 0xFFFFFF, 0x000000, 0x00F1FA},
    {0xFFFFFF, 0x0000FF, 0x800080, 0xFF0000, 0x000000, "Arial", 0x808080, 0xFFFFFF, 0xFFFFFF, 0x000000, 0xEEEEEE},
    {0xFFFFFF, 0x0000FF, 0x800080, 0xFF0000, 0x000000, "Arial", 0xB5C6CE, 0x000000, 0xDEE7DE, 0x000000, 0xF0FBFF},
    {0x767631, 0x60E7FF, 0x39CCCC, 0x00FFFF, 0xFFFFFF, "Arial", 0x93933A, 0xFFFFFF, 0x626227, 0x60E7FF, 0x007836},
    {0xFFFFFF, 0x0000FF, 0x800080, 0xFF0000, 0x5F605F, "Arial", 0x90C8CF, 0x000000, 0xFFFFFF, 0x5F605F, 0xCFFFFF},
    {0xFFFFFF, 0x0000FF, 0x800080, 0xFF0000, 0x000000, "Arial", 0xE68F06, 0xFFFFFF, 0xFFFFFF, 0x000000, 0xD9FCFF},
    {0xFFFFFF, 0x0000FF, 0x800080, 0xFF0000, 0x804000, "Arial", 0x996633, 0xFFFFFF, 0xFFFFFF, 0x000000, 0xCFFFFF},
}};

// Indexed by the enumeration's value with htCustom first, so it has HTMLTemplateCount entries
// while kTemplates has one fewer.
constexpr std::array<const char*, HTMLTemplateCount> kTemplateNames{
    "Custom", "Black&White", "Classic", "ColorFul", "Gray", "MS_Money", "Murky", "Olive", "Plain", "Simple"};

const QString kHTMLSection = QStringLiteral("HTML options");
const QString kTableSection = QStringLiteral("Table options");

// "0x" and hex digits, else a decimal number; anything else keeps the default.
ColorRef readColor(const IniFile& ini, const QString& section, const QString& key, ColorRef defaultValue)
{
    // An absent key reads as an empty string, which neither parse accepts, so the default is kept.
    const QString text = ini.ReadString(section, key, QString());
    bool ok = false;
    qint64 value = 0;
    // The size test sends a bare "0x" to the decimal parse, where it fails and keeps the default;
    // "0xFF8000" parses as 16744448.
    if (text.size() > 2 && (text.startsWith(QLatin1String("0x")) || text.startsWith(QLatin1String("0X"))))
        value = text.mid(2).toLongLong(&ok, 16);
    else
        value = text.toLongLong(&ok, 10);
    // Both signed and unsigned 32-bit writings are accepted; through quint32, "4294967295" and
    // "-1" give the same ColorRef, -1.
    if (!ok || value < INT32_MIN || value > UINT32_MAX)
        return defaultValue;
    return static_cast<ColorRef>(static_cast<quint32>(value));
}

} // namespace

int D2HTMLColor(ColorRef color)
{
    // Only the low three bytes count; the top byte of a ColorRef is dropped.
    const quint32 c = static_cast<quint32>(color) & 0xFFFFFF;
    // Green stays where it is, red moves up to the top byte and blue down: ColorRef 0x0000FF (pure
    // red) gives 0xFF0000.
    return static_cast<int>((c & 0xFF00) | ((c & 0xFF) << 16) | (c >> 16));
}

// Exchanging the two bytes twice gives back the start, so the same swap serves both directions.
ColorRef HTML2DColor(int htmlColor) { return D2HTMLColor(htmlColor); }

QString HTMLColorText(ColorRef color)
{
    // Width 6 with zero padding keeps leading zeros: ColorRef 0xFF0000 (blue) gives "#0000FF".
    return QStringLiteral("#%1").arg(D2HTMLColor(color), 6, 16, QLatin1Char('0')).toUpper();
}

// Red goes in the low byte and blue in the third, the reverse of QColor::rgb()'s order; alpha is
// dropped.
ColorRef ColorFromQColor(const QColor& color) { return color.red() | (color.green() << 8) | (color.blue() << 16); }

// The colour comes back fully opaque, whatever the top byte held.
QColor QColorFromColor(ColorRef color) { return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF); }

QString TemplateToStr(HtmlTemplate htmlTemplate)
{
    // at() throws std::out_of_range for a value outside the array.
    return QLatin1String(kTemplateNames.at(static_cast<std::size_t>(htmlTemplate)));
}

void ApplyHTMLTemplate(HtmlTemplate htmlTemplate, HtmlSettings& html, HtmlTableSettings& table)
{
    // htCustom has no row in kTemplates, so the options stay as they are.
    if (htmlTemplate == HtmlTemplate::htCustom)
        return;
    // Minus one because kTemplates starts at htBW, not at htCustom.
    const TemplateColors& t = kTemplates.at(static_cast<std::size_t>(htmlTemplate) - 1);
    // A template leaves BackgroundFileName, BorderColor, the font size and the tag values
    // untouched.
    html.BackgroundColor = t.background;
    html.LinkColor = t.link;
    html.VLinkColor = t.visitedLink;
    html.ALinkColor = t.activeLink;
    html.TextFont.color = QColorFromColor(t.text);
    html.TextFont.name = QLatin1String(t.fontName);
    table.HeadersRowBgColor = t.headerBackground;
    table.HeadersRowFontColor = t.headerText;
    table.TableBgColor = t.tableBackground;
    table.TableFontColor = t.tableText;
    table.OddRowBgColor = t.oddRowBackground;
}

void SaveHTMLTemplateFile(const QString& fileName, const HtmlSettings& html, const HtmlTableSettings& table)
{
    HexIniFile ini(fileName);
    ini.WriteHex(kHTMLSection, QStringLiteral("Background-color"), html.BackgroundColor);
    // The text colour is stored in ColorRef order like the others, so the whole file uses one byte
    // order.
    ini.WriteHex(kHTMLSection, QStringLiteral("Font-color"), ColorFromQColor(html.TextFont.color));
    ini.WriteString(kHTMLSection, QStringLiteral("Font-family"), html.TextFont.name);
    ini.WriteHex(kHTMLSection, QStringLiteral("LinkColor"), html.LinkColor);
    ini.WriteHex(kHTMLSection, QStringLiteral("VLinkColor"), html.VLinkColor);
    ini.WriteHex(kHTMLSection, QStringLiteral("ALinkColor"), html.ALinkColor);
    ini.WriteHex(kTableSection, QStringLiteral("Header-bgcolor"), table.HeadersRowBgColor);
    ini.WriteHex(kTableSection, QStringLiteral("Header-color"), table.HeadersRowFontColor);
    // "Table-color" holds the table's font colour and "Even_row-bgcolor" the table background;
    // loading reads the same pairs back.
    ini.WriteHex(kTableSection, QStringLiteral("Table-color"), table.TableFontColor);
    ini.WriteHex(kTableSection, QStringLiteral("Even_row-bgcolor"), table.TableBgColor);
    ini.WriteHex(kTableSection, QStringLiteral("Odd_row-bgcolor"), table.OddRowBgColor);
    ini.WriteHex(kTableSection, QStringLiteral("Border-color"), table.BorderColor);
    // Nothing reaches the disk before this call.
    ini.UpdateFile();
}

void LoadHTMLTemplateFile(const QString& fileName, HtmlSettings& html, HtmlTableSettings& table)
{
    // Each read below passes the current value as its default, so a key missing from the file
    // leaves its option unchanged.
    const HexIniFile ini(fileName);
    html.BackgroundColor = readColor(ini, kHTMLSection, QStringLiteral("Background-color"), html.BackgroundColor);
    html.TextFont.color = QColorFromColor(
        readColor(ini, kHTMLSection, QStringLiteral("Font-color"), ColorFromQColor(html.TextFont.color)));
    html.TextFont.name = ini.ReadString(kHTMLSection, QStringLiteral("Font-family"), html.TextFont.name);
    html.LinkColor = readColor(ini, kHTMLSection, QStringLiteral("LinkColor"), html.LinkColor);
    html.VLinkColor = readColor(ini, kHTMLSection, QStringLiteral("VLinkColor"), html.VLinkColor);
    html.ALinkColor = readColor(ini, kHTMLSection, QStringLiteral("ALinkColor"), html.ALinkColor);
    table.HeadersRowBgColor = readColor(ini, kTableSection, QStringLiteral("Header-bgcolor"), table.HeadersRowBgColor);
    table.HeadersRowFontColor =
        readColor(ini, kTableSection, QStringLiteral("Header-color"), table.HeadersRowFontColor);
    table.TableFontColor = readColor(ini, kTableSection, QStringLiteral("Table-color"), table.TableFontColor);
    table.TableBgColor = readColor(ini, kTableSection, QStringLiteral("Even_row-bgcolor"), table.TableBgColor);
    table.OddRowBgColor = readColor(ini, kTableSection, QStringLiteral("Odd_row-bgcolor"), table.OddRowBgColor);
    table.BorderColor = readColor(ini, kTableSection, QStringLiteral("Border-color"), table.BorderColor);
}

} // namespace kestrum
