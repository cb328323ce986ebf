#include "platform/error.h"
#include "platform/installer.h"
#include "platform/instancelock.h"
#include "platform/registry.h"
#include "tempinstallation.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <gtest/gtest.h>

#include <csignal>

namespace {

QString sqlite(const QString& db, const QString& sql)
{
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {db, sql});
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
}

QByteArray treeDigest(const QString& dir)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files.append(it.next());
    files.sort();
    for (const QString& f : files) {
        QFile file(f);
        file.open(QIODevice::ReadOnly);
        hash.addData(f.toUtf8());
        hash.addData(file.readAll());
    }
    return hash.result();
}

TEST(Installer, LaysOutAFullInstallation)
{
    kestrum::testing::TempInstallation install;
    const QString employees = install.employeesDir();

    QFile opt32(install.path(QStringLiteral("opt32.dll")));
    ASSERT_TRUE(opt32.open(QIODevice::ReadOnly));
    EXPECT_EQ(opt32.readAll(), QByteArray("0\r\n0\r\n\r\n0\r\n1\r\n1\r\n1\r\n1\r\n0\r\n0\r\n0\r\n3243\r\n0\r\n0\r\n"));
    EXPECT_EQ(opt32.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
    EXPECT_TRUE(QFileInfo(install.path(QStringLiteral("Archive"))).isDir());
    EXPECT_EQ(QFileInfo(employees + QStringLiteral("/KestrumExport")).symLinkTarget(),
              kestrum::testing::binDir() + QStringLiteral("/KestrumExport"));
    EXPECT_TRUE(QFileInfo::exists(kestrum::installer::LauncherPath()));
    EXPECT_EQ(kestrum::Registry().ReadString(QStringLiteral("software\\KestrumDesk"), QStringLiteral("InstallPath")),
              install.dir());

    const char* cols = "SELECT group_concat(name || ':' || type, ',') FROM pragma_table_info('data')";
    EXPECT_EQ(sqlite(employees + QStringLiteral("/trkddx.db"), QLatin1String(cols)),
              QStringLiteral("Name:VARCHAR(60),Passcode:VARCHAR(10),Address:VARCHAR(60),City:VARCHAR(40),"
                             "State:VARCHAR(20),Zip:VARCHAR(10),Wage:VARCHAR(12),OWage:VARCHAR(12),"
                             "Title:VARCHAR(40),SSN:VARCHAR(11),Department:VARCHAR(40),Schedule:VARCHAR(70),"
                             "SchOn:VARCHAR(3),Vacation:VARCHAR(10),Sick:VARCHAR(10),InOut:VARCHAR(13),"
                             "Data:TEXT,VacSic:TEXT"));
    struct Case {
        const char* table;
        const char* columns;
    } reports[] = {
        {"reportData.DB", "Weekday,Date,Time,Action,Breaks,Notes,Hours"},
        {"reportDataS.DB", "Name,SSN,Vacation/Sick,Overtime,Regular,-,Total"},
        {"reportDataAB.DB", "Weekday,Date,Action,Scheduled Time,Actual Time,Notes,Hours"},
        {"reportDataVS.DB", "Weekday,Date,Type,Amount"},
        {"reportDataOT.DB", "Name,SSN,Overtime"},
    };
    for (const Case& c : reports) {
        const QString db = employees + QLatin1Char('/') + QLatin1String(c.table);
        EXPECT_EQ(sqlite(db, QStringLiteral("SELECT group_concat(name, ',') FROM pragma_table_info('data')")),
                  QLatin1String(c.columns))
            << c.table;
        EXPECT_EQ(sqlite(db, QStringLiteral("SELECT count(*) FROM data")), QStringLiteral("0"));
    }
}

TEST(Installer, RefusesToOverwriteAnInstallation)
{
    kestrum::testing::TempInstallation install;
    const QByteArray before = treeDigest(install.dir());
    try {
        kestrum::installer::Install({install.dir(), kestrum::testing::binDir()});
        ADD_FAILURE() << "installed twice";
    } catch (const kestrum::KestrumError& e) {
        EXPECT_EQ(e.message(),
                  QStringLiteral("%1 already holds a Kestrum installation; it was left as it is.").arg(install.dir()));
    }
    EXPECT_EQ(treeDigest(install.dir()), before);
}

TEST(InstanceLock, OneHolderAtATimeAndADeadHolderIsTakenOver)
{
    kestrum::testing::TempEnvironment env;
    QProcess other;
    other.start(kestrum::testing::helperPath(), {QStringLiteral("lock"), QStringLiteral("KestrumTest")});
    ASSERT_TRUE(other.waitForReadyRead(20000));
    ASSERT_EQ(other.readLine().trimmed(), QByteArray("locked"));

    kestrum::InstanceLock mine(QStringLiteral("KestrumTest"));
    EXPECT_FALSE(mine.tryLock());

    ::kill(static_cast<pid_t>(other.processId()), SIGKILL);
    other.waitForFinished(10000);
    EXPECT_TRUE(mine.tryLock());
}

} // namespace
