// The detailed payroll walk over 200 employees for 45 days, each card holding ten years of punches, against a
// plain scan that only splits the same card texts into lines. Goal: at most 5 times that scan. The whole
// detailed report (look-ups in a real employee table, the page written to disk) is printed beside them.
#include "benchcommon.h"
#include "platform/heapretention.h"
#include "platform/installer.h"
#include "platform/shell.h"
#include "platform/table.h"
#include "reports/listname.h"
#include "reports/payrollreports.h"
#include "reports/payrollwalk.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QTemporaryDir>
#include <vector>

namespace {

using namespace kestrum;

constexpr int kEmployees = 200;
const QDate kFirstDay(2015, 1, 1);
const QDate kLastDay(2024, 12, 31);
const QDate kRangeFrom = kLastDay.addDays(-44);

QString punchDate(const QDate& d)
{
    return QString::number(d.month()).rightJustified(2, u'0') + QString::number(d.day()).rightJustified(2, u'0') +
           QString::number(d.year());
}

// Ten years of working days, one shift a day, some of them overnight; a vacation day now and then.
void makeCard(int employee, QString& data, QString& vacSic)
{
    for (QDate d = kFirstDay; d <= kLastDay; d = d.addDays(1)) {
        if (d.dayOfWeek() == 7)
            continue;
        const QString date = punchDate(d);
        if ((d.dayOfYear() + employee) % 29 == 0) {
            vacSic += QStringLiteral("v0800") + date + QStringLiteral("\r\n");
            continue;
        }
        if (d.dayOfWeek() == 5 && d < kLastDay) {
            data += QStringLiteral("i2200") + date + QStringLiteral("\r\no0600") + punchDate(d.addDays(1)) +
                    QStringLiteral("\r\n");
            continue;
        }
        data += QStringLiteral("i0755") + date + QStringLiteral("\r\no1712") + date + QStringLiteral("\r\n");
    }
}

std::vector<PayrollEmployee> employees;
QTemporaryDir* workDir;

PayrollOptions options()
{
    PayrollOptions o;
    o.variant = PayrollVariant::Detailed;
    o.range = ReportRange::FromDates(kRangeFrom, kLastDay);
    o.settings.RoundingMinutes = 15;
    o.settings.RoundingMode = QStringLiteral("1");
    o.breakOn = true;
    o.breakText = QStringLiteral("30");
    o.grossPay = true;
    return o;
}

// Keeps every row as the detailed page would: one text each.
class RowSink : public PayrollSink {
public:
    QStringList rows;
    void InRow(const PunchRow& in, bool) override { rows.append(in.weekday + in.date + in.time); }
    void OpeningRow(const PunchRow& in, const PunchRow&) override { rows.append(in.weekday + in.date + in.time); }
    void OutRow(const PunchRow& out, const QString& hours) override { rows.append(out.weekday + out.date + hours); }
    void DayRow(const PayrollDay& day) override { rows.append(day.weekday + day.date + day.notes + day.hours); }
};

void BM_DetailedPayrollWalk(benchmark::State& state)
{
    for (auto _ : state) {
        PayrollWalk walk(options());
        int total = 0;
        for (const PayrollEmployee& employee : employees) {
            RowSink sink;
            total += walk.Run(employee, sink).summary.total;
        }
        benchmark::DoNotOptimize(total);
    }
}

void BM_SplitCardLines(benchmark::State& state)
{
    for (auto _ : state) {
        qsizetype lines = 0;
        for (const PayrollEmployee& employee : employees)
            lines += employee.data.split(QStringLiteral("\r\n")).size();
        benchmark::DoNotOptimize(lines);
    }
}

void BM_DetailedPayrollReport(benchmark::State& state)
{
    Table table(workDir->path() + QStringLiteral("/Employees/trkddx.db"));
    table.Open(Table::OpenMode::Exclusive);
    RecordingShell shell;
    ReportRequest request;
    for (const PayrollEmployee& employee : employees)
        request.entries.append({employee.listName, {}, -1});
    request.range = options().range;
    request.breakOn = true;
    request.breakText = QStringLiteral("30");
    request.grossPay = true;
    ReportContext context{table,
                          QStringLiteral("Acme"),
                          workDir->path() + QStringLiteral("/Employees"),
                          QStringLiteral("8"),
                          options().settings,
                          {}};
    for (auto _ : state) {
        if (!GeneratePayrollReport(request, context))
            state.SkipWithError("the report stopped");
    }
}

BENCHMARK(BM_SplitCardLines)->Apply(kestrum::bench::Repeated);
BENCHMARK(BM_DetailedPayrollWalk)->Apply(kestrum::bench::Repeated);
BENCHMARK(BM_DetailedPayrollReport)->Apply(kestrum::bench::Repeated);

} // namespace

int main(int argc, char** argv)
{
    kestrum::RetainFreedMemory(); // as KestrumDesk does
    QCoreApplication app(argc, argv);
    QTemporaryDir dir(QStringLiteral("kestrum-bench-XXXXXX")); // in the working directory: choose the disk
    workDir = &dir;
    QDir(dir.path()).mkpath(QStringLiteral("Employees"));
    const installer::TableLayout layout = installer::Tables().first();
    const QString tablePath = dir.path() + QStringLiteral("/Employees/trkddx.db");
    Table::Create(tablePath, layout.fields, layout.indexed);
    {
        Table table(tablePath);
        table.Open(Table::OpenMode::Exclusive);
        Table::Transaction transaction(table);
        for (int i = 0; i < kEmployees; ++i) {
            PayrollEmployee employee;
            const QString name = QStringLiteral("Pat %1 Doe%2").arg(i).arg(i);
            employee.listName = ToListName(name);
            makeCard(i, employee.data, employee.vacSic);
            employee.wage = QStringLiteral("12.50");
            employee.overtimeWage = QStringLiteral("18.75");
            table.Append();
            table.SetFieldByName(QStringLiteral("Name"), name);
            table.SetFieldByName(QStringLiteral("SSN"), QStringLiteral("--"));
            table.SetFieldByName(QStringLiteral("Wage"), employee.wage);
            table.SetFieldByName(QStringLiteral("OWage"), employee.overtimeWage);
            table.SetFieldByName(QStringLiteral("Data"), employee.data);
            table.SetFieldByName(QStringLiteral("VacSic"), employee.vacSic);
            table.Post();
            employees.push_back(std::move(employee));
        }
        transaction.Commit();
    }

    benchmark::Initialize(&argc, argv);
    kestrum::bench::RecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    kestrum::bench::printRatio(reporter, "BM_DetailedPayrollWalk", "BM_SplitCardLines", 5.0);
    const double report = reporter.time("BM_DetailedPayrollReport");
    const double scan = reporter.time("BM_SplitCardLines");
    if (report > 0 && scan > 0)
        std::printf("BM_DetailedPayrollReport / BM_SplitCardLines = %.2f (the whole report, for comparison)\n",
                    report / scan);
    return 0;
}
