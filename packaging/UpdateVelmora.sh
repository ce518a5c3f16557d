#!/bin/sh
# Velmora's updater: this script followed by a release archive, made by
# scripts/package.sh. The program saves it as UpdateVelmora.exe in its own
# folder and starts it without arguments as it closes. The updater waits until
# the program has ended, installs the release into its own folder with the
# archive's install.sh (every file written beside its place and renamed over
# it; the journal, the settings and the judge's other files untouched), asks
# the installed program for its version and starts it with the argument U.
# Whatever fails before the first file is replaced leaves the installation as
# it was, and the old program is started again. What it does goes to
# UpdateVelmora.log beside the program: the judge has no terminal.
release_version='@RELEASE_VERSION@'
release_folder='@RELEASE_FOLDER@'
payload_size=@PAYLOAD_SIZE@
payload_sha256='@PAYLOAD_SHA256@'
# How long the program that started the updater may take to end.
wait_seconds=30

say() {
  printf '%s %s\n' "$(date '+%Y-%m-%d %H:%M:%S')" "$*"
}

# True while a program from this folder runs: the process named by the lock
# file it holds in its folder, or any process whose executable is this
# folder's velmora.
program_running() {
  pid=$(sed -n '1p' "$folder/velmora.lock" 2>/dev/null)
  case "$pid" in
    '' | *[!0-9]*) ;;
    *)
      case "$(readlink "/proc/$pid/exe" 2>/dev/null)" in
        */velmora | */velmora' (deleted)') return 0 ;;
      esac
      ;;
  esac
  for exe in /proc/[0-9]*/exe; do
    case "$(readlink "$exe" 2>/dev/null)" in
      "$folder/velmora" | "$folder/velmora (deleted)") return 0 ;;
    esac
  done
  return 1
}

# Starts the program in this folder, detached from the updater, with the
# given arguments.
start_program() {
  cd "$folder" || return 1
  if command -v setsid >/dev/null 2>&1; then
    setsid -f "$folder/velmora" "$@" </dev/null >/dev/null 2>&1
  else
    nohup "$folder/velmora" "$@" </dev/null >/dev/null 2>&1 &
  fi
}

# Nothing of the installation has changed: the old program comes back.
not_installed() {
  say "Обновление до $release_version не установлено: $1. Программа осталась прежней и запускается снова."
  start_program
  return 1
}

main() {
  # The archive is read through the file the shell runs, $0. Started from the
  # program's open file, its name is /dev/fd/<n>; the program folder is then
  # the folder of the file that descriptor holds.
  self="$0"
  case "$self" in
    /dev/fd/* | /proc/self/fd/*)
      self=$(readlink "/proc/$$/fd/${self##*/}") || exit 1
      self="${self% (deleted)}"
      ;;
  esac
  folder=$(cd "$(dirname "$self")" && pwd -P) || exit 1
  log="$folder/UpdateVelmora.log"
  # Tried in a subshell: a redirection that fails ends the shell that makes it.
  if ! (: >>"$log") 2>/dev/null; then
    log="${TMPDIR:-/tmp}/UpdateVelmora.log"
  fi
  exec >>"$log" 2>&1 </dev/null
  say "Обновление Velmora до версии $release_version в папке $folder"

  ticks=0
  while program_running; do
    if [ "$ticks" -ge $((wait_seconds * 5)) ]; then
      say "Программа Velmora в папке $folder не закрылась за $wait_seconds секунд." \
        "Обновление не установлено, ничего не изменено. Закройте программу и выберите" \
        "«Установить обновления» ещё раз."
      return 1
    fi
    sleep 0.2
    ticks=$((ticks + 1))
  done

  work=$(mktemp -d "${TMPDIR:-/tmp}/velmora-update.XXXXXX") || {
    not_installed "не удалось создать временную папку"
    return 1
  }
  trap 'rm -rf "$work"' EXIT
  if ! tail -c "$payload_size" "$0" >"$work/release.tar.gz" ||
    [ "$(sha256sum "$work/release.tar.gz" | cut -d ' ' -f 1)" != "$payload_sha256" ]; then
    not_installed "архив в $self повреждён"
    return 1
  fi
  if ! tar -xzf "$work/release.tar.gz" -C "$work"; then
    not_installed "архив не распаковывается"
    return 1
  fi

  bash "$work/$release_folder/install.sh" --update "$folder"
  case $? in
    0) ;;
    1)
      not_installed "установка не удалась"
      return 1
      ;;
    *)
      say "Обновление установлено не полностью. Установите программу заново из архива" \
        "$release_folder.tar.gz с сайта в эту же папку; журнал и настройки останутся."
      start_program
      return 1
      ;;
  esac

  installed=$("$folder/velmora" --version 2>&1)
  if [ "$installed" != "Velmora $release_version" ]; then
    say "Установленная программа отвечает «$installed» вместо «Velmora $release_version»."
    start_program
    return 1
  fi
  say "Установлена $installed; программа запускается."
  start_program U
}

main "$@"
exit $?
