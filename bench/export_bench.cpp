// Rows per second of each export writer on a report table of 100,000 rows, against sqlite3 writing the same rows
// of the same file as CSV.
#include "benchcommon.h"
#include "export/vasciiexport.h"
#include "export/vdbfexport.h"
#include "export/vexcelexport.h"
#include "export/vrtfexport.h"

#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>
#include <memory>

namespace {

constexpr int kRows = 100000;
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

void BM_Sqlite3Csv(benchmark::State& state)
{
    const QString out = workDir->path() + QStringLiteral("/sqlite3.csv");
    for (auto _ : state) {
        QProcess sqlite;
        sqlite.setStandardOutputFile(out);
        sqlite.start(QStringLiteral("sqlite3"),
                     {QStringLiteral("-csv"), tablePath(kRows), QStringLiteral("SELECT * FROM data")});
        if (!sqlite.waitForFinished(-1) || sqlite.exitCode() != 0)
            state.SkipWithError("sqlite3 failed");
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

enum class Kind { Txt, Csv, Dif, Sylk, Rtf, Xls, Dbf };

std::unique_ptr<kestrum::TVExport> makeWriter(Kind kind)
{
    using kestrum::TASCIIExportType;
    auto ascii = [](TASCIIExportType type) {
        auto writer = std::make_unique<kestrum::TVASCIIExport>();
        writer->ExportType = type;
        writer->TxtOptions.Spacing = 2;
        return writer;
    };
    switch (kind) {
    case Kind::Txt: return ascii(TASCIIExportType::etTxt);
    case Kind::Csv: return ascii(TASCIIExportType::etCSV);
    case Kind::Dif: return ascii(TASCIIExportType::etDIF);
    case Kind::Sylk: return ascii(TASCIIExportType::etSYLK);
    case Kind::Rtf: return std::make_unique<kestrum::TVRTFExport>();
    case Kind::Xls: return std::make_unique<kestrum::TVExcelExport>();
    case Kind::Dbf: return std::make_unique<kestrum::TVDBFExport>();
    }
    return nullptr;
}

int rowsOf(Kind kind) { return kind == Kind::Xls ? kExcelRows : kRows; }

void BM_Export(benchmark::State& state, Kind kind)
{
    kestrum::Table table(tablePath(rowsOf(kind)));
    table.Open();
    const std::unique_ptr<kestrum::TVExport> writer = makeWriter(kind);
    writer->SetDataset(&table);
    writer->SetFileName(workDir->path() + QStringLiteral("/export.out"));
    for (auto _ : state)
        writer->Execute();
    state.SetItemsProcessed(state.iterations() * rowsOf(kind));
}

BENCHMARK(BM_Sqlite3Csv)->Apply(kestrum::bench::Repeated);
BENCHMARK_CAPTURE(BM_Export, csv, Kind::Csv)->Apply(kestrum::bench::Repeated);
BENCHMARK_CAPTURE(BM_Export, txt, Kind::Txt)->Apply(kestrum::bench::Repeated);
BENCHMARK_CAPTURE(BM_Export, dif, Kind::Dif)->Apply(kestrum::bench::Repeated);
BENCHMARK_CAPTURE(BM_Export, slk, Kind::Sylk)->Apply(kestrum::bench::Repeated);
BENCHMARK_CAPTURE(BM_Export, rtf, Kind::Rtf)->Apply(kestrum::bench::Repeated);
BENCHMARK_CAPTURE(BM_Export, xls, Kind::Xls)->Apply(kestrum::bench::Repeated);
BENCHMARK_CAPTURE(BM_Export, dbf, Kind::Dbf)->Apply(kestrum::bench::Repeated);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv); // the RTF writer measures captions in a font
    QTemporaryDir dir(QStringLiteral("kestrum-bench-XXXXXX"));
    workDir = &dir;
    fillReportTable(tablePath(kRows), kRows);
    fillReportTable(tablePath(kExcelRows), kExcelRows);

    benchmark::Initialize(&argc, argv);
    kestrum::bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Time per row against sqlite3's; the Excel sheet has fewer rows.
    const double floor = reporter.time("BM_Sqlite3Csv") / kRows;
    const std::pair<const char*, Kind> writers[] = {{"csv", Kind::Csv},  {"txt", Kind::Txt}, {"dif", Kind::Dif},
                                                    {"slk", Kind::Sylk}, {"rtf", Kind::Rtf}, {"xls", Kind::Xls},
                                                    {"dbf", Kind::Dbf}};
    for (const auto& [name, kind] : writers) {
        const double t = reporter.time(std::string("BM_Export/") + name) / rowsOf(kind);
        if (t <= 0 || floor <= 0)
            continue;
        const double goal = kind == Kind::Csv ? 1.5 : 5.0;
        std::printf("%s: %.0f rows/s, %.2f x sqlite3 -csv (%.0f rows/s) (goal: at most %.1f) %s\n", name, 1000.0 / t,
                    t / floor, 1000.0 / floor, goal, t / floor <= goal ? "met" : "NOT MET");
    }
    return 0;
}
