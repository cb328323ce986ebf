#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <csignal>
#include <sys/types.h>

namespace kestrum::testing {

// A helper program run as a second process: its first line of output tells what it did. It waits until its
// input closes, which the destructor does, or until it is killed.
class HelperProcess {
public:
    HelperProcess(const QString& program, const QStringList& arguments)
    {
        process.start(program, arguments);
        process.waitForStarted();
        process.waitForReadyRead(20000);
        firstLine = QString::fromUtf8(process.readLine()).trimmed();
    }
    ~HelperProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.closeWriteChannel();
            if (!process.waitForFinished(10000))
                process.kill();
        }
    }
    HelperProcess(const HelperProcess&) = delete;
    HelperProcess& operator=(const HelperProcess&) = delete;

    // SIGKILL: no handler, no clean-up, as a power cut would stop it.
    void killHard()
    {
        ::kill(static_cast<pid_t>(process.processId()), SIGKILL);
        process.waitForFinished(10000);
    }

    QProcess process;
    QString firstLine;
};

} // namespace kestrum::testing
