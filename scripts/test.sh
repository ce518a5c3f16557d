#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test headless.
#   scripts/test.sh              the regular build in build/
#   scripts/test.sh --sanitize   a build with AddressSanitizer and UndefinedBehaviorSanitizer
#                                in build-sanitize/
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"

if [ "${1:-}" = "--sanitize" ]; then
  export VELMORA_BUILD_DIR="${VELMORA_BUILD_DIR:-$root/build-sanitize}" VELMORA_BUILD_TYPE=Debug
  "$root/scripts/build.sh" -DVELMORA_SANITIZE=ON
  # LeakSanitizer is on: a leak fails the test that made it.
  export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
  export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
else
  "$root/scripts/build.sh"
fi
build="${VELMORA_BUILD_DIR:-$root/build}"

export QT_QPA_PLATFORM=offscreen
# Settings and runtime files of the tests stay in a folder of their own.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config" XDG_RUNTIME_DIR="$scratch/runtime" HOME="${HOME:-$scratch}"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
ctest --test-dir "$build" --output-on-failure -j"$(nproc)"
