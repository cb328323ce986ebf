#!/usr/bin/env bash
# Builds the benchmarks optimised, without sanitizers, and runs each in the current directory's disk.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh" bench
cmake -S "$root" -B "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DKESTRUM_TESTS=OFF -DKESTRUM_BENCH=ON
cmake --build "$root/build/bench" -j "$(nproc)"
for program in "$root"/build/bench/bench/*_bench; do
  "$program" "$@"
done
