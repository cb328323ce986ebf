#pragma once

#include "platform/fielddef.h"
#include "platform/installer.h"
#include "platform/table.h"

#include <QString>
#include <benchmark/benchmark.h>
#include <map>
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

// The floor's timed loop: each run commits one employee's card, grown by one punch line, in turn.
inline void RunBareUpdates(::benchmark::State& state, const QString& path, int employees, int cardBytes)
{
    BareUpdate floor(path);
    std::vector<QByteArray> cards(employees, makeCard(cardBytes).toUtf8());
    int i = 0;
    for (auto _ : state) {
        const int employee = (i * 7) % employees;
        state.PauseTiming(); // each update writes a card it has not seen; making it is not the update's work
        cards[employee] += "i080012142026\r\n";
        state.ResumeTiming();
        floor.run(cards[employee], 1 + employee);
        ++i;
    }
}

// Several timed runs of a benchmark; main compares their medians.
inline void Repeated(::benchmark::internal::Benchmark* b)
{
    b->Unit(::benchmark::kMillisecond)->MinTime(0.5)->Repetitions(7)->ReportAggregatesOnly(true);
}

// Collects the mean real time of each benchmark so main can print the ratios.
class RecordingReporter : public ::benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        // The median of the repetitions: this machine's disk and page faults are noisy.
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                times[run.run_name.str()] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration && !times.count(run.run_name.str()))
                times[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // The time of the benchmark with this name and any arguments after it ("BM_Punch/10" is not "BM_Punch/1000").
    double time(const std::string& name) const
    {
        for (const auto& [runName, t] : times)
            if (runName == name || runName.rfind(name + "/", 0) == 0)
                return t;
        return 0;
    }
    std::map<std::string, double> times;
};

inline void printRatio(const RecordingReporter& reporter, const std::string& measured, const std::string& floor,
                       double goal)
{
    const double m = reporter.time(measured);
    const double f = reporter.time(floor);
    if (m <= 0 || f <= 0)
        return;
    std::printf("%s / %s = %.2f (goal: at most %.2f) %s\n", measured.c_str(), floor.c_str(), m / f, goal,
                m / f <= goal ? "met" : "NOT MET");
}

} // namespace kestrum::bench
