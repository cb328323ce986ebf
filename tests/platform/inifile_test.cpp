/*
 * Tests the profile-style IniFile in memory and through a file on disk. It also tests the
 * Registry, whose run key also writes and removes an autostart entry file. The registry test runs
 * inside a TempEnvironment so its store and the entry file are scratch copies.
 */
#include "platform/inifile.h"
#include "platform/registry.h"
#include "tempinstallation.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kestrum::IniFile;
using kestrum::Registry;

namespace {

TEST(IniFile, ProfileSemantics)
{
    // Lookups ignore the case of sections and keys. "Name = 0 " is trimmed to key Name with value
    // "0". "$FF" is not read as an integer, so ReadInteger returns the default 7. The comment and
    // the stray line are kept as text and are not listed as keys.
    IniFile ini = IniFile::fromText(QStringLiteral("; kept\r\n[Fields]\r\nVacation/Sick=1\r\nName = 0 \r\n"
                                                   "stray line\r\n\r\n[Colors]\r\nHead=$FF\r\n"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("fields"), QStringLiteral("VACATION/SICK")), QStringLiteral("1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Fields"), QStringLiteral("Name")), QStringLiteral("0"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("Fields"), QStringLiteral("Missing"), QStringLiteral("d")),
              QStringLiteral("d"));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Fields"), QStringLiteral("Name"), 7), 0);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("Colors"), QStringLiteral("Head"), 7), 7);
    EXPECT_EQ(ini.ReadSection(QStringLiteral("Fields")), (QStringList{"Vacation/Sick", "Name"}));

    // Rewriting a key spelled in a different case replaces its line in place, using the new
    // spelling "name". A new key goes after the section's last line, the stray one, ahead of the
    // blank line. A new section goes at the end, and deleting the only key leaves an empty
    // [Colors] header.
    ini.WriteString(QStringLiteral("FIELDS"), QStringLiteral("name"), QStringLiteral("1"));
    ini.WriteString(QStringLiteral("Fields"), QStringLiteral("Hours"), QStringLiteral("2"));
    ini.WriteString(QStringLiteral("New"), QStringLiteral("a b"), QStringLiteral("c"));
    ini.DeleteKey(QStringLiteral("Colors"), QStringLiteral("head"));
    EXPECT_EQ(ini.toText(), QStringLiteral("; kept\r\n[Fields]\r\nVacation/Sick=1\r\nname=1\r\nstray line\r\n"
                                           "Hours=2\r\n\r\n[Colors]\r\n[New]\r\na b=c\r\n"));
    ini.EraseSection(QStringLiteral("colors"));
    EXPECT_EQ(ini.ReadSections(), (QStringList{"Fields", "New"}));
}

TEST(IniFile, SavesAndLoadsAFile)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/export.cfg");
    {
        // The write reaches disk only through UpdateFile. The scope ends this object before a
        // fresh IniFile reads the file, with the lookup in different case.
        IniFile ini(path);
        ini.WriteString(QStringLiteral("Export"), QStringLiteral("Vacation/Sick"), QStringLiteral("yes"));
        ini.UpdateFile();
    }
    EXPECT_EQ(IniFile(path).ReadString(QStringLiteral("export"), QStringLiteral("vacation/sick")),
              QStringLiteral("yes"));
}

TEST(Registry, KeysIgnoreCaseAndBackslashesAndTheRunValueMakesAnAutostartEntry)
{
    kestrum::testing::TempEnvironment env;
    // Leading and trailing backslashes and the case of keys and value names are all ignored, so
    // every spelling here names the same value.
    Registry().WriteString(QStringLiteral("\\software\\KestrumDesk"), QStringLiteral("InstallPath"),
                           QStringLiteral("/opt/k"));
    Registry registry;
    EXPECT_TRUE(registry.KeyExists(QStringLiteral("SOFTWARE\\kestrumdesk\\")));
    EXPECT_EQ(registry.ReadString(QStringLiteral("software\\KestrumDesk"), QStringLiteral("installpath")),
              QStringLiteral("/opt/k"));
    EXPECT_FALSE(registry.KeyExists(QLatin1String(Registry::RunKey)));

    // The entry's Exec line quotes the program path, which contains a space, and the argument
    // separately. The registry still returns the original command string.
    registry.WriteString(QStringLiteral("\\Software\\Microsoft\\Windows\\CurrentVersion\\Run"),
                         QStringLiteral("Kestrum"), QStringLiteral("/opt/my apps/KestrumDesk autorun"));
    QFile entry(Registry::autostartEntryPath());
    ASSERT_TRUE(entry.open(QIODevice::ReadOnly));
    EXPECT_TRUE(entry.readAll().contains("\nExec=\"/opt/my apps/KestrumDesk\" \"autorun\"\n"));
    entry.close();
    EXPECT_EQ(Registry().ReadString(QLatin1String(Registry::RunKey), QStringLiteral("Kestrum")),
              QStringLiteral("/opt/my apps/KestrumDesk autorun"));

    // Deleting the run value removes the autostart file as well as the value.
    registry.DeleteValue(QLatin1String(Registry::RunKey), QStringLiteral("Kestrum"));
    EXPECT_FALSE(QFile::exists(Registry::autostartEntryPath()));
    EXPECT_FALSE(Registry().ValueExists(QLatin1String(Registry::RunKey), QStringLiteral("Kestrum")));
}

} // namespace
