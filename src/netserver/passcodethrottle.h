#pragma once

#include <QHash>
#include <QHostAddress>
#include <QString>
#include <deque>

namespace kestrum {

// The group a client's address counts in: an IPv4 address by itself (also when it reaches a dual-stack listener
// mapped into IPv6), an IPv6 address by its /64 network, which one host can fill with as many addresses as it
// likes.
QString ClientGroup(const QHostAddress& peer);

// Slows down guessing of passcodes. Each address group may miss MaxMisses times within a minute; then its passcode
// requests are refused without a look-up for the next minute. All groups together may miss GlobalMaxMisses times
// within a minute; above that, a group that missed within the last day is refused without a look-up too, so
// guessing from many addresses gets about GlobalMaxMisses look-ups a minute: all 10,000 passcodes take hours. A
// group that has not missed is always looked up. Times are milliseconds on a clock that setting the time does not
// move.
class PasscodeThrottle {
public:
    static constexpr int MaxMisses = 5;
    static constexpr qint64 WindowMs = 60'000;
    static constexpr int GlobalMaxMisses = 30;
    static constexpr qint64 SuspectMs = 24 * 3'600'000;
    // Groups remembered at most; past that, a new group counts as one that missed.
    static constexpr qsizetype MaxGroups = 4096;

    // True when a passcode request from the group gets the no-match reply without a look-up.
    bool Blocked(const QString& group, qint64 nowMs);
    void RecordMiss(const QString& group, qint64 nowMs);

private:
    struct Misses {
        std::deque<qint64> times; // the misses of the last minute
        qint64 blockedUntil = 0;
        qint64 lastMiss = 0;
    };
    bool overBudget(qint64 nowMs);
    void forgetOld(qint64 nowMs);

    QHash<QString, Misses> groups_;
    std::deque<qint64> allMisses_; // every group's misses of the last minute
    qint64 lastSweep_ = 0;
};

} // namespace kestrum
