#include "platform/systemclock.h"

#include "platform/instanceslot.h"

namespace kestrum {

SystemClock& SystemClock::instance()
{
    if (SystemClock* c = InstanceSlot<SystemClock>::override())
        return *c;
    static RealClock real;
    return real;
}

ManualClock::ManualClock(const QDateTime& start) : now_(start), previous_(InstanceSlot<SystemClock>::override())
{
    InstanceSlot<SystemClock>::set(this);
}

ManualClock::~ManualClock() { InstanceSlot<SystemClock>::set(previous_); }

} // namespace kestrum
