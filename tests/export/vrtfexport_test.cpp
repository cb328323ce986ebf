/*
 * Tests RtfWriter and RtfStream by comparing whole RTF documents: the font and colour tables, one
 * bordered table row per record, escaping of values and captions, the OnGetRTFCellParams hook, and
 * what a stopped export still closes. Caption widths come from Widths, so the cell positions are
 * fixed numbers. The RtfStream test shows that fonts and colours found after the body has started
 * still end up in the tables in front of the body once the document is finished.
 */
#include "export/rtfstream.h"
#include "export/vrtfexport.h"
#include "platform/textmeasurer.h"
#include "writertesting.h"

#include <QBuffer>
#include <gtest/gtest.h>

namespace kestrum {
namespace {

using testing::Export;
using testing::Field;
using testing::Lines;
using testing::OfficeTable;
using testing::WriterTable;

// Captions as wide as the Part's example measures them: Name 35 pixels, Hours 37, "W" 11.
int Widths(const FontSpec&, const QString& text)
{
    if (text == QLatin1String("Hours"))
        return 37;
    if (text == QLatin1String("W"))
        return 11;
    return 35;
}

// The four cell borders written before each cell's right edge.
const char* const kBorders = "\\clbrdrl\\brdrth \\clbrdrr\\brdrth \\clbrdrt\\brdrth \\clbrdrb\\brdrth";

TEST(RtfWriter, WritesTheOfficeTableAsOneBorderedTable)
{
    FixedMeasurer measurer(Widths);
    WriterTable office = OfficeTable();
    RtfWriter writer;
    // The header row's captions are bold and the data cells plain; the numeric Hours cell is right
    // aligned and written as 7.50.
    EXPECT_EQ(
        Export(writer, office.table),
        Lines({"{\\rtf1\\ansi\\deff0\\deftab720", "{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil Arial;}}",
               "{\\colortbl\\red0\\green0\\blue0;}", "\\f0\\fs20", "\\par", "\\trowd\\trql\\trgaph0\\trleft36",
               kBorders, "\\cellx746", kBorders, "\\cellx1496", "\\f0\\fs20",
               "\\pard\\intbl\\li30\\ri30{\\b Name}\\cell\\pard\\intbl\\li30\\ri30{\\b Hours}\\cell\\row", "\\f0\\fs20",
               "\\pard\\intbl\\li30\\ri30{Office}\\cell\\pard\\intbl\\li30\\ri30\\qr{7.50}\\cell\\row", "\\pard",
               "\\par"}) +
            "}");
}

TEST(RtfWriter, EscapesValuesAndCaptionsButNotHeaderLines)
{
    FixedMeasurer measurer(Widths);
    WriterTable table({Field("Name", FieldType::ftString, 40)},
                      {{QStringLiteral("a\\b {c} Jos\u00e9 \u20ac \u0141\u00f3d\u017a \U0001F600")}});
    RtfWriter writer;
    // The header line goes out as written, with its control words intact, while the caption and
    // the value get their backslashes and braces escaped and characters outside the code page
    // written as escapes.
    writer.SetCaptions({QStringLiteral("Name=Name {1}")});
    writer.SetHeader({QStringLiteral("{\\b Weekly} report")});
    writer.SetFooter({QStringLiteral("Signed \u0141")});
    // ColumnsWidth takes Name=width lines, matched like the other per-field lists regardless of
    // case and blanks.
    writer.ColumnsWidth = {QStringLiteral(" NAME = 3 "), QStringLiteral("Name=x")};
    // A header font that is not bold leaves the caption cell without a bold group.
    writer.RTFOptions.HeaderFont.bold = false;
    EXPECT_EQ(Export(writer, table.table),
              Lines({"{\\rtf1\\ansi\\deff0\\deftab720", "{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil Arial;}}",
                     "{\\colortbl\\red0\\green0\\blue0;}", "\\f0\\fs20", "{\\b Weekly} report", "\\par", "\\par",
                     "\\trowd\\trql\\trgaph0\\trleft36", kBorders, "\\cellx706", "\\f0\\fs20",
                     "\\pard\\intbl\\li30\\ri30{Name \\{1\\}}\\cell\\row", "\\f0\\fs20",
                     "\\pard\\intbl\\li30\\ri30{a\\\\b \\{c\\} Jos\xe9 \x80 \\u321?\xf3"
                     "d\\u378? "
                     "\\u-10179?\\u-8704?}\\cell\\row",
                     "\\pard", "\\par", "\\par", "Signed \\u321?"}) +
                  "}");
}

TEST(RtfWriter, TheCellHookBringsFontsAndColoursIntoTheirTables)
{
    FixedMeasurer measurer(Widths);
    WriterTable office = OfficeTable();
    RtfWriter writer;
    writer.SetColHeaders(false);
    // The hook may change a cell's alignment, font and background. A new font name joins the font
    // table as f2 and a new colour joins the colour table as entry 1, and the cell writes only
    // what differs from the default font.
    writer.OnGetRTFCellParams = [](ExportWriter&, const FieldDef& field, RtfAlign& align, FontSpec& font,
                                   QColor& background) {
        if (field.name == QLatin1String("Name")) {
            font.name = QStringLiteral("Courier New");
            font.size = 12;
            font.color = Qt::red;
            font.italic = true;
            align = RtfAlign::ralCenter;
        } else {
            font.size = 30; // a size alone changes nothing
            background = Qt::red;
        }
    };
    EXPECT_EQ(Export(writer, office.table),
              Lines({"{\\rtf1\\ansi\\deff0\\deftab720",
                     "{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil Arial;}{\\f2\\fnil Courier New;}}",
                     "{\\colortbl\\red0\\green0\\blue0;\\red255\\green0\\blue0;}", "\\f0\\fs20", "\\par",
                     "\\trowd\\trql\\trgaph0\\trleft36", kBorders, "\\cellx746", kBorders, "\\cellx1496", "\\f0\\fs20",
                     "\\pard\\intbl\\li30\\ri30\\qc{\\f2\\fs24\\cf1\\i Office}\\cell"
                     "\\pard\\intbl\\li30\\ri30\\cbpat1\\qr{7.50}\\cell\\row",
                     "\\pard", "\\par"}) +
                  "}");
}

// Starts the document and writes both tables, then the body. Fonts and colours looked up later are
// added with the next free number, a font name matching regardless of case, and FinishDocument
// writes the completed tables ahead of the body.
TEST(RtfStream, InsertsTableEntriesInFrontOfTheBodyAlreadyWritten)
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    {
        RtfStream rtf(buffer);
        rtf.WriteHeader();
        rtf.AddFont({0, QStringLiteral("nil"), QStringLiteral("Arial")});
        rtf.AddFont({1, QStringLiteral("nil"), QStringLiteral("Arial")});
        rtf.WriteFontTable();
        rtf.AddColor({0, 0, 0});
        rtf.WriteColorTable();
        rtf.StrWriteln(QStringLiteral("body"));
        FontSpec courier;
        courier.name = QStringLiteral("Courier New");
        EXPECT_EQ(rtf.SetFont(courier, false), QStringLiteral("\\f2\\fs20"));
        courier.name = QStringLiteral("ARIAL");
        EXPECT_EQ(rtf.GetFontText(courier), QStringLiteral("\\f0"));
        EXPECT_EQ(rtf.GetColorText(Qt::blue, false), QStringLiteral("\\cf1"));
        EXPECT_EQ(rtf.GetColorText(Qt::blue, true), QStringLiteral("\\cbpat1"));
        // Black is already entry 0 of the colour table, so no entry is added.
        EXPECT_EQ(rtf.GetColorText(Qt::black, true), QStringLiteral("\\cbpat0"));
        courier.name = QStringLiteral("Times");
        // With true, SetFont also writes its control words to the body, which is why they follow
        // body in the output; with false it only returns them.
        EXPECT_EQ(rtf.SetFont(courier, true), QStringLiteral("\\f3\\fs20"));
        // Four fonts are in the table now, so the next number is 4, while an empty table gives -1.
        EXPECT_EQ(rtf.FontTable().GetNextNumber(), 4);
        EXPECT_EQ(RtfFontTable().GetNextNumber(), -1);
        rtf.FinishDocument();
    }
    EXPECT_EQ(buffer.data(),
              Lines({"{\\rtf1\\ansi\\deff0\\deftab720",
                     "{\\fonttbl{\\f0\\fnil Arial;}{\\f1\\fnil Arial;}{\\f2\\fnil Courier New;}"
                     "{\\f3\\fnil Times;}}",
                     "{\\colortbl\\red0\\green0\\blue0;\\red0\\green0\\blue255;}", "body", "\\f3\\fs20"}) +
                  "}");
}

TEST(RtfWriter, AStopClosesTheTableAndTheDocument)
{
    FixedMeasurer measurer(Widths);
    // Two records, with Stop called after each: the first stop ends the export after the first
    // row.
    WriterTable table({Field("Name", FieldType::ftString, 4)}, {{QStringLiteral("A")}, {QStringLiteral("B")}});
    RtfWriter writer;
    writer.SetColHeaders(false);
    writer.SetFooter({QStringLiteral("Foot")});
    int stops = 0;
    writer.OnRecordExported = [](ExportWriter& sender, int) { sender.Stop(); };
    writer.OnStopExport = [&stops](ExportWriter&) { ++stops; };
    const QByteArray bytes = Export(writer, table.table);
    // Even when stopped, the writer closes the table, writes the footer and adds the closing
    // brace, and OnStopExport fires once.
    EXPECT_TRUE(
        bytes.endsWith(Lines({"\\pard\\intbl\\li30\\ri30{A}\\cell\\row", "\\pard", "\\par", "\\par", "Foot"}) + "}"))
        << bytes.constData();
    EXPECT_EQ(stops, 1);
}

} // namespace
} // namespace kestrum
