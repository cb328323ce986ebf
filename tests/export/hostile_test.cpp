// A table of values that break careless writers, written to all thirteen kinds and read back by the programs
// that read each kind: every value arrives, or arrives in the documented replaced form and is counted.
#include "export/clipboardexport.h"
#include "export/htmlexport.h"
#include "export/latexexport.h"
#include "export/sqlexport.h"
#include "export/vasciiexport.h"
#include "export/vdbfexport.h"
#include "export/vexcelexport.h"
#include "export/vrtfexport.h"
#include "export/xmlexport.h"
#include "officereaders.h"
#include "platform/clipboard.h"
#include "platform/textfile.h"
#include "writersample.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kestrum {
namespace {

using writertest::ReadFile;
using writertest::Rows;

// The values, one a record; an invalid QString stands for a real null.
QStringList hostileValues()
{
    // Each value becomes one record. The 75 repetitions of "Abcd" make 300 characters, which
    // exactly fills the Value field, and the last entry, a null QString, becomes a database null.
    return {
        QStringLiteral("say \"hi\" and 'bye'"),
        QStringLiteral("a;b,c"),
        QStringLiteral("first\r\nsecond"),
        QStringLiteral("first\nsecond"),
        QStringLiteral("tab\there"),
        QStringLiteral("<b>&amp; & </b>"),
        QStringLiteral("C:\\temp\\new"),
        QStringLiteral("{braces}"),
        QStringLiteral("#$%^&_{}~|"),
        QStringLiteral("€ – “” ’"),
        QStringLiteral("Łódź"),
        QStringLiteral("東京"),
        QStringLiteral("Москва"),
        QStringLiteral("smile \U0001F600"),
        QStringLiteral("bell\x01"),
        QStringLiteral("Abcd").repeated(75),
        QStringLiteral("x'); DROP TABLE data; --"),
        QStringLiteral("NULL"),
        QString(),
    };
}

// Sends text through Windows-1252 and back, giving what a 1252 file reads back once characters the
// code page lacks have been replaced.
QString in1252(const QString& text) { return textfile::decode(textfile::encodeWindows1252(text)); }

QString oneLine(QString text)
{
    // CRLF is replaced first, so it becomes one blank; a lone CR or LF then becomes a blank as
    // well.
    return text.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(u'\r', u' ').replace(u'\n', u' ');
}

// Spreadsheets keep a line break in a cell as LF.
QString cellBreaks(QString text) { return text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

QStringList mapped(const QStringList& values, const std::function<QString(const QString&)>& f)
{
    QStringList result;
    for (const QString& value : values)
        result.append(f(value));
    return result;
}

// Reads the first cell of each row starting at row skip. A skip of 1 leaves out the header row.
QStringList column(const Rows& rows, int skip)
{
    QStringList values;
    for (qsizetype r = skip; r < rows.size(); ++r)
        values.append(rows[r].value(0));
    return values;
}

// The first value that differs, its characters escaped, or nothing when the lists are equal.
std::string firstDifference(const QStringList& actual, const QStringList& expected)
{
    // Control characters below 0x20 are written as \xNN, so a difference in line breaks or the
    // U+0001 bell shows up in the failure message.
    const auto escaped = [](const QString& text) {
        QString out;
        for (QChar c : text)
            out += c.unicode() < 0x20 ? QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0')) : QString(c);
        return out;
    };
    for (qsizetype i = 0; i < std::max(actual.size(), expected.size()); ++i)
        if (actual.value(i, QStringLiteral("<none>")) != expected.value(i, QStringLiteral("<none>")))
            return QStringLiteral("value %1: read \"%2\", expected \"%3\"")
                .arg(i)
                .arg(escaped(actual.value(i, QStringLiteral("<none>"))),
                     escaped(expected.value(i, QStringLiteral("<none>"))))
                .toStdString();
    return {};
}

// Passes when no difference is found; when one is, gtest prints firstDifference's text instead of
// two full lists.
#define EXPECT_SAME(actual, expected, what) EXPECT_EQ(firstDifference(actual, expected), std::string()) << what

struct ProgramOutput {
    // Stays -1 when the program times out or crashes, so the caller's check for exit code 0 fails.
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ProgramOutput runProgram(const QString& program, const QStringList& arguments, const QString& workingDir = {})
{
    QProcess process;
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.start(program, arguments);
    // Closes the child's input so that a program reading stdin sees its end and does not wait.
    process.closeWriteChannel();
    ProgramOutput result;
    if (!process.waitForFinished(180000))
        return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    return result;
}

// The cell texts of the HTML table and the Value attributes of the XML rows, as Python's parsers read them.
const char* const kMarkupReaders = R"(
import json, sys, html.parser, xml.etree.ElementTree as tree
class Cells(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.cells, self.inside = [], False
    def handle_starttag(self, tag, attrs):
        if tag == 'td':
            self.cells.append('')
            self.inside = True
        elif tag == 'br' and self.inside:
            self.cells[-1] += '\n'
    def handle_endtag(self, tag):
        if tag == 'td':
            self.inside = False
    def handle_data(self, data):
        if self.inside:
            self.cells[-1] += data
page = Cells()
page.feed(open(sys.argv[1], encoding='utf-8').read())
rows = [row.get('Value') for row in tree.parse(sys.argv[2]).getroot().iter('ROW')]
print(json.dumps({'html': page.cells, 'xml': rows}))
)";

class HostileTable : public ::testing::Test {
protected:
    // Fills the table in one pass, closes it and reopens it SharedReadOnly, so the writers read
    // the table without being able to change it.
    HostileTable()
    {
        const QString path = dir.filePath(QStringLiteral("hostile.DB"));
        Table::Create(path, {{QStringLiteral("Value"), FieldType::ftString, 300, {}, true}});
        Table filling(path);
        filling.Open();
        for (const QString& value : values) {
            filling.Append();
            // A null QString is stored as an empty QVariant, so the last record holds a real null
            // and not an empty string.
            filling.SetValue(QStringLiteral("Value"), value.isNull() ? QVariant() : QVariant(value));
            filling.Post();
        }
        filling.Close();
        table.SetFileName(path);
        table.Open(Table::OpenMode::SharedReadOnly);
    }

    // Writes the kind's file and gives the writer's end message.
    QString write(ExportWriter& writer, const QString& name)
    {
        writer.SetDataset(&table);
        writer.SetFileName(dir.filePath(name));
        EXPECT_TRUE(writer.Execute());
        // The end message is built from the number of values, the same count that message() uses.
        return ExportEndMessage(writer, static_cast<int>(values.size()));
    }

    QString message(int replaced, const char* replacements) const
    {
        // When replaced is 0 the text is only the count line; otherwise a second line gives the
        // count and the list of replacements.
        QString text = QStringLiteral("%1 record(s) are exported!").arg(values.size());
        if (replaced > 0)
            text += QStringLiteral("\n%1 value(s) were written with replacements: ").arg(replaced) +
                    QLatin1String(replacements);
        return text;
    }

    QStringList values = hostileValues();
    // Gives the null record as an empty string, which is how most readers return a null.
    QStringList texts = mapped(values, [](const QString& v) { return v.isNull() ? QStringLiteral("") : v; });
    QTemporaryDir dir;
    Table table;
};

TEST_F(HostileTable, EveryKindCarriesEveryValueOrSaysWhatItReplaced)
{
    const char* const k1252 = "characters the Windows-1252 code page cannot store as \"?\", ";
    // Spreadsheets, documents and dBase, read by LibreOffice, xlrd and dbfread.
    QString office = dir.filePath(QStringLiteral("office"));
    ASSERT_TRUE(QDir().mkpath(office));
    QMap<QString, QString> messages;
    for (const auto& [type, extension] :
         {std::pair{AsciiFormat::etCSV, "csv"}, std::pair{AsciiFormat::etDIF, "dif"},
          std::pair{AsciiFormat::etSYLK, "slk"}, std::pair{AsciiFormat::etTxt, "txt"}}) {
        AsciiWriter writer;
        writer.ExportType = type;
        // Sets Spacing to 2 for the text kind, the only kind here that uses it.
        writer.TxtOptions.Spacing = 2;
        messages[QLatin1String(extension)] =
            write(writer, QStringLiteral("office/hostile.") + QLatin1String(extension));
    }
    RtfWriter rtf;
    messages[QStringLiteral("rtf")] = write(rtf, QStringLiteral("office/hostile.rtf"));
    // The same RtfWriter writes both the .rtf and the .doc file, and each call gets its own
    // message.
    messages[QStringLiteral("doc")] = write(rtf, QStringLiteral("office/hostile.doc"));
    ExcelWriter excel;
    messages[QStringLiteral("xls")] = write(excel, QStringLiteral("office/hostile.xls"));
    DbfWriter dbf;
    messages[QStringLiteral("dbf")] = write(dbf, QStringLiteral("office/hostile.dbf"));
    HtmlWriter html;
    messages[QStringLiteral("html")] = write(html, QStringLiteral("hostile.html"));
    XmlWriter xml;
    messages[QStringLiteral("xml")] = write(xml, QStringLiteral("hostile.xml"));
    SqlWriter sql;
    sql.CreateTableStatement = true;
    messages[QStringLiteral("sql")] = write(sql, QStringLiteral("hostile.sql"));
    LatexWriter latex;
    messages[QStringLiteral("tex")] = write(latex, QStringLiteral("hostile.tex"));
    ClipboardWriter clipboard;
    clipboard.ExportType = ClipboardLayout::etSeparated;
    // The clipboard writer is given no file name; its output is read back from the clipboard
    // further down.
    messages[QStringLiteral("clipboard")] = write(clipboard, QString());

    // What each kind cannot hold, and so says: line breaks in DIF and SYLK, Windows-1252 in DIF, Excel and dBase
    // (dBase and Excel also cut), LaTeX's fonts, U+0001 in XML and in documents.
    EXPECT_EQ(messages[QStringLiteral("csv")], message(0, ""));
    EXPECT_EQ(messages[QStringLiteral("txt")], message(0, ""));
    EXPECT_EQ(messages[QStringLiteral("rtf")], message(1, "control characters as [U+code]."));
    EXPECT_EQ(messages[QStringLiteral("html")], message(0, ""));
    EXPECT_EQ(messages[QStringLiteral("sql")], message(0, ""));
    EXPECT_EQ(messages[QStringLiteral("clipboard")], message(0, ""));
    // The count comes from the values: SYLK replaces the two values with line breaks. DIF adds the
    // four with characters Windows-1252 lacks (Łódź, 東京, Москва, the emoji), giving 6. Excel and
    // dBase count those four plus the 300-character value, giving 5. LaTeX counts three values it
    // cannot print, the bell, two line breaks and the tab, giving 7. RTF and XML replace only the
    // bell, giving 1.
    EXPECT_EQ(messages[QStringLiteral("slk")], message(2, "line breaks as blanks."));
    EXPECT_EQ(messages[QStringLiteral("dif")], message(6, (QByteArray(k1252) + "line breaks as blanks.").constData()));
    EXPECT_EQ(messages[QStringLiteral("xls")],
              message(5, (QByteArray(k1252) + "text over 255 characters cut.").constData()));
    EXPECT_EQ(messages[QStringLiteral("dbf")],
              message(5, (QByteArray(k1252) + "text longer than its field cut.").constData()));
    EXPECT_EQ(messages[QStringLiteral("tex")],
              message(7, "characters LaTeX cannot print as [U+code], line breaks and tabs as blanks."));
    EXPECT_EQ(messages[QStringLiteral("xml")], message(1, "characters no XML document may hold as U+FFFD."));

    QString failure;
    const QMap<QString, Rows> read = writertest::ReadWithOffice(office, failure);
    // ReadWithOffice puts its error text in failure, and the check prints it if any reader failed.
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    const QStringList spreadsheet = mapped(texts, cellBreaks);
    // A sheet has no row for the last record, whose one cell is empty.
    const auto sheet = [](QStringList cells) {
        cells.removeLast();
        return cells;
    };
    EXPECT_SAME(column(read[QStringLiteral("hostile.csv")], 1), sheet(spreadsheet), "csv");
    EXPECT_SAME(column(read[QStringLiteral("hostile.slk")], 1), sheet(mapped(texts, oneLine)), "slk");
    EXPECT_SAME(column(read[QStringLiteral("hostile.dif")], 1),
                sheet(mapped(texts, [](const QString& v) { return in1252(oneLine(v)); })), "dif");
    const QStringList excelCells =
        sheet(mapped(texts, [](const QString& v) { return cellBreaks(in1252(v.trimmed().left(255))); }));
    EXPECT_SAME(column(read[QStringLiteral("hostile.xls")], 1), excelCells, "xls");
    // xlrd gives the cell's characters as stored, line breaks included.
    EXPECT_SAME(column(read[QStringLiteral("xlrd hostile.xls")], 1),
                mapped(texts, [](const QString& v) { return in1252(v.trimmed().left(255)); }), "xlrd");
    // dBase keeps 254 characters and does not trim, and dbfread returns a row for the empty record
    // as well.
    const QStringList dbfCells = mapped(texts, [](const QString& v) { return in1252(v).left(254); });
    EXPECT_SAME(column(read[QStringLiteral("dbfread hostile.dbf")], 1), dbfCells, "dbfread");

    // HTML and XML by conforming parsers.
    const ProgramOutput markup =
        runProgram(QStringLiteral("/usr/bin/python3"),
                   {QStringLiteral("-c"), QLatin1String(kMarkupReaders), dir.filePath(QStringLiteral("hostile.html")),
                    dir.filePath(QStringLiteral("hostile.xml"))});
    ASSERT_EQ(markup.exitCode, 0) << markup.err.constData();
    const QJsonObject parsed = QJsonDocument::fromJson(markup.out).object();
    QStringList htmlCells, xmlValues;
    for (const QJsonValue& cell : parsed[QStringLiteral("html")].toArray())
        htmlCells.append(cell.toString());
    for (const QJsonValue& value : parsed[QStringLiteral("xml")].toArray())
        xmlValues.append(value.toString());
    // The first cell is the header and is skipped. An empty value appears as a no-break space, and
    // <br> comes back as LF.
    EXPECT_SAME(htmlCells.mid(1),
                mapped(texts, [](const QString& v) { return v.isEmpty() ? QStringLiteral("\u00a0") : cellBreaks(v); }),
                "html");
    EXPECT_SAME(xmlValues,
                mapped(texts, [](QString v) { return v.replace(u'\x01', QChar(QChar::ReplacementCharacter)); }), "xml");

    // The SQL script run by SQLite through Python's binding (the sqlite3 shell drops a CR before a line end,
    // also inside a literal): the null stays a null beside the text NULL.
    const ProgramOutput rows = runProgram(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import json, sqlite3, sys\n"
                        "db = sqlite3.connect(':memory:')\n"
                        "db.executescript(open(sys.argv[1], encoding='utf-8', newline='').read())\n"
                        "print(json.dumps([r[0] for r in db.execute('SELECT rtrim(\"Value\") FROM \"hostile\"')]))"),
         dir.filePath(QStringLiteral("hostile.sql"))});
    ASSERT_EQ(rows.exitCode, 0) << rows.err.constData();
    QStringList sqlValues;
    for (const QJsonValue& value : QJsonDocument::fromJson(rows.out).array())
        sqlValues.append(value.isNull() ? QStringLiteral("<null>") : value.toString());
    // rtrim removes trailing blanks before comparing. The null must come back as SQL null,
    // separate from the four-character text "NULL".
    EXPECT_SAME(sqlValues, mapped(values, [](const QString& v) { return v.isNull() ? QStringLiteral("<null>") : v; }),
                "sql");

    // LaTeX compiles, with the replaced forms in the document.
    const ProgramOutput compile = runProgram(
        QStringLiteral("pdflatex"),
        {QStringLiteral("-interaction=nonstopmode"), QStringLiteral("-halt-on-error"), QStringLiteral("hostile.tex")},
        dir.path());
    // On failure, prints the last 2000 bytes of pdflatex's output.
    EXPECT_EQ(compile.exitCode, 0) << compile.out.right(2000).constData();
    const QString tex = QString::fromUtf8(ReadFile(dir.filePath(QStringLiteral("hostile.tex"))));
    // The replaced forms must appear in the .tex file: [U+code] for characters LaTeX cannot print
    // and blanks for line breaks and tabs. Characters Windows-1252 has, such as Łódź and €, stay
    // as they are.
    for (const char* form : {"[U+6771][U+4EAC]", "[U+041C][U+043E][U+0441][U+043A][U+0432][U+0430]", "smile [U+1F600]",
                             "bell[U+0001]", "first second", "tab here", "Łódź", "€ – “” ’"})
        EXPECT_TRUE(tex.contains(QString::fromUtf8(form))) << form;

    // Text and clipboard hold every value as it is.
    const QString text = QString::fromUtf8(ReadFile(dir.filePath(QStringLiteral("office/hostile.txt"))));
    const QString copied = Clipboard::Text();
    for (const QString& value : texts) {
        EXPECT_TRUE(text.contains(value)) << value.toStdString();
        EXPECT_TRUE(copied.contains(value)) << value.toStdString();
    }
    // Documents: each value's lines, characters outside Windows-1252 included.
    QStringList documentLines;
    // Documents give one row for each line. Each non-empty value is split on LF after CRLF becomes
    // LF, and the bell appears as "[U+0001]".
    for (const QString& value : texts)
        if (!value.isEmpty())
            documentLines.append(cellBreaks(value).replace(u'\x01', QStringLiteral("[U+0001]")).split(u'\n'));
    for (const char* document : {"hostile.rtf", "hostile.doc"}) {
        // Row 0 is the header, so the comparison starts at the second row.
        EXPECT_SAME(column(read[QLatin1String(document)], 0).mid(1), documentLines, document);
    }
}

} // namespace
} // namespace kestrum
