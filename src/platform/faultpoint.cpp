/*
 * Counts each call in a static counter and raises SIGKILL on the call whose number the environment
 * variable, read once, names.
 */
#include "platform/faultpoint.h"

#include <csignal>
#include <cstdlib>

namespace kestrum::faultpoint {

void Step()
{
    static const long killAt = [] {
        const char* text = std::getenv("KESTRUM_KILL_AT_STEP");
        return text ? std::strtol(text, nullptr, 10) : 0L;
    }();
    static long steps = 0;
    if (killAt > 0 && ++steps == killAt)
        std::raise(SIGKILL);
}

} // namespace kestrum::faultpoint
