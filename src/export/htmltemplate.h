#pragma once

#include "platform/fontspec.h"

#include <QColor>
#include <QFlags>
#include <QString>
#include <QStringList>

namespace kestrum {

// A colour as the templates and template files keep it: red in the lowest byte, blue in the third.
using ColorRef = int;

// HTML order, 0xRRGGBB, and back: the lowest and the third byte exchanged.
int D2HTMLColor(ColorRef color);
ColorRef HTML2DColor(int htmlColor);
// "#" and six upper-case hex digits of the HTML order, as pages and style sheets write colours.
QString HTMLColorText(ColorRef color);
ColorRef ColorFromQColor(const QColor& color);
QColor QColorFromColor(ColorRef color);

enum class HtmlTemplate {
    htCustom,
    htBW,
    htClassic,
    htColorFul,
    htGray,
    htMS_Money,
    htMurky,
    htOlive,
    htPlain,
    htSimple
};
inline constexpr int HTMLTemplateCount = 10;
QString TemplateToStr(HtmlTemplate htmlTemplate);

// Font settings left to the browser: no font family, no font size.
enum class BrowserDefault { doFontName = 0x1, doFontSize = 0x2 };
Q_DECLARE_FLAGS(BrowserDefaults, BrowserDefault)
Q_DECLARE_OPERATORS_FOR_FLAGS(BrowserDefaults)

// The page's colours and text font; the text font's colour is the text colour.
struct HtmlSettings {
    ColorRef BackgroundColor = 0;
    QString BackgroundFileName;
    ColorRef VLinkColor = 0;
    ColorRef LinkColor = 0;
    ColorRef ALinkColor = 0;
    FontSpec TextFont{QStringLiteral("Arial"), 8};
    QStringList AdvancedAttributes; // kept and copied, never written into a page
    BrowserDefaults DefaultOptions = BrowserDefault::doFontSize;

    bool operator==(const HtmlSettings&) const = default;
};

// The data table's tag values and colours. A white BorderColor means no border colour.
struct HtmlTableSettings {
    int CellPadding = 4;
    int CellSpacing = 1;
    int Border = 1;
    QStringList AdvancedAttributes; // kept and copied, never written into a page
    ColorRef OddRowBgColor = 0;
    ColorRef HeadersRowFontColor = 0;
    ColorRef TableFontColor = 0;
    ColorRef TableBgColor = 0;
    ColorRef HeadersRowBgColor = 0;
    ColorRef BorderColor = 0xFFFFFF;

    bool operator==(const HtmlTableSettings&) const = default;
};

// Copies a built-in template's colours and font name into the options; htCustom copies nothing.
void ApplyHTMLTemplate(HtmlTemplate htmlTemplate, HtmlSettings& html, HtmlTableSettings& table);

// A template file (*.htf): the twelve colours and the font name in two INI sections. Saving keeps the
// file's other keys; loading changes only what the file holds, and a missing file changes nothing. A file that
// is there but cannot be read throws textfile::ReadError with the reason: loading changes nothing, and saving
// does not write over it.
void SaveHTMLTemplateFile(const QString& fileName, const HtmlSettings& html, const HtmlTableSettings& table);
void LoadHTMLTemplateFile(const QString& fileName, HtmlSettings& html, HtmlTableSettings& table);

} // namespace kestrum
