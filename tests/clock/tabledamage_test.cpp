#include "filesnapshot.h"
#include "platform/table.h"
#include "startedform.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

using namespace kestrum;
using kestrum::testing::fileBytes;

namespace {

struct Damage {
    const char* name;
    std::function<void(QFile&)> apply;
    const char* fault; // the refusal's reason; %1 stands for the file's length before the damage
};

class LongCards : public kestrum::testing::StartedForm {
protected:
    // Employees with long cards, so the file holds pages well past its first few.
    void fillTable()
    {
        Table table(tablePath());
        table.Open(Table::OpenMode::Exclusive);
        Table::Transaction transaction(table);
        for (int i = 0; i < 40; ++i) {
            table.Append();
            table.SetFieldByName(QStringLiteral("Name"), QStringLiteral("Employee %1").arg(i));
            table.SetFieldByName(QStringLiteral("Passcode"), QString::number(5000 + i));
            table.SetFieldByName(QStringLiteral("Data"),
                                 QStringLiteral("i080012132026\r\no170012132026\r\n").repeated(60));
            table.Post();
        }
        transaction.Commit();
    }
};

// The employee table damaged while the clock runs, as a failing disk or another program would: punches after the
// damage are refused with the database error, and the write-ahead log, the only copy of the punches taken
// before, is kept beside the damaged file instead of being copied into it at the shut-down.
class TableDamage : public LongCards, public ::testing::WithParamInterface<Damage> {};

TEST_P(TableDamage, NoPunchIsAcknowledgedAfterTheDamageAndTheLogKeepsEveryOneBefore)
{
    fillTable();
    start({{"Ann Lee", "1234", "", ""}, {"Bob Ray", "2345", "", ""}});
    punch("1234");
    punch("2345");
    clock.setNow(QDateTime(QDate(2026, 12, 14), QTime(17, 30)));
    punch("1234");
    ASSERT_EQ(prompter.messages(), QStringList()) << "the punches before the damage are acknowledged";
    const QByteArray beforeDamage = fileBytes(tablePath());
    ASSERT_GT(beforeDamage.size(), 6 * 4096);

    {
        QFile file(tablePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        GetParam().apply(file);
    }
    const QByteArray damaged = fileBytes(tablePath());
    clock.setNow(QDateTime(QDate(2026, 12, 14), QTime(18, 0)));
    punch("2345");
    ASSERT_EQ(prompter.messages().size(), 1);
    const QString wal = tablePath() + QStringLiteral("-wal");
    QString fault = QLatin1String(GetParam().fault);
    fault.replace(QStringLiteral("%1"), QString::number(beforeDamage.size()));
    EXPECT_EQ(prompter.messages()[0], tablePath() + QStringLiteral(": the table file is no longer as Kestrum left it: ") +
                                          fault +
                                          QStringLiteral(". Nothing was written. The changes not yet in the file are "
                                                         "kept in ") +
                                          wal + QStringLiteral(" for recovery."));

    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.employees.Active());
    EXPECT_EQ(fileBytes(tablePath()), damaged) << "nothing was copied into the damaged file";
    ASSERT_GT(QFileInfo(wal).size(), 0);

    // The file as it was before the damage and the log kept beside it hold every acknowledged punch, and
    // nothing of the refused one.
    QTemporaryDir recovery;
    const QString copy = recovery.filePath(QStringLiteral("trkddx.db"));
    kestrum::testing::putBytes(copy, beforeDamage);
    ASSERT_TRUE(QFile::copy(wal, copy + QStringLiteral("-wal")));
    Table recovered(copy);
    recovered.Open(Table::OpenMode::Exclusive);
    ASSERT_TRUE(recovered.Locate(QStringLiteral("Passcode"), QStringLiteral("1234"), Table::Match::Exact));
    EXPECT_EQ(recovered.FieldByName(QStringLiteral("Data")), QStringLiteral("i170412142026\r\no173012142026\r\n"));
    ASSERT_TRUE(recovered.Locate(QStringLiteral("Passcode"), QStringLiteral("2345"), Table::Match::Exact));
    EXPECT_EQ(recovered.FieldByName(QStringLiteral("Data")), QStringLiteral("i170412142026\r\n"));
    EXPECT_EQ(recovered.FieldByName(QStringLiteral("InOut")), QStringLiteral("i170412142026"));
    EXPECT_EQ(recovered.RecordCount(), 42);
}

INSTANTIATE_TEST_SUITE_P(
    WhileTheClockRuns, TableDamage,
    ::testing::Values(Damage{"CutToNothing", [](QFile& file) { file.resize(0); }, "it is empty"},
                      Damage{"CutTo8KB", [](QFile& file) { file.resize(8192); },
                             "it is 8192 bytes long, shorter than the %1 bytes of its pages"},
                      Damage{"HeaderZeroed", [](QFile& file) { file.write(QByteArray(100, '\0')); },
                             "its header is damaged"},
                      Damage{"MiddlePagesOverwritten",
                             [](QFile& file) {
                                 file.seek(4096);
                                 file.write(QByteArray(4 * 4096, '\xA5'));
                             },
                             "another program has written to it"}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

} // namespace

namespace {

using TableDamageAtNextStart = LongCards;

// Starts the clock on the installation, does what the test asks with it and shuts it down again.
QStringList runClock(ScriptedPrompter& prompter, const std::function<void(ClockWindow&)>& use)
{
    prompter.clear();
    splashForm = new SplashForm;
    ClockWindow clock;
    clock.SetStartupPause([](int) {});
    clock.show();
    if (clock.StartupDone())
        use(clock);
    clock.close();
    return prompter.messages();
}

// Pages overwritten in the middle of the file leave its header and length as they were: the next start finds the
// damage only when the engine reads those pages, and must say then where the last punches are kept.
TEST_F(TableDamageAtNextStart, TheMessageNamesTheKeptLog)
{
    fillTable();
    const QString wal = tablePath() + QStringLiteral("-wal");
    const QStringList firstRun = runClock(prompter, [&](ClockWindow& clock) {
        QTest::keyClicks(clock.passcodeEdit, QStringLiteral("5001"));
        QTest::keyClick(clock.passcodeEdit, Qt::Key_Return);
        QFile file(tablePath());
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.seek(4096);
        file.write(QByteArray(4 * 4096, '\xA5'));
    });
    ASSERT_EQ(firstRun, QStringList());
    ASSERT_GT(QFileInfo(wal).size(), 0);
    const QByteArray damaged = fileBytes(tablePath());
    const QByteArray log = fileBytes(wal);

    const QStringList shown = runClock(prompter, [](ClockWindow&) {});
    ASSERT_FALSE(shown.isEmpty());
    EXPECT_TRUE(shown[0].startsWith(tablePath() + QStringLiteral(": "))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].endsWith(QStringLiteral("The changes not yet in the file are kept in ") + wal +
                                  QStringLiteral(" for recovery.")))
        << shown[0].toStdString();
    EXPECT_EQ(fileBytes(tablePath()), damaged);
    EXPECT_EQ(fileBytes(wal), log) << "the log stays as the last run left it";
}

} // namespace
