/*
 * Builds every installer table whose file starts with "report" in a temporary installation and
 * fills it with a title row, an empty row and four rows cycling through kValues. It exports each
 * table as txt, csv, dif, slk, rtf, doc, xls and dbf into one temporary folder, then reads all of
 * them back in a single ReadWithOffice run and parses the fixed-width text itself. The expected
 * rows are adjusted per reader: captions come first, Windows-1252 formats pass through in1252, the
 * dBase header row differs between LibreOffice and dbfread, and documents give one non-empty cell
 * per line. show renders rows as text, so a mismatch prints the whole table.
 */
#include "export/vasciiexport.h"
#include "export/vdbfexport.h"
#include "export/vexcelexport.h"
#include "export/vrtfexport.h"
#include "officereaders.h"
#include "platform/installer.h"
#include "platform/table.h"
#include "platform/textfile.h"
#include "tempinstallation.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kestrum {
namespace {

using writertest::Rows;

// Values the reports write and the characters each format must carry: quotes, separators, braces, backslashes,
// accented letters, a letter outside Windows-1252, texts that look like numbers and dates.
const QStringList kValues{
    QStringLiteral("Monday"),
    QStringLiteral("12/14/2026"),
    QStringLiteral("8:05 AM"),
    QStringLiteral("say \"hi\"; ok"),
    QStringLiteral("08.50"),
    QStringLiteral("Jos\u00e9 M\u00fcller"),
    QStringLiteral("{x} a\\b"),
    QStringLiteral("a,b;c"),
    QStringLiteral("Zo\u00eb \u20ac5"),
    QStringLiteral("\u0141\u00f3d\u017a"),
    QStringLiteral("-5"),
    QStringLiteral("$ 1234.50"),
};

// Fills a report table as the installer made it: a long title row, a row of empty cells, rows of those values.
Rows fill(Table& table)
{
    // The table must already be open. The rows come back in the order they were appended, one
    // string per field.
    Rows rows;
    const QList<FieldDef>& fields = table.Fields();
    QStringList title;
    for (const FieldDef& field : fields)
        title.append(title.isEmpty() ? QStringLiteral("Kestrum Widgets, Inc. ").repeated(5).left(field.size).trimmed()
                                     : QStringLiteral("x"));
    rows.append(title);
    // The row of empty strings is never set in the append loop, so that record keeps every field
    // unset.
    rows.append(QStringList(fields.size(), QString()));
    for (int r = 0; r < 4; ++r) {
        QStringList row;
        for (int c = 0; c < fields.size(); ++c)
            row.append(kValues[(r * fields.size() + c) % kValues.size()]);
        rows.append(row);
    }
    for (const QStringList& row : rows) {
        table.Append();
        for (int c = 0; c < fields.size(); ++c)
            if (!row[c].isEmpty())
                table.SetFieldByName(fields[c].name, row[c]);
        table.Post();
    }
    // Leaves the table on its first record before the writers use it.
    table.First();
    return rows;
}

// What a Windows-1252 file can hold of the text.
QString in1252(const QString& text) { return textfile::decode(textfile::encodeWindows1252(text)); }

// Applies f to every cell and keeps the shape of the rows.
Rows mapped(const Rows& rows, QString (*f)(const QString&))
{
    Rows result;
    for (const QStringList& row : rows) {
        QStringList cells;
        for (const QString& cell : row)
            cells.append(f(cell));
        result.append(cells);
    }
    return result;
}

// The fixed-width text read back: each caption, right-aligned, ends its column, and every cell is right-aligned
// in its column.
Rows parseText(const QString& text, const QStringList& captions)
{
    // Column ends come from the first line: each caption is searched for after the previous one,
    // and the column ends just past it. For "    Name  Day" the ends are 8 and 13, and every line
    // is cut into [0,8) and [8,13) and trimmed. Text after the last caption is dropped.
    const QStringList lines = textfile::splitLines(text);
    if (lines.isEmpty())
        return {};
    QList<qsizetype> ends;
    qsizetype from = 0;
    for (const QString& caption : captions) {
        const qsizetype at = lines[0].indexOf(caption, from);
        if (at < 0)
            return {{QStringLiteral("no caption ") + caption}};
        from = at + caption.size();
        ends.append(from);
    }
    Rows rows;
    for (qsizetype l = 0; l < lines.size(); ++l) {
        if (l == 1 || (l > 1 && lines[l].isEmpty()))
            continue; // the line after the captions, the line before the footer
        QStringList row;
        qsizetype start = 0;
        for (qsizetype end : ends) {
            row.append(lines[l].mid(start, end - start).trimmed());
            start = end;
        }
        rows.append(row);
    }
    return rows;
}

// Joins the cells with " | " and the rows with newlines, so a failed EXPECT_EQ prints readable
// tables.
std::string show(const Rows& rows)
{
    QStringList lines;
    for (const QStringList& row : rows)
        lines.append(row.join(QStringLiteral(" | ")));
    return lines.join(u'\n').toStdString();
}

TEST(OfficeReaders, EveryReportTableOpensInEveryKindWithEachValueInItsCell)
{
    testing::TempInstallation installation;
    QTemporaryDir out;
    ASSERT_TRUE(out.isValid());
    const QString dir = out.path();

    QMap<QString, Rows> expected; // by table, captions first
    QMap<QString, QStringList> dbfNames;
    // Only report tables are exported. The employee table is skipped.
    for (const installer::TableLayout& layout : installer::Tables()) {
        if (!layout.fileName.startsWith(QLatin1String("report")))
            continue;
        const QString base = QFileInfo(layout.fileName).completeBaseName();
        Table table(installation.employeesDir() + u'/' + layout.fileName);
        table.Open();
        Rows rows = fill(table);
        QStringList captions, names;
        for (const FieldDef& field : table.Fields())
            captions.append(field.name);
        // The dBase names are kept per table because both dBase readers report those names and not
        // the captions.
        for (const QByteArray& name : DbfFieldNames(captions))
            names.append(QString::fromLatin1(name));
        // The captions are prepended after fill, so the expected rows are the captions, the title,
        // the empty row and four value rows.
        rows.prepend(captions);
        expected[base] = rows;
        dbfNames[base] = names;

        // Files are named "<dir>/<base>-<kind>.<extension>", which gives the keys used below, e.g.
        // base + "-csv.csv". ASSERT_TRUE inside the lambda returns only from the lambda, so the
        // loop goes on after a failed Execute.
        auto write = [&](ExportWriter& writer, const char* kind, const char* extension) {
            writer.SetDataset(&table);
            writer.SetFileName(
                QStringLiteral("%1/%2-%3.%4").arg(dir, base, QLatin1String(kind), QLatin1String(extension)));
            ASSERT_TRUE(writer.Execute());
        };
        const std::pair<AsciiFormat, const char*> ascii[] = {{AsciiFormat::etTxt, "txt"},
                                                                  {AsciiFormat::etCSV, "csv"},
                                                                  {AsciiFormat::etDIF, "dif"},
                                                                  {AsciiFormat::etSYLK, "slk"}};
        for (const auto& [type, extension] : ascii) {
            AsciiWriter writer;
            writer.ExportType = type;
            writer.TxtOptions.Spacing = 2;
            write(writer, extension, extension);
        }
        // One RtfWriter object writes both the .rtf and the .doc file; only the file name changes.
        RtfWriter rtf;
        write(rtf, "rtf", "rtf");
        write(rtf, "doc", "doc");
        ExcelWriter excel;
        write(excel, "xls", "xls");
        DbfWriter dbf;
        write(dbf, "dbf", "dbf");
    }

    QString failure;
    // All files of every table are read in one run and keyed by file name.
    const QMap<QString, Rows> read = writertest::ReadWithOffice(dir, failure);
    ASSERT_TRUE(failure.isEmpty()) << failure.toStdString();
    // value() gives empty Rows for a missing key, so a file the readers skipped compares as an
    // empty string.
    auto cells = [&read](const QString& key) { return show(read.value(key)); };

    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QString& base = it.key();
        SCOPED_TRACE(base.toStdString());
        const Rows& rows = it.value();
        // These expectations are for the readers that go through Windows-1252 (dif, xls, xlrd,
        // dbf, dbfread), where characters such as those in "Łódź" cannot survive.
        const Rows rows1252 = mapped(rows, in1252);
        Rows dbfRows = rows1252;
        // dbfread's first row is the list of field names.
        dbfRows[0] = dbfNames[base];
        Rows calcDbf = rows1252;
        calcDbf[0].clear();
        for (int c = 0; c < dbfNames[base].size(); ++c)
            calcDbf[0].append(QStringLiteral("%1,C,%2").arg(dbfNames[base][c]).arg(c == 0 ? 100 : 60));
        Rows documentCells;
        // The document exports are read as one line per row, with empty lines dropped, so every
        // non-empty cell becomes its own one-cell row in table order.
        for (const QStringList& row : rows)
            for (const QString& cell : row)
                if (!cell.isEmpty())
                    documentCells.append({cell});

        const QString name = dir + u'/' + base;
        // The txt file is parsed here rather than by the script. A missing file becomes an empty
        // text, and so no rows.
        EXPECT_EQ(show(parseText(textfile::readText(name + QStringLiteral("-txt.txt")).value_or(QString()), rows[0])),
                  show(rows))
            << "txt";
        // csv and slk must carry every character, so they are compared with the unmapped rows.
        EXPECT_EQ(cells(base + QStringLiteral("-csv.csv")), show(rows)) << "csv";
        EXPECT_EQ(cells(base + QStringLiteral("-slk.slk")), show(rows)) << "slk";
        EXPECT_EQ(cells(base + QStringLiteral("-dif.dif")), show(rows1252)) << "dif";
        EXPECT_EQ(cells(base + QStringLiteral("-xls.xls")), show(rows1252)) << "xls";
        EXPECT_EQ(cells(QStringLiteral("xlrd ") + base + QStringLiteral("-xls.xls")), show(rows1252)) << "xlrd";
        EXPECT_EQ(cells(base + QStringLiteral("-dbf.dbf")), show(calcDbf)) << "dbf";
        EXPECT_EQ(cells(QStringLiteral("dbfread ") + base + QStringLiteral("-dbf.dbf")), show(dbfRows)) << "dbfread";
        EXPECT_EQ(cells(base + QStringLiteral("-rtf.rtf")), show(documentCells)) << "rtf";
        EXPECT_EQ(cells(base + QStringLiteral("-doc.doc")), show(documentCells)) << "doc";
    }
}

} // namespace
} // namespace kestrum
