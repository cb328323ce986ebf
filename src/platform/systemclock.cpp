/*
 * Supplies the real clock and the test clock, and watches for the machine's clock being set.
 * instance() hands out an installed override, such as a ManualClock, when one exists, else a
 * function-local RealClock. ClockChangeNotifier keeps a realtime timerfd armed at a far absolute
 * time with cancel-on-set; setting the clock cancels the timer, the descriptor turns readable, and
 * onReadable re-arms it before emitting clockChanged.
 */
#include "platform/systemclock.h"

#include "platform/instanceslot.h"

#include <QSocketNotifier>

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace kestrum {

SystemClock& SystemClock::instance()
{
    if (SystemClock* c = InstanceSlot<SystemClock>::override())
        return *c;
    static RealClock real;
    return real;
}

qint64 RealClock::monotonicMs() const
{
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    // Whole seconds scaled to milliseconds plus the nanoseconds cut down to milliseconds: 2 s and
    // 345,678,901 ns give 2345.
    return static_cast<qint64>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

QString RealClock::setNow(const QDateTime& when)
{
    const qint64 ms = when.toMSecsSinceEpoch();
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(ms / 1000);
    ts.tv_nsec = static_cast<long>((ms % 1000) * 1'000'000);
    // clock_settime needs the right to set the time; on refusal the text for errno is returned.
    if (::clock_settime(CLOCK_REALTIME, &ts) == 0)
        return {};
    return QString::fromLocal8Bit(std::strerror(errno));
}

ManualClock::ManualClock(const QDateTime& start) : now_(start), previous_(InstanceSlot<SystemClock>::override())
{
    InstanceSlot<SystemClock>::set(this);
}

ManualClock::~ManualClock() { InstanceSlot<SystemClock>::set(previous_); }

QString ManualClock::setNow(const QDateTime& when)
{
    setRequests.append(when);
    // A test makes the call fail by filling setFailure; the request is still recorded but the
    // clock stays where it was.
    if (setFailure.isEmpty())
        now_ = when;
    return setFailure;
}

ClockChangeNotifier::ClockChangeNotifier(QObject* parent) : QObject(parent)
{
    fd_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    // Without a timerfd no socket notifier is made and isWatching reports false.
    if (fd_ < 0)
        return;
    arm();
    notifier_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
    connect(notifier_, &QSocketNotifier::activated, this, &ClockChangeNotifier::onReadable);
}

ClockChangeNotifier::~ClockChangeNotifier()
{
    if (fd_ >= 0)
        ::close(fd_);
}

// An absolute timer far in the future never fires; it exists only to be cancelled when the clock is set.
void ClockChangeNotifier::arm()
{
    itimerspec farFuture{};
    farFuture.it_value.tv_sec = static_cast<time_t>(INT_MAX);
    ::timerfd_settime(fd_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &farFuture, nullptr);
}

void ClockChangeNotifier::onReadable()
{
    quint64 expirations = 0;
    const ssize_t n = ::read(fd_, &expirations, sizeof expirations);
    // A read that fails with ECANCELED is the sign that the clock was set. The timer must be armed
    // again, or no later change would be reported; any other result is ignored.
    if (n < 0 && errno == ECANCELED) {
        arm();
        Q_EMIT clockChanged();
    }
}

} // namespace kestrum
