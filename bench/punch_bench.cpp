// One punch on the main window (Enter: look-up, card rewritten and committed, list of employees clocked in brought
// up to date) on tables of 1,000 and of 10 employees with five years of punches each, against the bare durable
// UPDATE of the same card.
#include "benchcommon.h"
#include "clock/mainform.h"
#include "clock/punch.h"
#include "platform/heapretention.h"

#include <QApplication>
#include <QDateTime>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

constexpr int kFiveYearsOfPunches = 5 * 365 * 2 * 15; // two 13-character lines and their line breaks a day

QTemporaryDir* workDir;
QString tablePath(int employees) { return workDir->path() + QStringLiteral("/trkddx%1.db").arg(employees); }

QString passcodeOf(int i, int employees)
{
    return QStringLiteral("%1").arg(1000 + (i * 7) % employees, 4, 10, QLatin1Char('0'));
}

// The passcode typed into the box, then the Enter key.
void BM_Punch(benchmark::State& state)
{
    const int employees = static_cast<int>(state.range(0));
    kestrum::ClockWindow form;
    form.employees.SetFileName(tablePath(employees));
    form.employees.Open(kestrum::Table::OpenMode::Exclusive);
    form.RefreshClockedInList();
    int i = 0;
    for (auto _ : state) {
        form.passcodeEdit->setText(passcodeOf(i++, employees));
        form.onEnterClicked();
    }
    form.employees.Close();
}

// The punch and a full rebuild of the list, without the window.
void BM_PunchAndRebuild(benchmark::State& state)
{
    const int employees = static_cast<int>(state.range(0));
    kestrum::Table table(tablePath(employees));
    table.Open(kestrum::Table::OpenMode::Exclusive);
    QDateTime when(QDate(2027, 1, 1), QTime(8, 0));
    int i = 0;
    qsizetype listed = 0;
    for (auto _ : state) {
        kestrum::Punch(table, passcodeOf(i++, employees), when);
        listed += kestrum::ClockedInLines(table).size();
        when = when.addSecs(60);
    }
    benchmark::DoNotOptimize(listed);
}

void BM_BareDurableUpdate(benchmark::State& state)
{
    // The same bytes a punch writes: the card with one more line.
    kestrum::bench::RunBareUpdates(state, workDir->path() + QStringLiteral("/floor.db"), 1000, kFiveYearsOfPunches);
}

// The rebuild of the list alone, to see where a punch's time goes.
void BM_ClockedInList(benchmark::State& state)
{
    kestrum::Table table(tablePath(static_cast<int>(state.range(0))));
    table.Open(kestrum::Table::OpenMode::Exclusive);
    for (auto _ : state)
        benchmark::DoNotOptimize(kestrum::ClockedInLines(table));
}

BENCHMARK(BM_ClockedInList)->Arg(1000)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareDurableUpdate)->Apply(kestrum::bench::Repeated);
BENCHMARK(BM_PunchAndRebuild)->Arg(1000)->Arg(10)->Apply(kestrum::bench::Repeated);
BENCHMARK(BM_Punch)->Arg(1000)->Arg(10)->Apply(kestrum::bench::Repeated);

} // namespace

int main(int argc, char** argv)
{
    kestrum::RetainFreedMemory(); // as KestrumDesk does
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir(QStringLiteral("kestrum-bench-XXXXXX"));
    workDir = &dir;
    kestrum::bench::fillEmployeeTable(tablePath(1000), 1000, kFiveYearsOfPunches);
    kestrum::bench::fillEmployeeTable(tablePath(10), 10, kFiveYearsOfPunches);
    kestrum::bench::fillEmployeeTable(dir.path() + QStringLiteral("/floor.db"), 1000, kFiveYearsOfPunches);

    benchmark::Initialize(&argc, argv);
    kestrum::bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    kestrum::bench::printRatio(reporter, "BM_Punch/1000", "BM_BareDurableUpdate", 1.5);
    kestrum::bench::printRatio(reporter, "BM_Punch/1000", "BM_Punch/10", 1.2);
    return 0;
}
