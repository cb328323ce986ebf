#include "export/vasciiexport.h"
#include "export/vdbfexport.h"
#include "export/vexcelexport.h"
#include "export/vrtfexport.h"
#include "platform/installer.h"
#include "platform/table.h"
#include "platform/textfile.h"
#include "tempinstallation.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace kestrum {
namespace {

using Rows = QList<QStringList>;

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
    Rows rows;
    const QList<FieldDef>& fields = table.Fields();
    QStringList title;
    for (const FieldDef& field : fields)
        title.append(title.isEmpty() ? QStringLiteral("Kestrum Widgets, Inc. ").repeated(5).left(field.size).trimmed()
                                     : QStringLiteral("x"));
    rows.append(title);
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
    table.First();
    return rows;
}

// What a Windows-1252 file can hold of the text.
QString in1252(const QString& text) { return textfile::decode(textfile::encodeWindows1252(text)); }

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

// Opens every file of a folder in LibreOffice (one start, through its UNO bridge) as a user would, and saves
// spreadsheets as CSV and documents as text; reads the Excel and dBase files with Python's xlrd and dbfread too.
// Prints every file's cells as JSON.
const char* const kReaders = R"(
import csv, io, json, os, subprocess, sys, time, tempfile
import uno
from com.sun.star.beans import PropertyValue

def props(**values):
    result = []
    for name, value in values.items():
        p = PropertyValue()
        p.Name, p.Value = name, value
        result.append(p)
    return tuple(result)

folder = sys.argv[1]
out = {}
work = tempfile.mkdtemp(dir=folder)
pipe = 'kestrum%d' % os.getpid()
office = subprocess.Popen(['soffice', '-env:UserInstallation=' + uno.systemPathToFileUrl(work + '/profile'),
                           '--headless', '--invisible', '--norestore', '--nologo',
                           '--accept=pipe,name=%s;urp;' % pipe], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
try:
    local = uno.getComponentContext()
    resolver = local.ServiceManager.createInstanceWithContext('com.sun.star.bridge.UnoUrlResolver', local)
    for attempt in range(1200):
        try:
            context = resolver.resolve('uno:pipe,name=%s;urp;StarOffice.ComponentContext' % pipe)
            break
        except Exception:
            if office.poll() is not None:
                raise
            time.sleep(0.1)
    desktop = context.ServiceManager.createInstanceWithContext('com.sun.star.frame.Desktop', context)
    # How a user opens each kind: CSV with ";" between cells and quoted cells as text, dBase as Windows-1252.
    opening = {'.csv': props(FilterName='Text - txt - csv (StarCalc)', FilterOptions='59,34,76,1,,0,true,false'),
               '.dbf': props(FilterName='dBase', FilterOptions='ANSI')}
    for name in sorted(os.listdir(folder)):
        base, extension = os.path.splitext(name)
        if extension not in ('.xls', '.dbf', '.slk', '.dif', '.csv', '.rtf', '.doc'):
            continue
        document = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.join(folder, name)), '_blank', 0,
                                                props(Hidden=True) + opening.get(extension, ()))
        target = os.path.join(work, name + '.out')
        if extension in ('.rtf', '.doc'):
            document.storeToURL(uno.systemPathToFileUrl(target), props(FilterName='Text (encoded)', FilterOptions='UTF8'))
            with open(target, encoding='utf-8-sig') as f:
                out[name] = [[line] for line in f.read().splitlines() if line]
        else:
            document.storeToURL(uno.systemPathToFileUrl(target), props(FilterName='Text - txt - csv (StarCalc)',
                                                                      FilterOptions='44,34,76,1,,0,false,true,true,false'))
            with open(target, encoding='utf-8', newline='') as f:
                out[name] = [row for row in csv.reader(f)]
        document.close(True)
    desktop.terminate()
finally:
    try:
        office.wait(timeout=60)
    except subprocess.TimeoutExpired:
        office.kill()

import xlrd, dbfread
for name in sorted(os.listdir(folder)):
    path = os.path.join(folder, name)
    if name.endswith('.xls'):
        sheet = xlrd.open_workbook(path).sheet_by_index(0)
        out['xlrd ' + name] = [[str(sheet.cell_value(r, c)) for c in range(sheet.ncols)] for r in range(sheet.nrows)]
    elif name.endswith('.dbf'):
        table = dbfread.DBF(path, char_decode_errors='strict')
        out['dbfread ' + name] = [list(table.field_names)] + [[v or '' for v in r.values()] for r in table]
print(json.dumps(out))
)";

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
        for (const QByteArray& name : DbfFieldNames(captions))
            names.append(QString::fromLatin1(name));
        rows.prepend(captions);
        expected[base] = rows;
        dbfNames[base] = names;

        auto write = [&](TVExport& writer, const char* kind, const char* extension) {
            writer.SetDataset(&table);
            writer.SetFileName(
                QStringLiteral("%1/%2-%3.%4").arg(dir, base, QLatin1String(kind), QLatin1String(extension)));
            ASSERT_TRUE(writer.Execute());
        };
        const std::pair<TASCIIExportType, const char*> ascii[] = {{TASCIIExportType::etTxt, "txt"},
                                                                  {TASCIIExportType::etCSV, "csv"},
                                                                  {TASCIIExportType::etDIF, "dif"},
                                                                  {TASCIIExportType::etSYLK, "slk"}};
        for (const auto& [type, extension] : ascii) {
            TVASCIIExport writer;
            writer.ExportType = type;
            writer.TxtOptions.Spacing = 2;
            write(writer, extension, extension);
        }
        TVRTFExport rtf;
        write(rtf, "rtf", "rtf");
        write(rtf, "doc", "doc");
        TVExcelExport excel;
        write(excel, "xls", "xls");
        TVDBFExport dbf;
        write(dbf, "dbf", "dbf");
    }

    QProcess readers;
    readers.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QLatin1String(kReaders), dir});
    ASSERT_TRUE(readers.waitForFinished(240000));
    const QByteArray json = readers.readAllStandardOutput();
    ASSERT_EQ(readers.exitCode(), 0) << readers.readAllStandardError().constData();
    const QJsonObject read = QJsonDocument::fromJson(json).object();
    auto cells = [&read](const QString& key) {
        Rows rows;
        for (const QJsonValue& row : read[key].toArray()) {
            QStringList values;
            for (const QJsonValue& cell : row.toArray())
                values.append(cell.toString());
            rows.append(values);
        }
        return show(rows);
    };

    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QString& base = it.key();
        SCOPED_TRACE(base.toStdString());
        const Rows& rows = it.value();
        const Rows rows1252 = mapped(rows, in1252);
        Rows dbfRows = rows1252;
        dbfRows[0] = dbfNames[base];
        Rows calcDbf = rows1252;
        calcDbf[0].clear();
        for (int c = 0; c < dbfNames[base].size(); ++c)
            calcDbf[0].append(QStringLiteral("%1,C,%2").arg(dbfNames[base][c]).arg(c == 0 ? 100 : 60));
        Rows documentCells;
        for (const QStringList& row : rows)
            for (const QString& cell : row)
                if (!cell.isEmpty())
                    documentCells.append({cell});

        const QString name = dir + u'/' + base;
        EXPECT_EQ(show(parseText(textfile::readText(name + QStringLiteral("-txt.txt")).value_or(QString()), rows[0])),
                  show(rows))
            << "txt";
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
