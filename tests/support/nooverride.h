#pragma once

#include <linux/capability.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace kestrum::testing {

// Root reads and writes any file, whatever its mode, through CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH. Without
// them a file of mode 000 keeps root out as it keeps out everyone else, so a test of an unreadable file runs the
// same as root and as a user.
namespace nooverride {

constexpr unsigned kOverrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);

inline bool capabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capget, &header, data) == 0;
}

inline bool setCapabilities(__user_cap_data_struct (&data)[2])
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    return ::syscall(SYS_capset, &header, data) == 0;
}

} // namespace nooverride

// The calling thread goes without the two while this lives (capabilities belong to a thread); they come back
// afterwards.
class WithoutFileOverrides {
public:
    WithoutFileOverrides()
    {
        if (!nooverride::capabilities(saved_))
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        lowered[0].effective &= ~nooverride::kOverrides;
        dropped_ = nooverride::setCapabilities(lowered);
    }
    ~WithoutFileOverrides()
    {
        if (dropped_)
            nooverride::setCapabilities(saved_);
    }
    WithoutFileOverrides(const WithoutFileOverrides&) = delete;
    WithoutFileOverrides& operator=(const WithoutFileOverrides&) = delete;

private:
    __user_cap_data_struct saved_[2] = {};
    bool dropped_ = false;
};

// For a child between fork and exec (QProcess::setChildProcessModifier): the program it starts has the two in
// none of its sets, root or not. A child that cannot drop them ends at once with status 125 instead of running
// with them.
inline void DropFileOverridesForExec()
{
    if (::geteuid() != 0)
        return;
    __user_cap_data_struct data[2] = {};
    bool dropped = ::prctl(PR_CAP_AMBIENT, PR_CAP_AMBIENT_CLEAR_ALL, 0, 0, 0) == 0 &&
                   ::prctl(PR_CAPBSET_DROP, CAP_DAC_OVERRIDE, 0, 0, 0) == 0 &&
                   ::prctl(PR_CAPBSET_DROP, CAP_DAC_READ_SEARCH, 0, 0, 0) == 0 && nooverride::capabilities(data);
    if (dropped) {
        data[0].inheritable &= ~nooverride::kOverrides;
        dropped = nooverride::setCapabilities(data);
    }
    if (!dropped)
        ::_exit(125);
}

} // namespace kestrum::testing
