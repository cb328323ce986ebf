// A restore and an archive killed at any step end, after the next start, as they were before or as they are
// after, never between, and leave no staged file behind.
#include "backupfixture.h"
#include "helperprocess.h"

using namespace kestrum;
using namespace kestrum::testing;

namespace {

class KilledJobs : public ::testing::Test, protected BackupInstallation {
protected:
    // The table file and the option files, to put back before each run.
    struct Saved {
        QByteArray table;
        std::array<QByteArray, 4> optionFiles;
    };

    QString tablePath() const { return install.employeesDir() + QStringLiteral("/trkddx.db"); }
    void reopen() { main.employees.Open(Table::OpenMode::Exclusive); }
    Saved close()
    {
        main.employees.Close();
        return {fileBytes(tablePath()), optionBytes()};
    }
    void putBack(const Saved& saved)
    {
        for (const char* suffix : {"-wal", "-shm"})
            QFile::remove(tablePath() + QLatin1String(suffix));
        putBytes(tablePath(), saved.table);
        writeOptionFiles(saved.optionFiles);
    }

    // Runs the job in a second process, stops it after `step` steps and kills it there.
    static void killAt(const QStringList& job, int step)
    {
        HelperProcess helper(QStringLiteral(KESTRUM_ADMIN_HELPER), job + QStringList{QString::number(step)});
        ASSERT_EQ(helper.firstLine, QStringLiteral("paused"));
        helper.killHard();
    }

    // What a stopped job may leave: hidden staged files and the restore's journal.
    QStringList leftovers() const
    {
        QStringList found;
        for (const QString& dir : {install.dir(), archiveDir()}) {
            for (const QString& name : QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
                if (name.startsWith(QLatin1Char('.')) || name == QLatin1String("restore.journal"))
                    found.append(name);
            }
        }
        return found;
    }
};

TEST_F(KilledJobs, ARestoreKilledAtAnyStepIsFinishedOrUndoneAtTheNextStart)
{
    addStaff();
    const Rows after = rows();
    const auto afterFiles = optionBytes();
    const QString file = install.root() + QStringLiteral("/staff.bck");
    putBytes(file, backupfile::Bytes(backup::Collect(main), main.employees.Fields()));
    add(QStringLiteral("Di  Ross"), QStringLiteral("3456"), QStringLiteral("i090003072005\r\n"));
    writeOptionFiles({"0\r\n0\r\nnew\r\n", "alcked=1\r\n", "name=Other\r\n", "Sales\r\n"});
    const Rows before = rows();
    const auto beforeFiles = optionBytes();
    const Saved saved = close();

    // Four option files staged, three records, the journal, the commit, four option files in place.
    const int committedAt = 4 + 3 + 2;
    for (int step = 1; step <= committedAt + 4; ++step) {
        SCOPED_TRACE(step);
        putBack(saved);
        killAt({QStringLiteral("restore"), install.dir(), file, adminPassword}, step);
        backup::FinishInterrupted(main);
        EXPECT_EQ(leftovers(), QStringList());
        reopen();
        EXPECT_EQ(rows(), step < committedAt ? before : after);
        EXPECT_EQ(optionBytes(), step < committedAt ? beforeFiles : afterFiles);
        main.employees.Close();
    }
}

TEST_F(KilledJobs, AnArchiveKilledAtAnyStepIsWholeOrUndoneAndThenFinishes)
{
    addStaff();
    const Rows before = rows();
    const Saved saved = close();
    reopen();
    const QString path = backup::Archive(main, QStringLiteral("01012004"));
    const QByteArray archive = fileBytes(path);
    const Rows after = rows();
    main.employees.Close();

    // Three records read, the archive staged, the archive in place, one record changed, the commit.
    const int committedAt = 3 + 2 + 1 + 1;
    for (int step = 1; step <= committedAt; ++step) {
        SCOPED_TRACE(step);
        putBack(saved);
        QDir(archiveDir()).removeRecursively();
        killAt({QStringLiteral("archive"), install.dir(), QStringLiteral("01012004")}, step);
        backup::FinishInterrupted(main);
        EXPECT_EQ(leftovers(), QStringList());
        reopen();
        EXPECT_EQ(rows(), step < committedAt ? before : after);

        // The archive is still due at the next start, and then ends as a run that was not stopped.
        EXPECT_EQ(backup::Archive(main, QStringLiteral("01012004")), path);
        EXPECT_EQ(rows(), after);
        EXPECT_EQ(fileBytes(path), archive);
        EXPECT_EQ(archiveFiles(), QStringList{QStringLiteral("01012004_03312004.bck")});
        main.employees.Close();
    }
}

} // namespace
