#!/usr/bin/env bash
# Builds KestrumDesk and starts it; lays out a default installation first when none is registered.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build/run -DCMAKE_BUILD_TYPE=Release -DKESTRUM_TESTS=OFF
cmake --build build/run -j "$(nproc)"
bin=build/run/bin
if ! "$bin/KestrumSetup" --installed >/dev/null; then
  "$bin/KestrumSetup" "${XDG_DATA_HOME:-$HOME/.local/share}/kestrum"
fi
exec "$bin/KestrumDesk" "$@"
