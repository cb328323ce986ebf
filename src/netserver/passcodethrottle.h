#pragma once

#include <QHash>
#include <QString>
#include <deque>

namespace kestrum {

// Slows down guessing of passcodes: after MaxMisses wrong passcodes from one address within a minute, that
// address's passcode requests are refused without a look-up for the next minute. Times are milliseconds on a
// clock that setting the time does not move.
class PasscodeThrottle {
public:
    static constexpr int MaxMisses = 5;
    static constexpr qint64 WindowMs = 60'000;

    bool Blocked(const QString& address, qint64 nowMs) const;
    void RecordMiss(const QString& address, qint64 nowMs);

private:
    struct Misses {
        std::deque<qint64> times; // the misses of the last minute
        qint64 blockedUntil = 0;
    };
    void forgetIdle(qint64 nowMs);

    QHash<QString, Misses> addresses_;
};

} // namespace kestrum
