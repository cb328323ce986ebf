/*
 * Describes each export kind through a table indexed by the enum, decides which common dialog
 * pages a kind shows, and turns file names and filters into what the save dialog takes.
 * ChangeFileExt and WithDefaultExtension share one rule for where an extension starts, so a dot
 * inside a folder name never counts.
 */
#include "export/exportkinds.h"

#include <QStringList>
#include <algorithm>

namespace kestrum {

namespace {

// Where the name's extension starts, or -1 when it has none.
qsizetype extensionDot(const QString& fileName)
{
    // The later of either slash counts, so names mixing both separators work; with neither, -1
    // lets any dot qualify.
    const qsizetype separator =
        std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // "a.b/c" gives dot 1 and separator 3, so -1: no extension.
    return dot > separator ? dot : -1;
}

} // namespace

const ExportKindInfo& KindInfo(ExportKind kind)
{
    // The kind's value is the row index, so rows must stay in the enum's order.
    static const ExportKindInfo kinds[AllowedExportCount] = {
        {"MS Excel", "xls", "Microsoft Excel files (*.xls)|*.xls"},
        {"MS Word", "doc", "Microsoft Word files (*.doc)|*.doc"},
        {"RTF", "rtf", "RTF files (*.rtf)|*.rtf"},
        {"HTML", "html", "HTML files (*.html, *.htm)|*.html;*.htm"},
        {"Text file", "txt", "Text files (*.txt)|*.txt"},
        {"XML", "xml", "XML files (*.xml)|*.xml"},
        {"DBF", "dbf", "DBF files (*.dbf)|*.dbf"},
        {"CSV file", "csv", "CSV files (*.csv)|*.csv"},
        {"DIFF file", "dif", "DIF files (*.dif)|*.dif"},
        {"SYLK file", "slk", "SYLK files (*.slk)|*.slk"},
        {"LaTeX", "tex", "LaTeX files (*.tex)|*.tex"},
        {"SQL", "sql", "SQL files (*.sql)|*.sql"},
        {"Clipboard", "", ""},
    };
    return kinds[static_cast<int>(kind)];
}

bool ShowsCommonPage(ExportKind kind, CommonPage page, CommonPages allowed)
{
    // A page the dialog disallows stays hidden whatever the kind.
    if (!allowed.contains(page))
        return false;
    using enum ExportKind;
    switch (page) {
    case CommonPage::coFields: return true;
    case CommonPage::coFormats: return kind != aeDBF && kind != aeSQL;
    case CommonPage::coCaptions: return kind != aeXML && kind != aeDBF && kind != aeSQL;
    case CommonPage::coColons: return kind != aeXML && kind != aeDBF;
    }
    // Reached only for a value outside the four named pages.
    return false;
}

QString ChangeFileExt(const QString& fileName, const QString& extension)
{
    const qsizetype dot = extensionDot(fileName);
    return (dot < 0 ? fileName : fileName.left(dot)) + extension;
}

QString WithDefaultExtension(const QString& fileName, const QString& extension)
{
    if (extensionDot(fileName) >= 0 || extension.isEmpty())
        return fileName;
    return fileName + QLatin1Char('.') + extension;
}

QString FileDialogFilter(const QString& filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList entries;
    // Parts are read in pairs; a trailing description without patterns is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        // The patterns are listed again from the second part, in the form the dialog reads.
        const qsizetype bracket = description.indexOf(QLatin1Char('('));
        if (bracket > 0)
            description = description.left(bracket);
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        // "HTML files (*.html, *.htm)|*.html;*.htm" gives "HTML files (*.html *.htm)".
        entries.append(QStringLiteral("%1 (%2)").arg(description.trimmed(), patterns.join(QLatin1Char(' '))));
    }
    return entries.join(QStringLiteral(";;"));
}

} // namespace kestrum
