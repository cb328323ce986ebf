#pragma once

namespace kestrum::faultpoint {

// For tests of runs cut short: with KESTRUM_KILL_AT_STEP=N in the environment, the process kills itself with
// SIGKILL at its Nth step (a file-system change it is about to make or has just made). Without it, nothing.
void Step();

} // namespace kestrum::faultpoint
