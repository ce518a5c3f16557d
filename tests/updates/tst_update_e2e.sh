#!/usr/bin/env bash
# The update as a judge meets it, end to end. Copies of the program are built
# from these sources as the version before this one (N-1), this one (N) and
# the one after (N+1), each with a test key pair and the test site, and with
# the test driver, which plays a judge who wants every update (it chooses
# "Установить обновления", answers Yes and OK, and logs what it saw). Each
# release is made with scripts/package.sh and published with
# scripts/publish-release.sh onto a loopback HTTPS site whose certificate
# authority only this test trusts. N is installed from its archive into a
# temporary home; then:
#  - a site naming N-1 enables nothing;
#  - a site naming N+1 but holding N-1's correctly signed release, or N+1's
#    release altered, is refused and nothing changes;
#  - N+1's updater that cannot install (folder read-only, a system package
#    missing, a folder where a file must be written) changes nothing and
#    starts N again;
#  - N+1's updater started while N does not end changes nothing;
#  - the real thing: N finds N+1, downloads it and closes, the updater
#    installs N+1 and starts it with U; N+1 shows the message after an update
#    with its own version, deletes UpdateVelmora.exe and keeps the journal, what
#    waits in it for the server (waiting or given up) and the settings stored
#    under N.
#   tst_update_e2e.sh <source folder> <build folder>
set -euo pipefail
root="$1"
build="$2"

# Mount and network namespaces of the test's own: the site listens on a
# loopback nobody else sees, and /etc/ssl/certs holds nothing but the test's
# certificate authority, so only this test's programs trust it.
if [ "${3:-}" != "--inside" ]; then
  if ! unshare -m -n true 2>/dev/null; then
    echo "SKIP: the update test needs mount and network namespaces of its own (unshare -m -n, as root)"
    exit 77
  fi
  exec unshare -m -n "$0" "$root" "$build" --inside
fi
ip link set lo up

work="$(mktemp -d)"
program_folder=""
site_pid=""
test_pid=""
started_at=$SECONDS
# Every program this test may have left running: its child, and those started
# by an updater (they hold the lock in the user's runtime folder).
stop_programs() {
  local pid
  if [ -n "$test_pid" ] && kill -0 "$test_pid" 2>/dev/null; then kill -KILL "$test_pid"; fi
  pid="$(sed -n 1p "${XDG_RUNTIME_DIR:-$work}/velmora.lock" 2>/dev/null || true)"
  if [ -n "$pid" ] && [ -d "/proc/$pid" ]; then kill -KILL "$pid" 2>/dev/null || true; fi
}
cleanup() {
  stop_programs || true
  if [ -n "$site_pid" ]; then kill "$site_pid" 2>/dev/null || true; fi
  if [ -n "$program_folder" ]; then umount "$program_folder" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  for log in "$work"/*.log "$work/runtime/velmora-driver.log" "$work/tmp/UpdateVelmora.log" \
             "$work/home/.local/share/velmora/UpdateVelmora.log"; do
    [ -f "$log" ] && { echo "--- $log"; cat "$log"; } >&2
  done
  exit 1
}
step() {
  echo "$(( SECONDS - started_at )) s: $*"
}

# --- the test's certificate authority and the site ---------------------------
mkdir -p "$work/pki" "$work/certs" "$work/keys" "$work/tmp"
(
  cd "$work/pki"
  openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout ca.key -out ca.pem -days 2 \
    -subj "/CN=Velmora update test authority" \
    -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign"
  openssl req -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -keyout site.key -out site.csr -subj "/CN=127.0.0.1"
  printf 'subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n' > site.ext
  openssl x509 -req -in site.csr -CA ca.pem -CAkey ca.key -CAcreateserial -days 2 -extfile site.ext -out site.pem
) >"$work/pki.log" 2>&1 || fail "could not make the test certificates"
cp "$work/pki/ca.pem" "$work/certs/$(openssl x509 -hash -noout -in "$work/pki/ca.pem").0"
mount --bind "$work/certs" /etc/ssl/certs || fail "could not put the test authority in place of the system's"

ln -s "$work/site-empty" "$work/site"
mkdir -p "$work/site-empty"
python3 "$root/tests/updates/update_site.py" "$work/site" "$work/pki/site.pem" "$work/pki/site.key" \
  "$work/requests.log" >"$work/site.log" 2>&1 &
site_pid=$!
for _ in $(seq 100); do grep -q ready "$work/site.log" && break; sleep 0.1; done
grep -q ready "$work/site.log" || fail "the site did not start"
serve() { # <site folder>
  ln -sfn "$1" "$work/site"
  : > "$work/requests.log"
}

# --- the releases N-1, N+1 and N ----------------------------------------------
openssl genpkey -algorithm ed25519 -out "$work/keys/private.pem" 2>"$work/keys.log"
openssl pkey -in "$work/keys/private.pem" -pubout -out "$work/keys/public.pem" 2>>"$work/keys.log"
openssl genpkey -algorithm ed25519 -out "$work/keys/other.pem" 2>>"$work/keys.log"
version="$(sed -n 's/^VELMORA_PACKAGE_VERSION:INTERNAL=//p' "$build/CMakeCache.txt")"
major="${version%%.*}"
minor="${version#*.}"
[ "$minor" -gt 0 ] || fail "no earlier version than $version to build"
previous="$major.$((minor - 1))"
next="$major.$((minor + 1))"
build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:STRING=//p' "$build/CMakeCache.txt")"
# Beside the test's build and at the same depth, so that ccache (with paths
# taken relative to the sources, as scripts/build.sh has it) serves the copy
# what the test's build compiled; kept between runs, so a later run rebuilds
# only what the version, the site or the key change.
copies="$(dirname "$build")/$(basename "$build")-update-copies"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
# The copies are built with one job per core this test may use, counted
# honestly: nproc takes OMP_NUM_THREADS at its word and counts the hardware
# threads of a core each, and neither it nor the affinity mask knows a CPU
# quota put on the container. Cores are told apart by their package and core
# number; the quota (cgroup v2 cpu.max, or v1 cfs_quota_us) is rounded up.
build_jobs() {
  local cpu cores quota period ranges range
  IFS=, read -ra ranges <<<"$(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status)"
  cores="$(for range in "${ranges[@]}"; do seq "${range%-*}" "${range#*-}"; done | while read -r cpu; do
    local topology="/sys/devices/system/cpu/cpu$cpu/topology"
    if [ -r "$topology/core_id" ] && [ -r "$topology/physical_package_id" ]; then
      echo "$(cat "$topology/physical_package_id"):$(cat "$topology/core_id")"
    else
      echo "cpu$cpu"
    fi
  done | sort -u | wc -l)"
  [ "$cores" -ge 1 ] || cores=1
  quota=""
  if [ -r /sys/fs/cgroup/cpu.max ]; then
    read -r quota period </sys/fs/cgroup/cpu.max
  elif [ -r /sys/fs/cgroup/cpu/cpu.cfs_quota_us ]; then
    quota="$(cat /sys/fs/cgroup/cpu/cpu.cfs_quota_us)"
    period="$(cat /sys/fs/cgroup/cpu/cpu.cfs_period_us)"
  fi
  if [[ "$quota" =~ ^[0-9]+$ ]] && [[ "$period" =~ ^[0-9]+$ ]] && [ "$period" -gt 0 ]; then
    quota=$(( (quota + period - 1) / period ))
    [ "$quota" -ge 1 ] && [ "$quota" -lt "$cores" ] && cores="$quota"
  fi
  echo "$cores"
}
jobs="$(build_jobs)"
release() { # <version> ("" for this one)
  local as="${1:-$version}"
  step "building (with $jobs jobs) and publishing TQ.$as"
  cmake -S "$root" -B "$copies" -G Ninja -DCMAKE_BUILD_TYPE="${build_type:-RelWithDebInfo}" \
    -DVELMORA_BUILD_TESTS=OFF -DVELMORA_TEST_DRIVER=ON -DVELMORA_VERSION_OVERRIDE="$1" \
    -DVELMORA_UPDATE_SITE_HOST=127.0.0.1 -DVELMORA_UPDATE_PUBLIC_KEY="$work/keys/public.pem" \
    >"$work/copies.log" 2>&1 || fail "configuring the copy TQ.$as"
  # The archive carries the practice server beside the program.
  cmake --build "$copies" --parallel "$jobs" --target velmora velmora-practice >>"$work/copies.log" 2>&1 ||
    fail "building the copy TQ.$as"
  "$root/scripts/package.sh" "$copies" >"$work/package-$as.out" 2>>"$work/copies.log" || fail "package.sh TQ.$as"
  cp "$(sed -n 1p "$work/package-$as.out")" "$work/velmora-$as.tar.gz"
  cp "$(sed -n 2p "$work/package-$as.out")" "$work/UpdateVelmora-$as.txt"
  "$root/scripts/publish-release.sh" "$work/keys/private.pem" "$work/site-$as" "$copies" \
    >"$work/publish.log" 2>&1 || fail "publish-release.sh TQ.$as"
  rm "$work/copies.log" "$work/publish.log"
}
release "$previous"
release "$next"
# A key other than the built-in one is refused, and nothing is written.
if "$root/scripts/publish-release.sh" "$work/keys/other.pem" "$work/site-other" "$copies" >"$work/other.log" 2>&1; then
  fail "publish-release.sh signed with a key that is not the program's"
fi
grep -q "does not belong to the public key built into the program" "$work/other.log" || fail "no reason given"
[ -z "$(find "$work/site-other" -type f 2>/dev/null)" ] || fail "files written with the wrong key"
rm "$work/other.log"
release ""

# What the site holds, as the maker's folder lays it out.
for as in "$previous" "$next"; do
  for f in gallery/UpdateVelmora.txt gallery/UpdateVelmora.txt.manifest gallery/UpdateVelmora.txt.manifest.sig \
           progs/index.html; do
    [ -f "$work/site-$as/$f" ] || fail "site-$as lacks $f"
  done
  grep -q "Velmora (TQ.$as)" "$work/site-$as/progs/index.html" || fail "the page of TQ.$as does not name it"
  grep -qx "version=TQ.$as" "$work/site-$as/gallery/UpdateVelmora.txt.manifest" || fail "manifest of TQ.$as"
  cmp -s "$work/UpdateVelmora-$as.txt" "$work/site-$as/gallery/UpdateVelmora.txt" || fail "updater of TQ.$as"
done
# The page names N+1, the gallery holds N-1's release, correctly signed.
mkdir -p "$work/site-downgrade"
cp -r "$work/site-$next/progs" "$work/site-$previous/gallery" "$work/site-downgrade/"
# N+1's release with one byte of the updater changed after signing.
cp -r "$work/site-$next" "$work/site-altered"
printf 'X' | dd of="$work/site-altered/gallery/UpdateVelmora.txt" bs=1 seek=200 conv=notrunc status=none

# --- N installed from its archive into a judge's home -------------------------
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_RUNTIME_DIR="$work/runtime" TMPDIR="$work/tmp"
export QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="qt.qpa.*=false"
unset XDG_DATA_HOME http_proxy https_proxy HTTP_PROXY HTTPS_PROXY all_proxy ALL_PROXY no_proxy
mkdir -p "$HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
program_folder="$HOME/.local/share/velmora"
driver_log="$XDG_RUNTIME_DIR/velmora-driver.log"
settings="$XDG_CONFIG_HOME/Velmora/Velmora.conf"
journal="$program_folder/VelmoraDB.mdb"
entry="$HOME/.local/share/applications/velmora.desktop"
tar -C "$work" -xzf "$work/velmora-$version.tar.gz"
"$work/velmora-$version-linux-$(uname -m)/install.sh" >"$work/install.log" 2>&1 || fail "install.sh"
rm "$work/install.log"
[ "$("$program_folder/velmora" --version)" = "Velmora TQ.$version" ] || fail "N installed answers $("$program_folder/velmora" --version)"

# Waits (up to a minute) until the driver has logged exactly this line.
wait_for() { # <line> <what it means>
  local tries=0
  until grep -qxF -- "$1" "$driver_log" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -le 600 ] || fail "$2: no \"$1\""
    sleep 0.1
  done
}
# Waits until the last program started as this version has its window on the
# screen (the driver sees the update command): from then on it ends through
# its close sequence when the system asks it to.
wait_for_window() { # <version>
  local tries=0
  until awk -v started="started TQ.$1" '$0 == started || index($0, started " ") == 1 { seen = 0; last = NR }
       /^command / && last { seen = 1 } END { exit !seen }' "$driver_log"; do
    tries=$((tries + 1))
    [ "$tries" -le 600 ] || fail "TQ.$1 did not show its window"
    sleep 0.1
  done
}
# Starts the installed program as the desktop entry does.
start_n() {
  : > "$driver_log"
  (cd "$program_folder" && exec "$program_folder/velmora") >"$work/run.log" 2>&1 &
  test_pid=$!
  wait_for "started TQ.$version" "N did not start"
  wait_for_window "$version"
}
# Ends the program the way the system does at logout, and waits for it.
close_program() { # <pid>
  kill -TERM "$1"
  local tries=0
  while [ -d "/proc/$1" ] && [ "$(sed -n 's/^State:\s*\(.\).*/\1/p' "/proc/$1/status" 2>/dev/null)" != Z ]; do
    tries=$((tries + 1))
    [ "$tries" -le 600 ] || fail "the program did not close within a minute"
    sleep 0.1
  done
  if [ "$1" = "$test_pid" ]; then
    wait "$test_pid" || fail "N ended with status $?"
    test_pid=""
  fi
}
# The program started by an updater: the holder of the lock in the runtime folder.
lock_holder() {
  local tries=0 pid
  while :; do
    pid="$(sed -n 1p "${XDG_RUNTIME_DIR:-$work}/velmora.lock" 2>/dev/null || true)"
    [ -n "$pid" ] && [ -d "/proc/$pid" ] && { echo "$pid"; return; }
    tries=$((tries + 1))
    [ "$tries" -le 600 ] || fail "no program holds the lock"
    sleep 0.1
  done
}
# Waits until the program has asked the site for the programs page and has
# had the time to read the answer (it looks once a second).
wait_for_check() {
  local tries=0
  until grep -q "^200 /progs/$" "$work/requests.log"; do
    tries=$((tries + 1))
    [ "$tries" -le 600 ] || fail "the program never asked the site"
    sleep 0.1
  done
  sleep 2.5
}
marks() {
  python3 -c 'import sqlite3, sys; print(sorted(r[0] for r in sqlite3.connect(sys.argv[1]).execute(
      "SELECT RESTABLE_MEMBER || \" \" || RESTABLE_BALL FROM RESTABLE")))' "$journal"
}
# What waits for the server, oldest first: kind, given up, linked record and its athlete.
waiting() {
  python3 -c 'import sqlite3, sys; print(list(sqlite3.connect(sys.argv[1]).execute(
      "SELECT OUTBOX_KIND, OUTBOX_GIVENUP, OUTBOX_RESTABLE, RESTABLE_MEMBER FROM OUTBOX"
      " LEFT JOIN RESTABLE ON ID = OUTBOX_RESTABLE ORDER BY OUTBOX_ID")))' "$journal"
}
# The program folder as it is: names and contents, without the journal
# (compared by its marks) and the files that come and go (lock, updater, its log).
folder_state() {
  (cd "$program_folder" && find . ! -name 'VelmoraDB.mdb*' ! -name velmora.lock ! -name UpdateVelmora.exe \
     ! -name UpdateVelmora.log -type f -exec sha256sum {} + | sort)
}

# --- a site naming N-1: nothing to update -------------------------------------
step "N against a site naming TQ.$previous"
serve "$work/site-$previous"
start_n
wait_for_check
grep -q "^command enabled" "$driver_log" && fail "a site naming TQ.$previous enabled the update command"
close_program "$test_pid"
[ -f "$journal" ] || fail "no journal laid out at start"

# Marks stored under N, a judge's name in the settings.
python3 - "$journal" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.executemany(
    "INSERT INTO RESTABLE (RESTABLE_DATE, RESTABLE_JUDGE, RESTABLE_MEMBER, RESTABLE_BALL,"
    " RESTABLE_DATETIME, RESTABLE_JUDGENAME, RESTABLE_GROUP) VALUES (?, ?, ?, ?, ?, ?, ?)",
    [("17.12.2026", "E1", "Иванова Анна", "9,50", "2026-12-17 10:00:00.000", "Petrova", "Группа 1. "),
     ("17.12.2026", "E1", "Смирнова Ольга", "8,75", "2026-12-17 10:05:00.000", "Petrova", "Группа 1. ")])
# Keys as in a journal some marks were deleted from; the start after the
# update numbers the records afresh.
db.execute("UPDATE RESTABLE SET ID = ID + 4")
# A mark the server has not acknowledged, and one the judge gave up.
key = dict(db.execute("SELECT RESTABLE_MEMBER, ID FROM RESTABLE"))
db.executemany(
    "INSERT INTO OUTBOX (OUTBOX_KIND, OUTBOX_MESSAGE, OUTBOX_MEMBER, OUTBOX_BALL, OUTBOX_RESTABLE, OUTBOX_GIVENUP)"
    " VALUES (?, ?, ?, ?, ?, ?)",
    [("mark", "mark6|8,75|Petrova|Смирнова Ольга|E1|", "Смирнова Ольга", "8,75", key["Смирнова Ольга"], 0),
     ("mark", "mark6|9,50|Petrova|Иванова Анна|E1|", "Иванова Анна", "9,50", key["Иванова Анна"], 1)])
db.commit()
PY
sed -i 's/^JudgeName=.*/JudgeName=Petrova/' "$settings"
stored="$(marks)"
[ "$stored" = "['Иванова Анна 9,50', 'Смирнова Ольга 8,75']" ] || fail "marks not stored: $stored"
waits="$(waiting)"
[ "$waits" = "[('mark', 0, 6, 'Смирнова Ольга'), ('mark', 1, 5, 'Иванова Анна')]" ] || fail "what waits not stored: $waits"
before="$(folder_state)"
question="box question У вас установлена устаревшая версия программы TQ.$version. Обновить до версии TQ.$next?"
cannot="box warning Не могу загрузить файл UpdateVelmora.exe!"

# --- releases the program must refuse ------------------------------------------
for site in downgrade altered; do
  step "N against the $site release"
  serve "$work/site-$site"
  start_n
  wait_for "command enabled Установить обновления" "$site: the page names TQ.$next"
  wait_for "$cannot" "$site: not refused"
  sleep 1 # the driver's OK reaches the box, and the update window closes
  grep -qF -- "$question" "$driver_log" || fail "$site: the judge was not asked"
  kill -0 "$test_pid" 2>/dev/null || fail "$site: N ended"
  [ ! -e "$program_folder/UpdateVelmora.exe" ] || fail "$site: an updater was left in the folder"
  if [ "$site" = downgrade ]; then
    grep -q "^200 /gallery/UpdateVelmora.txt.manifest$" "$work/requests.log" || fail "the manifest was not read"
    grep -q " /gallery/UpdateVelmora.txt$" "$work/requests.log" && fail "TQ.$previous's updater was downloaded"
  fi
  close_program "$test_pid"
  [ "$(folder_state)" = "$before" ] || fail "$site: the program folder changed"
  [ "$(marks)" = "$stored" ] || fail "$site: the journal changed"
  [ "$(waiting)" = "$waits" ] || fail "$site: what waits changed"
done

# Starts the updater as the hand-over may: from its open file, whose name the
# script then sees as /dev/fd/<n>.
start_from_open_file() { # <updater>
  python3 -c 'import os, sys
fd = os.open(sys.argv[1], os.O_RDONLY | os.O_NOFOLLOW)
os.set_inheritable(fd, True)
os.execve(fd, [sys.argv[1]], os.environ)' "$1"
}

# --- N+1's updater that cannot install -----------------------------------------
# Placed and started as the hand-over does: UpdateVelmora.exe in the program
# folder, no arguments. With nothing running it goes straight to the install.
serve "$work/site-$previous"
fake="$work/fakebin"
mkdir -p "$fake"
cat > "$fake/dpkg-query" <<'FAKE'
#!/bin/sh
case "$*" in
  *libqt6sql6-sqlite*) printf 'deinstall ok config-files' ;;
  *) printf 'install ok installed' ;;
esac
FAKE
chmod +x "$fake/dpkg-query"
for fault in read-only missing-package folder-in-the-way; do
  step "N+1's updater: $fault"
  install -m 755 "$work/UpdateVelmora-$next.txt" "$program_folder/UpdateVelmora.exe"
  rm -f "$program_folder/UpdateVelmora.log" "$TMPDIR/UpdateVelmora.log"
  : > "$driver_log"
  log="$program_folder/UpdateVelmora.log"
  path="$PATH"
  case "$fault" in
    read-only)
      # Read-only for root too: a read-only mount of the folder.
      mount --bind "$program_folder" "$program_folder"
      mount -o remount,bind,ro "$program_folder"
      log="$TMPDIR/UpdateVelmora.log" ;;
    missing-package) path="$fake:$PATH" ;;
    folder-in-the-way) mkdir "$program_folder/tmpVelmoraDB.mdb.new" ;;
  esac
  status=0
  if [ "$fault" = missing-package ]; then
    PATH="$path" start_from_open_file "$program_folder/UpdateVelmora.exe" >"$work/updater.out" 2>&1 || status=$?
  else
    "$program_folder/UpdateVelmora.exe" >"$work/updater.out" 2>&1 || status=$?
  fi
  [ "$status" -ne 0 ] || fail "$fault: the updater reported success"
  [ ! -s "$work/updater.out" ] || fail "$fault: the updater wrote outside its log: $(cat "$work/updater.out")"
  grep -q "Обновление до TQ.$next не установлено" "$log" || fail "$fault: no reason in $log"
  wait_for "started TQ.$version" "$fault: N was not started again"
  wait_for_window "$version"
  close_program "$(lock_holder)"
  case "$fault" in
    read-only) umount "$program_folder" ;;
    missing-package) grep -qF "sudo apt-get install libqt6sql6-sqlite" "$log" || fail "the missing package not named" ;;
    folder-in-the-way) rmdir "$program_folder/tmpVelmoraDB.mdb.new" ;;
  esac
  [ "$(folder_state)" = "$before" ] || fail "$fault: the program folder changed"$'\n'"$(folder_state)"
  [ "$(marks)" = "$stored" ] || fail "$fault: the journal changed"
  [ "$(waiting)" = "$waits" ] || fail "$fault: what waits changed"
done

# --- N+1's updater while N does not end ----------------------------------------
step "N+1's updater while N runs on"
start_n
install -m 755 "$work/UpdateVelmora-$next.txt" "$program_folder/UpdateVelmora.exe"
rm -f "$program_folder/UpdateVelmora.log"
waited_from=$SECONDS
status=0
start_from_open_file "$program_folder/UpdateVelmora.exe" || status=$?
[ "$status" -ne 0 ] || fail "the updater installed over a running program"
[ $((SECONDS - waited_from)) -ge 29 ] || fail "the updater gave up after $((SECONDS - waited_from)) s"
grep -q "не закрылась за 30 секунд" "$program_folder/UpdateVelmora.log" || fail "no reason in the updater's log"
kill -0 "$test_pid" 2>/dev/null || fail "N ended"
[ "$(grep -c '^started' "$driver_log")" -eq 1 ] || fail "a second program was started"
close_program "$test_pid"
[ "$(folder_state)" = "$before" ] || fail "the program folder changed under a running program"
rm "$program_folder/UpdateVelmora.exe" "$program_folder/UpdateVelmora.log"

# --- the update ----------------------------------------------------------------
step "N updates itself to TQ.$next"
serve "$work/site-$next"
start_n
wait_for "command enabled Установить обновления" "the page names TQ.$next"
wait_for "started TQ.$next U" "N+1 was not started with U"
n_pid="$test_pid"
wait "$n_pid" || fail "N ended with status $? after the hand-over"
test_pid=""
wait_for "box information Обновления установлены, текущая версия программы: TQ.$next. \\n\\nИзменения в версии можно посмотреть на сайте '127.0.0.1' на страничке 'Новое в версиях'. " \
  "N+1 did not report the update"
tries=0
while [ -e "$program_folder/UpdateVelmora.exe" ]; do
  tries=$((tries + 1))
  [ "$tries" -le 100 ] || fail "N+1 did not delete UpdateVelmora.exe"
  sleep 0.1
done
grep -qxF -- "$question" <(sed 's/\\n.*//' "$driver_log") || fail "the judge was not asked"
wait_for_window "$next"
grep -q "$cannot" "$driver_log" && fail "the download failed"
[ "$("$program_folder/velmora" --version)" = "Velmora TQ.$next" ] || fail "installed: $("$program_folder/velmora" --version)"
grep -q "Установлена Velmora TQ.$next" "$program_folder/UpdateVelmora.log" || fail "the updater's log"
grep -qx "200 /gallery/UpdateVelmora.txt" "$work/requests.log" || fail "the updater was not downloaded"
[ "$(marks)" = "$stored" ] || fail "marks lost in the update: $(marks)"
# What waited under N waits under N+1, linked to its records' new keys.
waits="[('mark', 0, 2, 'Смирнова Ольга'), ('mark', 1, 1, 'Иванова Анна')]"
[ "$(waiting)" = "$waits" ] || fail "what waits was not carried through the update: $(waiting)"
grep -qx "JudgeName=Petrova" "$settings" || fail "the judge's name was lost"
[ -z "$(find "$program_folder" -name '*.new')" ] || fail "files left beside their places"
# (The template tmpVelmoraDB.mdb has carried the journal over at N+1's start.)
tar -C "$work" -xzf "$work/velmora-$next.tar.gz"
for f in velmora Beep.wav FrontPage.avi velmora.svg; do
  cmp -s "$program_folder/$f" "$work/velmora-$next-linux-$(uname -m)/$f" || fail "$f is not N+1's"
done
grep -qx "Exec=\"$program_folder/velmora\"" "$entry" || fail "the menu entry lost its program"
close_program "$(lock_holder)"
[ "$(marks)" = "$stored" ] || fail "marks lost after N+1 closed"
[ "$(waiting)" = "$waits" ] || fail "what waits changed after N+1 closed: $(waiting)"
step "PASS"
echo "PASS: TQ.$version updates itself to TQ.$next through the site; TQ.$previous's and an altered release are refused; a failed or blocked updater changes nothing"
