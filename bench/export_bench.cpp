// The whole KestrumExport process, its dialog driven by a script as a user would click it, writing a report
// table of 1,000,000 rows to each kind, against the whole sqlite3 process writing the same rows as CSV.
#include "benchcommon.h"
#include "export/dialogscript.h"
#include "export/exportkinds.h"
#include "platform/textfile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

namespace {

constexpr int kRows = 1000000;
constexpr int kExcelRows = 65000; // a worksheet holds 65,536 rows

QTemporaryDir* workDir = nullptr;

QString tablePath(int rows) { return workDir->path() + QStringLiteral("/reportData%1.DB").arg(rows); }

// The detailed payroll report's table with rows as the report writes them.
void fillReportTable(const QString& path, int rows)
{
    const kestrum::installer::TableLayout layout = kestrum::installer::Tables()[1];
    kestrum::Table::Create(path, layout.fields);
    kestrum::Table table(path);
    table.Open(kestrum::Table::OpenMode::Exclusive);
    static const char* const kDays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday"};
    kestrum::Table::Transaction transaction(table);
    for (int i = 0; i < rows; ++i) {
        table.Append();
        const QStringList values{
            QLatin1String(kDays[i % 5]),
            QStringLiteral("12/%1/2026").arg(1 + i % 28, 2, 10, QLatin1Char('0')),
            QStringLiteral("%1:%2 AM").arg(7 + i % 4).arg(i % 60, 2, 10, QLatin1Char('0')),
            i % 2 ? QStringLiteral("Out") : QStringLiteral("In"),
            QStringLiteral("00:30"),
            i % 7 ? QString() : QStringLiteral("Left early; \"doctor\""),
            QStringLiteral("%1.%2").arg(i % 10, 2, 10, QLatin1Char('0')).arg(i % 100, 2, 10, QLatin1Char('0'))};
        for (int c = 0; c < values.size(); ++c)
            if (!values[c].isEmpty())
                table.SetFieldByName(layout.fields[c].name, values[c]);
        table.Post();
    }
    transaction.Commit();
}

bool runProcess(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
                const QString& standardOutput)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardOutputFile(standardOutput);
    process.start(program, arguments);
    return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

void BM_Sqlite3Csv(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const QString out = workDir->path() + QStringLiteral("/sqlite3.csv");
    for (auto _ : state)
        if (!runProcess(QStringLiteral("sqlite3"),
                        {QStringLiteral("-csv"), tablePath(rows), QStringLiteral("SELECT * FROM data")},
                        QProcessEnvironment::systemEnvironment(), out))
            state.SkipWithError("sqlite3 failed");
}

using kestrum::ExportKind;

// Every kind that writes a file; the clipboard kind has none.
constexpr ExportKind kFileKinds[] = {ExportKind::aeExcel, ExportKind::aeWord,  ExportKind::aeRTF,
                                         ExportKind::aeHTML,  ExportKind::aeText,  ExportKind::aeXML,
                                         ExportKind::aeDBF,   ExportKind::aeCSV,   ExportKind::aeDIFF,
                                         ExportKind::aeSylk,  ExportKind::aeLaTeX, ExportKind::aeSQL};

int rowsOf(ExportKind kind) { return kind == ExportKind::aeExcel ? kExcelRows : kRows; }

std::string benchName(ExportKind kind)
{
    return std::string("BM_KestrumExport/") + kestrum::KindInfo(kind).extension;
}

// KestrumExport started as KestrumDesk starts it, its dialog clicked through one export and closed.
void BM_KestrumExport(benchmark::State& state, ExportKind kind)
{
    const kestrum::ExportKindInfo& info = kestrum::KindInfo(kind);
    const QString output = workDir->path() + QStringLiteral("/export.") + QLatin1String(info.extension);
    const QString script = workDir->path() + QStringLiteral("/script.txt");
    kestrum::textfile::writeLines(script, {QStringLiteral("set edFileName %1").arg(output),
                                           QStringLiteral("check cbShowFile 0"),
                                           QStringLiteral("kind %1").arg(QLatin1String(info.itemText)),
                                           QStringLiteral("click btStart"), QStringLiteral("click btCancel")});
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QLatin1String(kestrum::DialogScript::EnvironmentVariable), script);
    const QString messages = workDir->path() + QStringLiteral("/messages.txt");
    for (auto _ : state) {
        QFile::remove(output);
        if (!runProcess(QStringLiteral(KESTRUM_EXPORT_PROGRAM), {tablePath(rowsOf(kind))}, environment, messages) ||
            QFileInfo(output).size() == 0)
            state.SkipWithError("KestrumExport failed");
    }
}

void Runs(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true)->UseRealTime();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(QStringLiteral("kestrum-bench-XXXXXX"));
    workDir = &dir;
    fillReportTable(tablePath(kRows), kRows);
    fillReportTable(tablePath(kExcelRows), kExcelRows);

    benchmark::RegisterBenchmark("BM_Sqlite3Csv", BM_Sqlite3Csv)->Arg(kRows)->Arg(kExcelRows)->Apply(Runs);
    for (ExportKind kind : kFileKinds)
        benchmark::RegisterBenchmark(benchName(kind).c_str(), BM_KestrumExport, kind)->Apply(Runs);
    benchmark::Initialize(&argc, argv);
    kestrum::bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (ExportKind kind : kFileKinds) {
        const double floor = reporter.time("BM_Sqlite3Csv/" + std::to_string(rowsOf(kind)));
        const double t = reporter.time(benchName(kind));
        if (t <= 0 || floor <= 0)
            continue;
        const double goal = kind == ExportKind::aeCSV ? 1.5 : 3.0;
        std::printf("%-5s %7d rows: KestrumExport %.0f ms, sqlite3 -csv %.0f ms: %.2f x (goal: at most %.1f) %s\n",
                    kestrum::KindInfo(kind).extension, rowsOf(kind), t, floor, t / floor, goal,
                    t / floor <= goal ? "met" : "NOT MET");
    }
    return 0;
}
