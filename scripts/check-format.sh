#!/usr/bin/env bash
# Checks every tracked C++ file against the project's .clang-format and fails
# on a file out of style, naming it. `scripts/check-format.sh --fix` puts
# them in style instead.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
command -v clang-format >/dev/null || "$root/scripts/install-deps.sh"
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
  exit 0
fi
out=()
for f in "${files[@]}"; do
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
    out+=("$f")
  fi
done
if [ ${#out[@]} -gt 0 ]; then
  echo "Out of the project's style (run scripts/check-format.sh --fix):" >&2
  printf '  %s\n' "${out[@]}" >&2
  exit 1
fi
echo "All ${#files[@]} C++ files are in the project's style."
