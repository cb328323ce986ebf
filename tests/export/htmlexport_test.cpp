/*
 * Tests HtmlWriter by running it over the fixture's sample table and comparing the HTML text it
 * produces, or the files it writes beside the output. Each test sets writer properties and hooks
 * first and then calls run(). The fixture adds two pieces. rows() slices the data table out of a
 * page. five() opens a five-record table for the tests that split output into pages. The tests
 * cover the full classic page, escaping, per-cell formatting through hooks, page splitting with an
 * index, an external stylesheet, empty tables and stopping mid-export.
 */
#include "export/htmlexport.h"
#include "platform/shell.h"
#include "writersample.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace kestrum {
namespace {

using writertest::ReadFile;

// Expected stylesheet of the classic template, with colours in HTML #RRGGBB order. Both the inline
// page and the external .css test compare against it, the latter byte for byte.
const char* const kClassicStyle = "  BODY { background: #333399; color: #FFFFFF;\r\n"
                                  "         font-family: Arial;\r\n"
                                  "  }\r\n"
                                  "  A:link { color: #69EF7D }\r\n"
                                  "  A:visited { color: #FF00FF }\r\n"
                                  "  A:active { color: #00FF00 }\r\n"
                                  "  .ThRows { background-color: #FF0000;  color: #FFFFFF;\r\n"
                                  "            font-weight: bold; text-align: center;\r\n"
                                  "            font-family: Arial;\r\n"
                                  "  }\r\n"
                                  "  .TrRows { background-color: #007AEC;  color: #FFFFFF;\r\n"
                                  "            font-family: Arial;\r\n"
                                  "  }\r\n"
                                  "  .TrOdd  { background-color: #006BCE;  color: #FFFFFF;\r\n"
                                  "            font-family: Arial;\r\n"
                                  "  }\r\n";

class HTMLExport : public writertest::WriterFixture<HtmlWriter> {
protected:
    HTMLExport() : WriterFixture("out.html") {}

    // The table rows of a page, between the table tag and its end.
    static QStringList rows(const QString& page)
    {
        // The writer ends every line with CRLF, so splitting on it gives one entry per line plus
        // an empty last entry.
        const QStringList lines = page.split(QStringLiteral("\r\n"));
        // Split pages wrap the data table in an outer table whose tag has different attributes.
        // This exact string therefore finds the inner table, and the first "</Table>" is the inner
        // table's end.
        const qsizetype start =
            lines.indexOf(QStringLiteral("<Table Border=\"1\" Cellpadding=\"4\" Cellspacing=\"1\">"));
        return lines.mid(start + 1, lines.indexOf(QStringLiteral("</Table>")) - start - 1);
    }

    // Returns the member rather than a local because SetDataset keeps the table's address for the
    // later run().
    Table& five()
    {
        writertest::OpenNumbers(fiveTable, sample.path(QStringLiteral("five.DB")), 5);
        return fiveTable;
    }

    Table fiveTable;
};

// The title goes into the page as given, but cell values are escaped. The header row uses ThRows,
// and the data rows alternate TrOdd then TrRows. The empty numeric cell stays right-aligned and
// holds &nbsp;.
TEST_F(HTMLExport, WritesAPageInTheClassicColoursWithEscapedValues)
{
    writer.SetTitle(QStringLiteral("Hours <b>Kestrum</b>"));
    EXPECT_EQ(run(), QString::fromUtf8("<HTML>\r\n"
                                       "<HEAD>\r\n"
                                       " <meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\">\r\n"
                                       " <Title>Hours <b>Kestrum</b></Title>\r\n"
                                       " <Style type=\"text/css\">\r\n") +
                         QLatin1String(kClassicStyle) +
                         QStringLiteral(" </Style>\r\n"
                                        "</HEAD>\r\n"
                                        "<BODY>\r\n"
                                        "<br>\r\n"
                                        "<Table Border=\"1\" Cellpadding=\"4\" Cellspacing=\"1\">\r\n"
                                        "  <tr>\r\n"
                                        "    <td class=\"ThRows\">Weekday</td>\r\n"
                                        "    <td class=\"ThRows\">Hours</td>\r\n"
                                        "    <td class=\"ThRows\">Day</td>\r\n"
                                        "    <td class=\"ThRows\">Paid</td>\r\n"
                                        "  </tr>\r\n"
                                        "  <tr>\r\n"
                                        "    <td class=\"TrOdd\">Monday</td>\r\n"
                                        "    <td class=\"TrOdd\" align=Right>8.50</td>\r\n"
                                        "    <td class=\"TrOdd\">3/4/2024</td>\r\n"
                                        "    <td class=\"TrOdd\">True</td>\r\n"
                                        "  </tr>\r\n"
                                        "  <tr>\r\n"
                                        "    <td class=\"TrRows\">a&lt;b &amp; &quot;c&quot;</td>\r\n"
                                        "    <td class=\"TrRows\" align=Right>&nbsp;</td>\r\n"
                                        "    <td class=\"TrRows\">3/5/2024</td>\r\n"
                                        "    <td class=\"TrRows\">False</td>\r\n"
                                        "  </tr>\r\n"
                                        "</Table>\r\n"
                                        "<br>\r\n"
                                        "</BODY>\r\n"
                                        "</HTML>\r\n"));
}

// "\r\n" and a lone "\n" each become one <br>, and a "\r" before "\r\n" adds a second one.
// Non-ASCII text passes through unchanged.
TEST(HTMLNormalString, EscapesAndTurnsEachLineBreakIntoOneBr)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a<b & \"c\"", "a&lt;b &amp; &quot;c&quot;"},
        {"x\r\ny", "x<br>y"},
        {"x\ny\nz", "x<br>y<br>z"},
        {"x\r\r\ny", "x<br><br>y"},
        {"Zoë > 1", "Zoë &gt; 1"},
        {"", ""},
    };
    // NormalString is called on a const writer, so it needs no export state.
    const HtmlWriter writer;
    for (const auto& [value, text] : cases)
        EXPECT_EQ(writer.NormalString(QString::fromUtf8(value)), QString::fromUtf8(text)) << value;
}

// In ColumnsAllign, an entry without '=' has no effect, and " day = c " still centres the Day
// column. "Hours=nonsense", listed after "Hours=left", leaves Hours left-aligned.
TEST_F(HTMLExport, AlignmentsHookAndCheckBoxColumnsShapeTheCells)
{
    // With BoolAsCheckBox, the BooleanTrue text is written unescaped. The text hook's '!' does not
    // reach it either.
    writer.BoolAsCheckBox = true;
    writer.Formats().SetBooleanTrue(QStringLiteral("<input type=checkbox checked>"));
    writer.ColumnsAllign = QStringList{QStringLiteral("Weekday"), QStringLiteral(" day = c "),
                                       QStringLiteral("Hours=left"), QStringLiteral("Hours=nonsense")};
    writer.SetExportedFields(
        {QStringLiteral("Weekday"), QStringLiteral("Hours"), QStringLiteral("Day"), QStringLiteral("Paid")});
    writer.OnGetExportText = [](ExportWriter&, const FieldDef&, QString& text) { text += QLatin1Char('!'); };
    // ColorRef 0x0000FF comes out as #FF0000 because red and blue trade places. The expected style
    // has no font-family for "arial".
    writer.OnGetHTMLCellParams = [](ExportWriter&, const FieldDef& field, HtmlAlign&, FontSpec& font, ColorRef& background) {
        if (field.name == QLatin1String("Weekday")) {
            background = 0x0000FF;
            font.bold = true;
        }
        if (field.name == QLatin1String("Hours")) {
            font.name = QStringLiteral("arial");
            font.size = 12;
            font.color = Qt::black;
            font.italic = true;
            font.underline = true;
        }
    };
    const QStringList cells = rows(run()).mid(7, 4);
    EXPECT_EQ(cells, (QStringList{
                         "    <td class=\"TrOdd\" style=\"background-color: #FF0000; font-weight: bold\">Monday!</td>",
                         "    <td class=\"TrOdd\" align=Left style=\"font-size: 12pt; color: #000000; "
                         "font-style: italic; text-decoration: underline\">8.50!</td>",
                         "    <td class=\"TrOdd\" align=Center>3/4/2024!</td>",
                         "    <td class=\"TrOdd\" align=Center><input type=checkbox checked></td>",
                     }));
}

// With two records per page, five records give three pages of 2, 2 and 1 rows. Each page restarts
// row parity at TrOdd and closes its HTML once. A border colour wraps each page's table in a TrBC
// table, and the index links to the pages with the space URL-encoded.
TEST_F(HTMLExport, SplitPagesStartOddAndAreLinkedByRelativeNamesFromTheIndex)
{
    writer.SetDataset(&five());
    writer.SetFileName(sample.path(QStringLiteral("my list.html")));
    writer.SetMaxRecords(2);
    writer.GenerateIndex = true;
    writer.SetColHeaders(false);
    writer.TableOptions.BorderColor = 0x000000;
    // Collects the requests the writer makes to show a file. It is checked at the end for a single
    // request, for the index.
    RecordingShell shell;
    writer.SetShowFile(true);
    const QString index = run();

    const QStringList pages{QStringLiteral("my list01.html"), QStringLiteral("my list02.html"),
                            QStringLiteral("my list03.html")};
    // five() fills records with 1 to 5, and with column headers off the rows hold only these
    // values.
    const QList<QStringList> values{{"1", "2"}, {"3", "4"}, {"5"}};
    for (int p = 0; p < 3; ++p) {
        const QString page = QString::fromUtf8(ReadFile(sample.path(pages[p])));
        QStringList expected;
        for (int r = 0; r < values[p].size(); ++r) {
            // Row 0 of each page is odd, so the parity depends on the position within the page,
            // not in the whole table.
            const char* rowClass = r % 2 == 0 ? "TrOdd" : "TrRows";
            expected +=
                QStringList{QStringLiteral("  <tr>"),
                            QStringLiteral("    <td class=\"%1\" align=Right>%2</td>").arg(rowClass, values[p][r]),
                            QStringLiteral("  </tr>")};
        }
        EXPECT_EQ(rows(page), expected) << p;
        EXPECT_TRUE(
            page.contains(QStringLiteral("<Table cellspacing=0 cellpadding=0 class=\"TrBC\">\r\n<tr><td>\r\n")));
        EXPECT_TRUE(
            page.endsWith(QStringLiteral("</Table>\r\n</td></tr>\r\n</Table>\r\n<br>\r\n</BODY>\r\n</HTML>\r\n")));
        EXPECT_EQ(page.count(QStringLiteral("</HTML>")), 1);
    }
    // BorderColor 0x000000 appears in the index's stylesheet as the TrBC rule.
    EXPECT_TRUE(index.contains(QStringLiteral("  .TrBC { background-color: #000000 }\r\n")));
    EXPECT_TRUE(index.endsWith(QStringLiteral("</HEAD>\r\n<BODY>\r\n<UL>\r\n"
                                              "<LI>\r\n<a href=\"my%20list01.html\">my list01.html</a>\r\n"
                                              "<LI>\r\n<a href=\"my%20list02.html\">my list02.html</a>\r\n"
                                              "<LI>\r\n<a href=\"my%20list03.html\">my list03.html</a>\r\n"
                                              "</UL>\r\n</BODY>\r\n</HTML>\r\n")));
    ASSERT_EQ(shell.calls.size(), 1);
    EXPECT_EQ(shell.calls[0].target, writer.FileName());
}

// With one record per page, five records end at page 05. A name without an extension gets the
// number at its end, and a dot in a directory name is not taken for an extension.
TEST_F(HTMLExport, PageNamesCountOnWithTheirDigits)
{
    writer.SetDataset(&five());
    writer.SetMaxRecords(1);
    struct Case {
        const char* fileName;
        const char* lastPage;
    } cases[] = {{"list.html", "list05.html"}, {"list", "list05"}, {"a.b/list", "a.b/list05"}};
    // The writer writes into a.b, so the directory must exist first.
    QDir(sample.dir.path()).mkdir(QStringLiteral("a.b"));
    for (const Case& c : cases) {
        writer.SetFileName(sample.path(QLatin1String(c.fileName)));
        run();
        EXPECT_TRUE(QFile::exists(sample.path(QLatin1String(c.lastPage)))) << c.lastPage;
    }
}

TEST_F(HTMLExport, AnExternalStyleSheetIsWrittenOnceBesideThePageAndLinkedRelatively)
{
    writer.UsingCSS = CssPlacement::usExternal;
    writer.SetMaxRecords(1);
    // The comma operator runs the export before the path is read. With one record per page the
    // first page is out01.html.
    const QString page = QString::fromUtf8(ReadFile((run(), sample.path(QStringLiteral("out01.html")))));
    // The stylesheet is named after the output file with a .css extension, and the page links it
    // by file name only.
    EXPECT_EQ(writer.CSSFileName, sample.path(QStringLiteral("out.css")));
    EXPECT_EQ(ReadFile(writer.CSSFileName), QByteArray(kClassicStyle));
    EXPECT_TRUE(page.contains(QStringLiteral("\r\n <link rel=\"stylesheet\" type=\"text/css\" href=\"out.css\">\r\n")));
}

TEST_F(HTMLExport, AnEmptyTableGivesOnePageOrAnEmptyIndex)
{
    writer.SetExportedFields({QStringLiteral("Weekday")});
    // From the current position; on an emptied table there is no record to export either way.
    writer.SetGoToFirstRecord(false);
    sample.table.EmptyTable();
    // Even with no records the page keeps its header row.
    EXPECT_EQ(rows(run()), (QStringList{"  <tr>", "    <td class=\"ThRows\">Weekday</td>", "  </tr>"}));

    writer.SetMaxRecords(5);
    writer.GenerateIndex = true;
    // With paging and an index, an empty table gives an index whose list has no items.
    EXPECT_TRUE(run().endsWith(QStringLiteral("<BODY>\r\n<UL>\r\n</UL>\r\n</BODY>\r\n</HTML>\r\n")));
}

// Calling Stop from OnRecordExported still lets the current record be written and the page closed
// properly. OnStopExport then fires, and OnEndExport does not.
TEST_F(HTMLExport, AStopClosesThePageBeingWritten)
{
    QStringList events;
    writer.SetExportedFields({QStringLiteral("Weekday")});
    writer.SetColHeaders(false);
    writer.OnRecordExported = [&](ExportWriter& sender, int recNo) {
        events.append(QString::number(recNo));
        sender.Stop();
    };
    writer.OnStopExport = [&](ExportWriter&) { events.append(QStringLiteral("stop")); };
    writer.OnEndExport = [&](ExportWriter&) { events.append(QStringLiteral("end")); };
    const QString page = run();
    EXPECT_EQ(rows(page), (QStringList{"  <tr>", "    <td class=\"TrOdd\">Monday</td>", "  </tr>"}));
    EXPECT_TRUE(page.endsWith(QStringLiteral("</Table>\r\n<br>\r\n</BODY>\r\n</HTML>\r\n")));
    EXPECT_EQ(events, (QStringList{"1", "stop"}));
}

} // namespace
} // namespace kestrum
