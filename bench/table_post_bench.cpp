// A Post that rewrites a 150 KB time card in a 1,000-employee table, against the bare durable UPDATE, the two
// timed in turn.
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

// Each run locates one employee and posts his card, grown by one punch line.
class PostTimeCard {
public:
    PostTimeCard() : table_(tablePath()), cards_(kEmployees, kestrum::bench::makeCard(kCardBytes))
    {
        table_.Open(kestrum::Table::OpenMode::Exclusive);
    }
    double sample(int count)
    {
        // Each post writes a card it has not seen; making the cards is not the post's work.
        std::vector<int> employees(count);
        for (int& employee : employees) {
            employee = (next_++ * 7) % kEmployees;
            cards_[employee] += QStringLiteral("i080012142026\r\n");
        }
        int k = 0;
        return kestrum::bench::TimeEach(count, [&] {
            const int employee = employees[k++];
            table_.Locate(QStringLiteral("Passcode"), QStringLiteral("%1").arg(1000 + employee));
            table_.Edit();
            table_.SetFieldByName(QStringLiteral("Data"), cards_[employee]);
            table_.Post();
        });
    }

private:
    kestrum::Table table_;
    std::vector<QString> cards_;
    int next_ = 0;
};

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

    using namespace kestrum::bench;
    if (Selected("BM_PostTimeCard")) {
        PostTimeCard post;
        BareUpdates commit(floorPath(), kEmployees, kCardBytes);
        const PairedTimes times =
            RunPaired([&](int n) { return post.sample(n); }, [&](int n) { return commit.sample(n); });
        PrintGoal("Post of a 150 KB card / bare durable commit of the same bytes", TimeRatios(times), Bound::AtMost,
                  1.5, "Post " + Millis(times.caseMs) + ", bare commit " + Millis(times.baselineMs));
    }
    return 0;
}
