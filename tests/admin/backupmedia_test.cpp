// A manual backup and the automatic archive on a stick: where every file shows execute bits, and on FAT through
// fusefat, where the file system keeps no permissions and makes no hard links.
#include "backupfixture.h"
#include "platform/filesystemcalls.h"
#include "removablemedia.h"

using namespace kestrum;
using namespace kestrum::testing;

namespace {

class BackupOnAStick : public ::testing::Test, protected BackupInstallation {
protected:
    backupfile::Contents parse(const QByteArray& bytes) const
    {
        const auto parsed = backupfile::Parse(bytes, main.employees.Fields());
        EXPECT_TRUE(parsed.contents) << parsed.error.toStdString();
        return parsed.contents.value_or(backupfile::Contents{});
    }

    // A backup written to the folder, and a second one over it where the driver is sound (fusefat hangs in a rename
    // over a file); then the archive taken into the folder as the installation's Archive folder.
    void backUpAndArchiveIn(const QString& folder, bool soundDriver)
    {
        addStaff();
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Archive")));
        const QString backup = folder + QStringLiteral("/m.bck");
        backup::WriteBackup(main, backup);
        EXPECT_EQ(parse(fileBytes(backup)).employees.size(), 3u);
        if (soundDriver) {
            add(QStringLiteral("Di  Egan"), QStringLiteral("3456"), QString());
            backup::WriteBackup(main, backup);
            EXPECT_EQ(parse(fileBytes(backup)).employees.size(), 4u);
        }

        ASSERT_TRUE(QDir(archiveDir()).removeRecursively());
        ASSERT_TRUE(QFile::link(folder + QStringLiteral("/Archive"), archiveDir()));
        const QString archive = backup::Archive(main, QStringLiteral("01012004"));
        EXPECT_EQ(archive, archiveDir() + QStringLiteral("/01012004_03312004.bck"));
        EXPECT_EQ(parse(fileBytes(archive)).employees.at(0).card,
                  (QStringList{"i080003302004", "o170003302004", "i220003312004"}));
        EXPECT_EQ(field(0, "Data"), QStringLiteral("o060004012004\r\ni080004022004\r\n"));
        // Nothing staged is left beside either.
        EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("m.bck")});
        EXPECT_EQ(QDir(folder + QStringLiteral("/Archive")).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("01012004_03312004.bck")});
    }
};

TEST_F(BackupOnAStick, BackupAndArchiveAreWrittenWhereTheFileSystemKeepsNoPermissions)
{
    filesystemcalls::ActAsFatForTests(true);
    const struct Back {
        ~Back() { filesystemcalls::ActAsFatForTests(false); }
    } back;
    backUpAndArchiveIn(install.root() + QStringLiteral("/stick"), true);
}

TEST_F(BackupOnAStick, BackupAndArchiveAreWrittenOnRealSticks)
{
    if (!InOwnMountNamespace(QStringLiteral("BackupOnAStick.BackupAndArchiveAreWrittenOnRealSticks")))
        return;
    QStringList notMounted;
    for (const Medium medium : AllMedia) {
        SCOPED_TRACE(NameOf(medium));
        const MountedMedium stick(medium);
        if (!stick.failure().isEmpty()) {
            notMounted << QStringLiteral("%1: %2").arg(QLatin1String(NameOf(medium)), stick.failure());
            continue;
        }
        // Each medium starts from the same records.
        main.employees.EmptyTable();
        backUpAndArchiveIn(stick.path(), medium != Medium::Fat);
        QFile::remove(archiveDir());
    }
    if (!notMounted.isEmpty())
        GTEST_SKIP() << "not mounted here: " << notMounted.join(QStringLiteral("; ")).toStdString();
}

} // namespace
