// A Post that rewrites a 150 KB time card in a 1,000-employee table, against the bare durable UPDATE.
#include "benchcommon.h"
#include "platform/heapretention.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <vector>

namespace {

constexpr int kEmployees = 1000;
constexpr int kCardBytes = 150 * 1024;

QTemporaryDir* workDir;
QString tablePath() { return workDir->path() + QStringLiteral("/trkddx.db"); }
QString floorPath() { return workDir->path() + QStringLiteral("/floor.db"); }

void BM_PostTimeCard(benchmark::State& state)
{
    kestrum::Table table(tablePath());
    table.Open(kestrum::Table::OpenMode::Exclusive);
    std::vector<QString> cards(kEmployees, kestrum::bench::makeCard(kCardBytes));
    int i = 0;
    for (auto _ : state) {
        const int employee = (i * 7) % kEmployees;
        state.PauseTiming(); // each post writes a card it has not seen; making it is not the post's work
        cards[employee] += QStringLiteral("i080012142026\r\n");
        state.ResumeTiming();
        table.Locate(QStringLiteral("Passcode"), QStringLiteral("%1").arg(1000 + employee));
        table.Edit();
        table.SetFieldByName(QStringLiteral("Data"), cards[employee]);
        table.Post();
        ++i;
    }
}

void BM_BareDurableUpdate(benchmark::State& state)
{
    kestrum::bench::RunBareUpdates(state, floorPath(), kEmployees, kCardBytes);
}

BENCHMARK(BM_BareDurableUpdate)->Apply(kestrum::bench::Repeated);
BENCHMARK(BM_PostTimeCard)->Apply(kestrum::bench::Repeated);

} // namespace

int main(int argc, char** argv)
{
    kestrum::RetainFreedMemory(); // as KestrumDesk does
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(QStringLiteral("kestrum-bench-XXXXXX")); // in the working directory: choose the disk
    workDir = &dir;
    kestrum::bench::fillEmployeeTable(tablePath(), kEmployees, kCardBytes);
    kestrum::bench::fillEmployeeTable(floorPath(), kEmployees, kCardBytes);

    benchmark::Initialize(&argc, argv);
    kestrum::bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    kestrum::bench::printRatio(reporter, "BM_PostTimeCard", "BM_BareDurableUpdate", 1.5);
    return 0;
}
