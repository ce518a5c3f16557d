#!/usr/bin/env bash
# The archive a judge installs from, end to end: made from this build, unpacked
# into a temporary home, installed without root, started from its desktop
# entry offscreen and closed the way the system closes a program; then
# installed again over a journal that holds marks, updated over one that
# holds what waits for the server, and that journal restored into a fresh
# installation.
#   tst_package.sh <source folder> <build folder>
set -euo pipefail
root="$1"
build="$2"
work="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then kill -KILL "$pid"; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log; do [ -f "$log" ] && { echo "--- $log"; cat "$log"; } >&2; done
  exit 1
}

# The archive holds one folder and nothing from the build but the program.
"$root/scripts/package.sh" "$build" "$work/out" >"$work/package.out" 2>"$work/package.log" || fail "package.sh failed"
archive="$(sed -n 1p "$work/package.out")"
updater="$(sed -n 2p "$work/package.out")"
version="$(sed -n 's/^VELMORA_PACKAGE_VERSION:INTERNAL=//p' "$build/CMakeCache.txt")"
name="velmora-$version-linux-$(uname -m)"
[ "$(basename "$archive")" = "$name.tar.gz" ] || fail "archive named $(basename "$archive"), not $name.tar.gz"
expected="$(printf '%s\n' "$name/" "$name/Beep.wav" "$name/FrontPage.avi" "$name/install.sh" \
                     "$name/practice-athletes.csv" "$name/tmpVelmoraDB.mdb" "$name/velmora" \
                     "$name/velmora-practice" "$name/velmora-practice.desktop" "$name/velmora.desktop" \
                     "$name/velmora.svg")"
listed="$(tar -tzf "$archive" | sort)"
[ "$listed" = "$expected" ] || fail "archive holds:"$'\n'"$listed"
# The updater beside it: a script for this version that carries the same archive.
[ "$(basename "$updater")" = "UpdateVelmora-$version-linux-$(uname -m).txt" ] || fail "updater named $updater"
[ -x "$updater" ] || fail "updater not executable"
grep -aqx "release_version='TQ.$version'" "$updater" || fail "the updater is not for TQ.$version"
tail -c "$(stat -c %s "$archive")" "$updater" | cmp -s - "$archive" || fail "the updater does not carry the archive"

# A judge's home of its own; the archive unpacked in it.
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime"
unset XDG_DATA_HOME
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
tar -C "$HOME" -xzf "$archive"
unpacked="$HOME/$name"
program_folder="$HOME/.local/share/velmora"
entry="$HOME/.local/share/applications/velmora.desktop"
settings="$XDG_CONFIG_HOME/Velmora/Velmora.conf"
journal="$program_folder/VelmoraDB.mdb"

# A missing system package is named with the command that brings it, and
# nothing is installed.
mkdir -p "$work/fakebin"
cat > "$work/fakebin/dpkg-query" <<'FAKE'
#!/bin/sh
case "$*" in
  *libqt6sql6-sqlite*) printf 'deinstall ok config-files' ;;
  *) printf 'install ok installed' ;;
esac
FAKE
chmod +x "$work/fakebin/dpkg-query"
if PATH="$work/fakebin:$PATH" "$unpacked/install.sh" >"$work/missing.log" 2>&1; then
  fail "install.sh went on without libqt6sql6-sqlite"
fi
grep -qx "  sudo apt-get install libqt6sql6-sqlite" "$work/missing.log" || fail "no apt-get command named"
[ ! -e "$program_folder" ] && [ ! -e "$entry" ] || fail "installed despite a missing package"
rm "$work/missing.log"

"$unpacked/install.sh" >"$work/install.log" 2>&1 || fail "install.sh failed"
for f in velmora Beep.wav FrontPage.avi tmpVelmoraDB.mdb velmora.svg; do
  [ -f "$program_folder/$f" ] || fail "$f not installed"
done
[ -x "$program_folder/velmora" ] || fail "program not executable"
# Version and usage are answered without a display, a window, a lock or a journal.
answer="$(env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$program_folder/velmora" --version)" ||
  fail "velmora --version failed"
[ "$answer" = "Velmora TQ.$version" ] || fail "velmora --version printed $answer"
env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$program_folder/velmora" --help >"$work/help.log" ||
  fail "velmora --help failed"
grep -q "^Использование: velmora \[U\]" "$work/help.log" || fail "velmora --help printed no usage"
rm "$work/help.log"
[ ! -e "$journal" ] && [ ! -e "$program_folder/velmora.lock" ] && [ ! -e "$XDG_RUNTIME_DIR/velmora.lock" ] ||
  fail "--version or --help touched the journal or the lock"
[ -f "$HOME/.local/share/icons/hicolor/scalable/apps/velmora.svg" ] || fail "icon not in the icon theme"
[ -f "$entry" ] || fail "no desktop entry"
grep -qx "Name=Velmora — рабочее место судьи" "$entry" || fail "desktop entry name"
grep -qx "Exec=\"$program_folder/velmora\"" "$entry" || fail "desktop entry does not start the installed program"
grep -qx "Icon=velmora" "$entry" || fail "desktop entry icon"
grep -Eqx "Categories=(.*;)?Education;(.*;)?Sports;(.*;)?" "$entry" || fail "desktop entry categories"
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$entry" >"$work/validate.log" 2>&1 || fail "desktop-file-validate"
  rm "$work/validate.log"
fi
# The practice server: its own menu entry, on a port an ordinary user may
# listen on, and the installed program runs (a script of its own, no window).
practice_entry="$HOME/.local/share/applications/velmora-practice.desktop"
[ -f "$practice_entry" ] || fail "no practice server desktop entry"
grep -qx "Name=Velmora — тренировочный сервер" "$practice_entry" || fail "practice entry name"
grep -qx "Exec=\"$program_folder/velmora-practice\" --port 10001" "$practice_entry" ||
  fail "practice entry does not start the installed practice server"
if command -v desktop-file-validate >/dev/null 2>&1; then
  desktop-file-validate "$practice_entry" >"$work/validate.log" 2>&1 || fail "desktop-file-validate (practice)"
  rm "$work/validate.log"
fi
printf 'listen 0\nathletes %s\nstop\n' "$program_folder/practice-athletes.csv" >"$work/practice.txt"
practice_out="$(env -u DISPLAY -u WAYLAND_DISPLAY "$program_folder/velmora-practice" --script "$work/practice.txt")" ||
  fail "the installed practice server did not run its script: $practice_out"
[ "$(printf '%s\n' "$practice_out" | tail -n 1)" = "done" ] && ! grep -q "^skipped" <<<"$practice_out" ||
  fail "the installed practice server printed: $practice_out"
rm "$work/practice.txt"

# Starts the program the desktop entry names, offscreen; once it has started
# (it holds its lock), asks it to end as the system does at logout, and waits
# for it to close. The maker's web site is asked through a proxy on loopback
# that refuses, so the update check stays on this machine.
start_and_close() {
  local exec_line program
  exec_line="$(sed -n 's/^Exec=//p' "$entry")"
  program="${exec_line#\"}"
  program="${program%\"}"
  QT_QPA_PLATFORM=offscreen http_proxy=http://127.0.0.1:9 https_proxy=http://127.0.0.1:9 \
    "$program" >"$work/run.log" 2>&1 &
  pid=$!
  local tries=0
  until [ -e "$XDG_RUNTIME_DIR/velmora.lock" ]; do
    kill -0 "$pid" 2>/dev/null || fail "the program ended before it had started"
    tries=$((tries + 1))
    [ "$tries" -le 600 ] || fail "the program did not start within a minute"
    sleep 0.1
  done
  kill -TERM "$pid"
  tries=0
  while kill -0 "$pid" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -le 600 ] || fail "the program did not close within a minute"
    sleep 0.1
  done
  local status=0
  wait "$pid" || status=$?
  pid=""
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
  rm "$work/run.log"
}

start_and_close
[ -f "$settings" ] || fail "no settings written at close"
for key in Server JudgeName Sports Judge Sound MeHeight MeWidth; do
  grep -q "^$key=" "$settings" || fail "setting $key not written at close"
done
[ -f "$journal" ] || fail "no journal laid out at start"

# Marks in the journal and a judge's name in the settings, then the archive
# installed over the first copy.
python3 - "$journal" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executemany(
    "INSERT INTO RESTABLE (RESTABLE_DATE, RESTABLE_JUDGE, RESTABLE_MEMBER, RESTABLE_BALL,"
    " RESTABLE_DATETIME, RESTABLE_JUDGENAME, RESTABLE_GROUP) VALUES (?, ?, ?, ?, ?, ?, ?)",
    [("17.12.2026", "E1", "Иванова Анна", "9,50", "2026-12-17 10:00:00.000", "Petrova", "Группа 1. "),
     ("17.12.2026", "E1", "Смирнова Ольга", "8,75", "2026-12-17 10:05:00.000", "Petrova", "Группа 1. "),
     ("17.12.2026", "E1", "Кузнецова Мария", "9,10", "2026-12-17 10:10:00.000", "Petrova", "Группа 2. ")])
db.commit()
PY
sed -i 's/^JudgeName=.*/JudgeName=Petrova/' "$settings"
marks() {
  python3 -c 'import sqlite3, sys; print(sorted(r[0] for r in sqlite3.connect(sys.argv[1]).execute(
      "SELECT RESTABLE_MEMBER || \" \" || RESTABLE_BALL FROM RESTABLE")))' "$journal"
}
before="$(marks)"
[ "$before" = "['Иванова Анна 9,50', 'Кузнецова Мария 9,10', 'Смирнова Ольга 8,75']" ] || fail "marks not stored: $before"

"$unpacked/install.sh" >"$work/install.log" 2>&1 || fail "second install.sh failed"
[ "$(marks)" = "$before" ] || fail "the second install changed the journal"
grep -qx "JudgeName=Petrova" "$settings" || fail "the second install changed the settings"
[ -f "$program_folder/tmpVelmoraDB.mdb" ] || fail "no new template beside the journal"

# The next start carries the journal into the new template; nothing is lost.
start_and_close
[ "$(marks)" = "$before" ] || fail "marks lost after the second install: $(marks)"
grep -qx "JudgeName=Petrova" "$settings" || fail "the judge's name was not kept"

# What waits for the server goes wherever the journal goes: a mark waiting,
# one the judge gave up and a message, kept at a close, stay through an
# update over the program and the next start, which numbers the records
# afresh (the first mark was deleted from the journal) and links each entry
# to its mark's new key.
python3 - "$journal" <<'PY' || fail "no table of what waits in the journal after a start"
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("DELETE FROM RESTABLE WHERE RESTABLE_MEMBER = 'Иванова Анна'")
key = dict(db.execute("SELECT RESTABLE_MEMBER, ID FROM RESTABLE"))
db.executemany(
    "INSERT INTO OUTBOX (OUTBOX_KIND, OUTBOX_MESSAGE, OUTBOX_MEMBER, OUTBOX_BALL, OUTBOX_RESTABLE, OUTBOX_GIVENUP)"
    " VALUES (?, ?, ?, ?, ?, ?)",
    [("mark", "mark6|9,10|Petrova|Кузнецова Мария|E1|", "Кузнецова Мария", "9,10", key["Кузнецова Мария"], 0),
     ("mark", "mark6|8,75|Petrova|Смирнова Ольга|E1|", "Смирнова Ольга", "8,75", key["Смирнова Ольга"], 1),
     ("message", "msgСообщение от Petrova E1:\r\rПерерыв", "", "Перерыв", None, 0)])
db.commit()
PY
waiting() {
  python3 -c 'import sqlite3, sys; print(list(sqlite3.connect(sys.argv[1]).execute(
      "SELECT OUTBOX_KIND, OUTBOX_BALL, OUTBOX_GIVENUP, OUTBOX_RESTABLE, RESTABLE_MEMBER FROM OUTBOX"
      " LEFT JOIN RESTABLE ON ID = OUTBOX_RESTABLE ORDER BY OUTBOX_ID")))' "$journal"
}
kept="$(waiting)"
[ "$kept" = "[('mark', '9,10', 0, 3, 'Кузнецова Мария'), ('mark', '8,75', 1, 2, 'Смирнова Ольга'), ('message', 'Перерыв', 0, None, None)]" ] ||
  fail "what waits not stored: $kept"
"$unpacked/install.sh" --update "$program_folder" >"$work/install.log" 2>&1 || fail "install.sh --update failed"
[ "$(waiting)" = "$kept" ] || fail "install.sh --update changed what waits: $(waiting)"
[ -f "$program_folder/tmpVelmoraDB.mdb" ] || fail "no new template beside the journal after the update"
start_and_close
[ ! -e "$program_folder/tmpVelmoraDB.mdb" ] || fail "the start after the update did not take the template"
carried="$(waiting)"
[ "$carried" = "[('mark', '9,10', 0, 2, 'Кузнецова Мария'), ('mark', '8,75', 1, 1, 'Смирнова Ольга'), ('message', 'Перерыв', 0, None, None)]" ] ||
  fail "what waits was not carried through the update: $carried"
[ "$(marks)" = "['Кузнецова Мария 9,10', 'Смирнова Ольга 8,75']" ] || fail "marks lost after the update: $(marks)"

# The journal kept aside, the program removed and installed afresh, the kept
# journal copied back before the first start, as the guide says: what waits
# comes back with the marks.
cp "$journal" "$work/kept.mdb"
rm -r "$program_folder"
"$unpacked/install.sh" >"$work/install.log" 2>&1 || fail "install.sh after the removal failed"
cp "$work/kept.mdb" "$journal"
start_and_close
[ ! -e "$program_folder/tmpVelmoraDB.mdb" ] || fail "the start after the restore did not take the template"
[ "$(waiting)" = "$carried" ] || fail "what waits did not come back with the kept journal: $(waiting)"
[ "$(marks)" = "['Кузнецова Мария 9,10', 'Смирнова Ольга 8,75']" ] || fail "marks lost in the restore: $(marks)"
rm "$work/install.log" "$work/package.log" "$work/package.out"
echo "PASS: $(basename "$archive") installs, starts, writes its settings and keeps its journal and what waits"
