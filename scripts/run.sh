#!/usr/bin/env bash
# Builds Kestrum, installs it into ~/.local and starts the installed KestrumDesk. The first time it lays out the
# data directory ~/.local/share/kestrum with the installed KestrumSetup.
#   run.sh --uninstall   removes what the install put into ~/.local; the data directory and its registration stay.
set -euo pipefail
cd "$(dirname "$0")/.."
prefix="$HOME/.local"
build=build/run
# A copy of the install's list of files stays with the installed programs, so the uninstall works from any clone.
manifest="$prefix/share/doc/kestrum/install_manifest.txt"

if [ "${1:-}" = "--uninstall" ]; then
  [ -f "$manifest" ] || { echo "Nothing to remove: $manifest is missing (Kestrum is not installed in $prefix)." >&2; exit 1; }
  # The manifest has no line end after its last name.
  while IFS= read -r file || [ -n "$file" ]; do rm -f -- "$file"; done <"$manifest"
  rm -f -- "$manifest"
  rmdir --ignore-fail-on-non-empty -- "$prefix/share/doc/kestrum" 2>/dev/null || true
  echo "Kestrum was removed from $prefix. Your data in ${XDG_DATA_HOME:-$HOME/.local/share}/kestrum is kept."
  exit 0
fi

bash scripts/deps.sh
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DKESTRUM_TESTS=OFF
cmake --build "$build" -j "$(nproc)"
cmake --install "$build" --prefix "$prefix"
cp -- "$build/install_manifest.txt" "$manifest"
setup="$prefix/bin/KestrumSetup"
# With no installation registered, KestrumSetup lays out the data directory, or registers it as it is when it is
# already there (its registration lost with a user profile, say).
"$setup" --installed >/dev/null || "$setup" "${XDG_DATA_HOME:-$HOME/.local/share}/kestrum"
# An installation laid out earlier may still point at programs in a build tree.
"$setup" --link-programs
exec "$prefix/bin/KestrumDesk" "$@"
