#!/usr/bin/env bash
# Installs the Debian 12 packages that building, running and testing Velmora
# need, skipping those already present. Runs apt-get as root, or through sudo.
set -euo pipefail

packages=(
  # build
  build-essential cmake ninja-build pkg-config ccache
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev
  libxlsxwriter-dev libasound2-dev libssl-dev libsqlite3-dev
  # run time: SQLite driver, pictures, platform plugins, fonts, opening documents
  libqt6sql6-sqlite libqt6svg6 qt6-qpa-plugins
  fonts-liberation2 fonts-dejavu-core xdg-utils
  # tests: headless X server for screenshots, an independent workbook reader
  xvfb xauth python3 python3-openpyxl openssl
  # tests of what a screen reader hears: the session bus, the accessibility bus and its registry,
  # and a reader of the bus in Python
  dbus-daemon at-spi2-core python3-gi gir1.2-atspi-2.0
  # tests of what the judge hears: Debian's screen reader, its speech server (the test gives it a
  # voice that speaks into nothing, no sound card needed) and keys pressed through the X server
  orca speech-dispatcher xdotool
  # tests of the installable archive: its desktop entry is validated
  desktop-file-utils
  # fuzzing (scripts/fuzz.sh): clang with libFuzzer and the sanitizers' runtime
  clang libclang-rt-14-dev
  # the style check of the C++ files (scripts/check-format.sh)
  clang-format
  # tests of link faults: a cable cut dropped by the packet filter of the test's own network namespace
  iptables
  # the update test: a loopback of its own (ip) in a namespace (unshare, mount)
  iproute2 util-linux mount
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "All packages present."
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
