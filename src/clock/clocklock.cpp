/*
 * Keeps the snapshot left by the last clock tick. On a clock-change notice while locked, it sets
 * the clock to that snapshot plus the monotonic time since, and marks the change as its own so
 * that the notice it causes is skipped.
 */
#include "clock/clocklock.h"

#include "platform/systemclock.h"

namespace kestrum {

void ClockLock::Snapshot(const QDateTime& shown, qint64 monotonicMs)
{
    shown_ = shown;
    monotonicMs_ = monotonicMs;
}

ClockLock::Outcome ClockLock::ClockChanged(bool locked, SystemClock& clock)
{
    if (ownChangePending_) {
        ownChangePending_ = false;
        return Outcome::OwnChange;
    }
    if (!locked)
        return Outcome::Ignored;
    if (!shown_.isValid())
        return Outcome::NoSnapshot;
    // Snapshot 10:00:00 taken at monotonic 5000 ms, notice at 7500 ms: the target is 10:00:02.5.
    const QDateTime target = shown_.addMSecs(clock.monotonicMs() - monotonicMs_);
    // Set before the call, so that the next notice, the one this set-back raises, returns
    // OwnChange.
    ownChangePending_ = true;
    failure_ = clock.setNow(target);
    if (failure_.isEmpty())
        return Outcome::SetBack;
    // A failed set-back raises no notice of its own. failureReported_ limits the report to the
    // first failure for this object's life.
    ownChangePending_ = false;
    if (!failureReported_) {
        failureReported_ = true;
        failureToReport_ = true;
    }
    return Outcome::Failed;
}

bool ClockLock::takeFailureToReport()
{
    const bool report = failureToReport_;
    failureToReport_ = false;
    return report;
}

QString ClockLock::FailureMessage(const QString& why)
{
    return QStringLiteral("The system time has been changed, but Kestrum could not set it back (%1).\n"
                          "The time lock needs the right to set the system time; the clock was not reset.")
        .arg(why);
}

} // namespace kestrum
