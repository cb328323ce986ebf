#pragma once

#include <QDateTime>

namespace kestrum {

// The one source of "now". Punches, the archive countdown and the clock lock all read it.
class SystemClock {
public:
    virtual ~SystemClock() = default;
    static SystemClock& instance();
    static QDateTime Now() { return instance().now(); }

    virtual QDateTime now() const = 0;
};

class RealClock : public SystemClock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

// A clock a test sets and advances; installs itself for its lifetime.
class ManualClock : public SystemClock {
public:
    explicit ManualClock(const QDateTime& start);
    ~ManualClock() override;

    QDateTime now() const override { return now_; }
    void setNow(const QDateTime& now) { now_ = now; }
    void advanceSeconds(qint64 seconds) { now_ = now_.addSecs(seconds); }

private:
    QDateTime now_;
    SystemClock* previous_;
};

} // namespace kestrum
