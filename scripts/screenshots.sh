#!/usr/bin/env bash
# Takes the pictures of the judge's guide (docs/guide.md) from the real
# program under a headless X server: the archive is installed into a
# temporary home, a small competition server on loopback answers it, and
# xdotool plays the judge. Needs xvfb, xdotool, x11-apps (xwd) and
# imagemagick besides the build's own packages, and the right to listen on
# port 1001 (root), where the program always looks for its server.
#   scripts/screenshots.sh [<build>]     writes docs/screenshots/guide-*.png
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
shots="$root/docs/screenshots"
work="$(mktemp -d)"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

archive="$("$root/scripts/package.sh" "$build" "$work/out")"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
mkdir -p "$HOME" "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME/Velmora"
chmod 700 "$XDG_RUNTIME_DIR"
tar -C "$HOME" -xzf "$archive"
(cd "$HOME"/velmora-*/ && ./install.sh) >"$work/install.txt"

cat >"$XDG_CONFIG_HOME/Velmora/Velmora.conf" <<'CONF'
[Settings]
Server=127.0.0.1
JudgeName=Петрова Анна
Sports=0
Judge=1
Sound=1
CONF

# The competition server: accepts the workstation, then sends what the
# script writes into its command file, one message a line.
mkfifo "$work/server"
python3 - "$work/server" "$work/received.txt" <<'PY' &
import socket, sys, threading
commands, received = sys.argv[1], sys.argv[2]
listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", 1001))
listener.listen(1)
conn, _ = listener.accept()
conn.sendall("OK".encode("cp1251"))
def receive():
    with open(received, "ab", buffering=0) as out:
        while data := conn.recv(4096):
            out.write(data.replace(b"NoReplay", b""))
threading.Thread(target=receive, daemon=True).start()
with open(commands, encoding="utf-8") as lines:
    for line in lines:
        conn.sendall(line.rstrip("\n").replace("\\r", "\r").encode("cp1251"))
PY
pids+=($!)
exec 3<>"$work/server" # read-write: opening does not wait for the server

export DISPLAY=:87
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1
LANG=ru_RU.UTF-8 https_proxy=http://127.0.0.1:9 "$HOME/.local/share/velmora/velmora" >"$work/program.log" 2>&1 &
pids+=($!)

# The screen with every window drawn at its place (without a window manager
# the root window alone shows message boxes black), cut to what is drawn.
shot() { # <name> [<seconds to wait first>]
  sleep "${2:-1}"
  local parts=("$work/root.png") i=0 w x y width
  xwd -root -silent | convert xwd:- "$work/root.png"
  for w in $(xdotool search --onlyvisible --name ""); do
    read -r x y width < <(xwininfo -id "$w" | awk '/Absolute upper-left X/ {x=$4}
      /Absolute upper-left Y/ {y=$4} /Width:/ {w=$2} END {print x, y, w}')
    [ "$width" -lt 1024 ] || continue
    i=$((i + 1))
    xwd -id "$w" -silent | convert xwd:- "$work/w$i.png"
    parts+=("$work/w$i.png" -geometry "+$x+$y" -composite)
  done
  convert "${parts[@]}" -trim +repage "$shots/guide-$1.png"
}
# Clicks at a point of the main window, in its own pixels.
click() { xdotool mousemove --window "$win" "$1" "$2" click 1; sleep 0.4; }
send() { echo "$1" >&3; }

setxkbmap ru # so that xdotool types Russian text as keys
win="$(xdotool search --sync --limit 1 --name "^Velmora v")"
shot connected 14 # the update check waits for the maker's web site first
send "memberИванова Мария|0|Группа 1"
shot request 2
xdotool key Return
click 167 361; click 268 361; click 167 319 # 9 , 5
shot mark
click 218 404 # Отправить оценку
send "memberСмирнова Ольга|0|Группа 1"
sleep 2
xdotool key Return
click 65 361; click 268 361; click 370 319; click 167 319 # 8 , 7 5
click 218 404
send "msgПодойдите, пожалуйста, к столу секретаря после выступления группы."
shot server-message 2
xdotool key Return
click 60 34 # Настройки
click 180 312
xdotool type --delay 80 "Прошу повторить запрос для Смирновой Ольги"
click 180 368
xdotool type --delay 80 "Отлучусь на две минуты после этой группы"
shot messages
click 383 310 # Отправить секретарю
click 262 34 # Таблица оценок
shot journal
click 407 75 # Выгрузить в Excel
shot export
xdotool key Escape
click 22 8 # Файл
shot update
xdotool key Escape
echo "pictures in $shots/guide-*.png"
