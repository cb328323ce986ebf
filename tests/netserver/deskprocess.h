#pragma once

#include "platform/textfile.h"
#include "tempinstallation.h"
#include "testclient.h"

#include <QProcess>
#include <QTcpSocket>
#include <QTest>

namespace kestrum::testing {

// KestrumDesk itself as a child process on a temporary installation: its clock server on a free port, no
// first-run form, no getting-started screen.
class DeskProcess {
public:
    explicit DeskProcess(const TempInstallation& install) : port(FreePort())
    {
        const QString opt32 = install.path(QStringLiteral("opt32.dll"));
        QStringList lines = *textfile::readLines(opt32);
        lines[2] = QStringLiteral("SCRAMBLED");
        lines[11] = QString::number(port);
        lines[13] = QStringLiteral("1");
        textfile::writeLines(opt32, lines);
    }
    ~DeskProcess()
    {
        process.kill();
        process.waitForFinished();
    }

    // Starts the program and waits until its server greets a client.
    bool start()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(binDir() + QStringLiteral("/KestrumDesk"), {});
        if (!process.waitForStarted())
            return false;
        return QTest::qWaitFor(
            [&] {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, port);
                return probe.waitForConnected(200) && probe.waitForReadyRead(1000);
            },
            120'000);
    }

    const quint16 port;
    QProcess process;
};

} // namespace kestrum::testing
