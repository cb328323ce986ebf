/*
 * Slows passcode guessing, both for each address group and for all groups together. RecordMiss
 * adds the time to a global list and to the group's own list, both sliding one-minute windows. On
 * the group's fifth miss in the window it blocks the group for a minute. Blocked reads the same
 * state, so callers ask Blocked before a look-up and call RecordMiss after one that fails. The
 * table of groups is shared by both calls and is swept of groups that are neither blocked nor
 * recently missed.
 */
#include "netserver/passcodethrottle.h"

namespace kestrum {

namespace {

// The table of groups is swept of the forgotten ones once it has grown, at most once a second.
constexpr qsizetype sweepAbove = 256;
constexpr qint64 sweepEveryMs = 1000;

void dropBefore(std::deque<qint64>& times, qint64 nowMs)
{
    // Times are pushed in rising order, so the oldest is at the front. At now 61000 a miss at 1000
    // is exactly one window old and is dropped.
    while (!times.empty() && nowMs - times.front() >= PasscodeThrottle::WindowMs)
        times.pop_front();
}

} // namespace

QString ClientGroup(const QHostAddress& peer)
{
    bool mapped = false;
    const quint32 v4 = peer.toIPv4Address(&mapped);
    if (mapped)
        return QHostAddress(v4).toString();
    if (peer.protocol() != QAbstractSocket::IPv6Protocol)
        return peer.toString();
    Q_IPV6ADDR network = peer.toIPv6Address();
    // Bytes 8 to 15 are the interface identifier; zeroing them leaves only the /64 prefix, so all
    // of one network's addresses share a key.
    for (int i = 8; i < 16; ++i)
        network[i] = 0;
    return QHostAddress(network).toString() + QStringLiteral("/64");
}

bool PasscodeThrottle::Blocked(const QString& group, qint64 nowMs)
{
    const auto it = groups_.constFind(group);
    if (it == groups_.cend())
        return groups_.size() >= MaxGroups && overBudget(nowMs);
    if (nowMs < it->blockedUntil)
        return true;
    // A known group with no block running is refused only if it missed within the last day while
    // the global budget is spent.
    return nowMs - it->lastMiss < SuspectMs && overBudget(nowMs);
}

void PasscodeThrottle::RecordMiss(const QString& group, qint64 nowMs)
{
    dropBefore(allMisses_, nowMs);
    allMisses_.push_back(nowMs);
    if (groups_.size() > sweepAbove && nowMs - lastSweep_ >= sweepEveryMs)
        forgetOld(nowMs);
    // With the table full, a new group's miss still counts in the global list but gets no entry of
    // its own.
    if (groups_.size() >= MaxGroups && !groups_.contains(group))
        return;
    Misses& misses = groups_[group];
    dropBefore(misses.times, nowMs);
    misses.times.push_back(nowMs);
    misses.lastMiss = nowMs;
    // The fifth miss within the window clears the list and blocks the group until now plus 60000.
    if (static_cast<int>(misses.times.size()) >= MaxMisses) {
        misses.times.clear();
        misses.blockedUntil = nowMs + WindowMs;
    }
}

bool PasscodeThrottle::overBudget(qint64 nowMs)
{
    dropBefore(allMisses_, nowMs);
    return static_cast<int>(allMisses_.size()) >= GlobalMaxMisses;
}

void PasscodeThrottle::forgetOld(qint64 nowMs)
{
    lastSweep_ = nowMs;
    groups_.removeIf([nowMs](const auto& entry) {
        const Misses& misses = entry.value();
        // A group goes only once its block has ended and its last miss is a day old. After that it
        // is treated like a group never seen.
        return nowMs >= misses.blockedUntil && nowMs - misses.lastMiss >= SuspectMs;
    });
}

} // namespace kestrum
