#!/usr/bin/env bash
# Builds the benchmarks optimised, without sanitizers, and runs each in the current directory's disk. Every ratio
# comes from its case and its baseline timed in turn (case, baseline, case, baseline...): the median of the pairs'
# ratios. The goals' summary lines are repeated at the end.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
bash "$root/scripts/deps.sh" bench
jobs=${KESTRUM_JOBS:-$(nproc)}
cmake -S "$root" -B "$root/build/bench" -DCMAKE_BUILD_TYPE=Release -DKESTRUM_TESTS=OFF -DKESTRUM_BENCH=ON
cmake --build "$root/build/bench" -j "$jobs"
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
load() { cut -d' ' -f1-3 /proc/loadavg; }
started="$(load)"
for program in "$root"/build/bench/bench/*_bench; do
  "$program" "$@" | tee -a "$log"
done
echo
echo "Summary: $(nproc) cores, Release build, load average $started at the start and $(load) at the end"
grep -E '^(GOAL|ratio) ' "$log" || true
