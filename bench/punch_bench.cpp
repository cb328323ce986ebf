// One punch on the main window (Enter: look-up, card rewritten and committed, list of employees clocked in brought
// up to date) on tables of 1,000 and of 10 employees with five years of punches each, against the bare durable
// UPDATE of the same card and against each other; each ratio from the two timed in turn.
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

// A clock window on the table of `employees`; each run types a passcode into the box, then the Enter key.
class PunchClock {
public:
    explicit PunchClock(int employees) : employees_(employees)
    {
        form_.employees.SetFileName(tablePath(employees));
        form_.employees.Open(kestrum::Table::OpenMode::Exclusive);
        form_.RefreshClockedInList();
    }
    ~PunchClock() { form_.employees.Close(); }
    double sample(int count)
    {
        return kestrum::bench::TimeEach(count, [this] {
            form_.passcodeEdit->setText(passcodeOf(next_++, employees_));
            form_.onEnterClicked();
        });
    }

private:
    kestrum::ClockWindow form_;
    int employees_;
    int next_ = 0;
};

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

// The rebuild of the list alone, to see where a punch's time goes.
void BM_ClockedInList(benchmark::State& state)
{
    kestrum::Table table(tablePath(static_cast<int>(state.range(0))));
    table.Open(kestrum::Table::OpenMode::Exclusive);
    for (auto _ : state)
        benchmark::DoNotOptimize(kestrum::ClockedInLines(table));
}

BENCHMARK(BM_ClockedInList)->Arg(1000)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PunchAndRebuild)->Arg(1000)->Arg(10)->Apply(kestrum::bench::Repeated);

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
    benchmark::RunSpecifiedBenchmarks();

    using namespace kestrum::bench;
    if (Selected("BM_Punch/1000")) {
        PunchClock punch(1000);
        // The same bytes a punch writes: the card with one more line.
        BareUpdates commit(dir.path() + QStringLiteral("/floor.db"), 1000, kFiveYearsOfPunches);
        const PairedTimes times =
            RunPaired([&](int n) { return punch.sample(n); }, [&](int n) { return commit.sample(n); });
        PrintGoal("punch on 1,000 employees / bare durable commit of the same bytes", TimeRatios(times), Bound::AtMost,
                  1.5, "punch " + Millis(times.caseMs) + ", bare commit " + Millis(times.baselineMs));
    }
    if (Selected("BM_Punch/1000") || Selected("BM_Punch/10")) {
        PunchClock big(1000);
        PunchClock small(10);
        const PairedTimes times =
            RunPaired([&](int n) { return big.sample(n); }, [&](int n) { return small.sample(n); });
        PrintGoal("punch on 1,000 employees / punch on 10 employees", TimeRatios(times), Bound::AtMost, 1.2,
                  "1,000: " + Millis(times.caseMs) + ", 10: " + Millis(times.baselineMs));
    }
    return 0;
}
