#include "export/vasciiexport.h"
#include "writertesting.h"

#include <gtest/gtest.h>

namespace kestrum {
namespace {

using testing::Export;
using testing::Field;
using testing::Lines;
using testing::OfficeTable;
using testing::WriterTable;

TEST(AsciiWriter, WritesEachKindOfTheOfficeTable)
{
    WriterTable office = OfficeTable();
    AsciiWriter text;
    text.ExportType = AsciiFormat::etTxt;
    text.SetTitle(QStringLiteral("Report"));
    text.TxtOptions.Spacing = 2;
    EXPECT_EQ(Export(text, office.table),
              Lines({"Report", QByteArray(80, '-').constData(), "", "    Name  Hours", "", "  Office   7.50", ""}));

    AsciiWriter dif;
    dif.ExportType = AsciiFormat::etDIF;
    dif.SetTitle(QStringLiteral("T"));
    EXPECT_EQ(Export(dif, office.table),
              Lines({"TABLE", "0,1", "\"T\"", "VECTORS",    "0,2",    "\"\"", "TUPLES",   "0,1", "\"\"",
                     "DATA",  "0,0", "\"\"",  "-1,0",       "BOT",    "1,0",  "\"Name\"", "1,0", "\"Hours\"",
                     "-1,0",  "BOT", "1,0",   "\"Office\"", "0,7.50", "V",    "-1,0",     "EOD"}));

    AsciiWriter sylk;
    sylk.ExportType = AsciiFormat::etSYLK;
    EXPECT_EQ(Export(sylk, office.table), Lines({"ID;PVASCIIEXPORT", "C;X1;Y1;K\"Name\"", "C;X2;Y1;K\"Hours\"",
                                                 "C;X1;Y2;K\"Office\"", "C;X2;Y2;K\"7.50\"", "E"}));
    sylk.SetColHeaders(false);
    EXPECT_EQ(Export(sylk, office.table), Lines({"ID;PVASCIIEXPORT", "C;X1;Y1;K\"Office\"", "C;X2;Y1;K\"7.50\"", "E"}));

    AsciiWriter csv;
    csv.ExportType = AsciiFormat::etCSV;
    EXPECT_EQ(Export(csv, office.table), Lines({"Name;Hours", "\"Office\";7.50"}));
}

TEST(AsciiWriter, AnEmptyTableKeepsTheFrameOfEachKind)
{
    WriterTable empty({Field("Name", FieldType::ftString, 20)}, {});
    struct Case {
        AsciiFormat type;
        bool colHeaders;
        QByteArray expected;
    } cases[] = {
        {AsciiFormat::etTxt, true, Lines({"Top", "  Name", "", "", "Bottom"})},
        {AsciiFormat::etCSV, true, Lines({"Name"})},
        {AsciiFormat::etCSV, false, {}},
        {AsciiFormat::etDIF, true,
         Lines({"TABLE", "0,1", "\"\"", "VECTORS", "0,1", "\"\"", "TUPLES", "0,0", "\"\"", "DATA", "0,0", "\"\"",
                "-1,0", "BOT", "1,0", "\"Name\"", "-1,0", "EOD"})},
        {AsciiFormat::etSYLK, true, Lines({"ID;PVASCIIEXPORT", "C;X1;Y1;K\"Name\"", "E"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        AsciiWriter writer;
        writer.ExportType = c.type;
        writer.SetColHeaders(c.colHeaders);
        writer.SetHeader({QStringLiteral("Top")});
        writer.SetFooter({QStringLiteral("Bottom")});
        writer.TxtOptions.Spacing = 2;
        EXPECT_EQ(Export(writer, empty.table), c.expected);
    }
}

// Separators, quotes, line breaks, semicolons and accented letters in values and captions; a number that rounds
// to zero; nulls.
TEST(AsciiWriter, SpecialCharactersStayInTheirCells)
{
    WriterTable table(
        {Field("Name", FieldType::ftString, 40), Field("Pay", FieldType::ftFloat), Field("Day", FieldType::ftDate)},
        {{QStringLiteral("say \"hi\"; Jos\u00e9"), 1234.5, QDate(2024, 3, 5)},
         {QStringLiteral("two\r\nlines"), QVariant(), QVariant()},
         {QStringLiteral("plain"), -0.001, QVariant()}});
    struct Case {
        const char* name;
        AsciiFormat type;
        char comma;
        bool quoteStrings;
        QByteArray expected;
    } cases[] = {
        {"CSV quotes strings", AsciiFormat::etCSV, ';', true,
         Lines({"\"Name;x\";Pay;Day", "\"say \"\"hi\"\"; Jos\xc3\xa9\";1,234.50;3/5/2024", "\"two\r\nlines\";;",
                "\"plain\";0.00;"})},
        {"CSV quotes only what needs it", AsciiFormat::etCSV, ',', false,
         Lines({"Name;x,Pay,Day", "\"say \"\"hi\"\"; Jos\xc3\xa9\",\"1,234.50\",3/5/2024", "\"two\r\nlines\",,",
                "plain,0.00,"})},
        {"DIF: plain numbers, doubled quotes, one line a value, Windows-1252", AsciiFormat::etDIF, ';', true,
         Lines({"TABLE",     "0,1",     "\"\"", "VECTORS",      "0,3",  "\"\"", "TUPLES", "0,3",
                "\"\"",      "DATA",    "0,0",  "\"\"",         "-1,0", "BOT",  "1,0",    "\"Name;x\"",
                "1,0",       "\"Pay\"", "1,0",  "\"Day\"",      "-1,0", "BOT",  "1,0",    "\"say \"\"hi\"\"; Jos\xe9\"",
                "0,1234.50", "V",       "1,0",  "\"3/5/2024\"", "-1,0", "BOT",  "1,0",    "\"two lines\"",
                "1,0",       "\"\"",    "1,0",  "\"\"",         "-1,0", "BOT",  "1,0",    "\"plain\"",
                "0,0.00",    "V",       "1,0",  "\"\"",         "-1,0", "EOD"})},
        {"SYLK doubles semicolons", AsciiFormat::etSYLK, ';', true,
         Lines({"ID;PVASCIIEXPORT", "C;X1;Y1;K\"Name;;x\"", "C;X2;Y1;K\"Pay\"", "C;X3;Y1;K\"Day\"",
                "C;X1;Y2;K\"say \"hi\";; Jos\xc3\xa9\"", "C;X2;Y2;K\"1,234.50\"", "C;X3;Y2;K\"3/5/2024\"",
                "C;X1;Y3;K\"two lines\"", "C;X2;Y3;K\"\"", "C;X3;Y3;K\"\"", "C;X1;Y4;K\"plain\"", "C;X2;Y4;K\"0.00\"",
                "C;X3;Y4;K\"\"", "E"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AsciiWriter writer;
        writer.ExportType = c.type;
        writer.CSVComma = QLatin1Char(c.comma);
        writer.CSVQuoteStrings = c.quoteStrings;
        writer.SetCaptions({QStringLiteral("Name=Name;x")});
        EXPECT_EQ(Export(writer, table.table), c.expected);
    }
}

TEST(AsciiWriter, TextColumnsFitTheirWidestTextOrTheirGivenWidth)
{
    WriterTable table({Field("Name", FieldType::ftString, 4), Field("Count", FieldType::ftInteger)},
                      {{QStringLiteral("Ann"), 7}, {QStringLiteral("Bobby"), 12345}});
    struct Case {
        const char* name;
        bool autoCalc;
        QStringList widths;
        QByteArray expected;
    } cases[] = {
        {"measured", true, {}, Lines({" Name  Count", "", "  Ann      7", " Bobb 12,345", ""})},
        {"string size plus one, the rest measured",
         false,
         {},
         Lines({"  Name  Count", "", "   Ann      7", "  Bobb 12,345", ""})},
        {"width lines by caption or name; a longer text shifts the row",
         false,
         {QStringLiteral(" name = 8 "), QStringLiteral("COUNT=3"), QStringLiteral("Count=wide")},
         Lines({"     Name Count", "", "      Ann     7", "     Bobb12,345", ""})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AsciiWriter writer;
        writer.ExportType = AsciiFormat::etTxt;
        writer.TxtOptions.AutoCalc = c.autoCalc;
        writer.TxtOptions.ColumnsWidth = c.widths;
        EXPECT_EQ(Export(writer, table.table), c.expected);
    }
}

TEST(AsciiWriter, AStopEndsTheFileAfterTheRecordItCameIn)
{
    WriterTable table({Field("Name", FieldType::ftString, 4)},
                      {{QStringLiteral("A")}, {QStringLiteral("B")}, {QStringLiteral("C")}});
    struct Case {
        AsciiFormat type;
        bool onFetch; // stop in a counting or measuring pass
        QByteArray expected;
    } cases[] = {
        // A stop in the measuring or counting pass leaves the records that pass read.
        {AsciiFormat::etTxt, true, Lines({"Head", " Name", "", "    A", "    B", "", "Foot"})},
        {AsciiFormat::etTxt, false, Lines({"Head", " Name", "", "    A", "    B", "", "Foot"})},
        {AsciiFormat::etCSV, false, Lines({"Name", "\"A\"", "\"B\""})},
        {AsciiFormat::etDIF, true,
         Lines({"TABLE", "0,1",   "\"\"", "VECTORS", "0,1", "\"\"",  "TUPLES",   "0,2",  "\"\"",
                "DATA",  "0,0",   "\"\"", "-1,0",    "BOT", "1,0",   "\"Name\"", "-1,0", "BOT",
                "1,0",   "\"A\"", "-1,0", "BOT",     "1,0", "\"B\"", "-1,0",     "EOD"})},
        // A stop while writing: the head counts the rows the file holds, not those it counted.
        {AsciiFormat::etDIF, false,
         Lines({"TABLE", "0,1",   "\"\"", "VECTORS", "0,1", "\"\"",  "TUPLES",   "0,2",  "\"\"",
                "DATA",  "0,0",   "\"\"", "-1,0",    "BOT", "1,0",   "\"Name\"", "-1,0", "BOT",
                "1,0",   "\"A\"", "-1,0", "BOT",     "1,0", "\"B\"", "-1,0",     "EOD"})},
        {AsciiFormat::etSYLK, false,
         Lines({"ID;PVASCIIEXPORT", "C;X1;Y1;K\"Name\"", "C;X1;Y2;K\"A\"", "C;X1;Y3;K\"B\"", "E"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        AsciiWriter writer;
        writer.ExportType = c.type;
        writer.SetHeader({QStringLiteral("Head")});
        writer.SetFooter({QStringLiteral("Foot")});
        int stops = 0, ends = 0;
        const auto stopAtTwo = [](ExportWriter& sender, int recNo) {
            if (recNo == 2)
                sender.Stop();
        };
        (c.onFetch ? writer.OnRecordFetched : writer.OnRecordExported) = stopAtTwo;
        writer.OnStopExport = [&stops](ExportWriter&) { ++stops; };
        writer.OnEndExport = [&ends](ExportWriter&) { ++ends; };
        EXPECT_EQ(Export(writer, table.table), c.expected);
        EXPECT_EQ(stops, 1);
        EXPECT_EQ(ends, 0);
        writer.OnRecordFetched = nullptr;
        writer.OnRecordExported = nullptr;
        Export(writer, table.table);
        EXPECT_EQ(ends, 1) << "the next export runs to its end";
    }
}

TEST(AsciiWriter, TheExportTextEventSeesTheQuotedText)
{
    WriterTable office = OfficeTable();
    AsciiWriter writer;
    writer.ExportType = AsciiFormat::etCSV;
    writer.OnGetExportText = [](ExportWriter&, const FieldDef& field, QString& text) { text = field.name + u'=' + text; };
    EXPECT_EQ(Export(writer, office.table), Lines({"Name;Hours", "Name=\"Office\";Hours=7.50"}));
}

} // namespace
} // namespace kestrum
