#!/usr/bin/env bash
# Installs the judge's workstation for the current user; no root needed.
#   ./install.sh            into ~/.local/share/velmora
#   ./install.sh <folder>   into that folder
# Puts "Velmora — рабочее место судьи" into the desktop's menu. Installing over
# an earlier copy keeps its journal (VelmoraDB.mdb) and the judge's settings;
# the new database template beside the journal carries the stored marks into
# the new layout at the next start.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
data_home="${XDG_DATA_HOME:-$HOME/.local/share}"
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

# Each file is written beside its place and then renamed over it, so that a
# copy being replaced is never left half-written. The journal VelmoraDB.mdb is
# not among them.
place() { # <source> <destination> <mode>
  mkdir -p "$(dirname "$2")"
  install -m "$3" "$1" "$2.new"
  mv -f "$2.new" "$2"
}
place "$here/velmora" "$target/velmora" 755
for f in Beep.wav FrontPage.avi tmpVelmoraDB.mdb velmora.svg; do
  place "$here/$f" "$target/$f" 644
done

# The icon in the user's icon theme, so that the menu finds it by name.
place "$here/velmora.svg" "$data_home/icons/hicolor/scalable/apps/velmora.svg" 644

# The desktop entry, pointing at the installed program. In its Exec line a
# path is quoted, and a backslash, quote, backquote and dollar inside the
# quotes are escaped; every backslash is then escaped once more as the
# entry's strings require, and % is doubled.
quoted="${target//\\/\\\\}"
quoted="${quoted//\"/\\\"}"
quoted="${quoted//\`/\\\`}"
quoted="${quoted//\$/\\\$}"
quoted="${quoted//\\/\\\\}"
quoted="${quoted//%/%%}"
folder="${target//\\/\\\\}"
entry="$data_home/applications/velmora.desktop"
mkdir -p "$data_home/applications"
while IFS= read -r line; do
  case "$line" in
    Exec=*) printf 'Exec="%s/velmora"\nPath=%s\n' "$quoted" "$folder" ;;
    *) printf '%s\n' "$line" ;;
  esac
done < "$here/velmora.desktop" > "$entry.new"
mv -f "$entry.new" "$entry"

# Menus that keep caches pick up the new entry and icon at once.
if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database -q "$data_home/applications" 2>/dev/null || true
fi
if command -v gtk-update-icon-cache >/dev/null 2>&1 && [ -f "$data_home/icons/hicolor/index.theme" ]; then
  gtk-update-icon-cache -q -t "$data_home/icons/hicolor" 2>/dev/null || true
fi

echo "Velmora установлена в $target"
echo "Запускайте её из меню (Образование → Velmora — рабочее место судьи) или командой: \"$target/velmora\""
