#include "netserver/passcodethrottle.h"

namespace kestrum {

namespace {

// Addresses are forgotten a minute after their last miss; the table is swept only when it has grown.
constexpr qsizetype sweepAbove = 256;

} // namespace

bool PasscodeThrottle::Blocked(const QString& address, qint64 nowMs) const
{
    const auto it = addresses_.constFind(address);
    return it != addresses_.cend() && nowMs < it->blockedUntil;
}

void PasscodeThrottle::RecordMiss(const QString& address, qint64 nowMs)
{
    if (addresses_.size() > sweepAbove)
        forgetIdle(nowMs);
    Misses& misses = addresses_[address];
    while (!misses.times.empty() && nowMs - misses.times.front() >= WindowMs)
        misses.times.pop_front();
    misses.times.push_back(nowMs);
    if (static_cast<int>(misses.times.size()) >= MaxMisses) {
        misses.times.clear();
        misses.blockedUntil = nowMs + WindowMs;
    }
}

void PasscodeThrottle::forgetIdle(qint64 nowMs)
{
    addresses_.removeIf([nowMs](const auto& entry) {
        const Misses& misses = entry.value();
        return nowMs >= misses.blockedUntil && (misses.times.empty() || nowMs - misses.times.back() >= WindowMs);
    });
}

} // namespace kestrum
