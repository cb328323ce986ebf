#!/usr/bin/env bash
# Installs the Debian packages Kestrum needs, when any is missing.
#   deps.sh         building and running: compiler, CMake, Qt, SQLite, OpenSSL, fonts
#   deps.sh tests   the same, and the test libraries and the real readers and tools the tests hand files to
#   deps.sh bench   the same as building and running, Google Benchmark, and sqlite3 for the export benchmark
set -euo pipefail
packages=(build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libxcb1-dev libsqlite3-dev libssl-dev
          fonts-liberation)
case "${1:-}" in
  "") ;;
  tests)
    packages+=(libgtest-dev libgmock-dev libbenchmark-dev sqlite3)
    # The real readers the export tests hand their files to: xmllint, sqlite3 and PostgreSQL, pdflatex.
    packages+=(libxml2-utils postgresql texlive-latex-base texlive-latex-recommended cm-super-minimal)
    # LibreOffice headless (Calc, Writer, the dBase driver) and Python's xls and dbf readers open the written files.
    packages+=(libreoffice-calc-nogui libreoffice-writer-nogui libreoffice-base-drivers python3-uno python3-xlrd
               python3-dbfread)
    # libFuzzer for the clock protocol's fuzz target.
    packages+=(clang libclang-rt-dev)
    # unshare makes the export tests a small disk and a bind mount of their own, in a namespace needing no root.
    packages+=(util-linux)
    # Sticks as Linux mounts them through FUSE drivers: exFAT, NTFS, and FAT through fusefat (no permissions kept).
    packages+=(exfatprogs exfat-fuse ntfs-3g dosfstools fusefat)
    # The install test checks the launchers and lists the package.
    packages+=(desktop-file-utils dpkg-dev)
    # The desktop lock is tried on a real X server under openbox, icewm, fluxbox and no window manager, keys and
    # clicks sent through XTEST.
    packages+=(xvfb openbox icewm fluxbox xdotool x11-utils)
    # The kiosk storm test sends hundreds of keys and clicks a second through XTEST from its own connection.
    packages+=(libxcb-xtest0-dev)
    ;;
  bench) packages+=(libbenchmark-dev sqlite3) ;;
  *) echo "Usage: deps.sh [tests|bench]" >&2; exit 2 ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi
