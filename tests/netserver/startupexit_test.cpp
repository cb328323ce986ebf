#include "deskprocess.h"
#include "testclient.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

using kestrum::testing::TempInstallation;

// A start-up that refuses to start ends KestrumDesk with a failure status, also when the end of the session
// closes its message: a service manager or a script must see that the clock is not running.
TEST(StartupExit, EveryRefusalEndsWithAFailureStatus)
{
    struct Case {
        const char* name;
        std::function<void(const TempInstallation&)> spoil;
    };
    const Case cases[] = {
        {"no installation registered", [](const TempInstallation& i) { QFile::remove(i.registryPath()); }},
        {"the option file missing", [](const TempInstallation& i) { QFile::remove(i.path("opt32.dll")); }},
        {"a port that is not a number",
         [](const TempInstallation& i) {
             QStringList lines = *kestrum::textfile::readLines(i.path("opt32.dll"));
             lines[11] = QStringLiteral("x");
             kestrum::textfile::writeLines(i.path("opt32.dll"), lines);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempInstallation install;
        c.spoil(install);
        const QString runtime = install.root() + QStringLiteral("/runtime");

        QProcess desk;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        desk.setProcessEnvironment(environment);
        desk.setProcessChannelMode(QProcess::ForwardedChannels);
        desk.start(kestrum::testing::binDir() + QStringLiteral("/KestrumDesk"), {});
        ASSERT_TRUE(desk.waitForStarted());
        // Its instance lock is taken after it listens for the end of the session and before it looks at the
        // installation, so from then on the signal closes the refusal's message the ordinary way.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                return desk.state() == QProcess::NotRunning ||
                       !QDir(runtime).entryList(QDir::Files | QDir::Hidden).isEmpty();
            },
            120'000));
        desk.terminate();
        ASSERT_TRUE(desk.state() == QProcess::NotRunning || desk.waitForFinished(120'000));
        EXPECT_EQ(desk.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(desk.exitCode(), 1);
    }
}

} // namespace
