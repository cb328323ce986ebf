#pragma once

#include "platform/fontspec.h"

#include <QColor>
#include <QFlags>
#include <QString>
#include <QStringList>

namespace kestrum {

// A colour as the templates and template files keep it: red in the lowest byte, blue in the third.
using TColor = int;

// HTML order, 0xRRGGBB, and back: the lowest and the third byte exchanged.
int D2HTMLColor(TColor color);
TColor HTML2DColor(int htmlColor);
// "#" and six upper-case hex digits of the HTML order, as pages and style sheets write colours.
QString HTMLColorText(TColor color);
TColor ColorFromQColor(const QColor& color);
QColor QColorFromColor(TColor color);

enum class THTMLTemplate {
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
QString TemplateToStr(THTMLTemplate htmlTemplate);

// Font settings left to the browser: no font family, no font size.
enum class TDefaultOption { doFontName = 0x1, doFontSize = 0x2 };
Q_DECLARE_FLAGS(TDefaultOptions, TDefaultOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(TDefaultOptions)

// The page's colours and text font; the text font's colour is the text colour.
struct THTMLOptions {
    TColor BackgroundColor = 0;
    QString BackgroundFileName;
    TColor VLinkColor = 0;
    TColor LinkColor = 0;
    TColor ALinkColor = 0;
    FontSpec TextFont{QStringLiteral("Arial"), 8};
    QStringList AdvancedAttributes; // kept and copied, never written into a page
    TDefaultOptions DefaultOptions = TDefaultOption::doFontSize;

    bool operator==(const THTMLOptions&) const = default;
};

// The data table's tag values and colours. A white BorderColor means no border colour.
struct TTableOptions {
    int CellPadding = 4;
    int CellSpacing = 1;
    int Border = 1;
    QStringList AdvancedAttributes; // kept and copied, never written into a page
    TColor OddRowBgColor = 0;
    TColor HeadersRowFontColor = 0;
    TColor TableFontColor = 0;
    TColor TableBgColor = 0;
    TColor HeadersRowBgColor = 0;
    TColor BorderColor = 0xFFFFFF;

    bool operator==(const TTableOptions&) const = default;
};

// Copies a built-in template's colours and font name into the options; htCustom copies nothing.
void ApplyHTMLTemplate(THTMLTemplate htmlTemplate, THTMLOptions& html, TTableOptions& table);

// A template file (*.htf): the twelve colours and the font name in two INI sections. Saving keeps the
// file's other keys; loading changes only what the file holds, and a file that cannot be read changes nothing.
void SaveHTMLTemplateFile(const QString& fileName, const THTMLOptions& html, const TTableOptions& table);
void LoadHTMLTemplateFile(const QString& fileName, THTMLOptions& html, TTableOptions& table);

} // namespace kestrum
