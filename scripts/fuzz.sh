#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with clang into build-fuzz/ (or
# $VELMORA_FUZZ_BUILD_DIR) and runs each one for a bounded time, starting from
# its seed corpus in fuzz/<target>/corpus/.
#   scripts/fuzz.sh                  every target, 30 s each
#   scripts/fuzz.sh link riff        only these targets
#   VELMORA_FUZZ_SECONDS=600 scripts/fuzz.sh manifest   longer
# A crash, a leak or a broken invariant stops that target, leaves its input in
# build-fuzz/crashes/<target>/ and makes the script fail after the others ran.
# New inputs found on the way go to build-fuzz/corpus/<target>/, never into
# the repository's seeds.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VELMORA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${VELMORA_FUZZ_SECONDS:-30}"
all=(link riff manifest version moment practice)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=("${all[@]}")

CC=clang CXX=clang++ cmake -S "$root/fuzz" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
failed=()
for target in "${targets[@]}"; do
  seeds="$root/fuzz/$target/corpus"
  work="$build/corpus/$target"
  crashes="$build/crashes/$target"
  mkdir -p "$work" "$crashes"
  echo "== fuzz_$target: ${seconds} s"
  if ! "$build/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$crashes/" "$work" "$seeds"; then
    echo "fuzz_$target FAILED; its input is in $crashes/" >&2
    failed+=("$target")
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz targets that failed: ${failed[*]}" >&2
  exit 1
fi
echo "Every fuzz target ran ${seconds} s without a failure."
