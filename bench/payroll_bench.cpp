// The detailed payroll walk over 200 employees for 45 days, each card holding ten years of punches, against a
// plain scan that only splits the same card texts into lines. Goal: at most 3 times that scan. The whole
// detailed report (look-ups in a real employee table, the page written to disk) is set against the same scan for
// comparison. Each ratio from the two timed in turn.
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

double WalkSample(int count)
{
    return kestrum::bench::TimeEach(count, [] {
        PayrollWalk walk(options());
        int total = 0;
        for (const PayrollEmployee& employee : employees) {
            RowSink sink;
            total += walk.Run(employee, sink).summary.total;
        }
        benchmark::DoNotOptimize(total);
    });
}

double SplitSample(int count)
{
    return kestrum::bench::TimeEach(count, [] {
        qsizetype lines = 0;
        for (const PayrollEmployee& employee : employees)
            lines += employee.data.split(QStringLiteral("\r\n")).size();
        benchmark::DoNotOptimize(lines);
    });
}

// The whole detailed report on the employee table, its page written to the installation's folder.
class DetailedReport {
public:
    DetailedReport() : table_(workDir->path() + QStringLiteral("/Employees/trkddx.db"))
    {
        table_.Open(Table::OpenMode::Exclusive);
        for (const PayrollEmployee& employee : employees)
            request_.entries.append({employee.listName, {}, -1});
        request_.range = options().range;
        request_.breakOn = true;
        request_.breakText = QStringLiteral("30");
        request_.grossPay = true;
    }
    double sample(int count)
    {
        ReportContext context{table_,
                              QStringLiteral("Acme"),
                              workDir->path() + QStringLiteral("/Employees"),
                              QStringLiteral("8"),
                              options().settings,
                              {}};
        return kestrum::bench::TimeEach(count, [&] {
            if (!GeneratePayrollReport(request_, context))
                throw std::runtime_error("the report stopped");
        });
    }

private:
    RecordingShell shell_; // the finished page is not opened in a browser
    Table table_;
    ReportRequest request_;
};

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

    using namespace kestrum::bench;
    if (Selected("BM_DetailedPayrollWalk")) {
        const PairedTimes times = RunPaired(WalkSample, SplitSample);
        PrintGoal("detailed payroll walk / line split of the same cards", TimeRatios(times), Bound::AtMost, 3.0,
                  "walk " + Millis(times.caseMs) + ", split " + Millis(times.baselineMs));
    }
    if (Selected("BM_DetailedPayrollReport")) {
        DetailedReport report;
        const PairedTimes times = RunPaired([&](int n) { return report.sample(n); }, SplitSample);
        PrintRatio("whole detailed report / line split of the same cards", TimeRatios(times),
                   "report " + Millis(times.caseMs) + ", split " + Millis(times.baselineMs));
    }
    return 0;
}
