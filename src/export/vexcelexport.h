#pragma once

#include "export/vexport.h"
#include "platform/fontspec.h"

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QStringList>

namespace kestrum {

enum class ExcelColor { eclDefault, eclBlack, eclRed, eclGreen, eclBlue, eclYellow, eclCyan, eclMagenta, eclWhite };

// The eight named colours map both ways; any other colour is eclDefault, which maps back to the default given.
ExcelColor ColorToExcelColor(const QColor& color);
QColor ExcelColorToColor(ExcelColor color, const QColor& defaultColor);

// A format string of the class library as Excel reads it: quoted literals in double quotes, other literal
// characters escaped, and for dates and times the tokens Excel spells differently ("nn" is "mm", "ampm" is
// "AM/PM", "t" and "c" spelled out).
QString ToExcelFormat(const QString& format, bool dateTime);

class ExcelSettings {
public:
    QString PageHeader;
    QString PageFooter = QStringLiteral("Page &P of &N");
    FontSpec DefaultFont; // Arial 10

    const FontSpec& RowHeaderFont() const { return rowHeaderFont_; }
    // The header colour follows the font's colour.
    void SetRowHeaderFont(const FontSpec& font);
    ExcelColor RowHeaderFontColor() const { return rowHeaderFontColor_; }
    // The header font takes the colour; eclDefault leaves the font's colour as it is.
    void SetRowHeaderFontColor(ExcelColor color);

private:
    FontSpec rowHeaderFont_ = [] {
        FontSpec font;
        font.bold = true;
        return font;
    }();
    ExcelColor rowHeaderFontColor_ = ExcelColor::eclDefault;
};

// Writes a table as an Excel 2.1 worksheet (BIFF2) in one pass: typed cells from each field's own text, shown
// through number formats made from the export's formats and user formats. Text is Windows-1252, declared in
// the file. A worksheet holds 65,536 rows and 256 columns; a larger table is refused before anything is written.
class ExcelWriter : public ExportWriter {
public:
    QString ReplacementNote() const override
    {
        return ReplacementNoteSaying(
            "characters the Windows-1252 code page cannot store as \"?\", text over 255 characters cut.");
    }
    bool Execute() override;
    void Abort() override;

    ExcelSettings ExcelOptions;
    QStringList ColumnsWidth; // NAME=n lines, NAME a display name, n a width in characters

private:
    void record(quint16 id, const QByteArray& data);
    void cellHead(quint16 id, int row, int column, int xf, int valueLength);
    void label(int row, int column, int xf, const QString& text);
    void number(int row, int column, int xf, double value);
    void integer(int row, int column, int xf, int value);
    void font(const FontSpec& style);
    // A header or footer line: its tab-separated pieces, numbers as numbers.
    void pieces(int row, const QString& line);
    void columnWidths(bool complete);
    void flush();

    std::unique_ptr<ExportStream> out_;
    QByteArray buffer_;
    QList<int> exported_;
    QHash<int, int> userXf_; // field index -> its user-format XF
    int userCount_ = 0;      // U: exported fields with a user format
};

} // namespace kestrum
