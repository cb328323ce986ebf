// A restore and an archive killed in the middle leave the data as it was before or as it is after, never
// between.
#include "backupfixture.h"
#include "helperprocess.h"

using namespace kestrum;
using namespace kestrum::testing;

namespace {

class KilledJobs : public ::testing::Test, protected BackupInstallation {
protected:
    void reopen() { main.Table1.Open(Table::OpenMode::Exclusive); }
};

TEST_F(KilledJobs, ARestoreKilledMidwayChangesNothing)
{
    addStaff();
    const Rows backedUp = rows();
    const auto backedUpFiles = optionBytes();
    const QString file = install.root() + QStringLiteral("/staff.bck");
    putBytes(file, backupfile::Bytes(backup::Collect(main)));
    add(QStringLiteral("Di  Ross"), QStringLiteral("3456"), QStringLiteral("i090003072005\r\n"));
    writeOptionFiles({"0\r\n0\r\nnew\r\n", "alcked=1\r\n", "name=Other\r\n", "Sales\r\n"});
    const Rows before = rows();
    const auto beforeFiles = optionBytes();
    main.Table1.Close();

    {
        // Step 6: the option files are staged and two of the three employees are in, uncommitted.
        HelperProcess restore(QStringLiteral(KESTRUM_ADMIN_HELPER),
                              {QStringLiteral("restore"), install.dir(), file, QStringLiteral("6")});
        ASSERT_EQ(restore.firstLine, QStringLiteral("paused"));
        restore.killHard();
    }
    reopen();
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(optionBytes(), beforeFiles);
    main.Table1.Close();

    {
        HelperProcess restore(QStringLiteral(KESTRUM_ADMIN_HELPER),
                              {QStringLiteral("restore"), install.dir(), file, QStringLiteral("0")});
        ASSERT_EQ(restore.firstLine, QStringLiteral("done"));
    }
    reopen();
    EXPECT_EQ(rows(), backedUp);
    EXPECT_EQ(optionBytes(), backedUpFiles);
}

TEST_F(KilledJobs, AnArchiveKilledMidwayChangesNoRecordAndCanRunAgain)
{
    addStaff();
    const Rows before = rows();
    main.Table1.Close();

    // Step 4: the three employees are read, the archive is written and the first record's lines are out,
    // uncommitted.
    {
        HelperProcess archive(QStringLiteral(KESTRUM_ADMIN_HELPER), {QStringLiteral("archive"), install.dir(),
                                                                     QStringLiteral("01012004"), QStringLiteral("4")});
        ASSERT_EQ(archive.firstLine, QStringLiteral("paused"));
        archive.killHard();
    }
    reopen();
    EXPECT_EQ(rows(), before);
    const QString path = archiveDir() + QStringLiteral("/01012004_03312004.bck");
    const QByteArray written = fileBytes(path);
    ASSERT_TRUE(written.contains("i220003312004")) << "the archive was written before the records changed";

    // The archive the stopped run left is exactly the one to write, so the next run goes on with it.
    EXPECT_EQ(backup::Archive(main, QStringLiteral("01012004")), path);
    EXPECT_EQ(fileBytes(path), written);
    EXPECT_EQ(field(0, "Data"), QStringLiteral("o060004012004\r\ni080004022004\r\n"));
    EXPECT_EQ(archiveFiles(), QStringList{QStringLiteral("01012004_03312004.bck")});
}

} // namespace
