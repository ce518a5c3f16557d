#!/usr/bin/env bash
# Installs what is missing, builds, and starts the judge's workstation.
#   scripts/run.sh              the workstation, with the judge's own settings and journal
#   scripts/run.sh --practice   a practice: the practice competition server on this
#                               machine and a workstation connected to it, with a
#                               practice judge's own settings and journal (see below)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
build="${VELMORA_BUILD_DIR:-$root/build}"
if [ "${1:-}" != "--practice" ]; then
  exec "$build/bin/velmora" "$@"
fi
shift

# The practice judge's own folder: a copy of the program folder (its journal
# is kept there), the settings and the runtime folder. The judge's own
# settings (~/.config/Velmora) and an installed journal are never touched.
practice="${VELMORA_PRACTICE_DIR:-$build/practice}"
# Port 1001 is an administrator's port; the practice server listens above
# 1024 and the workstation names it as "localhost:<port>".
port="${VELMORA_PRACTICE_PORT:-10001}"
mkdir -p "$practice/program" "$practice/config/Velmora" "$practice/runtime"
chmod 700 "$practice/runtime"
cp -f "$build/bin/velmora" "$build/bin/Beep.wav" "$build/bin/FrontPage.avi" "$build/bin/tmpVelmoraDB.mdb" \
  "$practice/program/"
settings="$practice/config/Velmora/Velmora.conf"
if [ ! -f "$settings" ]; then
  cat >"$settings" <<CONF
[Settings]
Server=localhost:$port
JudgeName=Практикант
Sports=0
Judge=6
Sound=1
CONF
fi

echo "Тренировка: сервер на порту $port, рабочее место судьи из $practice" >&2
"$build/bin/velmora-practice" --port "$port" --athletes "$build/bin/practice-athletes.csv" --ask-first &
server=$!
XDG_CONFIG_HOME="$practice/config" XDG_RUNTIME_DIR="$practice/runtime" "$practice/program/velmora" "$@" || true
# The practice server stays open until its own window is closed.
wait "$server"
