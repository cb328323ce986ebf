#!/usr/bin/env bash
# Installs the built programs into a temporary prefix, lays out an installation with the installed KestrumSetup,
# and makes the .deb; checks that everything lands in its place and points into the prefix.
# Arguments: cmake, cpack, the build directory.
set -euo pipefail
cmake=$1 cpack=$2 build=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

prefix=$tmp/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log"
for file in bin/KestrumDesk bin/KestrumExport bin/KestrumSetup share/applications/kestrum-desk.desktop \
            share/icons/hicolor/scalable/apps/kestrum.svg share/doc/kestrum/manual.html; do
  [ -f "$prefix/$file" ] || fail "$file was not installed"
done
desktop-file-validate "$prefix/share/applications/kestrum-desk.desktop" || fail "the installed launcher is not valid"
grep -qxF "Exec=\"$prefix/bin/KestrumDesk\"" "$prefix/share/applications/kestrum-desk.desktop" \
  || fail "the installed launcher does not start $prefix/bin/KestrumDesk"

# The installed KestrumSetup in a home of its own.
export HOME=$tmp/home XDG_DATA_HOME=$tmp/home/data XDG_CONFIG_HOME=$tmp/home/config KESTRUM_REGISTRY=$tmp/home/registry.ini
mkdir -p "$HOME"
"$prefix/bin/KestrumSetup" "$XDG_DATA_HOME/kestrum" >/dev/null
launcher=$XDG_DATA_HOME/applications/kestrum-desk.desktop
desktop-file-validate "$launcher" || fail "KestrumSetup's launcher is not valid"
grep -qxF "Exec=\"$prefix/bin/KestrumDesk\"" "$launcher" || fail "KestrumSetup's launcher does not start the prefix's program"
grep -qxF "Icon=$prefix/share/icons/hicolor/scalable/apps/kestrum.svg" "$launcher" || fail "KestrumSetup's launcher has no icon"
[ "$(readlink -f "$XDG_DATA_HOME/kestrum/Employees/KestrumExport")" = "$(readlink -f "$prefix/bin/KestrumExport")" ] \
  || fail "the export tool link does not lead into the prefix"

# The package, made from the same build.
"$cpack" --config "$build/CPackConfig.cmake" -B "$tmp/package" >"$tmp/cpack.log" || { cat "$tmp/cpack.log"; fail "cpack"; }
deb=$(ls "$tmp"/package/kestrum_*.deb)
dpkg-deb -c "$deb" >"$tmp/contents"
for file in ./usr/bin/KestrumDesk ./usr/bin/KestrumExport ./usr/bin/KestrumSetup \
            ./usr/share/applications/kestrum-desk.desktop ./usr/share/icons/hicolor/scalable/apps/kestrum.svg \
            ./usr/share/doc/kestrum/manual.html; do
  grep -q " $file\$" "$tmp/contents" || fail "the package lacks $file"
done
dpkg-deb -x "$deb" "$tmp/unpacked"
grep -qxF 'Exec="/usr/bin/KestrumDesk"' "$tmp/unpacked/usr/share/applications/kestrum-desk.desktop" \
  || fail "the package's launcher does not start /usr/bin/KestrumDesk"
