#pragma once

#include "listenport.h"
#include "platform/textfile.h"
#include "tempinstallation.h"

#include <QProcess>
#include <QTcpSocket>
#include <QTest>
#include <functional>

namespace kestrum::testing {

// KestrumDesk itself as a child process on a temporary installation: no first-run form, no getting-started
// screen. The program takes its port from its options, so it is given one to try; when another program holds it,
// the program is started again on another.
class DeskProcess {
public:
    static constexpr int WaitMs = 30'000; // the machine may be loaded: generous

    explicit DeskProcess(const TempInstallation& install) : opt32_(install.path(QStringLiteral("opt32.dll"))) {}
    ~DeskProcess() { stop(); }

    // Starts the program and waits until its server greets a client. `childSetup` runs in the child just
    // before the program (a resource limit, for one).
    bool start(const std::function<void()>& childSetup = {}) { return listen(childSetup) && greets(); }

    // Starts the program and waits until it listens on its port.
    bool listen(const std::function<void()>& childSetup = {})
    {
        for (int attempt = 0; attempt < 10; ++attempt) {
            port = PortToTry();
            QStringList lines = *textfile::readLines(opt32_);
            lines[2] = QStringLiteral("SCRAMBLED");
            lines[11] = QString::number(port);
            lines[13] = QStringLiteral("1");
            textfile::writeLines(opt32_, lines);

            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            process.setProcessEnvironment(environment);
            process.setProcessChannelMode(channels);
            process.setChildProcessModifier(childSetup);
            process.start(binDir() + QStringLiteral("/KestrumDesk"), {});
            if (!process.waitForStarted())
                return false;
            PortHolder holder = PortHolder::Nobody;
            (void)QTest::qWaitFor(
                [&] {
                    holder = HolderOfPort(process.processId(), port);
                    return holder != PortHolder::Nobody || process.state() != QProcess::Running;
                },
                120'000);
            if (holder == PortHolder::Process)
                return true;
            stop();
            if (holder == PortHolder::Nobody)
                return false; // it ended or never listened
        }
        return false;
    }

    bool greets()
    {
        QTcpSocket probe;
        probe.connectToHost(QHostAddress::LocalHost, port);
        return probe.waitForConnected(WaitMs) && probe.waitForReadyRead(WaitMs);
    }

    void stop()
    {
        process.kill();
        process.waitForFinished();
    }

    quint16 port = 0;
    QProcess process;
    // ForwardedOutputChannel keeps the program's standard error for the test to read.
    QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels;

private:
    QString opt32_;
};

} // namespace kestrum::testing
