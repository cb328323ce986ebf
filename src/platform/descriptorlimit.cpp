/*
 * Reads and raises this process's RLIMIT_NOFILE soft limit, and gives floors and a reserve that
 * grow with the core count.
 */
#include "platform/descriptorlimit.h"

#include <algorithm>
#include <limits>
#include <sys/resource.h>

namespace kestrum {

namespace {

qint64 asCount(rlim_t limit)
{
    // Unlimited, or too large for qint64, both read as qint64's maximum.
    if (limit == RLIM_INFINITY || limit > rlim_t(std::numeric_limits<qint64>::max()))
        return std::numeric_limits<qint64>::max();
    return qint64(limit);
}

} // namespace

qint64 DescriptorLimit()
{
    rlimit limit{};
    // A failed query also reads as unlimited.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return std::numeric_limits<qint64>::max();
    return asCount(limit.rlim_cur);
}

qint64 RaiseDescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        (void)::setrlimit(RLIMIT_NOFILE, &limit); // what could not be raised stays as it was
    }
    return DescriptorLimit();
}

// Fewer than one core counts as one: DescriptorFloor(0) is 33, DescriptorFloor(8) is 40, and
// DescriptorReserve(8) is 136.
qint64 DescriptorFloor(int cores) { return 32 + std::max(cores, 1); }

qint64 MessageDescriptorFloor() { return 16; }

qint64 DescriptorReserve(int cores) { return 128 + std::max(cores, 1); }

} // namespace kestrum
