/*
 * Checks DesktopLockSetting::ForFileIn and IsAdminPassword. ForFileIn finds the installation from
 * a report table's path, in an Employees folder in any case, and reads the alcked key of opt64.dll
 * into a State. IsAdminPassword checks typed text against the hash written as the third line of
 * opt32.dll.
 */
#include "platform/adminpassword.h"
#include "platform/desktoplocksetting.h"
#include "platform/error.h"
#include "platform/textfile.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kestrum;

namespace {

using State = DesktopLockSetting::State;

// A program that shares no memory with the clock reads the lock of the installation a report table belongs to.
TEST(DesktopLockSetting, IsReadFromTheInstallationTheTableBelongsTo)
{
    // Either option file alone marks an installation. A missing opt64.dll reads as Off, while one
    // that cannot be read gives Unknown with a reason.
    struct Case {
        const char* name;
        const char* folder;  // the table's folder under the installation
        const char* opt32;   // nullptr: no file
        const char* opt64;   // nullptr: no file; "/": a folder in its place
        State state;
    } cases[] = {
        {"outside an Employees folder", "Reports", "", "alcked=1", State::NoInstallation},
        {"without option files", "Employees", nullptr, nullptr, State::NoInstallation},
        {"before the clock first wrote opt64.dll", "Employees", "", nullptr, State::Off},
        {"lock off", "Employees", "", "hdpscd=1\r\nalcked=0\r\n", State::Off},
        {"lock on, key in any case", "employees", "", "hdpscd=1\r\nALCKED=1\r\n", State::On},
        {"only opt64.dll left", "Employees", nullptr, "alcked=1", State::On},
        {"opt64.dll cannot be read", "Employees", "", "/", State::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir installation;
        QDir(installation.path()).mkdir(QLatin1String(c.folder));
        if (c.opt32)
            textfile::writeBytes(installation.filePath(QStringLiteral("opt32.dll")), c.opt32);
        if (c.opt64 && QByteArray(c.opt64) == "/")
            QDir(installation.path()).mkdir(QStringLiteral("opt64.dll"));
        else if (c.opt64)
            textfile::writeBytes(installation.filePath(QStringLiteral("opt64.dll")), c.opt64);
        // Only the table's path is passed; the table file is never created.
        const DesktopLockSetting setting = DesktopLockSetting::ForFileIn(
            installation.filePath(QLatin1String(c.folder) + QStringLiteral("/reportData.DB")));
        EXPECT_EQ(setting.state, c.state);
        // Engaged treats Unknown like On, so an unreadable setting keeps the lock engaged.
        EXPECT_EQ(setting.Engaged(), c.state == State::On || c.state == State::Unknown);
        EXPECT_EQ(setting.reason.isEmpty(), c.state != State::Unknown);
        if (c.state != State::NoInstallation) {
            EXPECT_EQ(setting.installationDir, QDir(installation.path()).absolutePath());
        }
    }
}

TEST(DesktopLockSetting, ThePasswordIsCheckedAgainstTheOneStoredNow)
{
    QTemporaryDir installation;
    const QString opt32 = installation.filePath(QStringLiteral("opt32.dll"));
    // With no opt32.dll the check throws FileError rather than answering false.
    EXPECT_THROW(IsAdminPassword(installation.path(), QStringLiteral("Secret1")), FileError);
    textfile::writeLines(opt32, {QStringLiteral("0"), QString(),
                                 adminpassword::Hash(adminpassword::Fold(QStringLiteral("Secret1")), 1000)});
    EXPECT_TRUE(IsAdminPassword(installation.path(), QStringLiteral("secret-1")));
    EXPECT_FALSE(IsAdminPassword(installation.path(), QStringLiteral("Secret2")));
    EXPECT_FALSE(IsAdminPassword(installation.path(), QStringLiteral("--")));
    // After the file is rewritten with another hash, the earlier password fails, so the stored
    // hash is read again on each call.
    textfile::writeLines(opt32, {QStringLiteral("0"), QString(),
                                 adminpassword::Hash(adminpassword::Fold(QStringLiteral("Other9")), 1000)});
    EXPECT_FALSE(IsAdminPassword(installation.path(), QStringLiteral("Secret1")));
}

} // namespace
