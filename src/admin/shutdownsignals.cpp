/*
 * Forwards SIGTERM, SIGINT and SIGHUP to the GUI thread through a pipe. The handler writes the
 * signal number as one byte; a socket notifier on the read end wakes the event loop, and readPipe
 * emits each byte. The pipe ends and saved handlers are shared by the whole file, so while one
 * instance holds the pipe, another keeps a null notifier and undoes nothing when destroyed.
 */
#include "admin/shutdownsignals.h"

#include <QSocketNotifier>
#include <array>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace kestrum {

namespace {

constexpr std::array<int, 3> caught{SIGTERM, SIGINT, SIGHUP};
int pipeEnds[2] = {-1, -1};
struct sigaction previous[caught.size()];

// Only what is safe in a signal handler: one write to a non-blocking pipe.
void onSignal(int signalNumber)
{
    // errno is restored so the interrupted code does not see a code set by this write.
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const ssize_t written = ::write(pipeEnds[1], &byte, 1);
    errno = saved;
}

} // namespace

ShutdownSignals::ShutdownSignals(QObject* parent) : QObject(parent)
{
    if (pipeEnds[0] >= 0 || ::pipe2(pipeEnds, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    notifier_ = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ShutdownSignals::readPipe);
    for (std::size_t i = 0; i < caught.size(); ++i) {
        struct sigaction action {};
        action.sa_handler = onSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        sigaction(caught[i], &action, &previous[i]);
    }
}

ShutdownSignals::~ShutdownSignals()
{
    if (!notifier_)
        return;
    for (std::size_t i = 0; i < caught.size(); ++i)
        sigaction(caught[i], &previous[i], nullptr);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}

void ShutdownSignals::readPipe()
{
    unsigned char byte = 0;
    // The non-blocking read end returns -1 once empty, so one wake-up drains every waiting byte.
    while (::read(pipeEnds[0], &byte, 1) == 1)
        Q_EMIT received(byte);
}

} // namespace kestrum
