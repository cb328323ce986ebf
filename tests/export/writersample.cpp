/*
 * Builds the on-disk tables and process settings the export tests share. WriterSample makes a
 * small typed table with two records and leaves it on the first record, ready for a writer.
 * FilledReportTables creates every installer table whose file name starts with "report" and fills
 * each with header-style rows and then mixed awkward values. It records each file and its row
 * count in matching positions. The free helpers fill a numbers table inside one transaction, read
 * a file whole, list a folder, and build the environment for a scripted run of the export tool.
 */
#include "writersample.h"

#include "export/dialogscript.h"
#include "platform/installer.h"

#include <QDate>
#include <QDir>
#include <QFile>

namespace kestrum::writertest {

WriterSample::WriterSample()
{
    const QString file = dir.filePath(QStringLiteral("sample.DB"));
    Table::Create(file, {{QStringLiteral("Weekday"), FieldType::ftString, 9, {}, true},
                         {QStringLiteral("Hours"), FieldType::ftFloat, 0, {}, true},
                         {QStringLiteral("Day"), FieldType::ftDate, 0, {}, true},
                         {QStringLiteral("Paid"), FieldType::ftBoolean, 0, {}, true},
                         {QStringLiteral("Notes"), FieldType::ftMemo, 0, {}, true}});
    table.SetFileName(file);
    table.Open();
    table.Append();
    table.SetFieldByName(QStringLiteral("Weekday"), QStringLiteral("Monday"));
    table.SetValue(QStringLiteral("Hours"), 8.5);
    table.SetValue(QStringLiteral("Day"), QDate(2024, 3, 4));
    table.SetValue(QStringLiteral("Paid"), true);
    table.SetFieldByName(QStringLiteral("Notes"), QStringLiteral("first"));
    table.Post();
    table.Append();
    // The value is exactly nine characters, the Weekday field's size, so it is stored whole; it
    // holds the four characters XML must escape. Hours and Notes are never set on this record, so
    // they stay null.
    table.SetFieldByName(QStringLiteral("Weekday"), QStringLiteral("a<b & \"c\""));
    table.SetValue(QStringLiteral("Day"), QDate(2024, 3, 5));
    table.SetValue(QStringLiteral("Paid"), false);
    table.Post();
    // Writers start from the current record, so the table is rewound after the appends.
    table.First();
}

FilledReportTables::FilledReportTables()
{
    const QStringList tricky{
        QStringLiteral("Zoë Ærøskøbing"),
        QStringLiteral("Łukasz Núñez-Šťastný"),
        QStringLiteral("$ 1,234.50"),
        QStringLiteral("08:30"),
        QStringLiteral("50% of {time} ~ ^ \\ # _ &"),
        QStringLiteral("a<b & \"c\" > d | e"),
        QStringLiteral("it's 8 o'clock"),
        QString(),
        QStringLiteral("8:05 AM"),
    };
    const QStringList top{QStringLiteral(" "),
                          QStringLiteral("Café Kestrum & Søn"),
                          QStringLiteral("Payroll Report"),
                          QStringLiteral("[ 03/01/2024 to 03/15/2024 ]"),
                          QStringLiteral("* Round to nearest 15 mins"),
                          QStringLiteral(" "),
                          QStringLiteral(" ")};
    // Only layouts whose file name starts with "report" are created; the other installer tables
    // are skipped.
    for (const installer::TableLayout& layout : installer::Tables()) {
        if (!layout.fileName.startsWith(QLatin1String("report")))
            continue;
        const QString file = dir.filePath(layout.fileName);
        Table::Create(file, layout.fields);
        Table table(file);
        table.Open();
        for (const QString& first : top) {
            table.Append();
            // Each top row puts its text in the first field and an empty string in every other
            // field.
            table.SetFieldByName(layout.fields.first().name, first);
            for (int j = 1; j < layout.fields.size(); ++j)
                table.SetFieldByName(layout.fields[j].name, QString());
            table.Post();
        }
        // For field j of tricky row k, the value is tricky[(k * fieldCount + j) % 9], so values
        // cycle across rows instead of repeating per column. With four fields, row 2 field 1 gives
        // (8 + 1) % 9 = 0, the first name.
        for (int k = 0; k < 3; ++k) {
            table.Append();
            for (int j = 0; j < layout.fields.size(); ++j)
                table.SetFieldByName(layout.fields[j].name, tricky[(k * layout.fields.size() + j) % tricky.size()]);
            table.Post();
        }
        table.Close();
        tables.append(file);
        // Seven top rows plus three tricky rows gives 10 rows for every table.
        rowCounts.append(static_cast<int>(top.size()) + 3);
    }
}

void OpenNumbers(Table& table, const QString& file, int count)
{
    Table::Create(file, {{QStringLiteral("N"), FieldType::ftInteger, 0, {}, true}});
    table.SetFileName(file);
    table.Open();
    // All appends share one transaction that is committed once. With a count of 0 the table is
    // created, opened and left empty.
    Table::Transaction transaction(table);
    for (int n = 1; n <= count; ++n) {
        table.Append();
        table.SetValue(QStringLiteral("N"), n);
        table.Post();
    }
    transaction.Commit();
}

QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened, such as a missing one, reads as an empty byte array, just like
    // an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QStringList FolderEntries(const QString& dir)
{
    // Hidden and system entries are included so no leftover file goes unseen. Sorting by name
    // gives the same order on every run.
    return QDir(dir).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
}

QProcessEnvironment ScriptedToolEnvironment(const QString& scriptFile)
{
    // The child starts from the current environment, so variables such as PATH carry over, and
    // only these three are set on top.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Turns off LeakSanitizer's leak report in the child, so a sanitized build's exit status does
    // not depend on leaks.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    environment.insert(QLatin1String(DialogScript::EnvironmentVariable), scriptFile);
    return environment;
}

} // namespace kestrum::writertest
