#pragma once

#include <sys/fsuid.h>
#include <unistd.h>

namespace kestrum::testing {

// Root may read and write anything, so under root the calling thread's file-system identity is "nobody" while
// this lives (a per-thread setting), and permission bits keep it out as they keep out everyone else.
class AsNobody {
public:
    AsNobody()
    {
        if (root_) {
            ::setfsgid(Nobody);
            ::setfsuid(Nobody);
        }
    }
    ~AsNobody()
    {
        if (root_) {
            ::setfsuid(0);
            ::setfsgid(0);
        }
    }
    AsNobody(const AsNobody&) = delete;
    AsNobody& operator=(const AsNobody&) = delete;

private:
    static constexpr unsigned Nobody = 65534;
    const bool root_ = ::geteuid() == 0;
};

} // namespace kestrum::testing
