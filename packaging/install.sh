#!/usr/bin/env bash
# Installs the judge's workstation for the current user; no root needed.
#   ./install.sh                     into ~/.local/share/velmora
#   ./install.sh <folder>            into that folder
#   ./install.sh --update <folder>   over the program already in that folder, as
#                                    the updater does: the menu entry and the
#                                    icon are refreshed only where they are
# Puts "Velmora — рабочее место судьи" and "Velmora — тренировочный сервер"
# (the practice competition server) into the desktop's menu. Installing over
# an earlier copy keeps its journal (VelmoraDB.mdb) and the judge's settings;
# the new database template beside the journal carries the stored marks into
# the new layout at the next start.
# Exit status: 0 installed; 1 nothing changed; 3 stopped halfway (some files
# replaced, others not): install again.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
update=""
if [ "${1:-}" = "--update" ]; then
  update=1
  shift
  if [ $# -ne 1 ]; then
    echo "Использование: ./install.sh --update <папка программы>" >&2
    exit 1
  fi
fi
target="${1:-$data_home/velmora}"

# The system packages the program needs at run time (Debian 12 names).
packages=(
  libqt6core6 libqt6gui6 libqt6widgets6 libqt6network6 libqt6sql6 libqt6sql6-sqlite libqt6svg6
  libasound2 libssl3 libxlsxwriter4 fonts-liberation2 fonts-dejavu-core xdg-utils
)

missing=()
if command -v dpkg-query >/dev/null 2>&1; then
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$p")
    fi
  done
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "Не хватает системных пакетов: ${missing[*]}" >&2
  echo "Установите их одной командой (нужен пароль администратора) и запустите ./install.sh ещё раз:" >&2
  echo "  sudo apt-get install ${missing[*]}" >&2
  exit 1
fi
# Without the Debian package tools, the libraries the program cannot find.
unresolved="$(ldd "$here/velmora" 2>/dev/null | awk '/not found/ { print $1 }' | tr '\n' ' ')"
if [ -n "$unresolved" ]; then
  echo "Программе не хватает библиотек: $unresolved" >&2
  echo "Установите пакеты Qt 6 (Core, Gui, Widgets, Network, Sql с драйвером SQLite, Svg), ALSA, OpenSSL 3 и libxlsxwriter." >&2
  exit 1
fi

case "$target" in
  *$'\n'*) echo "Имя папки не должно содержать перевода строки: $target" >&2; exit 1 ;;
  /*) ;;
  *) target="$PWD/$target" ;;
esac
if [ -n "$update" ] && [ ! -f "$target/velmora" ]; then
  echo "В папке $target нет программы Velmora, обновлять нечего." >&2
  exit 1
fi

icon="$data_home/icons/hicolor/scalable/apps/velmora.svg"
entry="$data_home/applications/velmora.desktop"
practice_entry="$data_home/applications/velmora-practice.desktop"

# The desktop entry's Exec line, pointing at the installed program. A path is
# quoted, and a backslash, quote, backquote and dollar inside the quotes are
# escaped; every backslash is then escaped once more as the entry's strings
# require, and % is doubled.
quoted="${target//\\/\\\\}"
quoted="${quoted//\"/\\\"}"
quoted="${quoted//\`/\\\`}"
quoted="${quoted//\$/\\\$}"
quoted="${quoted//\\/\\\\}"
quoted="${quoted//%/%%}"
exec_line="Exec=\"$quoted/velmora\""
# The practice server listens above 1024, where an ordinary user may.
practice_exec_line="Exec=\"$quoted/velmora-practice\" --port 10001"
folder="${target//\\/\\\\}"

# Every file is first written beside its place as <name>.new; only when all of
# them are written, and the new program answers, are they renamed over the old
# ones. Whatever fails before that leaves the installation as it was. The
# journal VelmoraDB.mdb is not among the files.
staged=()
discard() {
  local f
  for f in ${staged[@]+"${staged[@]}"}; do
    [ -d "$f.new" ] || rm -f "$f.new" || true
  done
}
trap discard EXIT
unchanged() {
  echo "$1" >&2
  echo "Ничего не изменено." >&2
  exit 1
}
stage() { # <source> <destination> <mode>
  staged+=("$2")
  mkdir -p "$(dirname "$2")" && install -T -m "$3" "$1" "$2.new" || unchanged "Не удалось записать $2.new"
}

stage "$here/velmora" "$target/velmora" 755
stage "$here/velmora-practice" "$target/velmora-practice" 755
for f in Beep.wav FrontPage.avi tmpVelmoraDB.mdb velmora.svg practice-athletes.csv; do
  stage "$here/$f" "$target/$f" 644
done
# The icon in the user's icon theme, so that the menu finds it by name; an
# update refreshes it only where the judge has it.
with_icon=""
if [ -z "$update" ] || [ -f "$icon" ]; then
  stage "$here/velmora.svg" "$icon" 644
  with_icon=1
fi
# The menu entry; an update refreshes it only when it starts this folder's program.
with_entry=""
if [ -z "$update" ] || { [ -f "$entry" ] && grep -qxF "$exec_line" "$entry"; }; then
  staged+=("$entry")
  mkdir -p "$(dirname "$entry")" || unchanged "Не удалось создать папку $(dirname "$entry")"
  while IFS= read -r line; do
    case "$line" in
      Exec=*) printf '%s\nPath=%s\n' "$exec_line" "$folder" ;;
      *) printf '%s\n' "$line" ;;
    esac
  done < "$here/velmora.desktop" > "$entry.new" || unchanged "Не удалось записать $entry.new"
  with_entry=1
fi
# The practice server's menu entry: made where there is none, refreshed where it starts this folder's.
with_practice_entry=""
if [ -z "$update" ] || [ ! -f "$practice_entry" ] || grep -qxF "$practice_exec_line" "$practice_entry"; then
  staged+=("$practice_entry")
  mkdir -p "$(dirname "$practice_entry")" || unchanged "Не удалось создать папку $(dirname "$practice_entry")"
  while IFS= read -r line; do
    case "$line" in
      Exec=*) printf '%s\nPath=%s\n' "$practice_exec_line" "$folder" ;;
      *) printf '%s\n' "$line" ;;
    esac
  done < "$here/velmora-practice.desktop" > "$practice_entry.new" ||
    unchanged "Не удалось записать $practice_entry.new"
  with_practice_entry=1
fi

# The new program must start on this computer before it replaces the old one.
answer="$("$target/velmora.new" --version 2>&1)" || unchanged "Новая программа не запускается: $answer"
case "$answer" in
  "Velmora TQ."*) ;;
  *) unchanged "Новая программа ответила не так, как ожидалось: $answer" ;;
esac

# The program goes last, so that it never runs with the files of another version.
renamed=0
commit() { # <destination>
  if ! mv -fT "$1.new" "$1"; then
    if [ "$renamed" -eq 0 ]; then
      unchanged "Не удалось заменить $1"
    fi
    echo "Не удалось заменить $1: установка не завершена. Установите программу ещё раз: ./install.sh \"$target\"" >&2
    exit 3
  fi
  renamed=$((renamed + 1))
}
for f in Beep.wav FrontPage.avi tmpVelmoraDB.mdb velmora.svg practice-athletes.csv velmora-practice; do
  commit "$target/$f"
done
if [ -n "$with_icon" ]; then commit "$icon"; fi
if [ -n "$with_entry" ]; then commit "$entry"; fi
if [ -n "$with_practice_entry" ]; then commit "$practice_entry"; fi
commit "$target/velmora"

# Menus that keep caches pick up the new entry and icon at once.
if { [ -n "$with_entry" ] || [ -n "$with_practice_entry" ]; } && command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database -q "$data_home/applications" 2>/dev/null || true
fi
if [ -n "$with_icon" ] && command -v gtk-update-icon-cache >/dev/null 2>&1 &&
   [ -f "$data_home/icons/hicolor/index.theme" ]; then
  gtk-update-icon-cache -q -t "$data_home/icons/hicolor" 2>/dev/null || true
fi

echo "$answer установлена в $target"
if [ -z "$update" ]; then
  echo "Запускайте её из меню (Образование → Velmora — рабочее место судьи) или командой: \"$target/velmora\""
fi
