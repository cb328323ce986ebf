#!/usr/bin/env bash
# Installs the Debian packages Kestrum builds, runs and tests with, when any is missing.
set -euo pipefail
packages=(build-essential cmake pkg-config qt6-base-dev qt6-base-dev-tools libgl-dev libsqlite3-dev sqlite3
          libgtest-dev libgmock-dev libbenchmark-dev fonts-liberation libssl-dev)
# The real readers the export tests hand their files to: xmllint, sqlite3 and PostgreSQL, pdflatex.
packages+=(libxml2-utils postgresql texlive-latex-base texlive-latex-recommended cm-super-minimal)
# LibreOffice headless (Calc, Writer, the dBase driver) and Python's xls and dbf readers open the written files.
packages+=(libreoffice-calc-nogui libreoffice-writer-nogui libreoffice-base-drivers python3-uno python3-xlrd python3-dbfread)
# libFuzzer for the clock protocol's fuzz target.
packages+=(clang libclang-rt-dev)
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
