#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <memory>

class QSocketNotifier;

namespace kestrum {

// The one source of "now". Punches, the archive countdown and the clock lock all read it.
class SystemClock {
public:
    virtual ~SystemClock() = default;
    static SystemClock& instance();
    static QDateTime Now() { return instance().now(); }

    virtual QDateTime now() const = 0;
    // Milliseconds on a clock that setting the time does not move.
    virtual qint64 monotonicMs() const = 0;
    // Sets the machine's clock; returns an empty text on success, else why it failed (usually the right to set
    // the time is missing).
    virtual QString setNow(const QDateTime& when) = 0;
};

class RealClock : public SystemClock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 monotonicMs() const override;
    QString setNow(const QDateTime& when) override;
};

// A clock a test sets and advances; installs itself for its lifetime. setNow records the request and, unless
// told to fail, moves the clock.
class ManualClock : public SystemClock {
public:
    explicit ManualClock(const QDateTime& start);
    ~ManualClock() override;

    QDateTime now() const override { return now_; }
    qint64 monotonicMs() const override { return monotonic_; }
    QString setNow(const QDateTime& when) override;

    void setCurrent(const QDateTime& now) { now_ = now; }
    void advanceSeconds(qint64 seconds)
    {
        now_ = now_.addSecs(seconds);
        monotonic_ += seconds * 1000;
    }

    QList<QDateTime> setRequests;
    QString setFailure; // returned by setNow when not empty

private:
    QDateTime now_;
    qint64 monotonic_ = 1'000'000;
    SystemClock* previous_;
};

// Tells when the machine's clock has been set (by anyone, this program included): a timerfd armed with
// cancel-on-set, watched on the GUI thread.
class ClockChangeNotifier : public QObject {
    Q_OBJECT
public:
    explicit ClockChangeNotifier(QObject* parent = nullptr);
    ~ClockChangeNotifier() override;
    bool isWatching() const { return fd_ >= 0; }

Q_SIGNALS:
    void clockChanged();

private:
    void arm();
    void onReadable();

    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace kestrum
