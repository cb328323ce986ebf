#include "clock/punch.h"
#include "faultvfs.h"
#include "filesnapshot.h"
#include "platform/error.h"
#include "platform/table.h"
#include "qtprint.h"
#include "tempinstallation.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace kestrum;
using kestrum::testing::FaultVfs;
using kestrum::testing::fileBytes;
using kestrum::testing::putBytes;

namespace {

const QDateTime punchTime(QDate(2026, 12, 14), QTime(17, 4));

// The employee table of a real installation, with enough employees and long enough cards that a punch reads
// and writes several pages. Each run starts again from the same bytes.
class PunchFaults : public ::testing::Test {
protected:
    void SetUp() override
    {
        Table table(path);
        table.Open(Table::OpenMode::Exclusive);
        Table::Transaction transaction(table);
        for (int i = 0; i < 80; ++i) {
            table.Append();
            table.SetFieldByName(QStringLiteral("Name"), QStringLiteral("Employee %1").arg(i));
            table.SetFieldByName(QStringLiteral("Passcode"), QString::number(1000 + i));
            table.SetFieldByName(QStringLiteral("InOut"), QStringLiteral("o170012132026"));
            table.SetFieldByName(QStringLiteral("Data"),
                                 QStringLiteral("i080012132026\r\no170012132026\r\n").repeated(100));
            table.Post();
        }
        transaction.Commit();
        table.Close();
        pristine = fileBytes(path);
    }

    void restore()
    {
        QFile::remove(path + QStringLiteral("-wal"));
        QFile::remove(path + QStringLiteral("-shm"));
        putBytes(path, pristine);
    }

    // The card and InOut of one employee, read with no fault.
    QString record(const QString& passcode)
    {
        Table table(path);
        table.Open(Table::OpenMode::Exclusive);
        if (!table.Locate(QStringLiteral("Passcode"), passcode, Table::Match::Exact))
            return QStringLiteral("<not found>");
        return table.FieldByName(QStringLiteral("Data")) + QLatin1Char('|') +
               table.FieldByName(QStringLiteral("InOut"));
    }

    kestrum::testing::TempInstallation install;
    const QString path = install.employeesDir() + QStringLiteral("/trkddx.db");
    QByteArray pristine;
};

// Each read, write or sync of a punch fails in turn, once. The punch then says so and leaves the card as it
// was; otherwise it is written whole.
TEST_F(PunchFaults, AFailedReadWriteOrSyncLeavesTheCardAsItWasAndSaysSo)
{
    const QString passcode = QStringLiteral("1057");
    const QString before = record(passcode);
    const QString card = before.section(QLatin1Char('|'), 0, 0);
    const QString after = card + QStringLiteral("i170412142026\r\n|i170412142026");
    const struct {
        const char* name;
        FaultVfs::Op op;
    } cases[] = {{"read", FaultVfs::Op::Read}, {"write", FaultVfs::Op::Write}, {"sync", FaultVfs::Op::Sync}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int errors = 0;
        for (int n = 1;; ++n) {
            ASSERT_LT(n, 500) << "the calls never ended";
            restore();
            bool fired = false;
            std::optional<PunchOutcome> outcome;
            {
                FaultVfs vfs;
                Table table(path);
                table.Open(Table::OpenMode::Exclusive);
                vfs.failNth(c.op, n);
                try {
                    outcome = Punch(table, passcode, punchTime);
                } catch (const TableError& e) {
                    ++errors;
                    EXPECT_TRUE(e.message().startsWith(path + QStringLiteral(": "))) << e.what();
                }
                fired = vfs.fired();
                vfs.disarm();
                EXPECT_EQ(vfs.mappedReads(), 0);
                EXPECT_EQ(table.GetState(), Table::State::Browse);
            }
            if (outcome) {
                EXPECT_TRUE(outcome->found) << n;
                EXPECT_EQ(record(passcode), after) << n;
            } else {
                EXPECT_TRUE(fired) << n;
                EXPECT_EQ(record(passcode), before) << n;
                if (c.op == FaultVfs::Op::Read) {
                    EXPECT_EQ(fileBytes(path), pristine) << n;
                }
            }
            if (!fired)
                break;
        }
        EXPECT_GT(errors, 0) << "no call was failed";
    }
}

// Another program cuts the table short while the clock has it open: punches and the list of employees clocked
// in report the damage instead of taking the employees for unknown or out, and nothing is written.
TEST_F(PunchFaults, ATableCutShortWhileOpenIsAnErrorNotAnUnknownPasscode)
{
    const QString damaged = path + QStringLiteral(": database disk image is malformed");
    for (const qint64 size : {qint64(0), qint64(4096), qint64(pristine.size() / 2)}) {
        SCOPED_TRACE(size);
        restore();
        Table table(path);
        table.Open(Table::OpenMode::Exclusive);
        const QStringList cut{QStringLiteral("-s"), QString::number(size), path};
        ASSERT_EQ(QProcess::execute(QStringLiteral("truncate"), cut), 0);
        const std::pair<const char*, std::function<void()>> reads[] = {
            {"first employee", [&] { Punch(table, QStringLiteral("1000"), punchTime); }},
            {"last employee", [&] { Punch(table, QStringLiteral("1079"), punchTime); }},
            {"clocked-in list", [&] { ClockedInLines(table); }},
        };
        for (const auto& [name, read] : reads) {
            try {
                read();
                ADD_FAILURE() << name << ": no error";
            } catch (const TableError& e) {
                EXPECT_EQ(e.message(), damaged) << name;
            }
        }
        table.Close();
        EXPECT_EQ(QFileInfo(path).size(), size);
    }
}

} // namespace
