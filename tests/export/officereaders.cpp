/*
 * Runs an embedded Python script under python3 that opens every spreadsheet and document file of a
 * folder in one headless LibreOffice session, reads the Excel and dBase files again with xlrd and
 * dbfread, and prints everything as one JSON object. ReadWithOffice starts that script, waits for
 * it and turns the object into a map from key to rows of strings. LibreOffice results are keyed by
 * file name, and the second readers by "xlrd NAME" or "dbfread NAME". The script makes its scratch
 * folder and LibreOffice profile inside the given folder, and its listing loops skip that folder
 * because it has no matching extension.
 */
#include "officereaders.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace kestrum::writertest {

namespace {

// Opens every file of a folder in LibreOffice (one start, through its UNO bridge) as a user would, and saves
// spreadsheets as CSV and documents as text; reads the Excel and dBase files with Python's xlrd and dbfread too.
// Prints every file's cells as JSON.
const char* const kOfficeReaders = R"(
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

} // namespace

// Returns an empty map and sets failure when python3 does not finish within 240000 ms (four
// minutes) or exits non-zero. failure is never cleared on success, so callers pass it empty and
// test isEmpty() afterwards.
QMap<QString, Rows> ReadWithOffice(const QString& folder, QString& failure)
{
    QProcess readers;
    // The script is passed with -c, so the folder becomes sys.argv[1] inside it.
    readers.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QLatin1String(kOfficeReaders), folder});
    // waitForFinished is false both on timeout and when python3 cannot start. A non-zero exit
    // covers any Python exception, such as soffice dying before the bridge connects (the script
    // re-raises then) or a missing xlrd or dbfread module, and stderr then carries the traceback.
    if (!readers.waitForFinished(240000) || readers.exitCode() != 0) {
        failure = QStringLiteral("the readers failed: ") + QString::fromUtf8(readers.readAllStandardError());
        return {};
    }
    QMap<QString, Rows> files;
    // Empty or malformed output parses to a null document whose object() is empty, so the result
    // is an empty map rather than a failure, and each comparison then shows the missing cells.
    const QJsonObject read = QJsonDocument::fromJson(readers.readAllStandardOutput()).object();
    for (auto file = read.begin(); file != read.end(); ++file) {
        Rows rows;
        // toArray() yields an empty array for a value that is not an array, so such a file maps to
        // no rows.
        for (const QJsonValue& row : file.value().toArray()) {
            QStringList values;
            // toString() gives an empty string for any JSON value that is not a string, for
            // example null. A row ["Monday","-5"] becomes QStringList{"Monday","-5"}.
            for (const QJsonValue& cell : row.toArray())
                values.append(cell.toString());
            rows.append(values);
        }
        // JSON object keys are unique, so insert never replaces an earlier file.
        files.insert(file.key(), rows);
    }
    return files;
}

} // namespace kestrum::writertest
