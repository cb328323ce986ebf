#pragma once

#include <QDateTime>
#include <QString>

namespace kestrum {

class SystemClock;

// Undoes changes of the machine's clock while the lock is on. Each clock tick leaves a snapshot: the time the
// clock showed and a monotonic reading. When the clock is changed, it is set back in one call to the snapshot
// plus the time that has really passed since, and the notice that this set-back itself causes is ignored.
class ClockLock {
public:
    enum class Outcome { Ignored, SetBack, OwnChange, NoSnapshot, Failed };

    void Snapshot(const QDateTime& shown, qint64 monotonicMs);
    // Call on every notice that the machine's clock was set.
    Outcome ClockChanged(bool locked, SystemClock& clock);
    // Why the last set-back failed, for the one message the user gets.
    const QString& failure() const { return failure_; }
    // True once, after the first failure: the caller says so to the user only then.
    bool takeFailureToReport();
    // The message for a failed set-back; `why` is the system's reason.
    static QString FailureMessage(const QString& why);

private:
    QDateTime shown_;
    qint64 monotonicMs_ = 0;
    bool ownChangePending_ = false;
    QString failure_;
    bool failureReported_ = false;
    bool failureToReport_ = false;
};

} // namespace kestrum
