/*
 * Checks the XML data-packet writer against the shared sample table, comparing the exact bytes it
 * writes. The fixture's writer writes out.xml in the sample's temporary directory. Each test
 * changes the writer's options or the table, then runs it. The tests cover field metadata and the
 * ColHeaders switch, field names made into valid and distinct attribute names, escaping, the
 * declared encoding and the bytes that follow it. They also cover how a stop, a refused encoding
 * or a failing handler leave the file.
 */
#include "export/xmlexport.h"
#include "platform/error.h"
#include "writersample.h"

#include <QBuffer>
#include <QFile>
#include <gtest/gtest.h>

namespace kestrum {
namespace {

using writertest::ReadFile;

class XMLExport : public writertest::WriterFixture<XmlWriter> {
protected:
    XMLExport() : WriterFixture("out.xml") {}
};

// The Notes memo field appears neither in FIELDS nor in the rows. The second record's null Hours
// is written as an empty attribute.
TEST_F(XMLExport, WritesTheDataPacketWithEscapedValues)
{
    QList<int> records;
    // The handler runs once per written record with its number, so the list shows the numbering
    // starts at 1.
    writer.OnRecordExported = [&](ExportWriter&, int recNo) { records.append(recNo); };
    EXPECT_EQ(runBytes(), QByteArray("<?xml version=\"1.0\" standalone=\"yes\"?>\r\n"
                                     "<DATAPACKET Version=\"2.0\">\r\n"
                                     "<METADATA>\r\n"
                                     "<FIELDS>\r\n"
                                     "<FIELD FieldName=\"Weekday\" DisplayLabel=\"Weekday\" FieldType=\"ftString\" "
                                     "FieldClass=\"TStringField\"/>\r\n"
                                     "<FIELD FieldName=\"Hours\" DisplayLabel=\"Hours\" FieldType=\"ftFloat\" "
                                     "FieldClass=\"TFloatField\"/>\r\n"
                                     "<FIELD FieldName=\"Day\" DisplayLabel=\"Day\" FieldType=\"ftDate\" "
                                     "FieldClass=\"TDateField\"/>\r\n"
                                     "<FIELD FieldName=\"Paid\" DisplayLabel=\"Paid\" FieldType=\"ftBoolean\" "
                                     "FieldClass=\"TBooleanField\"/>\r\n"
                                     "</FIELDS>\r\n"
                                     "</METADATA>\r\n"
                                     "<ROWDATA>\r\n"
                                     "<ROW Weekday=\"Monday\" Hours=\"8.50\" Day=\"3/4/2024\" Paid=\"True\"/>\r\n"
                                     "<ROW Weekday=\"a&lt;b &amp; &quot;c&quot;\" Hours=\"\" Day=\"3/5/2024\" "
                                     "Paid=\"False\"/>\r\n"
                                     "</ROWDATA>\r\n"
                                     "</DATAPACKET>\r\n"));
    // The number of the record written, so that a stop reports as many records as the file holds.
    EXPECT_EQ(records, (QList<int>{1, 2}));
}

// With ColHeaders off, METADATA and FIELDS are left out and ROWDATA follows DATAPACKET directly. A
// non-empty Encoding adds an encoding attribute before standalone, and StandAlone false writes
// "no".
TEST_F(XMLExport, TheDeclarationFollowsTheOptionsAndColHeadersOffLeavesOutTheMetadata)
{
    writer.SetColHeaders(false);
    writer.SetExportedFields({QStringLiteral("Weekday")});
    writer.XMLOptions.StandAlone = false;
    writer.XMLOptions.Encoding = QStringLiteral("UTF-8");
    EXPECT_EQ(runBytes(), QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n"
                                     "<DATAPACKET Version=\"2.0\">\r\n"
                                     "<ROWDATA>\r\n"
                                     "<ROW Weekday=\"Monday\"/>\r\n"
                                     "<ROW Weekday=\"a&lt;b &amp; &quot;c&quot;\"/>\r\n"
                                     "</ROWDATA>\r\n"
                                     "</DATAPACKET>\r\n"));
}

TEST_F(XMLExport, FieldNamesBecomeValidDistinctXMLNamesAndCaptionsAreEscaped)
{
    const QString file = sample.path(QStringLiteral("names.DB"));
    QList<FieldDef> fields;
    // The names cover a slash, a lone dash, a space, a leading digit, a colon, a non-ASCII letter,
    // and "Vacation Sick", which maps to the same name as "Vacation/Sick".
    for (const char* name : {"Vacation/Sick", "-", "Scheduled Time", "2nd", "a:b", "Vacation Sick", "Zoë"})
        fields.append({QString::fromUtf8(name), FieldType::ftString, 10, {}, true});
    Table::Create(file, fields);
    Table table(file);
    table.Open();
    table.Append();
    // CR LF and the control character 0x01 check how a value with characters XML attributes cannot
    // hold is written.
    table.SetFieldByName(QStringLiteral("-"), QStringLiteral("x\r\ny\x01"));
    table.Post();
    writer.SetDataset(&table);
    // A caption is written as "FieldName=Label", so this one gives the field Zoë a label full of
    // characters that must be escaped.
    writer.SetCaptions({QStringLiteral("Zoë=Name \"first\" <&>")});
    const QString text = run();
    const QString metadata = text.left(text.indexOf(QStringLiteral("<ROWDATA>")));
    const qsizetype rowStart = text.indexOf(QStringLiteral("<ROW "));
    // Cuts from "<ROW " through the first "/>" after it, which is the single record's element.
    const QString row = text.mid(rowStart, text.indexOf(QStringLiteral("/>"), rowStart) + 2 - rowStart);
    // Slash, space and colon become '_'. Names starting with '-' or a digit get a leading '_'. The
    // second name that maps to Vacation_Sick gets "_2". CR and LF become character references, and
    // 0x01 becomes U+FFFD.
    EXPECT_EQ(row, QStringLiteral("<ROW Vacation_Sick=\"\" _-=\"x&#13;&#10;y\uFFFD\" Scheduled_Time=\"\" _2nd=\"\" "
                                  "a_b=\"\" Vacation_Sick_2=\"\" Zoë=\"\"/>"));
    EXPECT_TRUE(
        metadata.contains(QStringLiteral("<FIELD FieldName=\"Vacation_Sick\" DisplayLabel=\"Vacation/Sick\" ")));
    EXPECT_TRUE(metadata.contains(
        QStringLiteral("<FIELD FieldName=\"Zoë\" DisplayLabel=\"Name &quot;first&quot; &lt;&amp;&gt;\" ")));
}

// Characters the declared encoding can hold are written as that encoding's bytes, and others as
// decimal character references. An empty Encoding gives UTF-8 with no references.
TEST_F(XMLExport, TheBytesAreInTheDeclaredEncoding)
{
    sample.table.Edit();
    sample.table.SetFieldByName(QStringLiteral("Weekday"), QStringLiteral("Zoë € Ł"));
    sample.table.Post();
    writer.SetColHeaders(false);
    writer.SetExportedFields({QStringLiteral("Weekday")});
    struct Case {
        const char* encoding;
        QByteArray row;
    } cases[] = {
        {"", "<ROW Weekday=\"Zo\xC3\xAB \xE2\x82\xAC \xC5\x81\"/>"},
        {"windows-1252", "<ROW Weekday=\"Zo\xEB \x80 &#321;\"/>"},
        {"ISO-8859-1", "<ROW Weekday=\"Zo\xEB &#8364; &#321;\"/>"},
        {"US-ASCII", "<ROW Weekday=\"Zo&#235; &#8364; &#321;\"/>"},
    };
    for (const Case& c : cases) {
        writer.XMLOptions.Encoding = QLatin1String(c.encoding);
        // With the headers off, the lines split on LF are the declaration, DATAPACKET, ROWDATA and
        // then the first ROW. So index 3 is Monday's row, still ending in the CR of its CR LF.
        EXPECT_EQ(runBytes().split('\n').at(3), c.row + '\r') << c.encoding;
    }
}

// The check of the encoding comes before the output file is opened, so a refused encoding leaves
// no file behind.
TEST_F(XMLExport, AnEncodingItCannotWriteIsRefusedBeforeTheFileIsCreated)
{
    writer.XMLOptions.Encoding = QStringLiteral("EBCDIC");
    try {
        writer.Execute();
        ADD_FAILURE();
    } catch (const KestrumError& error) {
        EXPECT_EQ(error.message(), QStringLiteral("The XML encoding \"EBCDIC\" is not supported: use UTF-8, "
                                                  "ISO-8859-1, windows-1252 or US-ASCII"));
    }
    EXPECT_FALSE(QFile::exists(writer.FileName()));
}

TEST_F(XMLExport, AStopEndsTheFileWithItsClosingLinesAndAnErrorLeavesTheOldFile)
{
    QStringList events;
    writer.SetColHeaders(false);
    writer.SetExportedFields({QStringLiteral("Weekday")});
    // Stopping after the first record still writes the closing ROWDATA and DATAPACKET lines. Only
    // OnStopExport fires, not OnEndExport.
    writer.OnRecordExported = [&](ExportWriter& sender, int) { sender.Stop(); };
    writer.OnStopExport = [&](ExportWriter&) { events.append(QStringLiteral("stop")); };
    writer.OnEndExport = [&](ExportWriter&) { events.append(QStringLiteral("end")); };
    EXPECT_EQ(runBytes(), QByteArray("<?xml version=\"1.0\" standalone=\"yes\"?>\r\n<DATAPACKET Version=\"2.0\">\r\n"
                                     "<ROWDATA>\r\n<ROW Weekday=\"Monday\"/>\r\n</ROWDATA>\r\n</DATAPACKET>\r\n"));
    EXPECT_EQ(events, QStringList{QStringLiteral("stop")});

    // A failure half-way puts no unfinished file in the old one's place.
    QFile old(writer.FileName());
    // Puts known contents at the output path so the next run can show they survive a failure.
    ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write("old");
    old.close();
    writer.OnRecordExported = nullptr;
    // The second record's Weekday starts with 'a', so the first row is written before the handler
    // throws mid-file.
    writer.OnGetExportText = [](ExportWriter&, const FieldDef&, QString& text) {
        if (text.startsWith(QLatin1Char('a')))
            throw KestrumError(QStringLiteral("bad value"));
    };
    EXPECT_THROW(writer.Execute(), KestrumError);
    // After the throw the path still holds "old", so the partly written output never replaced it.
    EXPECT_EQ(ReadFile(writer.FileName()), QByteArray("old"));
}

} // namespace
} // namespace kestrum
