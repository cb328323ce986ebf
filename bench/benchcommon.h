#pragma once

#include "platform/fielddef.h"
#include "platform/installer.h"
#include "platform/table.h"

#include <QRegularExpression>
#include <QString>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace kestrum::bench {

// A time card of about the given size: one punch line a punch, in and out in turn, day after day.
inline QString makeCard(int bytes)
{
    QString card;
    int day = 0;
    while (card.size() < bytes) {
        const int month = 1 + (day / 28) % 12;
        const int dayOfMonth = 1 + day % 28;
        const int year = 2020 + day / 336;
        const QString date = QStringLiteral("%1%2%3")
                                 .arg(month, 2, 10, QLatin1Char('0'))
                                 .arg(dayOfMonth, 2, 10, QLatin1Char('0'))
                                 .arg(year);
        card += QStringLiteral("i0800") + date + QStringLiteral("\r\no1700") + date + QStringLiteral("\r\n");
        ++day;
    }
    return card;
}

// An employee table with the installer's layout holding `employees` records, each with a card of cardBytes.
inline void fillEmployeeTable(const QString& path, int employees, int cardBytes)
{
    const installer::TableLayout layout = installer::Tables().first();
    Table::Create(path, layout.fields, layout.indexed);
    Table table(path);
    table.Open(Table::OpenMode::Exclusive);
    const QString card = makeCard(cardBytes);
    Table::Transaction transaction(table);
    for (int i = 0; i < employees; ++i) {
        table.Append();
        table.SetFieldByName(QStringLiteral("Name"), QStringLiteral("Employee %1").arg(i));
        table.SetFieldByName(QStringLiteral("Passcode"), QStringLiteral("%1").arg(1000 + i, 4, 10, QLatin1Char('0')));
        table.SetFieldByName(QStringLiteral("InOut"),
                             i % 2 ? QStringLiteral("i080012142026") : QStringLiteral("o170012142026"));
        table.SetFieldByName(QStringLiteral("Data"), card);
        table.Post();
    }
    transaction.Commit();
}

// The floor every durable write is measured against: one bare UPDATE of the card, committed with one
// sync of the write-ahead log, on a raw connection to the same kind of file.
class BareUpdate {
public:
    explicit BareUpdate(const QString& path)
    {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            throw std::runtime_error("cannot open the floor table");
        sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr);
        sqlite3_prepare_v2(db_, "UPDATE data SET \"Data\" = ?1 WHERE rowid = ?2", -1, &update_, nullptr);
    }
    ~BareUpdate()
    {
        sqlite3_finalize(update_);
        sqlite3_close(db_);
    }
    void run(const QByteArray& card, qint64 rowId)
    {
        sqlite3_bind_text(update_, 1, card.constData(), static_cast<int>(card.size()), SQLITE_STATIC);
        sqlite3_bind_int64(update_, 2, rowId);
        if (sqlite3_step(update_) != SQLITE_DONE)
            throw std::runtime_error(sqlite3_errmsg(db_));
        sqlite3_reset(update_);
    }

private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* update_ = nullptr;
};

// Wall time of one of `count` runs of `work`, in milliseconds.
template <class Work> double TimeEach(int count, Work&& work)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < count; ++i)
        work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() / count;
}

// The floor's work in samples: each run commits one employee's card, grown by one punch line, in turn.
class BareUpdates {
public:
    BareUpdates(const QString& path, int employees, int cardBytes)
        : floor_(path), cards_(employees, makeCard(cardBytes).toUtf8())
    {}
    double sample(int count)
    {
        // Each update writes a card it has not seen; making the cards is not the update's work.
        std::vector<int> employees(count);
        for (int& employee : employees) {
            employee = (next_++ * 7) % static_cast<int>(cards_.size());
            cards_[employee] += "i080012142026\r\n";
        }
        int k = 0;
        return TimeEach(count, [&] {
            const int employee = employees[k++];
            floor_.run(cards_[employee], 1 + employee);
        });
    }

private:
    BareUpdate floor_;
    std::vector<QByteArray> cards_;
    int next_ = 0;
};

// Several timed runs of a benchmark that has no goal of its own.
inline void Repeated(::benchmark::internal::Benchmark* b)
{
    b->Unit(::benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7)->ReportAggregatesOnly(true);
}

// One sample: runs the work `count` times and returns the wall time of one run, in milliseconds.
using Sample = std::function<double(int count)>;

// Samples of a case and of its baseline, taken in turn: pair i is caseMs[i] and baselineMs[i].
struct PairedTimes {
    std::vector<double> caseMs;
    std::vector<double> baselineMs;
};

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The case and its baseline alternated, case, baseline, case, baseline..., so that each pair sees the same disk
// and the same load from whatever else runs on the machine; timed one after the other, they may not. A first,
// discarded sample of each sizes the samples to about sampleMs.
inline PairedTimes RunPaired(const Sample& runCase, const Sample& runBaseline, int pairs = 21, double sampleMs = 200)
{
    auto countFor = [sampleMs](const Sample& sample) {
        const double once = sample(1);
        return once >= sampleMs ? 1 : static_cast<int>(std::clamp(sampleMs / std::max(once, 1e-6), 1.0, 1e6));
    };
    const int caseCount = countFor(runCase);
    const int baselineCount = countFor(runBaseline);
    PairedTimes times;
    for (int i = 0; i < pairs; ++i) {
        times.caseMs.push_back(runCase(caseCount));
        times.baselineMs.push_back(runBaseline(baselineCount));
    }
    return times;
}

// Case time over baseline time, one a pair.
inline std::vector<double> TimeRatios(const PairedTimes& times)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < times.caseMs.size(); ++i)
        ratios.push_back(times.caseMs[i] / times.baselineMs[i]);
    return ratios;
}

// The case's rate over the baseline's rate (baseline time over case time), one a pair.
inline std::vector<double> RateRatios(const PairedTimes& times)
{
    std::vector<double> ratios;
    for (size_t i = 0; i < times.caseMs.size(); ++i)
        ratios.push_back(times.baselineMs[i] / times.caseMs[i]);
    return ratios;
}

// Whether --benchmark_filter selects this name, as it selects the registered benchmarks.
inline bool Selected(const std::string& name)
{
    std::string filter = ::benchmark::GetBenchmarkFilter();
    if (filter.empty() || filter == "all")
        return true;
    const bool negated = filter[0] == '-';
    if (negated)
        filter.erase(0, 1);
    return QRegularExpression(QString::fromStdString(filter)).match(QString::fromStdString(name)).hasMatch() != negated;
}

enum class Bound { AtMost, AtLeast };

// "21 pairs, middle half 1.15-1.30", then what was timed: how far the pair ratios spread around their median.
inline std::string Spread(const std::vector<double>& ratios, const std::string& detail)
{
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    char text[96];
    std::snprintf(text, sizeof text, "%zu pairs, middle half %.2f-%.2f", sorted.size(), sorted[sorted.size() / 4],
                  sorted[(sorted.size() * 3) / 4]);
    return text + (detail.empty() ? std::string() : " | " + detail);
}

// The summary line of one goal. It starts with "GOAL" so that a run's goals can be picked out of its output.
inline void PrintGoal(const std::string& name, const std::vector<double>& ratios, Bound bound, double goal,
                      const std::string& detail)
{
    if (ratios.empty())
        return;
    const double median = Median(ratios);
    const bool met = bound == Bound::AtMost ? median <= goal : median >= goal;
    std::printf("GOAL %s: goal %s %.2f, paired median %.2f: %s | %s\n", name.c_str(),
                bound == Bound::AtMost ? "at most" : "at least", goal, median, met ? "met" : "NOT MET",
                Spread(ratios, detail).c_str());
    std::fflush(stdout);
}

// A paired ratio shown for comparison, with no goal.
inline void PrintRatio(const std::string& name, const std::vector<double>& ratios, const std::string& detail)
{
    if (ratios.empty())
        return;
    std::printf("ratio %s: no goal, paired median %.2f | %s\n", name.c_str(), Median(ratios),
                Spread(ratios, detail).c_str());
    std::fflush(stdout);
}

// "4.10 ms": a median sample time for a summary line.
inline std::string Millis(const std::vector<double>& samples)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f ms", Median(samples));
    return text;
}

} // namespace kestrum::bench
