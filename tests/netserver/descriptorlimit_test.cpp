#include "deskprocess.h"
#include "testclient.h"
#include "platform/descriptorlimit.h"

#include <QDir>
#include <QThread>
#include <gtest/gtest.h>
#include <sys/resource.h>

using namespace kestrum;
using kestrum::testing::TestClient;

namespace {

// Sets soft and hard limit on open files in the child, as `prlimit --nofile=N:N` does.
std::function<void()> limitedTo(qint64 descriptors)
{
    return [descriptors] {
        const rlimit limit{rlim_t(descriptors), rlim_t(descriptors)};
        ::setrlimit(RLIMIT_NOFILE, &limit);
    };
}

// Waits, with a bound a loaded machine keeps, until the program has written `text` to its standard error or
// has ended; true when it wrote it. `written` collects what it wrote.
bool saysOnStandardError(QProcess& process, const QString& text, QByteArray& written)
{
    const QByteArray line = text.toLocal8Bit() + '\n';
    (void)QTest::qWaitFor(
        [&] {
            written += process.readAllStandardError();
            return written.contains(line) || process.state() == QProcess::NotRunning;
        },
        120'000);
    written += process.readAllStandardError();
    return written.contains(line);
}

QStringList entriesOf(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Allowed no more open files than it keeps for itself, KestrumDesk runs and listens but takes no client: it says
// why on its standard error and in its activity log, and closes every client at once.
TEST(DescriptorLimitProgram, BelowItsReserveItSaysItTakesNoClients)
{
    const qint64 reserve = DescriptorReserve(QThread::idealThreadCount());
    kestrum::testing::TempInstallation install;
    kestrum::testing::DeskProcess desk(install);
    desk.channels = QProcess::ForwardedOutputChannel;
    ASSERT_TRUE(desk.listen(limitedTo(reserve))) << "KestrumDesk did not listen";

    const QString said = QStringLiteral("The clock server takes no network clients: the limit of open files is %1; "
                                        "at least %2 are needed.")
                             .arg(reserve)
                             .arg(reserve + 1);
    QByteArray errors;
    EXPECT_TRUE(saysOnStandardError(desk.process, said, errors)) << errors.constData();
    const QStringList log = *textfile::readLines(install.path(QStringLiteral("admin.txt")));
    ASSERT_EQ(log.size(), 2) << log.join(u'|').toStdString();
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("Kestrum opened at: ")));
    EXPECT_EQ(log[1], said);

    TestClient client(desk.port);
    EXPECT_TRUE(client.waitForDisconnect());
    EXPECT_EQ(client.received, QByteArray()) << "closed without a greeting";
    EXPECT_EQ(desk.process.state(), QProcess::Running);
}

// Allowed fewer open files than it needs to run, KestrumDesk refuses before it writes its log or opens a table:
// the message names the limit and what it needs, on its standard error and, where the limit leaves room for
// one, in a message box that the end of the session closes; the exit status is 1.
TEST(DescriptorLimitProgram, BelowItsFloorItRefusesToStart)
{
    const qint64 floor = DescriptorFloor(QThread::idealThreadCount());
    struct Case {
        const char* name;
        qint64 limit;
        bool messageBox;
    };
    const Case cases[] = {
        {"too few even for a message box", 10, false},
        {"one short of the floor", floor - 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        kestrum::testing::TempInstallation install;
        const QStringList employeesBefore = entriesOf(install.employeesDir());
        const QStringList installationBefore = entriesOf(install.dir());

        QProcess desk;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        desk.setProcessEnvironment(environment);
        desk.setProcessChannelMode(QProcess::ForwardedOutputChannel);
        desk.setChildProcessModifier(limitedTo(c.limit));
        desk.start(kestrum::testing::binDir() + QStringLiteral("/KestrumDesk"), {});
        ASSERT_TRUE(desk.waitForStarted());

        const QString said = QStringLiteral("Kestrum cannot start: the limit of open files is %1; at least %2 are "
                                            "needed.")
                                 .arg(c.limit)
                                 .arg(floor);
        QByteArray errors;
        EXPECT_TRUE(saysOnStandardError(desk, said, errors)) << errors.constData();
        if (c.messageBox) {
            EXPECT_EQ(desk.state(), QProcess::Running) << "the message box waits";
            desk.terminate();
        }
        // It may have ended while its standard error was read, when waitForFinished would say false.
        EXPECT_TRUE(desk.state() == QProcess::NotRunning || desk.waitForFinished(120'000));
        EXPECT_EQ(desk.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(desk.exitCode(), 1);
        EXPECT_EQ(entriesOf(install.dir()), installationBefore) << "no activity log written";
        EXPECT_EQ(entriesOf(install.employeesDir()), employeesBefore) << "no table opened";
    }
}

} // namespace
