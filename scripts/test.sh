#!/usr/bin/env bash
# Builds everything with warnings as errors under AddressSanitizer and UndefinedBehaviorSanitizer,
# then runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh tests
jobs=${KESTRUM_JOBS:-$(nproc)}
cmake -S . -B build/test -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS="-O1" \
      -DKESTRUM_WERROR=ON -DKESTRUM_SANITIZE=ON -DKESTRUM_TESTS=ON -DKESTRUM_BENCH=ON
cmake --build build/test -j "$jobs"
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build/test --output-on-failure -j "$jobs" "$@"
