// The whole KestrumExport process, its dialog driven by a script as a user would click it, writing a report
// table of 1,000,000 rows to each kind, against the whole sqlite3 process writing the same rows as CSV; the two
// processes started in turn.
#include "benchcommon.h"
#include "export/dialogscript.h"
#include "export/exportkinds.h"
#include "platform/textfile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kRows = 1000000;
constexpr int kExcelRows = 65000; // a worksheet holds 65,536 rows
// Each export pair starts two processes, so fewer pairs than RunPaired's default of 21.
constexpr int kExportPairs = 9;

QTemporaryDir* workDir = nullptr;

// The file name carries the row count, so the 1,000,000-row table and the 65,000-row Excel table
// sit side by side.
QString tablePath(int rows) { return workDir->path() + QStringLiteral("/reportData%1.DB").arg(rows); }

// The detailed payroll report's table with rows as the report writes them.
void fillReportTable(const QString& path, int rows)
{
    // The second installer layout, created with its fields only and no index list, unlike the
    // employee table.
    const kestrum::installer::TableLayout layout = kestrum::installer::Tables()[1];
    kestrum::Table::Create(path, layout.fields);
    kestrum::Table table(path);
    table.Open(kestrum::Table::OpenMode::Exclusive);
    static const char* const kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};
    kestrum::Table::Transaction transaction(table);
    for (int i = 0; i < rows; ++i) {
        table.Append();
        // Values in field order. For i = 7: Wednesday, 12/08/2026, 10:07 AM, Out, 00:30, the note
        // (7 is a multiple of 7), 07.07.
        const QStringList values{
            QLatin1String(kDays[i % 5]),
            QStringLiteral("12/%1/2026").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
            QStringLiteral("%1:%2 AM").arg(7 + i % 4).arg(i % 60, 2, 10, QLatin1Char('0')),
            i % 2 ? QStringLiteral("Out") : QStringLiteral("In"),
            QStringLiteral("00:30"),
            i % 7 ? QString() : QStringLiteral("Left early; \"doctor\""),
            QStringLiteral("%1.%2").arg(i % 10, 2, 10, QLatin1Char('0')).arg(i % 100, 2, 10, QLatin1Char('0'))};
        // Empty values are skipped, so rows that are not a multiple of 7 leave the note field
        // unset.
        for (int c = 0; c < values.size(); ++c)
            if (!values[c].isEmpty())
                table.SetFieldByName(layout.fields[c].name, values[c]);
        table.Post();
    }
    transaction.Commit();
}

// Standard output goes to a file; success needs the process to finish, exit normally and return 0.
// waitForFinished(-1) waits with no timeout.
bool runProcess(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                const QString& standardOutput)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(standardOutput);
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// sqlite3 writing the table of `rows` as CSV, `count` times.
double Sqlite3CsvSample(int rows, int count)
{
    // Each run overwrites the same file.
    const QString out = workDir->path() + QStringLiteral("/sqlite3.csv");
    // "sqlite3" is resolved through PATH; the query reads the table named data in full.
    return kestrum::bench::TimeEach(count, [&] {
        if (!runProcess(QStringLiteral("sqlite3"),
                        {QStringLiteral("-csv"), tablePath(rows), QStringLiteral("SELECT * FROM data")},
                        QProcessEnvironment::systemEnvironment(), out))
            throw std::runtime_error("sqlite3 failed");
    });
}

using kestrum::ExportKind;

// Every kind that writes a file; the clipboard kind has none.
constexpr ExportKind kFileKinds[] = {ExportKind::aeExcel, ExportKind::aeWord, ExportKind::aeRTF,   ExportKind::aeHTML,
                                     ExportKind::aeText,  ExportKind::aeXML,  ExportKind::aeDBF,   ExportKind::aeCSV,
                                     ExportKind::aeDIFF,  ExportKind::aeSylk, ExportKind::aeLaTeX, ExportKind::aeSQL};

int rowsOf(ExportKind kind) { return kind == ExportKind::aeExcel ? kExcelRows : kRows; }

// Matched against --benchmark_filter by Selected, one name per kind.
std::string benchName(ExportKind kind) { return std::string("BM_KestrumExport/") + kestrum::KindInfo(kind).extension; }

// KestrumExport started as KestrumDesk starts it, its dialog clicked through one export and closed, `count` times.
double KestrumExportSample(ExportKind kind, int count)
{
    const kestrum::ExportKindInfo& info = kestrum::KindInfo(kind);
    const QString output = workDir->path() + QStringLiteral("/export.") + QLatin1String(info.extension);
    const QString script = workDir->path() + QStringLiteral("/script.txt");
    // The script names the output file, unchecks cbShowFile, picks the kind by its item text,
    // starts the export, then cancels to close the dialog.
    kestrum::textfile::writeLines(script, {QStringLiteral("set edFileName %1").arg(output),
                                           QStringLiteral("check cbShowFile 0"),
                                           QStringLiteral("kind %1").arg(QLatin1String(info.itemText)),
                                           QStringLiteral("click btStart"), QStringLiteral("click btCancel")});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // The child finds its script through this variable and runs offscreen; the environment is
    // built once, outside the timed runs.
    environment.insert(QLatin1String(kestrum::DialogScript::EnvironmentVariable), script);
    const QString messages = workDir->path() + QStringLiteral("/messages.txt");
    return kestrum::bench::TimeEach(count, [&] {
        // Removed before each run so the size check below sees only this run's file.
        QFile::remove(output);
        // A process that exits cleanly but writes nothing is still a failure.
        if (!runProcess(QStringLiteral(KESTRUM_EXPORT_PROGRAM), {tablePath(rowsOf(kind))}, environment, messages) ||
            QFileInfo(output).size() == 0)
            throw std::runtime_error("KestrumExport failed");
    });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(QStringLiteral("kestrum-bench-XXXXXX"));
    workDir = &dir;
    fillReportTable(tablePath(kRows), kRows);
    fillReportTable(tablePath(kExcelRows), kExcelRows);

    benchmark::Initialize(&argc, argv);

    using namespace kestrum::bench;
    // Each kind is paired and reported on its own, skipped unless the filter selects its name.
    for (ExportKind kind : kFileKinds) {
        if (!Selected(benchName(kind)))
            continue;
        const int rows = rowsOf(kind);
        // A process takes seconds: one run a sample, and fewer pairs than the short benchmarks.
        const PairedTimes times = RunPaired([&](int n) { return KestrumExportSample(kind, n); },
                                            [&](int n) { return Sqlite3CsvSample(rows, n); }, kExportPairs, 0);
        // The English locale gives grouped numbers, such as 1,000,000 rather than 1000000.
        const std::string what = std::string("KestrumExport ") + kestrum::KindInfo(kind).extension + " on " +
                                 QLocale(QLocale::English).toString(rows).toStdString() + " rows / sqlite3 -csv";
        // Case time over sqlite3 time: CSV, the same format as the baseline, must stay within 1.5
        // times it, every other kind within 3 times.
        PrintGoal(what, TimeRatios(times), Bound::AtMost, kind == ExportKind::aeCSV ? 1.5 : 3.0,
                  "KestrumExport " + Millis(times.caseMs) + ", sqlite3 " + Millis(times.baselineMs));
    }
    return 0;
}
